#pragma once

#include "classlib/cstring.h"
#include "classlib/os_file.h"

#include <cstdint>
#include <utility>
#include <vector>

// The files of one drop, in the order the shell lists them. Each path is read
// just before its file is handled. The object that holds the drop gives it back
// to the system at the latest when it is destroyed.
class DroppedPaths {
public:
    virtual ~DroppedPaths() = default;
    virtual unsigned Count() = 0;
    virtual CString Path(unsigned index) = 0;
    // Gives the drop back to the system now; later calls do nothing.
    virtual void Release() noexcept = 0;
};

// A drop given as a list, as on a command line.
class DroppedPathList : public DroppedPaths {
public:
    explicit DroppedPathList(std::vector<CString> paths) : m_paths(std::move(paths)) {}
    unsigned Count() override { return static_cast<unsigned>(m_paths.size()); }
    CString Path(unsigned index) override { return m_paths.at(index); }
    void Release() noexcept override { m_released = true; }
    bool IsReleased() const noexcept { return m_released; }

private:
    std::vector<CString> m_paths;
    bool m_released = false;
};

class ReadObserver;

// What the conversion asks and tells the user. Each call waits for the answer.
// Beside each text goes what a front end may want to tell more: why a file
// failed, which output a question is about.
class Prompts {
public:
    virtual ~Prompts() = default;
    // Asks for the output folder, the name box holding `entryText` to start with.
    // False for Cancel. True with the folder chosen, which is empty when the
    // choice named no file-system folder.
    virtual bool ChooseFolder(const CString& entryText, CString& folder) = 0;
    // A file that failed to open or to be created, with an OK button: `text`
    // names it, `cause` says why.
    virtual void ShowFailure(const CString& text, const OpenFailure& cause) = 0;
    // Whether to replace the existing output at `outputPath`, asked by
    // `question` with Yes and No; true for Yes.
    virtual bool AskOverwrite(const CString& question, const CString& outputPath) = 0;
    // The message that closes a drop, with an OK button.
    virtual void ShowResult(const CString& text) = 0;

    // For a front end that follows the work file by file; none by default. An
    // input of `size` bytes (where `sizeKnown`) starts to be converted: the
    // observer returned, if any, is told as it is read, until FileWritten or a
    // failure that ends the drop.
    virtual ReadObserver* FileStarted(const CString& /*inputPath*/, std::uint64_t /*size*/, bool /*sizeKnown*/)
    {
        return nullptr;
    }
    // The output at `outputPath` is finished.
    virtual void FileWritten(const CString& /*outputPath*/) {}
};

struct DropOutcome {
    bool folderChosen = false;  // false: the drop ended at the folder prompt
    int filesGenerated = 0;
    int failures = 0;  // inputs that did not open, outputs that could not be opened or created
};

// Converts every file of `drop` into "[NO-POBS]" + its name inside
// `outputFolder`, without its POBS table. Asks for the folder when
// `outputFolder` is empty and remembers the choice there. Reports each file that
// fails and goes on; a file error or exhausted memory ends the drop and travels
// on to the caller, after the output being written has been deleted. Gives the
// drop back before the closing message; on every other way out its owner does.
DropOutcome ConvertDroppedFiles(DroppedPaths& drop, CString& outputFolder, Prompts& prompts);
