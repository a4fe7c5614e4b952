/*
 * Maps each channel to its POSIX descriptor and writes text to it as UTF-8, and reports whether a
 * channel is a terminal and how wide standard error's terminal is. Terminal reaches the
 * controlling terminal through /dev/tty, apart from any redirection of the standard streams, and
 * reads it line by line.
 */
#include "console.h"

#include "classlib/os_file.h"
#include "classlib/utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int DescriptorOf(Channel channel)
{
    // Channel::Error, and any value outside the three cases, falls through to standard error.
    switch (channel) {
    case Channel::Input:
        return STDIN_FILENO;
    case Channel::Output:
        return STDOUT_FILENO;
    case Channel::Error:
        break;
    }
    return STDERR_FILENO;
}

long WriteText(int descriptor, const CString& text)
{
    const std::string bytes = ToUtf8(text);
    return WriteAll(descriptor, bytes.data(), bytes.size());
}

}  // namespace

bool IsTerminal(Channel channel)
{
    return isatty(DescriptorOf(channel)) != 0;
}

long Write(Channel channel, const CString& text)
{
    return WriteText(DescriptorOf(channel), text);
}

long CloseStandardOutput()
{
    // A descriptor that is already closed (EBADF) counts as success; any other failure returns its
    // errno.
    return close(STDOUT_FILENO) == 0 || errno == EBADF ? 0 : errno;
}

std::size_t TerminalColumns()
{
    struct winsize size = {};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

bool Terminal::Open()
{
    m_input.Reset(open("/dev/tty", O_RDONLY | O_CLOEXEC));
    m_output.Reset(open("/dev/tty", O_WRONLY | O_CLOEXEC));
    return m_input.IsValid() && m_output.IsValid();
}

void Terminal::Write(const CString& text)
{
    WriteText(m_output.Get(), text);
}

bool Terminal::ReadLine(CString& line)
{
    std::string bytes;
    for (;;) {
        char c;
        // One byte per read, so nothing after the newline is taken from the terminal.
        const ssize_t got = read(m_input.Get(), &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            if (bytes.empty()) {
                return false;
            }
            break;  // a line ended by the end of input still counts
        }
        if (c == '\n') {
            break;
        }
        bytes += c;
    }
    if (!bytes.empty() && bytes.back() == '\r') {
        bytes.pop_back();
    }
    line = FromUtf8(bytes);
    return true;
}
