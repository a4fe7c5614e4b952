#pragma once

#include "classlib/cstring.h"
#include "xer/stdio_file.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

// Standard error as the command line writes it: whole lines, and at most one
// progress line, which the next line or the end of its file takes away.
class Messages {
public:
    void Line(const CString& text);
    // Shows `text` in place of the progress line shown before, if any.
    void ShowProgress(const CString& text);
    void ClearProgress();

private:
    std::size_t m_progressLength = 0;  // characters of the progress line shown; 0 for none
};

// The progress of one file at a time on a terminal: the file, the share read and
// the speed, shown once the file has taken longer than a second and updated a
// few times a second. It is told once per block read, never per line.
class ProgressLine : public ReadObserver {
public:
    explicit ProgressLine(Messages& messages) : m_messages(messages) {}

    // `name` starts, `size` bytes long where `sizeKnown`.
    void Start(const CString& name, std::uint64_t size, bool sizeKnown);
    void BytesRead(std::uint64_t total) override;
    // The file is done: the line goes.
    void Finish() { m_messages.ClearProgress(); }

private:
    using Clock = std::chrono::steady_clock;

    Messages& m_messages;
    CString m_name;
    std::uint64_t m_size = 0;
    bool m_sizeKnown = false;
    Clock::time_point m_started;
    Clock::time_point m_nextUpdate;
};

// The progress line's text, at most `columns` - 1 characters where `columns` is
// known (not 0), so that the terminal never wraps it: "NAME: 42%, 118.3 MB/s",
// or "NAME: 12.5 MB, 118.3 MB/s" where the size is unknown. MB are 10^6 bytes.
CString ProgressText(const CString& name, std::uint64_t done, std::uint64_t size, bool sizeKnown, double seconds,
                     std::size_t columns);
