// kestrimo-cli: the command-line twin of a drop on Kestrimo's window, and a
// filter from standard input to standard output.
#include "kestrimo_cli.h"

#include "command_line.h"
#include "command_line_prompts.h"
#include "console.h"
#include "interruption.h"
#include "kestrimo_version.h"
#include "messages.h"
#include "xer/convert_drop.h"
#include "xer/file_exception.h"
#include "xer/pobs_filter.h"
#include "xer/stdio_file.h"

#include <new>

namespace {

constexpr const char16_t* kProgram = u"kestrimo-cli: ";
constexpr const char16_t* kCannotWriteOutput = u"kestrimo-cli: cannot write to standard output: ";
constexpr const char16_t* kCannotReadInput = u"kestrimo-cli: cannot read standard input: ";

int UsageError(Messages& messages, const CString& problem)
{
    messages.Line(kProgram + problem);
    messages.Line(u"Try 'kestrimo-cli --help'.");
    return 2;
}

// Runs `work`, which returns the exit status. A failure that ends it is told in
// one line, by `fileErrorText` for a file error, and the status is then 2.
template <class Work, class FileErrorText>
int Guarded(Messages& messages, Work work, FileErrorText fileErrorText)
{
    try {
        return work();
    } catch (const CFileException& error) {
        messages.Line(fileErrorText(error));
    } catch (const CException& error) {
        messages.Line(error.GetErrorMessage());
    } catch (const std::bad_alloc&) {
        messages.Line(CMemoryException().GetErrorMessage());
    }
    return 2;
}

// Progress shows on a terminal's standard error, unless only errors are wanted.
bool ShowsProgress(const Options& options)
{
    return options.verbosity != Verbosity::Quiet && IsTerminal(Channel::Error);
}

// The files of the command line as one drop, into the output folder.
int ConvertFiles(const Options& options, Messages& messages, long& outputError)
{
    Terminal terminal;
    const bool interactive = IsTerminal(Channel::Input) && terminal.Open();
    CString folder = options.outputFolder;
    if (folder.IsEmpty() && !interactive) {
        return UsageError(messages, u"no output folder: give -o DIR, or run on a terminal to be asked");
    }
    OpenFailure why;
    if (!folder.IsEmpty() && !CanCreateFilesIn(folder, why)) {
        messages.Line(UnusableFolderLine(folder, why));
        return 2;
    }
    ProgressLine progress(messages);
    CommandLinePrompts prompts(options, interactive ? &terminal : nullptr, messages,
                               ShowsProgress(options) ? &progress : nullptr);
    DroppedPathList drop(options.files);
    const int status = Guarded(
        messages,
        [&] {
            const DropOutcome outcome = ConvertDroppedFiles(drop, folder, prompts);
            return outcome.folderChosen && outcome.failures == 0 ? 0 : 1;
        },
        // The system's text, and the reason where the system gave one.
        [](const CFileException& error) {
            return error.m_lOsError != 0 ? error.GetErrorMessage() + u" (" + SystemErrorText(error.m_lOsError) + u")"
                                         : error.GetErrorMessage();
        });
    outputError = prompts.OutputError();
    return status;
}

// Standard input cleaned to standard output, in the input's encoding.
int Filter(const Options& options, Messages& messages)
{
    CStdioFile input;
    if (!input.OpenStandard(StandardStream::Input, u"standard input")) {
        messages.Line(kCannotReadInput + DescribeOpenFailure(input.WhyOpenFailed()));
        return 2;
    }
    CStdioFile output;
    if (!output.OpenStandard(StandardStream::Output, u"standard output", input.GetEncoding())) {
        messages.Line(kCannotWriteOutput + DescribeOpenFailure(output.WhyOpenFailed()));
        return 2;
    }
    SetWritingStandardOutput();
    ProgressLine progress(messages);
    if (ShowsProgress(options)) {
        progress.Start(u"standard input", input.SizeAtOpen(), input.HasKnownSize());
        input.ObserveReading(&progress);
    }
    return Guarded(
        messages,
        [&] {
            CopyWithoutPobs(input, output);
            output.Close();
            progress.Finish();
            return 0;
        },
        [](const CFileException& error) {
            if (error.m_cause == CFileException::diskFull) {
                return kCannotWriteOutput + (error.m_lOsError != 0 ? SystemErrorText(error.m_lOsError)
                                                                   : error.GetErrorMessage());
            }
            // Without the system's word, a stream that began with a byte-order mark
            // ended in half a UTF-16 unit.
            return kCannotReadInput + (error.m_lOsError != 0 ? SystemErrorText(error.m_lOsError)
                                                             : CString(u"it ends in half a UTF-16 unit"));
        });
}

int Run(const std::vector<CString>& arguments, Messages& messages, long& outputError)
{
    Options options;
    CString problem;
    if (!ParseCommandLine(arguments, options, problem)) {
        return UsageError(messages, problem);
    }
    switch (options.action) {
    case Options::Action::ShowHelp:
        outputError = Write(Channel::Output, UsageText() + u"\n");
        return 0;
    case Options::Action::ShowVersion:
        outputError = Write(Channel::Output, u"kestrimo-cli " + CString(u"" KESTRIMO_VERSION) + u"\n");
        return 0;
    case Options::Action::Convert:
        break;
    }
    return options.IsFilter() ? Filter(options, messages) : ConvertFiles(options, messages, outputError);
}

}  // namespace

int RunKestrimoCli(const std::vector<CString>& arguments)
{
    EndOnInterruption();
    Messages messages;
    long outputError = 0;
    const int status = Run(arguments, messages, outputError);
    // Closed as well, so that a failure that shows only then is not lost; told once.
    const long closeError = CloseStandardOutput();
    const long error = outputError != 0 ? outputError : closeError;
    if (error != 0) {
        messages.Line(kCannotWriteOutput + SystemErrorText(error));
        return 2;
    }
    return status;
}
