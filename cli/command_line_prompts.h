#pragma once

#include "command_line.h"
#include "console.h"
#include "messages.h"
#include "xer/convert_drop.h"

// The line that tells why `folder` cannot take the outputs.
CString UnusableFolderLine(const CString& folder, const OpenFailure& why);

// The conversion's questions and messages on a command line. Questions go to
// the user's terminal, when there is one to ask; failures and notes to standard
// error; the closing count to standard output.
class CommandLinePrompts : public Prompts {
public:
    // `terminal` is null where no question can be asked; `progress` is null
    // where none is shown.
    CommandLinePrompts(const Options& options, Terminal* terminal, Messages& messages, ProgressLine* progress)
        : m_options(options), m_terminal(terminal), m_messages(messages), m_progress(progress)
    {
    }

    bool ChooseFolder(const CString& entryText, CString& folder) override;
    void ShowFailure(const CString& text, const OpenFailure& cause) override;
    bool AskOverwrite(const CString& question, const CString& outputPath) override;
    void ShowResult(const CString& text) override;
    ReadObserver* FileStarted(const CString& inputPath, std::uint64_t size, bool sizeKnown) override;
    void FileWritten(const CString& outputPath) override;

    // The first failure to write to standard output; 0 for none.
    long OutputError() const noexcept { return m_outputError; }

private:
    enum class Answer { Yes, No, YesToTheRest, NoToTheRest };
    Answer Ask(const CString& question);

    const Options& m_options;
    Terminal* m_terminal;
    Messages& m_messages;
    ProgressLine* m_progress;
    bool m_yesToTheRest = false;
    bool m_noToTheRest = false;
    long m_outputError = 0;
};
