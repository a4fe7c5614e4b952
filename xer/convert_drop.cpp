/*
 * Converts the files of a drop in list order. The output folder is asked for once and stored in
 * the caller's string. For each input, the output name is built inside that folder, an existing
 * output is replaced only after the user agrees, and the lines are copied without the POBS table.
 * Open and create failures are reported and counted, and the loop then moves on. A drop ends with
 * a message giving the count.
 */
#include "convert_drop.h"

#include "classlib/os_file.h"
#include "pobs_filter.h"
#include "stdio_file.h"

namespace {

constexpr const char16_t* kFolderEntryText = u"please choose output directory";
constexpr const char16_t* kOutputPrefix = u"[NO-POBS]";

}  // namespace

DropOutcome ConvertDroppedFiles(DroppedPaths& drop, CString& outputFolder, Prompts& prompts)
{
    DropOutcome outcome;
    if (outputFolder.IsEmpty()) {
        CString chosen;
        // Without a folder nothing is converted: an empty folder would put every
        // output into the root of the current drive.
        if (!prompts.ChooseFolder(kFolderEntryText, chosen) || chosen.IsEmpty()) {
            return outcome;
        }
        outputFolder = chosen;
    }
    // This is also set when the folder was already stored, so false means only that the picker was
    // cancelled or named no folder.
    outcome.folderChosen = true;

    const unsigned count = drop.Count();
    for (unsigned index = 0; index < count; ++index) {
        const CString inputPath = drop.Path(index);
        CStdioFile input;
        if (!input.Open(inputPath, OpenMode::Read)) {
            prompts.ShowFailure(u"Failed to open file " + inputPath, input.WhyOpenFailed());
            ++outcome.failures;
            continue;
        }
        // The output path is the folder, then the separator, the prefix and the input's file name.
        CString outputPath = outputFolder;
        outputPath.Append(&kPathSeparator, 1);
        outputPath += kOutputPrefix;
        outputPath += FindFileName(input.GetFilePath());

        // An output that a failure leaves unfinished is thrown away with its object.
        CStdioFile output;
        // The output takes the input's detected encoding, so a UTF-16 input gives a UTF-16 output
        // that starts with the same byte-order mark.
        const TextEncoding encoding = input.GetEncoding();
        if (PathExists(outputPath)) {
            if (!prompts.AskOverwrite(u"File " + outputPath + u" already exists. Overwrite it?", outputPath)) {
                input.Close();
                // A declined overwrite counts neither as a failure nor as a generated file.
                continue;
            }
            if (!output.Open(outputPath, OpenMode::Replace, encoding)) {
                prompts.ShowFailure(u"Failed to open file " + outputPath, output.WhyOpenFailed());
                ++outcome.failures;
                input.Close();
                continue;
            }
        } else if (!output.Open(outputPath, OpenMode::Create, encoding)) {
            prompts.ShowFailure(u"Failed to create file " + outputPath, output.WhyOpenFailed());
            ++outcome.failures;
            input.Close();
            continue;
        }
        input.ObserveReading(prompts.FileStarted(inputPath, input.SizeAtOpen(), input.HasKnownSize()));
        CopyWithoutPobs(input, output);
        output.Close();
        ++outcome.filesGenerated;
        prompts.FileWritten(outputPath);
    }

    // The drop goes back to the shell before the closing box, which waits for the user.
    drop.Release();
    CString result;
    // For example, three files converted into C:\out give "3 files generated in the specified
    // folder[C:\out]".
    result.Format(u"%d files generated in the specified folder[%s]", outcome.filesGenerated,
                  outputFolder.GetString());
    prompts.ShowResult(result);
    return outcome;
}
