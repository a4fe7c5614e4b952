/*
 * Answers the conversion's questions with modal boxes: the folder picker, owned by the dialog
 * window, yields a path only on OK, an overwrite needs Yes, and failures and results show just
 * their text.
 */
#include "dialog_prompts.h"

#include "classlib/folder_picker_win.h"
#include "classlib/winapp_win.h"

bool DialogPrompts::ChooseFolder(const CString& entryText, CString& folder)
{
    CFolderPickerDialog picker(entryText, m_owner);
    if (picker.DoModal() != IDOK) {
        return false;
    }
    folder = picker.GetFolderPath();
    return true;
}

void DialogPrompts::ShowFailure(const CString& text, const OpenFailure& /*cause*/)
{
    AppMessageBox(text, MB_OK);
}

bool DialogPrompts::AskOverwrite(const CString& question, const CString& /*outputPath*/)
{
    return AppMessageBox(question, MB_YESNO) == IDYES;
}

void DialogPrompts::ShowResult(const CString& text)
{
    AppMessageBox(text, MB_OK);
}
