/*
 * Gives the conversion's Prompts a command-line form. Questions about the folder and about
 * existing outputs are asked on the Terminal when there is one; notes and failures go to Messages,
 * and the result line goes to standard output. An answer of a or q to one overwrite question is
 * kept in a flag and settles every later question without asking. Each file starts the progress
 * line, if one exists, and its writing finishes it. The first failed write to standard output is
 * kept for OutputError.
 */
#include "command_line_prompts.h"

namespace {

// Only ASCII A to Z is lowered; every other code unit is kept as it is.
CString Lowered(const CString& text)
{
    CString lowered;
    for (std::size_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        lowered.Append(&lower, 1);
    }
    return lowered;
}

// Only spaces and tabs are cut, at both ends; a line of blanks becomes empty.
CString Trimmed(const CString& text)
{
    std::size_t start = 0;
    std::size_t end = text.GetLength();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) {
        ++start;
    }
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) {
        --end;
    }
    return CString(text.GetString() + start, end - start);
}

}  // namespace

CString UnusableFolderLine(const CString& folder, const OpenFailure& why)
{
    return u"kestrimo-cli: cannot use output folder " + folder + u": " + DescribeOpenFailure(why);
}

bool CommandLinePrompts::ChooseFolder(const CString& entryText, CString& folder)
{
    // With no terminal to ask, the choice ends as cancelled.
    if (!m_terminal) {
        return false;
    }
    // Asked again after a folder that cannot take the outputs, as a picker stays open.
    for (;;) {
        m_terminal->Write(entryText + u": ");
        CString answer;
        if (!m_terminal->ReadLine(answer)) {
            m_terminal->Write(u"\n");
            return false;
        }
        // The answer is not trimmed, so only a truly empty line cancels; "  " is tried as a
        // folder.
        if (answer.IsEmpty()) {
            return false;
        }
        OpenFailure why;
        if (CanCreateFilesIn(answer, why)) {
            folder = answer;
            return true;
        }
        m_terminal->Write(UnusableFolderLine(answer, why) + u"\n");
    }
}

void CommandLinePrompts::ShowFailure(const CString& text, const OpenFailure& cause)
{
    m_messages.Line(text + u": " + DescribeOpenFailure(cause));
}

bool CommandLinePrompts::AskOverwrite(const CString& question, const CString& outputPath)
{
    // Once a or q has set one flag, every later call returns before Ask, so the other flag is
    // never set as well.
    if (m_options.overwrite == Overwrite::Always || m_yesToTheRest) {
        return true;
    }
    if (m_noToTheRest) {
        return false;
    }
    // With Never, or with Ask but no terminal, the output is kept without a question.
    if (m_options.overwrite == Overwrite::Ask && m_terminal) {
        switch (Ask(question)) {
        case Answer::YesToTheRest:
            m_yesToTheRest = true;
            return true;
        case Answer::Yes:
            return true;
        case Answer::NoToTheRest:
            m_noToTheRest = true;
            return false;
        case Answer::No:
            return false;
        }
    }
    // Kept without a question: said, so that a rerun that writes nothing is no riddle.
    if (m_options.verbosity != Verbosity::Quiet) {
        m_messages.Line(u"kestrimo-cli: kept existing " + outputPath + u" (--overwrite replaces it)");
    }
    return false;
}

CommandLinePrompts::Answer CommandLinePrompts::Ask(const CString& question)
{
    for (;;) {
        m_terminal->Write(question + u" [y/N/a/q] ");
        CString line;
        if (!m_terminal->ReadLine(line)) {
            m_terminal->Write(u"\n");  // the end of input is no, and the next text starts on a line of its own
            return Answer::No;
        }
        // " Yes\t" becomes "yes". An empty line is no, the default that the capital N shows.
        const CString answer = Lowered(Trimmed(line));
        if (answer == u"y" || answer == u"yes") {
            return Answer::Yes;
        }
        if (answer.IsEmpty() || answer == u"n" || answer == u"no") {
            return Answer::No;
        }
        if (answer == u"a" || answer == u"all") {
            return Answer::YesToTheRest;
        }
        if (answer == u"q" || answer == u"quit") {
            return Answer::NoToTheRest;
        }
        // Any other answer repeats the question.
        m_terminal->Write(u"Please answer y (yes), n (no), a (yes to the rest) or q (no to the rest).\n");
    }
}

void CommandLinePrompts::ShowResult(const CString& text)
{
    if (m_options.verbosity == Verbosity::Quiet) {
        return;
    }
    // Only the first error is kept; later writes are still tried, but their errors are dropped.
    const long error = Write(Channel::Output, text + u"\n");
    if (m_outputError == 0) {
        m_outputError = error;
    }
}

ReadObserver* CommandLinePrompts::FileStarted(const CString& inputPath, std::uint64_t size, bool sizeKnown)
{
    // With no progress line, the conversion gets no observer for the file.
    if (!m_progress) {
        return nullptr;
    }
    m_progress->Start(inputPath, size, sizeKnown);
    return m_progress;
}

void CommandLinePrompts::FileWritten(const CString& outputPath)
{
    if (m_progress) {
        // The progress line is finished first, so the verbose line starts clean.
        m_progress->Finish();
    }
    if (m_options.verbosity == Verbosity::Verbose) {
        m_messages.Line(u"kestrimo-cli: wrote " + outputPath);
    }
}
