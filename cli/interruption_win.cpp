/*
 * Registers a console control handler that, for any control event, writes one line naming the
 * event to standard error and terminates the process with STATUS_CONTROL_C_EXIT. The same two
 * atomic flags as on POSIX decide whether a line break comes first and whether nothing
 * half-written is claimed.
 */
#include "interruption.h"

#include <atomic>
#include <windows.h>

namespace {

std::atomic<bool> g_progressLineShown{false};
std::atomic<bool> g_writingStandardOutput{false};

void WriteToStandardError(const char* text)
{
    DWORD written = 0;
    // One WriteFile call; a short or failed write is not retried.
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
}

// Runs on a thread of its own that the system starts. Ending the process closes
// every handle, and an unfinished output goes with its handle.
BOOL WINAPI OnInterruption(DWORD event)
{
    if (g_progressLineShown) {
        WriteToStandardError("\r\n");
    }
    WriteToStandardError(event == CTRL_C_EVENT       ? "kestrimo-cli: interrupted (Ctrl+C)"
                         : event == CTRL_BREAK_EVENT ? "kestrimo-cli: interrupted (Ctrl+Break)"
                         : event == CTRL_CLOSE_EVENT ? "kestrimo-cli: the console closed"
                         : event == CTRL_LOGOFF_EVENT ? "kestrimo-cli: the user logs off"
                                                      : "kestrimo-cli: the system shuts down");
    WriteToStandardError(g_writingStandardOutput ? "\r\n" : "; nothing half-written is left\r\n");
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
}

}  // namespace

void SetProgressLineShown(bool shown) noexcept
{
    g_progressLineShown = shown;
}

void SetWritingStandardOutput() noexcept
{
    g_writingStandardOutput = true;
}

void EndOnInterruption()
{
    // TRUE adds the handler to the process's handlers rather than removing it.
    SetConsoleCtrlHandler(OnInterruption, TRUE);
}
