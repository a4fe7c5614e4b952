#pragma once

#include "xer/convert_drop.h"

#include <windows.h>

// The conversion's questions and messages as the program's own boxes: the folder
// picker owned by `owner`, and the application message box. The boxes show the
// system's texts alone: neither a failure's cause nor progress.
class DialogPrompts : public Prompts {
public:
    explicit DialogPrompts(HWND owner) noexcept : m_owner(owner) {}

    bool ChooseFolder(const CString& entryText, CString& folder) override;
    void ShowFailure(const CString& text, const OpenFailure& cause) override;
    bool AskOverwrite(const CString& question, const CString& outputPath) override;
    void ShowResult(const CString& text) override;

private:
    HWND m_owner;
};
