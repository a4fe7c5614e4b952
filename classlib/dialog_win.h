#pragma once

#include "wnd_win.h"

#include <windows.h>

// A dialog from a template in the application's resource module, run modally
// with no owner.
//
// One static dialog procedure serves every dialog: it finds the object from the
// pointer stored at WM_INITDIALOG, runs the handler from the message map and
// catches every failure that a handler lets out, which the application reports
// (ReportCaughtFailure). Commands that the dialog's map does not handle go on to
// the application's map. The template identifier is also the help identifier.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId) noexcept;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
    ~CDialog() override;

    // Creates the window, runs its message loop until EndDialog and returns the
    // value given to EndDialog; -1 when the window cannot be created.
    INT_PTR DoModal();
    void EndDialog(int result) noexcept;

protected:
    // Called at WM_INITDIALOG; TRUE lets the system focus the first control.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void OnPaint();
    BOOL OnQueryEndSession();
    // Inside a handler: false hands the message on to the system's dialog
    // procedure as well, as if no handler had taken it.
    void SetMsgHandled(bool handled) noexcept { m_msgHandled = handled; }

    // IDOK, IDCANCEL, WM_PAINT and WM_QUERYENDSESSION.
    const MessageMap& GetMessageMap() const override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR InitDialog();
    void StopBeingTheMainWindow() noexcept;
    // F1 becomes the help command; true when the message was used up.
    bool PreTranslateMessage(const MSG& message);

    UINT m_templateId;
    // The template puts the window at 0, 0 and asks the system for no place.
    bool m_templateGivesNoPlace = false;
    bool m_running = false;
    INT_PTR m_result = -1;
    bool m_msgHandled = true;
};

// Painting of one WM_PAINT: BeginPaint on construction, EndPaint on destruction.
class CPaintDC {
public:
    explicit CPaintDC(HWND window) noexcept : m_window(window) { m_dc = BeginPaint(window, &m_paint); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
    ~CPaintDC() { EndPaint(m_window, &m_paint); }

    HDC GetSafeHdc() const noexcept { return m_dc; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_dc;
};
