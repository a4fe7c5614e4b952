/*
 * Supplies what the Windows tests share: UTF-8 and wide copies of CString text, an application
 * object that records message boxes and help calls and answers them itself, a message pump that
 * waits for a condition, a search for another process's visible top-level windows, a started
 * process that is killed if it outlives its test, and hand-built drop handles.
 * RunningProgram::WaitForWindow combines PumpUntil with FindProcessWindow, which hands MatchWindow
 * a WindowSearch through EnumWindows. MakeDrop and IsDropAlive work on the same global memory
 * block, so a test can see whether the code under test released a drop.
 */
#include "win_test_support.h"

#include "classlib/dialog_win.h"
#include "classlib/utf8.h"
#include "classlib/wide_win.h"

#include <shlobj.h>

#include <cstring>
#include <thread>

std::string Text(const CString& text)
{
    return ToUtf8(text);
}

std::wstring Wide(const CString& text)
{
    // The length comes from the CString rather than from a terminator, so the copy holds exactly
    // GetLength characters.
    return std::wstring(WideText(text), text.GetLength());
}

TestApp::TestApp()
{
    // GetModuleHandleW(nullptr) is the running executable's own module.
    InitApplication(GetModuleHandleW(nullptr), L"");
}

int TestApp::ShowMessageBox(HWND owner, const CString& text, const CString& caption, UINT type)
{
    // A missing main window counts as not enabled, so mainWindowEnabled is false.
    const HWND mainWindow = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    m_boxes.push_back({owner, Text(text), Text(caption), type, mainWindow && IsWindowEnabled(mainWindow)});
    // The box is recorded even when the system shows it; the user's real answer is then returned
    // instead of m_answer.
    if (m_realBoxes) {
        return CWinApp::ShowMessageBox(owner, text, caption, type);
    }
    // Runs before the answer is returned, so a test can act while the code under test still waits
    // on the box, for example by ending the dialog.
    if (m_onBox) {
        m_onBox();
    }
    return m_answer;
}

bool TestApp::LaunchWinHelp(HWND window, const CString& helpPath, UINT command, ULONG_PTR data)
{
    // No help program is started; the answer is whatever the test set in m_helpResult.
    m_helpCalls.push_back({window, Text(helpPath), command, data});
    return m_helpResult;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // The deadline is checked only between rounds, and each round drains every queued message and
    // then sleeps 20 ms, so a timeout can run over by one round. `done` is always tested before
    // the deadline, so a condition that already holds returns true even with a zero timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::wstring KestrimoExePath()
{
    // Every forward slash becomes a backslash, so C:/build/Kestrimo.exe turns into
    // C:\build\Kestrimo.exe.
    const CString path = FromUtf8(KESTRIMO_EXE);
    std::wstring wide = Wide(path);
    for (wchar_t& c : wide) {
        c = c == L'/' ? L'\\' : c;
    }
    return wide;
}

std::wstring WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    // One extra character leaves room for the terminator GetWindowTextW writes.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // Trimmed to the count actually copied, which can be less than the length reported before.
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

namespace {

// Carries the criteria in and the first match out through the LPARAM of EnumWindows.
struct WindowSearch {
    DWORD process;
    const wchar_t* caption;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Windows of other processes and hidden ones are skipped; a null caption matches any text.
    if (owner != search.process || !IsWindowVisible(window) ||
        (search.caption && WindowText(window) != search.caption)) {
        return TRUE;
    }
    if (search.className) {
        // GetClassNameW truncates longer names to 63 characters, so a class with a longer name
        // never compares equal.
        wchar_t name[64];
        GetClassNameW(window, name, 64);
        if (std::wcscmp(name, search.className) != 0) {
            return TRUE;
        }
    }
    search.found = window;
    // FALSE stops the enumeration at the first match; TRUE above moves on to the next window.
    return FALSE;
}

}  // namespace

HWND FindProcessWindow(DWORD process, const wchar_t* caption, const wchar_t* className)
{
    WindowSearch search{process, caption, className, nullptr};
    // Only top-level windows are visited; `found` stays null when none matches.
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

RunningProgram::RunningProgram(const std::wstring& path, const std::wstring& arguments)
{
    // The path is quoted so spaces in it survive: C:\a b\K.exe with arguments x gives "C:\a
    // b\K.exe" x. CreateProcessW may write into the command line, hence the modifiable copy.
    std::wstring commandLine = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // On failure nothing is stored: Started() stays false and Id() stays 0.
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        // The thread handle is not needed and is closed when this block ends.
        const UniqueResource<KernelHandleTraits> unusedThread(process.hThread);
        m_process.Reset(process.hProcess);
        m_id = process.dwProcessId;
    }
}

RunningProgram::~RunningProgram()
{
    // A zero-time wait gives WAIT_TIMEOUT only while the process still runs; only then is it
    // terminated with exit code 1 and given up to five seconds to go.
    if (Started() && WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_process.Get(), 1);
        WaitForSingleObject(m_process.Get(), 5000);
    }
}

HWND RunningProgram::WaitForWindow(const wchar_t* caption, const wchar_t* className,
                                   std::chrono::milliseconds timeout)
{
    HWND window = nullptr;
    // `window` is assigned inside the predicate, so after a timeout it still holds the null from
    // the last search.
    PumpUntil([&] { return (window = FindProcessWindow(Id(), caption, className)) != nullptr; }, timeout);
    return window;
}

bool RunningProgram::WaitForExit(std::chrono::milliseconds timeout)
{
    // Only WAIT_OBJECT_0, the process handle becoming signalled, counts as an exit.
    return WaitForSingleObject(m_process.Get(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

HDROP MakeDrop(const std::vector<std::wstring>& paths)
{
    // For the one path C:\a.xer (8 characters) this gives 1 + 9 = 10 wide characters.
    std::size_t characters = 1;  // the list ends with an empty string
    for (const std::wstring& path : paths) {
        characters += path.size() + 1;
    }
    // Zero-filling leaves the other DROPFILES fields at zero and supplies the final empty string
    // without writing it.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset of the path list from the start of the block, here just past the
    // header; fWide marks the paths as UTF-16.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(header + 1);
    for (const std::wstring& path : paths) {
        // Each path is copied together with its terminator, which separates it from the next.
        std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        text += path.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

bool IsDropAlive(HDROP drop)
{
    // Relies on GlobalSize giving 0 once the block has been freed, as DragFinish does.
    return GlobalSize(drop) != 0;
}
