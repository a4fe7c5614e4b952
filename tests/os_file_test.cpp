// What the file services refuse or protect, on real files: links in an output's
// place, pipes and devices, an input that changes while it is read, an output's
// permissions. Outputs appear whole or not at all: see also the kill tests of
// the command line.
#include "test_support.h"
#include "xer/file_exception.h"
#include "xer/stdio_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace fs = std::filesystem;

namespace {

// Fails to open `path` in `mode`, for the reason told by `why`.
testing::AssertionResult RefusedAs(const fs::path& path, OpenMode mode, const CString& why)
{
    CStdioFile file;
    if (file.Open(ToCString(path), mode)) {
        return testing::AssertionFailure() << "it opened";
    }
    const CString told = DescribeOpenFailure(file.WhyOpenFailed());
    if (told != why) {
        return testing::AssertionFailure() << "refused, but as \"" << testing::PrintToString(told) << "\"";
    }
    return testing::AssertionSuccess();
}

// The output folder is checked once, before any file.
TEST(OutputFolder, IsAnExistingFolderThatTakesNewFiles)
{
    ScratchFolder folder;
    WriteBytes(folder / "a.xer", "a\r\n");
    const CString base = ToCString(folder.Path()) + CString(&kPathSeparator, 1);
    struct Case {
        const char* what;
        CString path;
        CString why;  // empty: fit for outputs
    };
    const Case cases[] = {
        {"a folder", ToCString(folder.Path()), u""},
        {"a missing folder", base + u"gone", SystemErrorText(kErrorNoSuchFile)},
        {"a file", base + u"a.xer", u"not a folder"},
        {"a path of 260 characters", base + ToCString(std::string(260 - base.GetLength(), 'n').c_str()),
         u"path of 260 characters or more"},
    };
    for (const Case& c : cases) {
        OpenFailure why;
        EXPECT_EQ(CanCreateFilesIn(c.path, why), c.why.IsEmpty()) << c.what;
        if (!c.why.IsEmpty()) {
            EXPECT_EQ(DescribeOpenFailure(why), c.why) << c.what;
        }
    }
#ifndef _WIN32
    if (!IgnoresPermissions()) {
        fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
        OpenFailure why;
        EXPECT_FALSE(CanCreateFilesIn(ToCString(folder.Path()), why)) << "a folder nobody may write";
        EXPECT_EQ(DescribeOpenFailure(why), SystemErrorText(kErrorAccessDenied));
        fs::permissions(folder.Path(), fs::perms::owner_all);
    }
#endif
}

// What the system tells a program under test from a device.
TEST(OnlyRegularFiles, ADeviceIsNoInput)
{
    for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
        EXPECT_TRUE(RefusedAs(FromUnixPath(device), OpenMode::Read, u"not a regular file")) << device;
    }
}

#ifndef _WIN32

void MakeFifo(const fs::path& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
}

// A writer that holds the pipe open until it is destroyed.
class PipeWriter {
public:
    explicit PipeWriter(const fs::path& path)
        : m_thread([this, path] { m_fd = open(path.c_str(), O_WRONLY); })
    {
        // Opening for writing waits for a reader; one that gives up at once is enough.
        for (int attempt = 0; attempt < 200 && m_fd < 0; ++attempt) {
            const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            close(reader);
        }
        m_thread.join();
    }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;
    ~PipeWriter() { close(m_fd); }

private:
    int m_fd = -1;
    std::thread m_thread;
};

TEST(OnlyRegularFiles, APipeIsNoInputWithOrWithoutAWriter)
{
    ScratchFolder folder;
    const fs::path fifo = folder / "pipe.xer";
    MakeFifo(fifo);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(RefusedAs(fifo, OpenMode::Read, u"not a regular file")) << "without a writer";
    {
        const PipeWriter writer(fifo);
        EXPECT_TRUE(RefusedAs(fifo, OpenMode::Read, u"not a regular file")) << "with a writer";
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "nothing waits for a writer";
}

TEST(OnlyRegularFiles, APipeOrADeviceInAnOutputsPlaceIsRefusedAndStays)
{
    ScratchFolder folder;
    const fs::path fifo = folder / "[NO-POBS]a.xer";
    MakeFifo(fifo);
    EXPECT_TRUE(PathExists(ToCString(fifo)));
    for (OpenMode mode : {OpenMode::Create, OpenMode::Replace}) {
        EXPECT_TRUE(RefusedAs(fifo, mode, u"not a regular file")) << "without a reader";
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_TRUE(RefusedAs(fifo, mode, u"not a regular file")) << "with a reader";
        close(reader);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(RefusedAs("/dev/null", OpenMode::Replace, u"not a regular file"));
}

// The output's own name is never followed: a link in its place exists, whether it
// leads anywhere or not, and fails to open; links in the folders above serve.
TEST(Links, ALinkInAnOutputsPlaceIsRefusedAndWhatItLeadsToStaysAsItWas)
{
    ScratchFolder folder;
    WriteBytes(folder / "target.xer", "target\r\n");
    fs::create_symlink(folder / "target.xer", folder / "to-file.xer");
    fs::create_symlink(folder / "nowhere.xer", folder / "dangling.xer");
    for (const char* link : {"to-file.xer", "dangling.xer"}) {
        EXPECT_TRUE(PathExists(ToCString(folder / link))) << link << " exists, so the question is asked";
        for (OpenMode mode : {OpenMode::Create, OpenMode::Replace}) {
            EXPECT_TRUE(RefusedAs(folder / link, mode, u"is a link")) << link;
        }
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
    }
    EXPECT_EQ(ReadBytes(folder / "target.xer"), "target\r\n");
    EXPECT_FALSE(fs::exists(folder / "nowhere.xer")) << "nothing is made where a dangling link leads";
}

TEST(Links, ALinkedFolderAboveServes)
{
    ScratchFolder folder;
    fs::create_directory(folder / "real");
    fs::create_directory_symlink(folder / "real", folder / "linked");
    CStdioFile output;
    ASSERT_TRUE(output.Open(ToCString(folder / "linked" / "out.xer"), OpenMode::Create));
    output.WriteString(u"through the link\n");
    output.Close();
    EXPECT_EQ(ReadBytes(folder / "real" / "out.xer"), "through the link\r\n");
    CStdioFile input;
    EXPECT_TRUE(input.Open(ToCString(folder / "linked" / "out.xer"), OpenMode::Read));
}

// An input read through a link to it is fine: only outputs are never followed.
TEST(Links, AnInputIsReadThroughALink)
{
    ScratchFolder folder;
    WriteBytes(folder / "a.xer", "a\r\n");
    fs::create_symlink(folder / "a.xer", folder / "link.xer");
    CStdioFile input;
    EXPECT_TRUE(input.Open(ToCString(folder / "link.xer"), OpenMode::Read));
}

// Another program changes the input between two reads: the end of the input is
// then a read error, never a shorter or mixed copy that looks finished.
struct ChangeCase {
    const char* name;
    void (*change)(const fs::path& file);
};

const ChangeCase kChanges[] = {
    {"cut short", [](const fs::path& file) { fs::resize_file(file, 100); }},
    {"grown", [](const fs::path& file) { std::ofstream(file, std::ios::binary | std::ios::app) << "more\r\n"; }},
    {"rewritten in place at the same length",
     [](const fs::path& file) {
         std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
         out << "XXXX";
         out.close();
         // A later modification time, also where the clock's grain is coarse.
         fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
     }},
};

class ChangingInput : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangingInput, EndsInAReadError)
{
    ScratchFolder folder;
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "%R\trow " + std::to_string(i) + "\r\n";
    }
    WriteBytes(folder / "in.xer", text);
    CStdioFile input(64);
    ASSERT_TRUE(input.Open(ToCString(folder / "in.xer"), OpenMode::Read));
    CString line;
    ASSERT_TRUE(input.ReadString(line));
    GetParam().change(folder / "in.xer");
    try {
        while (input.ReadString(line)) {
        }
        FAIL() << "the change went unnoticed";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::genericException);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangingInput, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<ChangeCase>& c) { return CaseName(c.param.name); });

TEST(Permissions, ReplaceKeepsTheOldFilesPermissions)
{
    ScratchFolder folder;
    WriteBytes(folder / "out.xer", "old\r\n");
    fs::permissions(folder / "out.xer", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const mode_t oldMask = umask(077);
    CStdioFile output;
    const bool opened = output.Open(ToCString(folder / "out.xer"), OpenMode::Replace);
    umask(oldMask);
    ASSERT_TRUE(opened);
    output.WriteString(u"new\n");
    output.Close();
    EXPECT_EQ(fs::status(folder / "out.xer").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadBytes(folder / "out.xer"), "new\r\n");
}

// While an output is written, nothing stands under its name, also not the old
// file in replace mode; Close brings the whole file at once.
TEST(UnfinishedOutputs, HaveNoNameUntilTheyAreClosed)
{
    ScratchFolder folder;
    WriteBytes(folder / "replaced.xer", "old\r\n");
    for (const auto& [name, mode] : {std::pair{"created.xer", OpenMode::Create}, std::pair{"replaced.xer", OpenMode::Replace}}) {
        CStdioFile output(3);
        ASSERT_TRUE(output.Open(ToCString(folder / name), mode));
        output.WriteString(u"several blocks of text\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / name))) << name;
        output.Close();
        EXPECT_EQ(ReadBytes(folder / name), "several blocks of text\r\n");
    }
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 2u) << "no temporary file is left";
}

#endif

}  // namespace
