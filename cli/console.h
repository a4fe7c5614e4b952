#pragma once

#include "classlib/cstring.h"
#include "classlib/os_file.h"

#include <cstddef>

// The standard streams and the user's terminal, as the command line uses them.
// Implemented once per platform (console_posix.cpp, console_win.cpp).

enum class Channel { Input, Output, Error };

// True when the channel is a terminal (a console on Windows).
bool IsTerminal(Channel channel);

// Writes `text` to standard output or standard error as it is: UTF-8, or
// UTF-16 to a Windows console. 0, or the system's error number.
long Write(Channel channel, const CString& text);

// Closes standard output, which tells of a failure that shows only then. 0, or
// the system's error number.
long CloseStandardOutput();

// The width of the terminal on standard error, in columns; 0 when unknown.
std::size_t TerminalColumns();

// The user's terminal itself, for questions, whatever the standard streams are:
// /dev/tty, or CONIN$ and CONOUT$ on Windows.
class Terminal {
public:
    // False when the program has no terminal.
    bool Open();
    void Write(const CString& text);
    // One line, without its end; false at the end of input.
    bool ReadLine(CString& line);

private:
    UniqueResource<FileHandleTraits> m_input;
    UniqueResource<FileHandleTraits> m_output;
};
