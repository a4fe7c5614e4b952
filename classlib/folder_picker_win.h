#pragma once

#include "cstring.h"

#include <windows.h>

// The system's item dialog, set to pick one folder of the file system. It keeps
// the system's own title and start folder; its name box starts with a text.
class CFolderPickerDialog {
public:
    CFolderPickerDialog(const CString& entryText, HWND owner);

    // Shows the dialog modally: IDOK or IDCANCEL; -1 when it cannot be shown.
    INT_PTR DoModal();
    // After IDOK: the folder chosen, as a file-system path of a folder that
    // exists: the one typed or selected, else the one the picker was showing.
    // Empty when neither is a folder of the file system.
    const CString& GetFolderPath() const noexcept { return m_folderPath; }

private:
    CString m_entryText;
    HWND m_owner;
    CString m_folderPath;
};
