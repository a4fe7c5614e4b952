// The application object: its derived names, the restart registration, the
// language resource library, and the application message box.

#include "scripted_dialogs.h"
#include "win_test_support.h"

#include "classlib/wide_win.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <ostream>
#include <regex>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct NamesCase {
    const char16_t* modulePath;
    const char* exeName;
    const char* helpPath;
};

// The rows show how the names are derived. The help path keeps the folder and the stem and appends
// ".HLP". Only the last extension is dropped, so "a.b.exe" gives "a.b". A dot in a folder name is
// not read as an extension, so "C:\tools.d\NoDot" gives "NoDot". An upper-case ".EXE" is dropped
// too, while the stem keeps its case.
TEST(ApplicationNames, ComeFromTheExecutablesFileName)
{
    const NamesCase cases[] = {
        {u"C:\\Program Files\\Kestrimo\\Kestrimo.exe", "Kestrimo", "C:\\Program Files\\Kestrimo\\Kestrimo.HLP"},
        {u"C:\\tools\\Other.exe", "Other", "C:\\tools\\Other.HLP"},
        {u"C:\\tools\\a.b.exe", "a.b", "C:\\tools\\a.b.HLP"},
        {u"C:\\tools.d\\NoDot", "NoDot", "C:\\tools.d\\NoDot.HLP"},
        {u"Z:\\work\\MiXeD.EXE", "MiXeD", "Z:\\work\\MiXeD.HLP"},
    };
    for (const NamesCase& c : cases) {
        const ApplicationNames names = DeriveApplicationNames(c.modulePath);
        // Streaming the module path after each expectation labels a failing row by its input.
        EXPECT_EQ(Text(names.exeName), c.exeName) << Text(c.modulePath);
        EXPECT_EQ(Text(names.helpPath), c.helpPath) << Text(c.modulePath);
    }
}

// The names come from the running test executable. The exe name and the caption are both its stem,
// and only the tail of the help path is compared because its folder depends on where the tests
// run.
TEST(ApplicationNames, OfThisProcessNameTheCaption)
{
    TestApp app;
    EXPECT_EQ(Text(app.GetExeName()), "kestrimo_win_tests");
    EXPECT_EQ(Text(app.GetAppName()), "kestrimo_win_tests");
    const std::string help = Text(app.GetHelpFilePath());
    EXPECT_EQ(help.substr(help.size() - std::string("\\kestrimo_win_tests.HLP").size()), "\\kestrimo_win_tests.HLP");
}

// RestartCommandLine appends a space, the switch and the identifier to the arguments. The space is
// kept even when the arguments are empty. Arguments that already hold the switch come back
// unchanged, their old identifier included.
TEST(RestartRegistration, AddsTheSwitchUnlessTheArgumentsHoldIt)
{
    const CString id = u"0F8E1C2A-1111-2222-3333-444455556666";
    EXPECT_EQ(Text(RestartCommandLine(u"", id)), " /RestartByRestartManager:0F8E1C2A-1111-2222-3333-444455556666");
    EXPECT_EQ(Text(RestartCommandLine(u"Z:\\a.xer", id)),
              "Z:\\a.xer /RestartByRestartManager:0F8E1C2A-1111-2222-3333-444455556666");
    EXPECT_EQ(Text(RestartCommandLine(u"x /RestartByRestartManager:OLD", id)), "x /RestartByRestartManager:OLD");
}

TEST(RestartRegistration, RegistersTheArgumentsWithAFreshIdentifier)
{
    // The pattern requires the arguments given to InitApplication, then the switch and an
    // upper-case identifier of 8-4-4-4-12 hex digits.
    const std::regex registered(
        "Z:\\\\in\\\\a\\.xer /RestartByRestartManager:"
        "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    std::string first;
    {
        TestApp app;
        // A new TestApp carries restart flag 1, and that flag is what makes InitInstance register
        // a command line.
        EXPECT_EQ(app.m_dwRestartManagerSupportFlags, 1u);
        app.InitApplication(GetModuleHandleW(nullptr), L"Z:\\in\\a.xer");
        // The qualified call runs CWinApp's InitInstance rather than any override TestApp may
        // declare.
        app.CWinApp::InitInstance();
        first = Text(app.GetRestartCommandLine());
        EXPECT_TRUE(std::regex_match(first, registered)) << first;
    }
    TestApp again;
    again.InitApplication(GetModuleHandleW(nullptr), L"Z:\\in\\a.xer");
    again.CWinApp::InitInstance();
    // A second object with identical arguments must register a different line, so the identifier
    // is made fresh for each registration and not derived from the arguments.
    EXPECT_NE(Text(again.GetRestartCommandLine()), first);
}

TEST(RestartRegistration, NothingIsRegisteredWithoutTheFlag)
{
    TestApp app;
    // The flag is cleared before InitInstance, so no command line is recorded and
    // GetRestartCommandLine stays empty.
    app.m_dwRestartManagerSupportFlags = 0;
    app.CWinApp::InitInstance();
    EXPECT_TRUE(app.GetRestartCommandLine().IsEmpty());
}

TEST(LanguageResourceLibrary, IsTakenFromBesideTheExecutableWhenThere)
{
    ScratchFolder scratch;
    const CString base = ToCString(scratch / "Other");
    // With no "OtherLOC.dll" beside the base path "…\Other", nothing loads and the returned module
    // is invalid.
    EXPECT_FALSE(LoadLanguageResourceLibrary(base).IsValid());

    // A copy of the built program is certain to carry IDD_MAIN_DIALOG, so finding that dialog
    // proves the library under the expected name was loaded.
    fs::copy_file(fs::path(KestrimoExePath()), scratch / "OtherLOC.dll");
    const UniqueModule library = LoadLanguageResourceLibrary(base);
    ASSERT_TRUE(library.IsValid());
    EXPECT_NE(FindResourceW(library.Get(), MAKEINTRESOURCEW(IDD_MAIN_DIALOG), RT_DIALOG), nullptr);
}

bool SettingsKeyExists()
{
    // The key is opened read-only and closed at once, so the helper reports existence without
    // changing anything.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Local AppWizard-Generated Applications", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

TEST(SettingsKey, IsRememberedAndCreatesNothing)
{
    TestApp app;
    // The existence check is taken before and after, so the test holds whether or not the key was
    // already there. SetRegistryKey must only remember the name.
    const bool existedBefore = SettingsKeyExists();
    app.SetRegistryKey(u"Local AppWizard-Generated Applications");
    EXPECT_EQ(Text(app.GetRegistryKey()), "Local AppWizard-Generated Applications");
    EXPECT_EQ(SettingsKeyExists(), existedBefore);
}

// OK and OK/Cancel get the exclamation icon, and Yes/No with or without Cancel get the question
// icon. Retry/Cancel and Abort/Retry/Ignore get no icon, and an icon already given is kept. Other
// flags such as system-modal do not stop the default from being added.
TEST(MessageBoxIcons, DependOnTheButtonsUnlessGiven)
{
    const struct {
        UINT type;
        UINT expected;
    } cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
        {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
        {MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP},
        {MB_YESNO | MB_ICONINFORMATION, MB_YESNO | MB_ICONINFORMATION},
        {MB_OK | MB_SYSTEMMODAL, MB_OK | MB_SYSTEMMODAL | MB_ICONEXCLAMATION},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithDefaultIcon(c.type), c.expected) << std::hex << c.type;
    }
}

BOOL CALLBACK MatchIconControl(HWND control, LPARAM found)
{
    wchar_t name[16];
    // A 16-character buffer is enough for "Static"; longer class names are cut off and then fail
    // the case-insensitive compare.
    GetClassNameW(control, name, 16);
    // Returning FALSE stops EnumChildWindows at the first static control whose style type is
    // SS_ICON. The LPARAM carries the address of the HWND to fill.
    if (_wcsicmp(name, L"Static") == 0 && (GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HWND*>(found) = control;
        return FALSE;
    }
    return TRUE;
}

// The static control that shows a message box's icon.
HWND IconControl(HWND box)
{
    HWND found = nullptr;
    // found stays null when the box has no such child.
    EnumChildWindows(box, MatchIconControl, reinterpret_cast<LPARAM>(&found));
    return found;
}

class ApplicationMessageBox : public testing::Test {
protected:
    TestApp m_app;
};

TEST_F(ApplicationMessageBox, IsOwnedByTheMainWindowWithTheApplicationsName)
{
    ScriptedKestrimoDlg dialog;
    m_app.m_pMainWnd = &dialog;
    HWND window = nullptr;
    int answer = 0;
    // m_answer sets what the recorded boxes return, which is how the Yes/No box yields IDNO
    // without anyone pressing a button.
    m_app.m_answer = IDNO;
    // The script runs during DoModal and ends the dialog itself, so DoModal returns after both
    // boxes have been recorded.
    dialog.m_script = [&](ScriptedKestrimoDlg& self) {
        window = self.Window();
        AppMessageBox(u"Failed to open file Z:\\a.xer");
        answer = AppMessageBox(u"File Z:\\b already exists. Overwrite it?", MB_YESNO);
        self.EndDialog(IDOK);
    };
    dialog.DoModal();
    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(m_app.m_boxes.size(), 2u);
    for (const ShownBox& box : m_app.m_boxes) {
        EXPECT_EQ(box.owner, window);
        EXPECT_EQ(box.caption, "kestrimo_win_tests");
        EXPECT_TRUE(box.mainWindowEnabled) << "the box itself disables its owner";
    }
    EXPECT_EQ(m_app.m_boxes[0].text, "Failed to open file Z:\\a.xer");
    // The first box is given no type, so the default-icon rule adds the exclamation icon. The
    // Yes/No box gets the question icon.
    EXPECT_EQ(m_app.m_boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(m_app.m_boxes[1].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(ApplicationMessageBox, IsOwnedByTheLastActivePopUpAndDisablesTheMainWindowMeanwhile)
{
    ScriptedKestrimoDlg dialog;
    m_app.m_pMainWnd = &dialog;
    HWND popUp = nullptr;
    bool enabledAfter = false;
    dialog.m_script = [&](ScriptedKestrimoDlg& self) {
        // "#32770" is used only to get a plain captioned pop-up owned by the dialog.
        popUp = CreateWindowExW(0, L"#32770", L"pop-up", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 100,
                                self.Window(), nullptr, nullptr, nullptr);
        // Activating the pop-up makes it the main window's last active pop-up, the owner the box
        // should choose.
        SetActiveWindow(popUp);
        AppMessageBox(u"text");
        // This is read after AppMessageBox returns, so it checks that the main window is enabled
        // again.
        enabledAfter = IsWindowEnabled(self.Window());
        DestroyWindow(popUp);
        self.EndDialog(IDOK);
    };
    dialog.DoModal();
    ASSERT_EQ(m_app.m_boxes.size(), 1u);
    EXPECT_EQ(m_app.m_boxes[0].owner, popUp);
    EXPECT_FALSE(m_app.m_boxes[0].mainWindowEnabled);
    EXPECT_TRUE(enabledAfter);
}

// A real box on the screen: its caption, text, icon and owner as the user sees them.
TEST_F(ApplicationMessageBox, OnTheScreenShowsCaptionTextIconAndDisablesItsOwner)
{
    // With m_realBoxes set, AppMessageBox shows a real system box and blocks this thread. A second
    // thread therefore has to find, read and close the box.
    m_app.m_realBoxes = true;
    ScriptedKestrimoDlg dialog;
    m_app.m_pMainWnd = &dialog;
    std::thread reader;
    std::atomic<bool> found{false};
    std::wstring text;
    HWND owner = nullptr;
    HICON icon = nullptr;
    bool ownerEnabled = true;
    HWND window = nullptr;
    int pressed = 0;
    dialog.m_script = [&](ScriptedKestrimoDlg& self) {
        window = self.Window();
        // The thread captures locals by reference. It is joined after DoModal, so they outlive it
        // and are read only after the join.
        reader = std::thread([&] {
            HWND box = nullptr;
            PumpUntil([&] {
                // The box is matched by this process, the application's name as caption and the
                // dialog class. If PumpUntil gives up, the thread leaves and found stays false.
                return (box = FindProcessWindow(GetCurrentProcessId(), L"kestrimo_win_tests", L"#32770")) != nullptr;
            });
            if (!box) {
                return;
            }
            found = true;
            text = WindowText(GetDlgItem(box, 0xFFFF));
            owner = GetWindow(box, GW_OWNER);
            icon = reinterpret_cast<HICON>(SendMessageW(IconControl(box), STM_GETICON, 0, 0));
            // This is read while the box is still open, so it sees the owner as the box has
            // disabled it.
            ownerEnabled = IsWindowEnabled(window);
            // Posting IDOK closes the box, and AppMessageBox returns IDOK, which pressed then
            // confirms.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        pressed = AppMessageBox(u"1 files generated in the specified folder[Z:\\out]");
        self.EndDialog(IDOK);
    };
    dialog.DoModal();
    reader.join();
    ASSERT_TRUE(found) << "no box with the application's name as caption";
    EXPECT_EQ(pressed, IDOK);
    EXPECT_EQ(text, L"1 files generated in the specified folder[Z:\\out]");
    EXPECT_EQ(owner, window);
    EXPECT_FALSE(ownerEnabled);
    // The exclamation icon is a shared system icon, so the box's handle equals the one LoadIconW
    // returns.
    EXPECT_EQ(icon, LoadIconW(nullptr, IDI_EXCLAMATION));
}

// What a real box showed on the screen.
struct SeenBox {
    // This defaults to false, so a box that never appeared reads as not found.
    bool found = false;
    std::wstring caption;
    std::wstring text;
};

// Runs `show`, which shows one real box of this process, and reads and closes the box.
SeenBox ReadTheBoxOf(const std::function<void()>& show)
{
    SeenBox seen;
    std::thread reader([&] {
        HWND box = nullptr;
        // Only the dialog class is matched, not the caption, so the caption itself can be checked
        // afterwards.
        PumpUntil([&] { return (box = FindProcessWindow(GetCurrentProcessId(), nullptr, L"#32770")) != nullptr; });
        if (box) {
            // The caption is the box window's text; the message is the text of its child control.
            seen = {true, WindowText(box), WindowText(GetDlgItem(box, 0xFFFF))};
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    });
    // show runs on the calling thread and blocks until the reader posts IDOK, and only then is the
    // reader joined.
    show();
    reader.join();
    return seen;
}

// An application object whose names are not derived yet, as at the start of the
// program's entry.
class AppBeforeItsNames : public CWinApp {};

// An application object whose report of a failure fails itself.
class AppWhoseReportFails : public TestApp {
public:
    // Throwing here makes any report routed through this object fail with an out-of-memory error,
    // which the last fallback case expects to see.
    LRESULT ProcessWndProcException(const CException&, HWND, UINT) override { throw std::bad_alloc(); }
};

// Reports a failure as the program's entry does when one leaves it.
void ReportAtTheEntry()
{
    try {
        // Throwing and catching in place makes ReportCaughtFailure run inside a handler with a
        // current exception. The null window and WM_NULL mean no window or message is involved.
        throw CException();
    } catch (...) {
        ReportCaughtFailure(nullptr, WM_NULL);
    }
}

struct FallbackCase {
    // This name becomes the instantiated test's name and is what PrintTo shows.
    const char* name;
    std::function<void()> show;
    std::wstring text;
};

// Without this, gtest would print a case as raw bytes, since std::function has no printer.
void PrintTo(const FallbackCase& c, std::ostream* out)
{
    *out << c.name;
}

class BoxWithoutTheApplicationsHelp : public testing::TestWithParam<FallbackCase> {};

// Boxes shown where the application object cannot show them (there is none,
// it has no names yet, or its report failed) still carry the application's name.
TEST_P(BoxWithoutTheApplicationsHelp, IsCaptionedWithTheApplicationsName)
{
    const FallbackCase& c = GetParam();
    const SeenBox seen = ReadTheBoxOf(c.show);
    ASSERT_TRUE(seen.found) << "no box was shown";
    EXPECT_EQ(seen.caption, L"kestrimo_win_tests");
    EXPECT_EQ(seen.text, c.text);
}

// There are four ways the application object cannot show the box: a plain message with no object,
// a failure with no object, an object without names yet, and an object whose report throws. The
// final lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    EachWay, BoxWithoutTheApplicationsHelp,
    testing::Values(
        FallbackCase{"MessageWithoutApplicationObject", [] { AppMessageBox(u"Failed to open file Z:\\a.xer"); },
                     L"Failed to open file Z:\\a.xer"},
        FallbackCase{"FailureWithoutApplicationObject", ReportAtTheEntry, L"Internal application error."},
        FallbackCase{"FailureAtTheEntryBeforeTheNames",
                     [] {
                         // The object lives until the lambda returns, so it exists while the
                         // failure is reported.
                         AppBeforeItsNames app;
                         ReportAtTheEntry();
                     },
                     L"Internal application error."},
        FallbackCase{"ReportThatFails",
                     [] {
                         AppWhoseReportFails app;
                         ReportAtTheEntry();
                     },
                     L"Out of memory."}),
    [](const testing::TestParamInfo<FallbackCase>& param) { return std::string(param.param.name); });

}  // namespace
