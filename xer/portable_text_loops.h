#pragma once

#include "text_loops.h"

#include <cstddef>
#include <cstring>

// The portable loops: the version that every build holds, and some of what the
// processor-specific versions use for runs too short for their groups.
//
// They handle characters in runs that the compiler turns into
// vector instructions where the CPU has them. A line is seldom a whole number of
// vectors, and handling its last few characters one at a time would cost as much
// as all the others, so a run of at least one group ends with a whole group that
// overlaps the one before it: those characters are handled twice, with the same
// result. Source and target never overlap (__restrict), which spares the compiler
// a check on every call.
inline constexpr std::size_t kGroup = 16;

inline void WidenRun(const unsigned char* __restrict bytes, std::size_t count, char16_t* __restrict characters)
{
    for (std::size_t i = 0; i < count; ++i) {
        characters[i] = bytes[i];
    }
}

inline void PortableWiden(const unsigned char* bytes, std::size_t count, char16_t* characters)
{
    if (count < kGroup) {
        WidenRun(bytes, count, characters);
        return;
    }
    WidenRun(bytes, count - count % kGroup, characters);
    WidenRun(bytes + count - kGroup, kGroup, characters + count - kGroup);
}

// A loop that stops at a byte does not vectorise; the C library's search does.
inline std::size_t PortableFindLineFeed(const unsigned char* bytes, std::size_t count)
{
    const void* lineFeed = count != 0 ? std::memchr(bytes, '\n', count) : nullptr;
    return lineFeed ? static_cast<std::size_t>(static_cast<const unsigned char*>(lineFeed) - bytes) : count;
}

inline void PortableCopyBytes(const unsigned char* bytes, std::size_t count, unsigned char* target)
{
    if (count != 0) {
        std::memcpy(target, bytes, count);
    }
}

inline std::size_t PortableWidenToLineFeed(const unsigned char* bytes, std::size_t count, char16_t* characters)
{
    const std::size_t length = PortableFindLineFeed(bytes, count);
    PortableWiden(bytes, length, characters);
    return length;
}

// Stores each character as its byte and returns all code units ORed together,
// an LF counting as 0xFFFF: a bit of 0xFF00 in the result means that the run held
// an LF or a character above U+00FF. One mask of code units rather than two
// bools, so that the compiler vectorises the loop.
inline char16_t NarrowRun(const char16_t* __restrict text, std::size_t count, unsigned char* __restrict bytes)
{
    char16_t seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        seen |= static_cast<char16_t>(c | (c == u'\n' ? 0xFFFF : 0));
        bytes[i] = static_cast<unsigned char>(c);
    }
    return seen;
}

inline bool PortableNarrowPlainText(const char16_t* text, std::size_t count, unsigned char* bytes)
{
    char16_t seen = 0;
    if (count < kGroup) {
        seen = NarrowRun(text, count, bytes);
    } else {
        seen = NarrowRun(text, count - count % kGroup, bytes) |
               NarrowRun(text + count - kGroup, kGroup, bytes + count - kGroup);
    }
    return (seen & 0xFF00) == 0;
}

// A line, CR included, LF not, that opens a table: "%T" with T in either case.
inline bool OpensTable(const unsigned char* line, std::size_t length)
{
    return length >= 2 && line[0] == '%' && (line[1] | 0x20) == 't';
}

// The lines before a table measured one at a time, each LF found by `findLineFeed`.
inline std::size_t MeasureLinesBeforeTable(const unsigned char* bytes, std::size_t count,
                                           std::size_t (*findLineFeed)(const unsigned char*, std::size_t))
{
    std::size_t end = 0;
    for (;;) {
        const std::size_t length = findLineFeed(bytes + end, count - end);
        if (length == count - end || length == 0 || bytes[end + length - 1] != '\r' ||
            OpensTable(bytes + end, length)) {
            return end;
        }
        end += length + 1;
    }
}

inline std::size_t PortableCopyLinesBeforeTable(const unsigned char* bytes, std::size_t count, unsigned char* target)
{
    const std::size_t length = MeasureLinesBeforeTable(bytes, count, PortableFindLineFeed);
    PortableCopyBytes(bytes, length, target);
    return length;
}

inline constexpr TextLoops kPortableTextLoops = {"portable",           PortableWidenToLineFeed,
                                                  PortableNarrowPlainText, PortableFindLineFeed,
                                                  PortableCopyBytes,    PortableCopyLinesBeforeTable};
