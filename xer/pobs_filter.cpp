#include "pobs_filter.h"

#include "stdio_file.h"

namespace {

char16_t FoldAsciiCase(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The rules look at a CString or at a ByteLine alike.

// `line` starts with `prefix` when only the letters A-Z are folded; nothing else is.
template <class Line>
bool StartsWithFolded(const Line& line, const char16_t* prefix, std::size_t length)
{
    if (line.GetLength() < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (FoldAsciiCase(line[i]) != FoldAsciiCase(prefix[i])) {
            return false;
        }
    }
    return true;
}

template <class Line>
bool IsPobsHeader(const Line& line)
{
    static constexpr char16_t kHeader[] = u"%T\tPOBS";
    constexpr std::size_t kLength = sizeof(kHeader) / sizeof(kHeader[0]) - 1;
    return line.GetLength() == kLength && StartsWithFolded(line, kHeader, kLength);
}

// A line that opens a table, or the end marker: either ends a skipped table.
template <class Line>
bool EndsSkippedTable(const Line& line)
{
    return StartsWithFolded(line, u"%T", 2) || StartsWithFolded(line, u"%E", 2);
}

enum class State { Copying, Skipping };

template <class Line>
State NextState(State state, const Line& line)
{
    if (IsPobsHeader(line)) {
        return State::Skipping;  // also when a POBS table follows another directly
    }
    return state == State::Skipping && EndsSkippedTable(line) ? State::Copying : state;
}

}  // namespace

void CopyWithoutPobs(CStdioFile& input, CStdioFile& output)
{
    State state = State::Copying;
    // Between two files read and written one byte a character, the lines of a
    // copied table go across together, block after block, and any other line that
    // fits the input's buffer goes across as it is; a longer one, or a last line
    // without an LF, is read as a CString and written back.
    const bool bytesToBytes = output.GetEncoding() == TextEncoding::Bytes;
    ByteLine bytes;
    CString line;
    for (;;) {
        if (bytesToBytes) {
            if (state == State::Copying) {
                input.CopyLinesBeforeTable(output);
            }
            if (input.ReadByteLine(bytes)) {
                state = NextState(state, bytes);
                if (state == State::Copying) {
                    output.WriteByteLine(bytes);
                }
                continue;
            }
        }
        if (!input.ReadString(line)) {
            return;
        }
        state = NextState(state, line);
        if (state == State::Copying) {
            output.WriteString(line);
            output.WriteString(u"\n");
        }
    }
}
