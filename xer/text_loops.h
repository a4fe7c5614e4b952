#pragma once

#include <cstddef>

// The loops that every byte of a cleaned file passes through: bytes widened
// to the characters of a line as the line end is looked for, characters narrowed
// back to bytes as they are written, or bytes measured and copied as they are.
// A build may hold several versions of them, each for a kind of CPU; the best one
// that the CPU runs is chosen on first use.
struct TextLoops {
    const char* name;
    // Widens the bytes up to the first LF (characters[i] = bytes[i]) and returns
    // its position, or `count` when there is none. May store anything at the
    // places from there up to `count`.
    std::size_t (*widenToLineFeed)(const unsigned char* bytes, std::size_t count, char16_t* characters);
    // Stores every character up to U+00FF as its byte (what is stored for any
    // other is unspecified) and tells whether the text was plain: no LF and
    // nothing above U+00FF.
    bool (*narrowPlainText)(const char16_t* text, std::size_t count, unsigned char* bytes);
    // The position of the first LF among the bytes, or `count` when there is none.
    std::size_t (*findLineFeed)(const unsigned char* bytes, std::size_t count);
    // target[i] = bytes[i] for every i below count; the two do not overlap. Not the
    // C library's, which the Windows program takes from a system library of any speed.
    void (*copyBytes)(const unsigned char* bytes, std::size_t count, unsigned char* target);
    // Copies the whole lines at the start of the bytes (which begin a line) that
    // end in CR LF and do not open with "%T" or "%t", and returns their length: up
    // to just after the LF of the last of them, or 0. Read at LF and written back
    // with CR LF, such lines come out as they went in, and none of them opens a
    // table. Measured and copied in one pass: it may store anything at the places
    // of the target from there up to `count`.
    std::size_t (*copyLinesBeforeTable)(const unsigned char* bytes, std::size_t count, unsigned char* target);
};

const TextLoops& ChosenTextLoops();

// Every version that this build holds and this CPU runs, the portable one first;
// for tests that hold them against each other.
const TextLoops* RunnableTextLoops(std::size_t& count);
