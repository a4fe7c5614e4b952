// The main window and the dialog layer under it, driven through the real dialog
// procedure and the real modal loop.

#include "scripted_dialogs.h"
#include "win_test_support.h"

#include "tests/test_support.h"
#include "tests/win/test_resources.h"
#include "xer/file_exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <ostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Supplies its own message, which the failure table expects to see in the box unchanged.
class FailureWithText : public CException {
public:
    CString GetErrorMessage() const override { return u"The conversion went wrong."; }
};

// `fail` throws the failure, `text` and `type` are what the single box must show, and `name`
// labels the case.
struct FailureCase {
    const char* name;
    std::function<void()> fail;
    std::string text;
    UINT type;
};

// Makes gtest print a case by its name instead of its bytes.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}


class FailureReport : public testing::TestWithParam<FailureCase> {
protected:
    TestApp m_app;
};

// A handler that lets a failure out: one box, as the table of failures says;
// the window stays open and goes on handling messages.
TEST_P(FailureReport, ShowsOneBoxAndKeepsTheWindow)
{
    const FailureCase& failure = GetParam();
    // Made the main window so the failure box gets an owner, which the last check requires.
    FailingDialog dialog;
    m_app.m_pMainWnd = &dialog;
    dialog.m_failure = failure.fail;
    LRESULT result = -1;
    bool openAfterFailure = false;
    dialog.m_script = [&](FailingDialog& self) {
        // OnFail would return 1; a result of 0 shows the throw left the handler before its return
        // and the layer under it answered instead.
        result = SendMessageW(self.Window(), kFail, 0, 0);
        openAfterFailure = IsWindow(self.Window()) && IsWindowVisible(self.Window());
        // The next message is handled as usual.
        SendMessageW(self.Window(), WM_COMMAND, IDOK, 0);
    };
    // IDOK can come only from the WM_COMMAND sent after the failure, proving the window still
    // handled messages.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_failCalls, 1);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(openAfterFailure);
    ASSERT_EQ(m_app.m_boxes.size(), 1u);
    EXPECT_EQ(m_app.m_boxes[0].text, failure.text);
    EXPECT_EQ(m_app.m_boxes[0].type, failure.type);
    EXPECT_EQ(m_app.m_boxes[0].caption, "kestrimo_win_tests");
    EXPECT_NE(m_app.m_boxes[0].owner, nullptr);
}

// Out-of-memory boxes are system modal with the exclamation icon; every other failure in the table
// gets the stop icon.
const UINT kOutOfMemoryBox = MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL;

// Both kinds of allocation failure give the same box; file failures name their cause and path; an
// exception with text shows that text; one without text, or anything not derived from CException
// such as the int 42, gives the internal-error text.
INSTANTIATE_TEST_SUITE_P(
    EachFailure, FailureReport,
    testing::Values(
        FailureCase{"OutOfMemory", [] { throw CMemoryException(); }, "Out of memory.", kOutOfMemoryBox},
        FailureCase{"StandardBadAlloc", [] { throw std::bad_alloc(); }, "Out of memory.", kOutOfMemoryBox},
        FailureCase{"DiskFull",
                    [] { throw CFileException(CFileException::diskFull, ERROR_DISK_FULL, u"Z:\\out\\[NO-POBS]a.xer"); },
                    "Disk full while accessing Z:\\out\\[NO-POBS]a.xer.", MB_OK | MB_ICONSTOP},
        FailureCase{"ReadFailed",
                    [] { throw CFileException(CFileException::genericException, ERROR_READ_FAULT, u"Z:\\in\\a.xer"); },
                    "An unknown error occurred while accessing Z:\\in\\a.xer.", MB_OK | MB_ICONSTOP},
        FailureCase{"FailureWithText", [] { throw FailureWithText(); }, "The conversion went wrong.",
                    MB_OK | MB_ICONSTOP},
        FailureCase{"FailureWithoutText", [] { throw CException(); }, "Internal application error.",
                    MB_OK | MB_ICONSTOP},
        FailureCase{"NotOfTheFamily", [] { throw 42; }, "Internal application error.", MB_OK | MB_ICONSTOP}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

// A failure during painting must show no box, must leave the window validated and must not bring
// the paint back again.
TEST(FailureReportWhilePainting, ShowsNoBoxValidatesTheWindowAndDoesNotRetry)
{
    TestApp app;
    FailingDialog dialog;
    app.m_pMainWnd = &dialog;
    int callsAfterUpdate = 0;
    int callsLater = 0;
    BOOL stillInvalid = TRUE;
    LRESULT sentResult = -1;
    dialog.m_script = [&](FailingDialog& self) {
        const HWND window = self.Window();
        // Reset because showing the window has already painted it once.
        self.m_paintCalls = 0;
        self.m_failure = [] {
            throw CFileException(CFileException::diskFull, ERROR_DISK_FULL, u"Z:\\out\\a.xer");
        };
        // UpdateWindow sends WM_PAINT straight to the procedure, so exactly one failing call is
        // expected.
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        callsAfterUpdate = self.m_paintCalls;
        RECT update;
        // FALSE means the update region is empty: the failed paint still validated the window.
        stillInvalid = GetUpdateRect(window, &update, FALSE);
        // A predicate that never holds pumps for the full 300 ms, giving any repeated WM_PAINT
        // time to arrive; the count must still be 1 afterwards.
        PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        callsLater = self.m_paintCalls;
        sentResult = SendMessageW(window, WM_PAINT, 0, 0);
        // Cleared so that painting while the dialog closes no longer throws.
        self.m_failure = nullptr;
        self.EndDialog(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(callsAfterUpdate, 1);
    EXPECT_FALSE(stillInvalid);
    EXPECT_EQ(callsLater, 1);
    EXPECT_EQ(sentResult, 0);
    EXPECT_TRUE(app.m_boxes.empty());
}

struct IconCase {
    RECT client;
    int iconWidth;
    int iconHeight;
    POINT expected;
};

TEST(MinimisedIcon, IsCentredWithDivisionTowardZero)
{
    // Each expected point fits (client extent − icon extent + 1) / 2 with C++ division: 100 wide
    // gives 69 / 2 = 34, and the rectangle offset by 10, 20 gives the same, since only the extent
    // counts.
    const IconCase cases[] = {
        {{0, 0, 100, 60}, 32, 32, {34, 14}},
        {{0, 0, 0, 60}, 32, 32, {-15, 14}},  // -31 / 2 is -15
        {{10, 20, 110, 80}, 32, 32, {34, 14}},
        {{0, 0, 33, 33}, 32, 32, {1, 1}},
        {{0, 0, 0, 0}, 48, 48, {-23, -23}},
    };
    for (const IconCase& c : cases) {
        const POINT at = MinimisedIconPosition(c.client, c.iconWidth, c.iconHeight);
        // The extent is added to the failure message so a failing case can be told apart.
        EXPECT_EQ(at.x, c.expected.x) << c.client.right - c.client.left << " wide";
        EXPECT_EQ(at.y, c.expected.y) << c.client.bottom - c.client.top << " high";
    }
}

class MainWindow : public testing::Test {
protected:
    TestApp m_app;
};

TEST_F(MainWindow, StartsWithBothIconsDropsAcceptedCloseFocusedAndCentred)
{
    ScriptedKestrimoDlg dialog;
    m_app.m_pMainWnd = &dialog;
    const HICON icon = LoadIconW(m_app.GetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(icon, nullptr);
    dialog.m_script = [&](ScriptedKestrimoDlg& self) {
        const HWND window = self.Window();
        EXPECT_EQ(WindowText(window), L"Kestrimo");
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)), icon);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)), icon);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_QUERYDRAGICON, 0, 0)), icon);
        EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        // Focus starts on the Close button, and the template has no IDOK control.
        EXPECT_EQ(GetFocus(), GetDlgItem(window, IDCANCEL));
        EXPECT_EQ(GetDlgItem(window, IDOK), nullptr);
        // The window lets a logoff go ahead.
        EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);

        RECT area;
        RECT frame;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        GetWindowRect(window, &frame);
        // Comparing the sums of the edges compares doubled centres without halving; a work area of
        // 0 to 1920 and a frame of 460 to 1460 both give 1920. The tolerance of 2 allows one pixel
        // of rounding in each centre.
        EXPECT_LE(std::abs((frame.left + frame.right) - (area.left + area.right)), 2);
        EXPECT_LE(std::abs((frame.top + frame.bottom) - (area.top + area.bottom)), 2);
        self.EndDialog(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Ending the modal run also clears the application's main window pointer.
    EXPECT_EQ(m_app.m_pMainWnd, nullptr) << "the main window is forgotten with its window";
}

struct PlacementCase {
    const char* name;
    UINT templateId;
    bool centred;
};

void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << c.name;
}

class FirstPlace : public testing::TestWithParam<PlacementCase> {
protected:
    TestApp m_app;
};

// Where the template puts the window decides, in either template format: at 0,
// 0 with no placing style the window starts in the middle of the work area,
// anywhere else where the system puts it.
TEST_P(FirstPlace, IsTheMiddleOfTheWorkAreaOnlyWhereTheTemplateGivesNoPlace)
{
    // The template comes from the case; no main window is set, so nothing depends on the
    // application object.
    FailingDialog dialog(GetParam().templateId);
    RECT frame{};
    dialog.m_script = [&](FailingDialog& self) {
        GetWindowRect(self.Window(), &frame);
        self.EndDialog(IDOK);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // The tolerance of 1 on doubled centres allows for an odd difference between frame and work
    // area.
    const bool centred = std::abs((frame.left + frame.right) - (area.left + area.right)) <= 1 &&
                         std::abs((frame.top + frame.bottom) - (area.top + area.bottom)) <= 1;
    EXPECT_EQ(centred, GetParam().centred) << "the window stands at " << frame.left << ", " << frame.top;
}

INSTANTIATE_TEST_SUITE_P(
    EachTemplate, FirstPlace,
    testing::Values(PlacementCase{"ExtendedAtOrigin", IDD_MAIN_DIALOG, true},
                    PlacementCase{"ExtendedPlaced", IDD_TEST_PLACED, false},
                    PlacementCase{"ExtendedAtTheScreensOrigin", IDD_TEST_ABSOLUTE_ORIGIN, false},
                    PlacementCase{"PlainAtOrigin", IDD_TEST_PLAIN_ORIGIN, true},
                    PlacementCase{"PlainPlaced", IDD_TEST_PLAIN_PLACED, false}),
    [](const testing::TestParamInfo<PlacementCase>& param) { return std::string(param.param.name); });

struct EndingCase {
    const char* name;
    std::function<void(HWND window)> act;
};

void PrintTo(const EndingCase& c, std::ostream* out)
{
    *out << c.name;
}


class MainWindowEnding : public testing::TestWithParam<EndingCase> {
protected:
    TestApp m_app;
};

TEST_P(MainWindowEnding, EndsTheModalRun)
{
    ScriptedKestrimoDlg dialog;
    m_app.m_pMainWnd = &dialog;
    std::unique_ptr<Watchdog> watchdog;
    dialog.m_script = [&](ScriptedKestrimoDlg& self) {
        // Started inside the script because it needs the window; if the chosen way of ending does
        // nothing, kAbort arrives after ten seconds and kAborted fails the check below.
        watchdog = std::make_unique<Watchdog>(self.Window(), std::chrono::seconds(10));
        GetParam().act(self.Window());
    };
    const INT_PTR result = dialog.DoModal();
    // Cancels and joins the watchdog thread before the checks, so no late kAbort can reach a later
    // test.
    watchdog.reset();
    // Either result is accepted, since the ways differ in the command they produce.
    EXPECT_TRUE(result == IDOK || result == IDCANCEL) << result;
    EXPECT_TRUE(m_app.m_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, MainWindowEnding,
    testing::Values(
        EndingCase{"Escape", [](HWND window) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); (void)window; }},
        EndingCase{"Enter", [](HWND window) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0); (void)window; }},
        EndingCase{"CloseButton", [](HWND window) { PostMessageW(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0); }},
        EndingCase{"CloseRequest", [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }}),
    [](const testing::TestParamInfo<EndingCase>& param) { return std::string(param.param.name); });

struct HelpCase {
    const char* name;
    bool control;        // Ctrl held with F1
    bool helpSucceeds;   // what WinHelp answers
    bool helpCalled;
    bool failureShown;
};

void PrintTo(const HelpCase& c, std::ostream* out)
{
    *out << c.name;
}


class HelpKey : public testing::TestWithParam<HelpCase> {
protected:
    TestApp m_app;
};

TEST_P(HelpKey, F1AsksWinHelpForTheMainWindowsContext)
{
    const HelpCase& c = GetParam();
    m_app.m_helpResult = c.helpSucceeds;
    ScriptedKestrimoDlg dialog;
    m_app.m_pMainWnd = &dialog;
    BYTE keys[256];
    // The keyboard state is saved first and Ctrl's entry restored after the run, so a forced Ctrl
    // does not leak into later tests.
    GetKeyboardState(keys);
    const BYTE saved = keys[VK_CONTROL];
    HWND window = nullptr;
    dialog.m_script = [&](ScriptedKestrimoDlg& self) {
        window = self.Window();
        if (c.control) {
            // The high bit marks the key as held down.
            keys[VK_CONTROL] = 0x80;
            SetKeyboardState(keys);
        }
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_F1, 0);
        PostMessageW(GetFocus(), WM_KEYUP, VK_F1, 0);
        // Posted after the keys, so the queue handles F1 before the dialog ends with kAborted.
        PostMessageW(window, kAbort, 0, 0);
    };
    EXPECT_EQ(dialog.DoModal(), kAborted);
    keys[VK_CONTROL] = saved;
    SetKeyboardState(keys);

    ASSERT_EQ(m_app.m_helpCalls.size(), c.helpCalled ? 1u : 0u);
    if (c.helpCalled) {
        EXPECT_EQ(m_app.m_helpCalls[0].window, window);
        EXPECT_EQ(m_app.m_helpCalls[0].path, Text(m_app.GetHelpFilePath()));
        EXPECT_EQ(m_app.m_helpCalls[0].command, static_cast<UINT>(HELP_CONTEXT));
        EXPECT_EQ(m_app.m_helpCalls[0].data, 0x20066u);
    }
    ASSERT_EQ(m_app.m_boxes.size(), c.failureShown ? 1u : 0u);
    if (c.failureShown) {
        EXPECT_EQ(m_app.m_boxes[0].text, "Failed to launch help.");
        EXPECT_EQ(m_app.m_boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    }
}

// A failing help call shows its own box, a succeeding one shows none, and Ctrl+F1 reaches no help
// at all.
INSTANTIATE_TEST_SUITE_P(Cases, HelpKey,
                         testing::Values(HelpCase{"NoHelpFile", false, false, true, true},
                                         HelpCase{"HelpStarts", false, true, true, false},
                                         HelpCase{"WithControl", true, false, false, false}),
                         [](const testing::TestParamInfo<HelpCase>& param) { return std::string(param.param.name); });

// A drop that ends without its closing message, here at Cancel in the real
// picker, is given back to the system all the same.
TEST_F(MainWindow, ADropEndedByCancelIsGivenBack)
{
    ScratchFolder scratch;
    WriteBytes(scratch / "a.xer", "a\n");
    const HDROP drop = MakeDrop({(scratch / "a.xer").wstring()});

    ScriptedKestrimoDlg dialog;
    m_app.m_pMainWnd = &dialog;
    std::thread helper;
    std::atomic<bool> pickerShown{false};
    dialog.m_script = [&](ScriptedKestrimoDlg& self) {
        const HWND window = self.Window();
        PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        // The helper needs its own thread because this thread is held inside the picker's modal
        // loop once the drop is handled.
        helper = std::thread([&, window] {
            HWND picker = nullptr;
            // The helper pumps its own queue while it waits for the window titled Select Folder.
            PumpUntil([&] { return (picker = FindProcessWindow(GetCurrentProcessId(), L"Select Folder")) != nullptr; });
            pickerShown = picker != nullptr;
            if (picker) {
                PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
                // Waits for the handle to be freed before ending the dialog, so the check below
                // sees the state from the cancel itself.
                PumpUntil([&] { return !IsDropAlive(drop); }, std::chrono::seconds(10));
            }
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        });
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    helper.join();
    EXPECT_TRUE(pickerShown);
    EXPECT_FALSE(IsDropAlive(drop));
    EXPECT_TRUE(m_app.m_boxes.empty()) << "Cancel converts nothing and shows nothing";
    EXPECT_FALSE(fs::exists(scratch / "[NO-POBS]a.xer"));
}

// The real folder picker of the first drop, with a second drop arriving while it
// is open; then a later drop that finds the folder remembered.
TEST_F(MainWindow, FirstDropAsksForTheFolderRefusesADropMeanwhileAndRemembersIt)
{
    ScratchFolder scratch;
    const fs::path output = scratch / "out";
    fs::create_directory(output);
    // Only the PROJECT section is expected to survive in the output.
    WriteBytes(scratch / "a.xer", "%T\tPROJECT\r\nkept\r\n%T\tPOBS\r\nleft out\r\n");
    WriteBytes(scratch / "b.xer", "b\n");
    const HDROP first = MakeDrop({(scratch / "a.xer").wstring()});
    const HDROP during = MakeDrop({(scratch / "b.xer").wstring()});

    ScriptedKestrimoDlg dialog;
    m_app.m_pMainWnd = &dialog;
    // The result box ends the run, so the first DoModal returns IDOK once the conversion has
    // reported.
    m_app.m_onBox = [&] { dialog.EndDialog(IDOK); };
    std::thread helper;
    std::atomic<bool> pickerShown{false};
    std::atomic<bool> refusedAtOnce{false};
    dialog.m_script = [&](ScriptedKestrimoDlg& self) {
        const HWND window = self.Window();
        PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(first), 0);
        helper = std::thread([&, window] {
            HWND picker = nullptr;
            PumpUntil([&] { return (picker = FindProcessWindow(GetCurrentProcessId(), L"Select Folder")) != nullptr; });
            if (!picker) {
                // Without a picker the run is ended with kAborted, and the IDOK check fails.
                PostMessageW(window, kAbort, 0, 0);
                return;
            }
            pickerShown = true;
            PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(during), 0);
            // The second drop must be released within ten seconds while the picker is still open.
            refusedAtOnce = PumpUntil([&] { return !IsDropAlive(during); }, std::chrono::seconds(10));
            // Puts the output folder's path into the picker's control 1152 and then confirms.
            SendMessageW(GetDlgItem(picker, 1152), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(output.c_str()));
            PostMessageW(picker, WM_COMMAND, IDOK, 0);
        });
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    helper.join();
    EXPECT_TRUE(pickerShown);
    EXPECT_TRUE(refusedAtOnce) << "the drop that came during the picker was not released at once";
    EXPECT_FALSE(IsDropAlive(first));
    ASSERT_EQ(m_app.m_boxes.size(), 1u);
    EXPECT_EQ(m_app.m_boxes[0].text,
              "1 files generated in the specified folder[" + Text(ToCString(output)) + "]");
    EXPECT_EQ(ReadBytes(output / "[NO-POBS]a.xer"), "%T\tPROJECT\r\nkept\r\n");
    // The drop refused during the picker converted nothing.
    EXPECT_FALSE(fs::exists(output / "[NO-POBS]b.xer"));

    // The same window object again: its folder is remembered, no picker comes.
    const HDROP later = MakeDrop({(scratch / "b.xer").wstring()});
    m_app.m_boxes.clear();
    std::atomic<bool> pickerAgain{false};
    std::atomic<bool> laterDone{false};
    dialog.m_script = [&](ScriptedKestrimoDlg& self) {
        const HWND window = self.Window();
        PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(later), 0);
        // This helper cancels any picker that shows up and runs until the test sets laterDone
        // after DoModal.
        helper = std::thread([&] {
            PumpUntil([&] {
                if (HWND picker = FindProcessWindow(GetCurrentProcessId(), L"Select Folder")) {
                    pickerAgain = true;
                    PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
                }
                return laterDone.load();
            });
        });
        // Queued behind WM_DROPFILES, so the conversion and its box come first and the run then
        // ends with kAborted.
        PostMessageW(window, kAbort, 0, 0);
    };
    // Cleared so the second box is only recorded and does not end the run with IDOK.
    m_app.m_onBox = nullptr;
    const INT_PTR result = dialog.DoModal();
    laterDone = true;
    helper.join();
    EXPECT_EQ(result, kAborted);
    EXPECT_FALSE(pickerAgain);
    ASSERT_EQ(m_app.m_boxes.size(), 1u);
    EXPECT_EQ(m_app.m_boxes[0].text,
              "1 files generated in the specified folder[" + Text(ToCString(output)) + "]");
    // The single line "b\n" comes out ending in CR LF.
    EXPECT_EQ(ReadBytes(output / "[NO-POBS]b.xer"), "b\r\n");
}

}  // namespace
