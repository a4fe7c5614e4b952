#include "interruption.h"

#include <atomic>
#include <windows.h>

namespace {

std::atomic<bool> g_progressLineShown{false};

// Runs on a thread of its own that the system starts. Ending the process closes
// every handle, and an unfinished output goes with its handle.
BOOL WINAPI OnInterruption(DWORD event)
{
    const char* text = event == CTRL_C_EVENT       ? "kestrimo-cli: interrupted (Ctrl+C); nothing half-written is left\r\n"
                       : event == CTRL_BREAK_EVENT ? "kestrimo-cli: interrupted (Ctrl+Break); nothing half-written is left\r\n"
                                                   : "kestrimo-cli: the console closed; nothing half-written is left\r\n";
    DWORD written = 0;
    if (g_progressLineShown) {
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), "\r\n", 2, &written, nullptr);
    }
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
}

}  // namespace

void SetProgressLineShown(bool shown) noexcept
{
    g_progressLineShown = shown;
}

void EndOnInterruption()
{
    SetConsoleCtrlHandler(OnInterruption, TRUE);
}
