#include "console.h"

#include "classlib/os_file.h"
#include "classlib/utf8.h"
#include "classlib/wide_win.h"

#include <string>
#include <windows.h>

namespace {

HANDLE HandleOf(Channel channel)
{
    switch (channel) {
    case Channel::Input:
        return GetStdHandle(STD_INPUT_HANDLE);
    case Channel::Output:
        return GetStdHandle(STD_OUTPUT_HANDLE);
    case Channel::Error:
        break;
    }
    return GetStdHandle(STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle)
{
    DWORD mode;
    return GetConsoleMode(handle, &mode) != 0;
}

// A console takes UTF-16 as it is; a pipe or a file gets UTF-8.
long WriteTo(HANDLE handle, const CString& text)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return ERROR_INVALID_HANDLE;
    }
    if (IsConsole(handle)) {
        DWORD written = 0;
        const DWORD length = static_cast<DWORD>(text.GetLength());
        if (!WriteConsoleW(handle, WideText(text), length, &written, nullptr)) {
            return static_cast<long>(GetLastError());
        }
        return 0;
    }
    const std::string bytes = ToUtf8(text);
    return WriteAll(handle, bytes.data(), bytes.size());
}

}  // namespace

bool IsTerminal(Channel channel)
{
    return IsConsole(HandleOf(channel));
}

long Write(Channel channel, const CString& text)
{
    return WriteTo(HandleOf(channel), text);
}

long CloseStandardOutput()
{
    // Every write went straight to the handle and was checked; closing it tells
    // nothing more on Windows, and the process's own handle stays its own.
    return 0;
}

std::size_t TerminalColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(HandleOf(Channel::Error), &screen)) {
        return 0;
    }
    return static_cast<std::size_t>(screen.srWindow.Right - screen.srWindow.Left + 1);
}

bool Terminal::Open()
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    m_input.Reset(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr));
    m_output.Reset(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr));
    return m_input.IsValid() && m_output.IsValid();
}

void Terminal::Write(const CString& text)
{
    WriteTo(m_output.Get(), text);
}

bool Terminal::ReadLine(CString& line)
{
    CString read;
    wchar_t c = 0;
    DWORD got = 0;
    while (ReadConsoleW(m_input.Get(), &c, 1, &got, nullptr) && got == 1 && c != L'\n') {
        if (c != L'\r') {
            read += FromWide(&c, 1);
        }
    }
    // Ctrl+Z alone on a line is the console's end of input.
    if ((got == 0 && read.IsEmpty()) || read == u"\x1a") {
        return false;
    }
    line = read;
    return true;
}
