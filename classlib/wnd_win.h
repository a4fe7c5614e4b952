#pragma once

#include "message_map_win.h"

#include <windows.h>

// A window of the program: its handle while the window exists, and the
// identifier of its help context.
class CWnd : public CCmdTarget {
public:
    HWND GetSafeHwnd() const noexcept { return m_hWnd; }
    // F1 in the window asks for help on the context kHelpContextBase + this.
    UINT GetHelpId() const noexcept { return m_nIDHelp; }

protected:
    explicit CWnd(UINT helpId) noexcept : m_nIDHelp(helpId) {}

    HWND m_hWnd = nullptr;

private:
    UINT m_nIDHelp;
};
