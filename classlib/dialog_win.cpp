#include "dialog_win.h"

#include "winapp_win.h"

#include <cstddef>
#include <cstring>

namespace {

// The messages whose result a dialog procedure returns itself; every other
// result goes through DWLP_MSGRESULT.
bool IsReturnedDirectly(UINT message) noexcept
{
    switch (message) {
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_VKEYTOITEM:
        return true;
    default:
        return false;
    }
}

INT_PTR ReturnFromDialogProc(HWND window, UINT message, LRESULT result) noexcept
{
    if (IsReturnedDirectly(message)) {
        return result;
    }
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}

// The fixed start of an extended dialog template (DLGTEMPLATEEX), which the
// system's headers do not declare.
struct DialogTemplateExHeader {
    WORD version;
    WORD signature;  // 0xFFFF; a plain DLGTEMPLATE starts with its style instead
    DWORD helpId;
    DWORD exStyle;
    DWORD style;
    WORD itemCount;
    short x;
    short y;
    short cx;
    short cy;
};
static_assert(offsetof(DialogTemplateExHeader, x) == 18, "laid out as in the resource");

// Where a template puts its window: its style and its position.
struct TemplatePlacement {
    DWORD style;
    short x;
    short y;
};

// Read from the header of either template format; false when `size` bytes hold
// no whole header.
bool ReadTemplatePlacement(const void* data, DWORD size, TemplatePlacement& placement) noexcept
{
    DialogTemplateExHeader extended;
    if (size >= sizeof(extended)) {
        std::memcpy(&extended, data, sizeof(extended));
        if (extended.signature == 0xFFFF) {
            placement = {extended.style, extended.x, extended.y};
            return true;
        }
    }
    DLGTEMPLATE plain;
    if (size < sizeof(plain)) {
        return false;
    }
    std::memcpy(&plain, data, sizeof(plain));
    placement = {plain.style, plain.x, plain.y};
    return true;
}

void CentreOnWorkArea(HWND window) noexcept
{
    RECT area;
    RECT frame;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) || !GetWindowRect(window, &frame)) {
        return;
    }
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    LONG x = area.left + (area.right - area.left - width) / 2;
    LONG y = area.top + (area.bottom - area.top - height) / 2;
    // Kept inside the work area where the window is larger than the rest of it.
    x = x + width > area.right ? area.right - width : x;
    y = y + height > area.bottom ? area.bottom - height : y;
    x = x < area.left ? area.left : x;
    y = y < area.top ? area.top : y;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CDialog::CDialog(UINT templateId) noexcept : CWnd(templateId), m_templateId(templateId) {}

CDialog::~CDialog()
{
    if (m_hWnd) {
        DestroyWindow(m_hWnd);
    }
    // Also where the window was never made.
    StopBeingTheMainWindow();
}

// The application forgets its main window with the window, and at the latest
// with the object.
void CDialog::StopBeingTheMainWindow() noexcept
{
    CWinApp* app = CWinApp::Current();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
    }
}

INT_PTR CDialog::DoModal()
{
    CWinApp* app = CWinApp::Current();
    const HINSTANCE resources = app ? app->GetResourceHandle() : GetModuleHandleW(nullptr);
    // Resources stay loaded with their module: nothing here is given back.
    const HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(m_templateId), RT_DIALOG);
    const HGLOBAL loaded = found ? LoadResource(resources, found) : nullptr;
    const void* dialogTemplate = loaded ? LockResource(loaded) : nullptr;
    TemplatePlacement placement;
    if (!dialogTemplate || !ReadTemplatePlacement(dialogTemplate, SizeofResource(resources, found), placement)) {
        return -1;
    }
    // The system puts such a window in the corner of the work area, which is not
    // at 0, 0 where a panel lies at the top or the left.
    m_templateGivesNoPlace =
        placement.x == 0 && placement.y == 0 && (placement.style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) == 0;
    m_result = -1;
    m_running = true;
    if (!CreateDialogIndirectParamW(resources, static_cast<const DLGTEMPLATE*>(dialogTemplate), nullptr, DialogProc,
                                    reinterpret_cast<LPARAM>(this))) {
        m_running = false;
        return -1;
    }
    MSG message;
    while (m_running && m_hWnd) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            break;
        }
        if (got == 0) {
            // WM_QUIT belongs to the loop outside this one.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!PreTranslateMessage(message) && !IsDialogMessageW(m_hWnd, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    m_running = false;
    if (m_hWnd) {
        DestroyWindow(m_hWnd);
    }
    return m_result;
}

void CDialog::EndDialog(int result) noexcept
{
    m_result = result;
    m_running = false;
    // Wakes the loop when this was called from a sent message.
    if (m_hWnd) {
        PostMessageW(m_hWnd, WM_NULL, 0, 0);
    }
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnPaint()
{
    SetMsgHandled(false);
}

BOOL CDialog::OnQueryEndSession()
{
    return TRUE;
}

const MessageMap& CDialog::GetMessageMap() const
{
    static const MessageEntry entries[] = {
        OnCommand<IDOK, &CDialog::OnOK>(),                       // void OnOK()
        OnCommand<IDCANCEL, &CDialog::OnCancel>(),               // void OnCancel()
        OnWmQueryEndSession<&CDialog::OnQueryEndSession>(),      // BOOL OnQueryEndSession()
    };
    static const MessageMap map(nullptr, entries);
    return map;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_hWnd = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    } else {
        dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    if (!dialog) {
        return FALSE;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
        dialog->StopBeingTheMainWindow();
        return FALSE;
    }
    return dialog->HandleMessage(message, wParam, lParam);
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return Dispatch(message, wParam, lParam);
    } catch (...) {
        // Nothing may leave a dialog procedure: the system's frames between it
        // and the message loop cannot be unwound.
        m_msgHandled = true;
        return ReturnFromDialogProc(m_hWnd, message, ReportCaughtFailure(m_hWnd, message));
    }
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        return InitDialog();
    }
    // A handler may send messages that are handled inside its own.
    const bool outerMsgHandled = m_msgHandled;
    m_msgHandled = true;
    LRESULT result = 0;
    bool handled = OnWndMsg(message, wParam, lParam, result);
    if (!handled && message == WM_COMMAND) {
        CWinApp* app = CWinApp::Current();
        handled = app && app->OnWndMsg(message, wParam, lParam, result);
    }
    handled = handled && m_msgHandled;
    m_msgHandled = outerMsgHandled;
    if (!handled) {
        return FALSE;
    }
    return ReturnFromDialogProc(m_hWnd, message, result);
}

INT_PTR CDialog::InitDialog()
{
    RECT before;
    GetWindowRect(m_hWnd, &before);
    const BOOL result = OnInitDialog();
    // A window without owner whose template gives it no place of its own starts
    // in the middle of the work area, unless its initialisation placed or showed it.
    RECT after;
    GetWindowRect(m_hWnd, &after);
    const bool placedOrShown = !EqualRect(&before, &after) || IsWindowVisible(m_hWnd);
    if (m_templateGivesNoPlace && !placedOrShown && !GetWindow(m_hWnd, GW_OWNER)) {
        CentreOnWorkArea(m_hWnd);
    }
    return result;
}

bool CDialog::PreTranslateMessage(const MSG& message)
{
    const bool f1 = message.message == WM_KEYDOWN && message.wParam == VK_F1;
    if (!f1 || (message.hwnd != m_hWnd && !IsChild(m_hWnd, message.hwnd))) {
        return false;
    }
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) {
        return false;
    }
    SendMessageW(m_hWnd, WM_COMMAND, ID_HELP, 0);
    return true;
}
