#pragma once

// From this call on, an interruption ends the program at once: Ctrl+C, SIGTERM
// and SIGHUP on POSIX (each unless the program was started with it ignored, as
// a script's background jobs are), Ctrl+C, Ctrl+Break and the console closing on
// Windows. The output being written is removed (what went to standard output
// stays where it went), one line goes to standard error,
// and the exit status names the interruption: 128 + the signal's number on
// POSIX (130 for Ctrl+C), STATUS_CONTROL_C_EXIT on Windows.
void EndOnInterruption();

// Tells the interruption whether standard error's current line is a progress
// line: its message then starts on a line of its own, after it.
void SetProgressLineShown(bool shown) noexcept;

// Tells the interruption that the cleaned text goes to standard output, which
// it cannot take back: its message then claims nothing of what was written.
void SetWritingStandardOutput() noexcept;
