/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP. It removes the unfinished output, writes
 * one line to standard error and ends the process with status 128 plus the signal's number. Two
 * atomic flags, set from normal code, shape that line: a leading newline after a progress line,
 * and no claim about half-written output once standard output is being written.
 */
#include "interruption.h"

#include "classlib/os_file_posix.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> g_progressLineShown{false};
std::atomic<bool> g_writingStandardOutput{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

void WriteToStandardError(const char* text) noexcept
{
    // Loops because write may take only part of the text; an error or a zero-byte write gives up
    // silently.
    for (std::size_t left = std::strlen(text); left != 0;) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Only async-signal-safe calls from here on.
void OnInterruption(int signal)
{
    RemoveUnfinishedOutputInSignalHandler();
    if (g_progressLineShown) {
        WriteToStandardError("\n");
    }
    WriteToStandardError(signal == SIGINT    ? "kestrimo-cli: interrupted (SIGINT)"
                         : signal == SIGTERM ? "kestrimo-cli: terminated (SIGTERM)"
                                             : "kestrimo-cli: hung up (SIGHUP)");
    WriteToStandardError(g_writingStandardOutput ? "\n" : "; nothing half-written is left\n");
    _exit(128 + signal);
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
    struct sigaction action = {};
    action.sa_handler = OnInterruption;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        // Masking all three while the handler runs keeps a second signal from entering it
        // mid-message.
        sigaddset(&action.sa_mask, signal);  // one handler at a time
    }
    for (const int signal : kSignals) {
        struct sigaction current = {};
        // A signal that was ignored at start stays ignored.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
}
