#include "folder_picker_win.h"

#include "com_win.h"
#include "wide_win.h"

#include <shobjidl.h>

namespace {

// The file-system path of `item` when a folder exists there; empty otherwise.
// The item's own attributes cannot tell: a typed name that names nothing comes
// back as a file-system folder too.
CString ExistingFolderPath(IShellItem& item)
{
    CoTaskMemText path;
    if (FAILED(item.GetDisplayName(SIGDN_FILESYSPATH, path.Receive()))) {
        return CString();
    }
    const DWORD attributes = GetFileAttributesW(path.Get());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return CString();
    }
    return FromWide(path.Get());
}

// The folder that the closed picker stands for: its result where that is an
// existing folder (the user typed or selected one), else the folder it was
// showing (the name box then held a name that is no folder, such as the text it
// started with). Empty when neither is a folder of the file system.
CString ChosenFolder(IFileOpenDialog& dialog)
{
    ComPtr<IShellItem> result;
    if (SUCCEEDED(dialog.GetResult(result.Receive()))) {
        CString path = ExistingFolderPath(*result.Get());
        if (!path.IsEmpty()) {
            return path;
        }
    }
    ComPtr<IShellItem> shown;
    if (SUCCEEDED(dialog.GetFolder(shown.Receive()))) {
        return ExistingFolderPath(*shown.Get());
    }
    return CString();
}

}  // namespace

CFolderPickerDialog::CFolderPickerDialog(const CString& entryText, HWND owner)
    : m_entryText(entryText), m_owner(owner)
{
}

INT_PTR CFolderPickerDialog::DoModal()
{
    const ComApartment apartment;
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                ReceiveInterface(dialog)))) {
        return -1;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options)) ||
        FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM)) ||
        FAILED(dialog->SetFileName(WideText(m_entryText)))) {
        return -1;
    }
    const HRESULT shown = dialog->Show(m_owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        return IDCANCEL;
    }
    if (FAILED(shown)) {
        return -1;
    }
    m_folderPath = ChosenFolder(*dialog.Get());
    return IDOK;
}
