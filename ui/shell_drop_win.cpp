#include "shell_drop_win.h"

#include "classlib/wide_win.h"

unsigned ShellDrop::Count()
{
    return m_drop.IsValid() ? DragQueryFileW(m_drop.Get(), 0xFFFFFFFF, nullptr, 0) : 0;
}

CString ShellDrop::Path(unsigned index)
{
    // Ask for the length first: a dropped path has no fixed limit.
    const UINT length = DragQueryFileW(m_drop.Get(), index, nullptr, 0);
    CString path;
    const UINT copied = DragQueryFileW(m_drop.Get(), index, WideBuffer(path, length), length + 1);
    path.Truncate(copied);
    return path;
}
