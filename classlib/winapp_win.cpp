/*
 * Sets up the one application object and the program's message boxes. The constructor registers
 * the object as current; InitApplication must run first, since it sets the instance, command line
 * and names that InitInstance then uses to load a language resource library and, if the flag asks,
 * register for restart. Boxes go from AppMessageBox through DoMessageBox to the replaceable
 * ShowMessageBox, or to a plain MessageBoxW while no application exists. A failure that escapes a
 * system callback goes through ReportCaughtFailure: it rethrows the failure to learn its type,
 * then hands it to ProcessWndProcException, and shows a last-resort box if the report throws as
 * well.
 */
#include "winapp_win.h"

#include "wide_win.h"

#include <shlwapi.h>

#include <new>
#include <string_view>
#include <vector>

namespace {

// The string resource read as the application's title; when the module has none, the executable's
// name is used instead.
constexpr UINT kAppTitleString = 0xE000;
// Appended once to the restart command line; arguments that already hold it are registered
// unchanged.
constexpr std::u16string_view kRestartSwitch = u"/RestartByRestartManager";

// A null module means the executable. A failing call returns 0, which is below the buffer size, so
// the result is then an empty path.
CString ModulePath(HMODULE module)
{
    // The path has no fixed limit: grow the buffer until the whole path fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        // On truncation the call returns the buffer's full size, so only a smaller count means the
        // whole path fit; otherwise the buffer grows 260, 520, 1040 and so on.
        if (length < buffer.size()) {
            return FromWide(buffer.data(), length);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// PathFindExtensionW points at the extension's dot, or at the terminating NUL when there is none,
// so the difference is the length kept: "C:\Tools\kestrimo.exe" gives "C:\Tools\kestrimo".
CString PathWithoutExtension(const CString& path)
{
    const wchar_t* start = WideText(path);
    return FromWide(start, static_cast<std::size_t>(PathFindExtensionW(start) - start));
}

// String resource `id` of `module`, read in place; empty when there is none.
CString LoadResourceString(HINSTANCE module, UINT id)
{
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource's own read-only text
    // and returns its length; that text need not end in NUL, so the length is passed on.
    const int length = LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? FromWide(text, static_cast<std::size_t>(length)) : CString();
}

CString LanguageAbbreviation(LANGID language)
{
    const LCID locale = MAKELCID(language, SORT_DEFAULT);
    const int size = GetLocaleInfoW(locale, LOCALE_SABBREVLANGNAME, nullptr, 0);
    // The size counts the terminating NUL: 0 means the call failed, and 1 means the name is empty.
    if (size <= 1) {
        return CString();
    }
    std::vector<wchar_t> name(static_cast<std::size_t>(size));
    GetLocaleInfoW(locale, LOCALE_SABBREVLANGNAME, name.data(), size);
    return FromWide(name.data());
}

CString NewGuidText()
{
    GUID guid;
    if (FAILED(CoCreateGuid(&guid))) {
        return CString();
    }
    wchar_t braced[39];  // "{" + 36 characters + "}" + NUL, the size the call demands
    StringFromGUID2(guid, braced, 39);
    // Skips the opening brace and keeps the 36 characters, so the braces are dropped.
    return FromWide(braced + 1, 36);
}

using RegisterApplicationRestartFunction = HRESULT(WINAPI*)(PCWSTR commandLine, DWORD flags);

// The box that reports a failure.
struct FailureBox {
    CString text;
    // MB_ flags: buttons, icon and modality.
    UINT type;
};

// A memory failure gets a system-modal exclamation box; any other failure gets a stop icon, with a
// general text when it gives none.
FailureBox DescribeFailure(const CException& failure)
{
    if (dynamic_cast<const CMemoryException*>(&failure)) {
        return {failure.GetErrorMessage(), MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL};
    }
    const CString text = failure.GetErrorMessage();
    return {text.IsEmpty() ? CString(u"Internal application error.") : text, MB_OK | MB_ICONSTOP};
}

// The box of last resort, when even reporting a failure failed: it names the
// likely cause, and takes the application's name as caption unless that cannot
// be had either.
void ShowLastResortBox() noexcept
{
    const wchar_t* caption = nullptr;
    try {
        caption = WideText(ApplicationName());
    } catch (...) {
        // The system's own caption.
    }
    MessageBoxW(nullptr, L"Out of memory.", caption, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

// The application's handler can be overridden; before an application exists, a plain box is shown
// and the message's result is 0.
LRESULT ReportFailure(const CException& failure, HWND window, UINT message)
{
    if (CWinApp* app = CWinApp::Current()) {
        return app->ProcessWndProcException(failure, window, message);
    }
    const FailureBox box = DescribeFailure(failure);
    AppMessageBox(box.text, box.type);
    return 0;
}

}  // namespace

// "C:\Tools\kestrimo.exe" gives the name "kestrimo" and the help path "C:\Tools\kestrimo.HLP".
ApplicationNames DeriveApplicationNames(const CString& modulePath)
{
    const CString withoutExtension = PathWithoutExtension(modulePath);
    return {FromWide(PathFindFileNameW(WideText(withoutExtension))), withoutExtension + u".HLP"};
}

const CString& ApplicationName()
{
    CWinApp* app = CWinApp::Current();
    // The application's own name wins whenever it is set, so the derived name is used only before
    // InitApplication or when no title could be found.
    if (app && !app->GetAppName().IsEmpty()) {
        return app->GetAppName();
    }
    // Derived once; a derivation that failed is tried again at the next call.
    static const CString executableName = DeriveApplicationNames(ModulePath(nullptr)).exeName;
    return executableName;
}

CString RestartCommandLine(const CString& arguments, const CString& identifier)
{
    const std::u16string_view text(arguments.GetString(), arguments.GetLength());
    if (text.find(kRestartSwitch) != std::u16string_view::npos) {
        return arguments;
    }
    return arguments + u" " + CString(kRestartSwitch.data(), kRestartSwitch.size()) + u":" + identifier;
}

UniqueModule LoadLanguageResourceLibrary(const CString& pathWithoutExtension)
{
    const CString candidates[] = {
        LanguageAbbreviation(GetUserDefaultUILanguage()),
        LanguageAbbreviation(GetSystemDefaultUILanguage()),
        u"LOC",
    };
    for (const CString& abbreviation : candidates) {
        // A language without an abbreviation is skipped, not tried as "<path>.dll".
        if (abbreviation.IsEmpty()) {
            continue;
        }
        const CString path = pathWithoutExtension + abbreviation + u".dll";
        // Loaded as a data file: its resources can be read, but none of its code runs.
        UniqueModule library(LoadLibraryExW(WideText(path), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (library.IsValid()) {
            return library;
        }
    }
    return UniqueModule();
}

UINT WithDefaultIcon(UINT type) noexcept
{
    // An icon the caller chose always wins. Button sets other than the four named, such as
    // Retry-Cancel, stay without an icon.
    if ((type & MB_ICONMASK) != 0) {
        return type;
    }
    switch (type & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
        return type | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return type | MB_ICONQUESTION;
    default:
        return type;
    }
}

int AppMessageBox(const CString& text, UINT type)
{
    if (CWinApp* app = CWinApp::Current()) {
        return app->DoMessageBox(text, type);
    }
    return MessageBoxW(nullptr, WideText(text), WideText(ApplicationName()), WithDefaultIcon(type));
}

// Set by each constructor; a destructor clears it only while it still names that object, so
// destroying an older object leaves a newer one current.
CWinApp* CWinApp::s_current = nullptr;

// The executable's module until InitApplication replaces it with the instance passed to the entry.
CWinApp::CWinApp() noexcept : m_hInstance(GetModuleHandleW(nullptr))
{
    s_current = this;
}

CWinApp::~CWinApp()
{
    if (s_current == this) {
        s_current = nullptr;
    }
}

void CWinApp::InitApplication(HINSTANCE instance, const wchar_t* arguments)
{
    m_hInstance = instance;
    // Null arguments are read as an empty command line.
    m_strCmdLine = FromWide(arguments ? arguments : L"");
    ApplicationNames names = DeriveApplicationNames(ModulePath(instance));
    m_strExeName = std::move(names.exeName);
    m_strHelpFilePath = std::move(names.helpPath);
    m_strAppName = LoadResourceString(instance, kAppTitleString);
    if (m_strAppName.IsEmpty()) {
        m_strAppName = m_strExeName;
    }
}

BOOL CWinApp::InitInstance()
{
    // Looked for beside the module that m_hInstance names, so this needs InitApplication to have
    // run; GetResourceHandle prefers the library whenever one loaded.
    m_languageResources = LoadLanguageResourceLibrary(PathWithoutExtension(ModulePath(m_hInstance)));
    if (m_dwRestartManagerSupportFlags & kRestartRegister) {
        RegisterForRestart();
    }
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::RegisterForRestart()
{
    // Empty when no GUID could be made; the command line then ends in the switch and ":".
    m_strRestartIdentifier = NewGuidText();
    m_strRestartCommandLine = RestartCommandLine(m_strCmdLine, m_strRestartIdentifier);
    // Looked up at run time; when kernel32 lacks the function, nothing is registered, though the
    // command line is still kept.
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "RegisterApplicationRestart");
    if (found) {
        // Through void (*)(): the one pointer type that converts to any function type.
        const auto registerRestart =
            reinterpret_cast<RegisterApplicationRestartFunction>(reinterpret_cast<void (*)()>(found));
        registerRestart(WideText(m_strRestartCommandLine), 0);
    }
}

void CWinApp::SetRegistryKey(const CString& key)
{
    // Only remembered: nothing reads or writes settings, so no key is created.
    m_strRegistryKey = key;
}

// Resources come from the language library whenever one loaded, otherwise from the application's
// module.
HINSTANCE CWinApp::GetResourceHandle() const noexcept
{
    return m_languageResources.IsValid() ? static_cast<HINSTANCE>(m_languageResources.Get()) : m_hInstance;
}

int CWinApp::DoMessageBox(const CString& text, UINT type)
{
    const HWND mainWindow = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // With no pop-up active, GetLastActivePopup returns the main window itself; with no main
    // window, the box has no owner.
    const HWND owner = mainWindow ? GetLastActivePopup(mainWindow) : nullptr;
    // The box disables its owner itself; the main window must wait as well.
    const bool disableMainWindow = owner != mainWindow && IsWindowEnabled(mainWindow);
    // Only a window this call disabled is enabled again, so a main window that was already
    // disabled stays disabled.
    if (disableMainWindow) {
        EnableWindow(mainWindow, FALSE);
    }
    const int pressed = ShowMessageBox(owner, text, ApplicationName(), WithDefaultIcon(type));
    if (disableMainWindow) {
        EnableWindow(mainWindow, TRUE);
    }
    return pressed;
}

int CWinApp::ShowMessageBox(HWND owner, const CString& text, const CString& caption, UINT type)
{
    return MessageBoxW(owner, WideText(text), WideText(caption), type);
}

bool CWinApp::LaunchWinHelp(HWND window, const CString& helpPath, UINT command, ULONG_PTR data)
{
    return WinHelpW(window, WideText(helpPath), command, data) != FALSE;
}

LRESULT CWinApp::ProcessWndProcException(const CException& failure, HWND window, UINT message)
{
    if (message == WM_PAINT) {
        // No box: it would be painted over and over. The failed painting is not retried.
        ValidateRect(window, nullptr);
        return 0;
    }
    const FailureBox box = DescribeFailure(failure);
    DoMessageBox(box.text, box.type);
    return 0;
}

LRESULT ReportCaughtFailure(HWND window, UINT message) noexcept
{
    // The inner try rethrows the failure being handled to sort it by type: std::bad_alloc becomes
    // CMemoryException and anything else unknown a plain CException. The outer try catches
    // whatever the report throws.
    try {
        try {
            throw;
        } catch (const CException& failure) {
            return ReportFailure(failure, window, message);
        } catch (const std::bad_alloc&) {
            return ReportFailure(CMemoryException(), window, message);
        } catch (...) {
            return ReportFailure(CException(), window, message);
        }
    } catch (...) {
        // The report itself failed, most likely for want of memory.
        ShowLastResortBox();
        return 0;
    }
}

void CWinApp::OnHelp()
{
    const HWND mainWindow = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // The help identifier is added to the base, so identifier 100 gives context 0x20064; without a
    // main window the base alone is used and the help has no owner.
    const DWORD context = kHelpContextBase + (m_pMainWnd ? m_pMainWnd->GetHelpId() : 0);
    if (!LaunchWinHelp(mainWindow, m_strHelpFilePath, HELP_CONTEXT, context)) {
        // The failure box has the help's own text and, through WithDefaultIcon, an exclamation
        // icon.
        DoMessageBox(u"Failed to launch help.", MB_OK);
    }
}

const MessageMap& CWinApp::GetMessageMap() const
{
    static const MessageMap map(nullptr);
    return map;
}
