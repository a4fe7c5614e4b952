/*
 * Writes standard error's messages and one overwritable progress line, throttles progress updates
 * by time and fits the progress text to the terminal. Line first wipes any progress line, so
 * messages never mix with it. ShowProgress and ClearProgress keep m_progressLength and the
 * interruption's flag in step. ProgressLine notes its start on Start, then on BytesRead asks
 * ProgressText for a line sized to TerminalColumns.
 */
#include "messages.h"

#include "classlib/utf8.h"
#include "console.h"
#include "interruption.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kUpdateEvery = std::chrono::milliseconds(250);

CString Spaces(std::size_t count)
{
    CString spaces;
    for (std::size_t i = 0; i < count; ++i) {
        spaces += u" ";
    }
    return spaces;
}

}  // namespace

void Messages::Line(const CString& text)
{
    ClearProgress();
    Write(Channel::Error, text + u"\n");
}

void Messages::ShowProgress(const CString& text)
{
    // Back to the start of the line, and over whatever of a longer line is left.
    // The interruption learns of the line before it stands, and of its end after
    // it has gone: at worst its message follows an empty line.
    const std::size_t length = text.GetLength();
    SetProgressLineShown(true);
    // Example: a 20-character line replaced by a 15-character one gets 5 trailing spaces.
    Write(Channel::Error, u"\r" + text + Spaces(m_progressLength > length ? m_progressLength - length : 0));
    m_progressLength = length;
}

void Messages::ClearProgress()
{
    if (m_progressLength != 0) {
        // Spaces over the old line, then back to its start, so the next text begins at column one.
        Write(Channel::Error, u"\r" + Spaces(m_progressLength) + u"\r");
        SetProgressLineShown(false);
        m_progressLength = 0;
    }
}

void ProgressLine::Start(const CString& name, std::uint64_t size, bool sizeKnown)
{
    m_name = name;
    m_size = size;
    m_sizeKnown = sizeKnown;
    m_started = Clock::now();
    m_nextUpdate = m_started + kQuietStart;
}

void ProgressLine::BytesRead(std::uint64_t total)
{
    const Clock::time_point now = Clock::now();
    // The first update waits kQuietStart after Start, later ones come kUpdateEvery apart; calls in
    // between cost one clock read.
    if (now < m_nextUpdate) {
        return;
    }
    m_nextUpdate = now + kUpdateEvery;
    const double seconds = std::chrono::duration<double>(now - m_started).count();
    m_messages.ShowProgress(ProgressText(m_name, total, m_size, m_sizeKnown, seconds, TerminalColumns()));
}

CString ProgressText(const CString& name, std::uint64_t done, std::uint64_t size, bool sizeKnown, double seconds,
                     std::size_t columns)
{
    const double megabytes = static_cast<double>(done) / 1e6;
    const double speed = seconds > 0 ? megabytes / seconds : 0;
    char figures[64];
    if (sizeKnown && size != 0) {
        // Capped at 100, so a stream that outgrows its size at open never shows more.
        const std::uint64_t percent = std::min<std::uint64_t>(done * 100 / size, 100);
        std::snprintf(figures, sizeof(figures), ": %d%%, %.1f MB/s", static_cast<int>(percent), speed);
    } else {
        std::snprintf(figures, sizeof(figures), ": %.1f MB, %.1f MB/s", megabytes, speed);
    }
    const CString tail = FromUtf8(figures);
    if (columns == 0 || name.GetLength() + tail.GetLength() < columns) {
        return name + tail;
    }
    // The end of the name tells the file best.
    const CString ellipsis = u"...";
    const std::size_t room = columns - 1;
    if (room < tail.GetLength() + ellipsis.GetLength() + 1) {
        // Too narrow even for an ellipsis and one name character: the tail without its leading ":
        // " is cut to room.
        return CString(tail.GetString() + 2, std::min(tail.GetLength() - 2, room));
    }
    const std::size_t kept = room - tail.GetLength() - ellipsis.GetLength();
    // Example: name "reports/big.xer" (15), tail ": 42%, 118.3 MB/s" (17), columns 30: 32 does not
    // fit, room 29, kept 9, giving "...s/big.xer: 42%, 118.3 MB/s" of 29 characters.
    return ellipsis + CString(name.GetString() + name.GetLength() - kept, kept) + tail;
}
