/*
 * Exercises CStdioFile on real files in a scratch folder: reading lines, writing text, opening in
 * the three modes, closing, destruction and the messages of CFileException. Each reading case runs
 * at every size in kBufferSizes, once through ReadString alone and once the way the filter reads,
 * so line ends fall on every block boundary. Narrow and Widen map each byte to one char16_t of the
 * same value and back, so expected content can be written as std::string. Open failures are
 * compared as the text DescribeOpenFailure gives for WhyOpenFailed. The FullDisk fixture runs only
 * where a small file system is mounted, and it collects destructor reports through a static
 * pointer.
 */
#include "test_support.h"
#include "xer/file_exception.h"
#include "xer/stdio_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every block boundary matters, so each reading case runs at these buffer sizes.
const std::size_t kBufferSizes[] = {1, 2, 3, 5, 128, CStdioFile::kBufferSize};

// Each character must be a byte value; the check reports any character above 0xFF, which the cast
// would otherwise cut down silently to its low byte.
std::string Narrow(const CString& line)
{
    std::string bytes;
    for (std::size_t i = 0; i < line.GetLength(); ++i) {
        EXPECT_LE(line[i], 0xFF);
        bytes += static_cast<char>(line[i]);
    }
    return bytes;
}

CString Widen(const std::string& bytes)
{
    CString text;
    for (unsigned char byte : bytes) {
        const char16_t c = byte;
        text.Append(&c, 1);
    }
    return text;
}

// Opens the file with the given buffer size and collects every line as bytes, then checks how the
// end of the input behaves.
std::vector<std::string> ReadAllLines(const fs::path& file, std::size_t bufferSize)
{
    CStdioFile input(bufferSize);
    EXPECT_TRUE(input.Open(ToCString(file), OpenMode::Read));
    std::vector<std::string> lines;
    CString line;
    while (input.ReadString(line)) {
        lines.push_back(Narrow(line));
    }
    // A ReadString that returns false must leave the out line empty, not holding the last line or
    // part of one.
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_FALSE(input.ReadString(line)) << "the end of the input is final";
    return lines;
}

// The way the filter reads: a line that fits the buffer in place, any other as a CString.
std::vector<std::string> ReadAllLinesInPlaceWherePossible(const fs::path& file, std::size_t bufferSize)
{
    CStdioFile input(bufferSize);
    EXPECT_TRUE(input.Open(ToCString(file), OpenMode::Read));
    std::vector<std::string> lines;
    ByteLine bytes;
    CString line;
    // ReadByteLine is tried first; when it returns false, ReadString either takes the line as a
    // CString or reports the end, and only when both fail does the loop stop.
    for (;;) {
        if (input.ReadByteLine(bytes)) {
            // The ByteLine is copied into a std::string at once, before the next read can change
            // what it points to.
            lines.emplace_back(reinterpret_cast<const char*>(bytes.bytes), bytes.length);
        } else if (input.ReadString(line)) {
            lines.push_back(Narrow(line));
        } else {
            break;
        }
    }
    // After the end, neither call may yield a line; ReadString runs only if ReadByteLine returned
    // false.
    EXPECT_FALSE(input.ReadByteLine(bytes) || input.ReadString(line)) << "the end of the input is final";
    return lines;
}

// A named file content and the lines it must give, each without its line end.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// GoogleTest prints a parameter through this overload, so a failure shows the case's name instead
// of a dump of its bytes.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

// 128 is also one of the buffer sizes, so at that size one line fills the buffer exactly and the
// next overflows it by one byte.
const std::string kLong128(128, 'x');
const std::string kLong129 = std::string(128, 'y') + "z";
// Longer than the buffer holds at the smaller sizes, and at the largest.
const std::string kLong3000(3000, 'm');
const std::string kLong70000(70000, 'n');

// Together the cases fix the line rules: a line ends at LF, a CR right before that LF is dropped,
// every other CR stays, a last line without an end is still delivered, and bytes 0x00, 0x1A and
// 0x80 to 0xFF are ordinary. For "a\r\r\n" only the second CR goes with the LF, so the line is
// "a\r".
const ReadCase kReadCases[] = {
    {"empty file", "", {}},
    {"CR LF lines", "abc\r\ndef\r\n", {"abc", "def"}},
    {"LF lines, last without end", "abc\ndef", {"abc", "def"}},
    {"empty lines", "\r\n\r\n", {"", ""}},
    {"lone CR stays", "a\rb\r\n", {"a\rb"}},
    {"CR as last byte", "ab\r\ncd\r", {"ab", "cd\r"}},
    {"CR CR LF keeps one CR", "a\r\r\n", {"a\r"}},
    {"lines of 128 and 129", kLong128 + "\r\n" + kLong129 + "\r\n", {kLong128, kLong129}},
    {"lines longer than the buffer holds", "a\r\n" + kLong3000 + "\r\n" + kLong70000 + "\r\nb\n" + kLong3000,
     {"a", kLong3000, kLong70000, "b", kLong3000}},
    {"0x1A is an ordinary byte", "ab\x1a" "cd\r\nef\r\n", {"ab\x1a" "cd", "ef"}},
    {"NUL is an ordinary byte", std::string("ab\0cd\r\nef\r\n", 11), {std::string("ab\0cd", 5), "ef"}},
    {"line that starts with NUL", std::string("\0ab\r\nef\r\n", 9), {std::string("\0ab", 3), "ef"}},
    {"high bytes and a byte-order mark", "\xEF\xBB\xBF\xE9\xFF\x80\r\n", {"\xEF\xBB\xBF\xE9\xFF\x80"}},
};

class ReadString : public testing::TestWithParam<ReadCase> {};

// Both ways of reading must give the same lines at every buffer size.
TEST_P(ReadString, DeliversTheLinesAtEveryBufferSize)
{
    ScratchFolder folder;
    WriteBytes(folder / "in.xer", GetParam().bytes);
    for (std::size_t size : kBufferSizes) {
        EXPECT_EQ(ReadAllLines(folder / "in.xer", size), GetParam().lines) << "buffer size " << size;
        EXPECT_EQ(ReadAllLinesInPlaceWherePossible(folder / "in.xer", size), GetParam().lines)
            << "in place, buffer size " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadString, testing::ValuesIn(kReadCases), [](const auto& test) { return CaseName(test.param.name); });

// The first line is kBufferSize-1 bytes, so at that buffer size the CR is the last byte of the
// first block and the LF the first of the next; the pair must still end one line, leaving no CR on
// it.
TEST(ReadString, CrLfAcrossTheBlockBoundaryIsOneLineEnd)
{
    ScratchFolder folder;
    const std::string first(CStdioFile::kBufferSize - 1, 'a');
    WriteBytes(folder / "in.xer", first + "\r\nb");
    EXPECT_EQ(ReadAllLines(folder / "in.xer", CStdioFile::kBufferSize), (std::vector<std::string>{first, "b"}));
}

// Each text goes to its own WriteString call, in order; bytes is the whole file expected after
// Close.
struct WriteCase {
    const char* name;
    std::vector<std::string> texts;
    std::string bytes;
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

// An LF becomes CR LF wherever it stands in a text, a lone CR passes as it is, and opening then
// closing without a write leaves an empty file rather than none.
const WriteCase kWriteCases[] = {
    {"line then line end", {"abc", "\n"}, "abc\r\n"},
    {"lone CR passes", {"a\rb", "\n"}, "a\rb\r\n"},
    {"LF inside a text", {"a\nb\n"}, "a\r\nb\r\n"},
    {"NUL, 0x1A and high bytes", {std::string("\0\x1a\xe9\xff", 4), "\n"}, std::string("\0\x1a\xe9\xff\r\n", 6)},
    {"nothing written", {}, ""},
};

class WriteString : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteString, StoresTheBytesAtEveryBufferSize)
{
    ScratchFolder folder;
    for (std::size_t size : kBufferSizes) {
        // Create mode refuses a name that is taken, so each buffer size starts without the
        // previous size's output.
        fs::remove(folder / "out.xer");
        CStdioFile output(size);
        ASSERT_TRUE(output.Open(ToCString(folder / "out.xer"), OpenMode::Create));
        for (const std::string& text : GetParam().texts) {
            output.WriteString(Widen(text));
        }
        output.Close();
        EXPECT_EQ(ReadBytes(folder / "out.xer"), GetParam().bytes) << "buffer size " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteString, testing::ValuesIn(kWriteCases), [](const auto& test) { return CaseName(test.param.name); });

// All 3000 lines go in one WriteString call, so the LF to CR LF change must hold across many
// flushed blocks; each line also carries a tab and the byte 0xE9.
TEST(WriteString, LargeTextsCrossManyBlocks)
{
    ScratchFolder folder;
    std::string text;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        text += "line " + std::to_string(i) + "\t\xE9\n";
        expected += "line " + std::to_string(i) + "\t\xE9\r\n";
    }
    CStdioFile output;
    ASSERT_TRUE(output.Open(ToCString(folder / "out.xer"), OpenMode::Create));
    output.WriteString(Widen(text));
    output.Close();
    EXPECT_EQ(ReadBytes(folder / "out.xer"), expected);
}

// U+0100 has no single-byte value, and writing it is reported as CFileException with cause
// diskFull and the output's path in the message.
TEST(WriteString, ACharacterWithoutAByteIsAWriteError)
{
    ScratchFolder folder;
    CStdioFile output;
    ASSERT_TRUE(output.Open(ToCString(folder / "out.xer"), OpenMode::Create));
    try {
        output.WriteString(u"a\u0100");
        FAIL() << "no error raised";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::diskFull);
        EXPECT_EQ(error.GetErrorMessage(), u"Disk full while accessing " + ToCString(folder / "out.xer") + u".");
    }
    output.Close();
}

// Reads a mix of CR LF, bare LF, CR CR LF, a byte-order mark, NUL, 0x1A and a last line without an
// end, and writes each line back with "\n". Only bare LF and the missing end change: "%T\tA\n"
// returns as "%T\tA\r\n" and "end" as "end\r\n".
TEST(TextLineFile, WritingBackWhatWasReadGivesTheSameBytesWithCrLf)
{
    ScratchFolder folder;
    std::string bytes = "ERMHDR\t1\r\n%T\tA\n\xEF\xBB\xBF\x93q\x94\x7f\x7f\r\r\n";
    bytes += std::string("\0\x1a", 2) + "end";
    WriteBytes(folder / "in.xer", bytes);
    CStdioFile input;
    CStdioFile output;
    ASSERT_TRUE(input.Open(ToCString(folder / "in.xer"), OpenMode::Read));
    ASSERT_TRUE(output.Open(ToCString(folder / "out.xer"), OpenMode::Create));
    CString line;
    while (input.ReadString(line)) {
        output.WriteString(line);
        output.WriteString(u"\n");
    }
    output.Close();
    EXPECT_EQ(ReadBytes(folder / "out.xer"),
              "ERMHDR\t1\r\n%T\tA\r\n\xEF\xBB\xBF\x93q\x94\x7f\x7f\r\r\n" + std::string("\0\x1a", 2) + "end\r\n");
}

// The relative name is resolved against the current folder at Open; that folder is restored before
// any assertion can return, and GetFilePath still gives the absolute path afterwards.
TEST(Open, SettlesTheAbsolutePath)
{
    ScratchFolder folder;
    WriteBytes(folder / "in.xer", "x");
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    CStdioFile input;
    const bool opened = input.Open(u"in.xer", OpenMode::Read);
    fs::current_path(previous);
    ASSERT_TRUE(opened);
    EXPECT_EQ(input.GetFilePath(), ToCString(folder / "in.xer"));
}

// What a failed open tells after the colon.
CString Why(const CStdioFile& file)
{
    // The reason text that follows the colon in a failure message.
    return DescribeOpenFailure(file.WhyOpenFailed());
}

// Every case must fail, leave the object closed and give its reason; afterwards neither the
// missing file nor the missing folder exists, so no failed open makes anything. Replace on a
// missing file fails like Read, with the no-such-file text.
TEST(Open, FailsWithoutCreatingAnythingAndTellsWhy)
{
    ScratchFolder folder;
    fs::create_directory(folder / "sub");
    struct Case {
        const char* what;
        fs::path path;
        OpenMode mode;
        CString why;
    };
    const CString noSuchFile = SystemErrorText(kErrorNoSuchFile);
    const Case cases[] = {
        {"a missing file in read mode", folder / "missing.xer", OpenMode::Read, noSuchFile},
        {"a folder in read mode", folder / "sub", OpenMode::Read, u"is a folder"},
        {"a missing file in replace mode", folder / "missing.xer", OpenMode::Replace, noSuchFile},
        {"create mode in a missing folder", folder / "nofolder" / "out.xer", OpenMode::Create,
         SystemErrorText(kErrorNoSuchFolder)},
        {"a folder in create mode", folder / "sub", OpenMode::Create, u"is a folder"},
        {"a folder in replace mode", folder / "sub", OpenMode::Replace, u"is a folder"},
    };
    for (const Case& c : cases) {
        CStdioFile file;
        EXPECT_FALSE(file.Open(ToCString(c.path), c.mode)) << c.what;
        EXPECT_FALSE(file.IsOpen()) << c.what;
        EXPECT_EQ(Why(file), c.why) << c.what;
    }
    EXPECT_FALSE(fs::exists(folder / "missing.xer"));
    EXPECT_FALSE(fs::exists(folder / "nofolder"));
}

// Of the 10000 old bytes none stays: the file is exactly the ten digits and CR LF, 12 bytes.
TEST(Open, WritingOverALongerFileLeavesExactlyTheNewBytes)
{
    ScratchFolder folder;
    WriteBytes(folder / "old.xer", std::string(10000, 'o'));
    CStdioFile output;
    ASSERT_TRUE(output.Open(ToCString(folder / "old.xer"), OpenMode::Replace));
    output.WriteString(u"0123456789");
    output.WriteString(u"\n");
    output.Close();
    EXPECT_EQ(ReadBytes(folder / "old.xer"), "0123456789\r\n");
}

// Create mode is for a name that was free when the conversion looked: a file that
// took it since is another program's, and stays as it is.
TEST(Open, CreateModeLeavesAFileThatTookTheNameAlone)
{
    ScratchFolder folder;
    WriteBytes(folder / "taken.xer", "someone else's\r\n");
    CStdioFile output;
    // The name is taken, so Create fails with the file-exists text and the content stays byte for
    // byte.
    EXPECT_FALSE(output.Open(ToCString(folder / "taken.xer"), OpenMode::Create));
    EXPECT_EQ(Why(output), SystemErrorText(kErrorFileExists));
    EXPECT_EQ(ReadBytes(folder / "taken.xer"), "someone else's\r\n");
}

// Also for root, and for Wine run by root, which the system itself would let write.
TEST(Open, ReadOnlyFilesRefuseCreateAndReplace)
{
    ScratchFolder folder;
    WriteBytes(folder / "ro.xer", "keep\r\n");
    // Read permission only, for owner, group and others; both writing modes must refuse with the
    // access-denied text.
    fs::permissions(folder / "ro.xer", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (OpenMode mode : {OpenMode::Create, OpenMode::Replace}) {
        CStdioFile output;
        EXPECT_FALSE(output.Open(ToCString(folder / "ro.xer"), mode));
        EXPECT_EQ(Why(output), SystemErrorText(kErrorAccessDenied));
    }
    EXPECT_EQ(ReadBytes(folder / "ro.xer"), "keep\r\n");
}

// While one object holds the file for reading, a second open fails in each of the three modes;
// once the holder is destroyed, a new read open succeeds, so the hold ends with the object.
TEST(Open, AHeldInputOpensInNoModeAndStaysUntouched)
{
    ScratchFolder folder;
    WriteBytes(folder / "held.xer", "held\r\n");
    {
        CStdioFile holding;
        ASSERT_TRUE(holding.Open(ToCString(folder / "held.xer"), OpenMode::Read));
        for (OpenMode mode : {OpenMode::Read, OpenMode::Create, OpenMode::Replace}) {
            CStdioFile other;
            EXPECT_FALSE(other.Open(ToCString(folder / "held.xer"), mode));
            EXPECT_EQ(Why(other), u"in use by another program");
        }
#ifdef _WIN32
        // Without sharing, the C runtime's own open fails as well; on POSIX the
        // lock binds only programs that lock.
        EXPECT_FALSE(std::ifstream(folder / "held.xer").is_open());
#endif
    }
    EXPECT_EQ(ReadBytes(folder / "held.xer"), "held\r\n") << "a refused open changes nothing";
    CStdioFile afterwards;
    EXPECT_TRUE(afterwards.Open(ToCString(folder / "held.xer"), OpenMode::Read));
}

#ifdef _WIN32
// On Windows an output being replaced blocks every mode, and even a plain ifstream; after Close
// the file holds only the new bytes.
TEST(Open, AnOutputBeingWrittenOpensInNoMode)
{
    ScratchFolder folder;
    WriteBytes(folder / "held.xer", "held\r\n");
    CStdioFile holding;
    ASSERT_TRUE(holding.Open(ToCString(folder / "held.xer"), OpenMode::Replace));
    for (OpenMode mode : {OpenMode::Read, OpenMode::Create, OpenMode::Replace}) {
        CStdioFile other;
        EXPECT_FALSE(other.Open(ToCString(folder / "held.xer"), mode));
    }
    EXPECT_FALSE(std::ifstream(folder / "held.xer").is_open());
    holding.WriteString(u"new\n");
    holding.Close();
    EXPECT_EQ(ReadBytes(folder / "held.xer"), "new\r\n");
}
#else
// On POSIX an output has no name until it is finished, so a second writer of the
// same name can start; the first to finish gets the name, and the other fails
// at its close without touching that file.
TEST(Open, OfTwoWritersOfOneNameTheFirstToFinishKeepsIt)
{
    // The first writer opens in Replace and the old file leaves its name at once, so the second
    // can Create the same name; the second closes first and keeps it, and the first's Close throws
    // and leaves the second's bytes.
    ScratchFolder folder;
    WriteBytes(folder / "out.xer", "old\r\n");
    CStdioFile first;
    ASSERT_TRUE(first.Open(ToCString(folder / "out.xer"), OpenMode::Replace));
    EXPECT_FALSE(fs::exists(folder / "out.xer")) << "the old content goes at the open";
    CStdioFile second;
    ASSERT_TRUE(second.Open(ToCString(folder / "out.xer"), OpenMode::Create));
    second.WriteString(u"second\n");
    second.Close();
    first.WriteString(u"first\n");
    EXPECT_THROW(first.Close(), CFileException);
    EXPECT_EQ(ReadBytes(folder / "out.xer"), "second\r\n");
}
#endif

// pathOfLength(n) fills up with 'n' to exactly n characters; with a base of 40, 259 gives 219 'n'.
// The base must be under 200 so both lengths are reachable; at 260 Create refuses and makes
// nothing.
TEST(Open, AbsolutePathsOf259CharactersOpenAnd260DoNot)
{
    ScratchFolder folder;
    const CString base = ToCString(folder.Path()) + CString(&kPathSeparator, 1);
    ASSERT_LT(base.GetLength(), 200u);
    auto pathOfLength = [&](std::size_t length) {
        return base + ToCString(std::string(length - base.GetLength(), 'n').c_str());
    };
    WriteBytes(ToPath(pathOfLength(259)), "ok\r\n");
    CStdioFile fits;
    EXPECT_TRUE(fits.Open(pathOfLength(259), OpenMode::Read));
    CStdioFile tooLong;
    EXPECT_FALSE(tooLong.Open(pathOfLength(260), OpenMode::Create));
    EXPECT_EQ(Why(tooLong), u"path of 260 characters or more");
    EXPECT_FALSE(fs::exists(ToPath(pathOfLength(260))));
}

TEST(Open, NonAsciiNames)
{
    ScratchFolder folder;
    // Latin, Cyrillic and CJK characters; the name found in GetFilePath after Open must equal this
    // one exactly, and the content is read back as well.
    const CString name = u"\u00dcber-\u0444\u0430\u0439\u043b-\u6587\u4ef6.xer";
    const fs::path file = folder.Path() / ToPath(name);
    WriteBytes(file, "a\r\n");
    CStdioFile input;
    ASSERT_TRUE(input.Open(ToCString(file), OpenMode::Read));
    EXPECT_EQ(FindFileName(input.GetFilePath()), name);
    CString line;
    EXPECT_TRUE(input.ReadString(line));
    EXPECT_EQ(line, u"a");
}

// A second Close on a closed object is allowed and does not throw; after Close another object can
// open the file for reading.
TEST(Close, ClosesOnceAndLetsOthersOpen)
{
    ScratchFolder folder;
    CStdioFile output;
    ASSERT_TRUE(output.Open(ToCString(folder / "out.xer"), OpenMode::Create));
    output.WriteString(u"x\n");
    output.Close();
    EXPECT_FALSE(output.IsOpen());
    output.Close();
    CStdioFile reader;
    EXPECT_TRUE(reader.Open(ToCString(folder / "out.xer"), OpenMode::Read));
}

// An output that was never closed was not finished: whatever it was, no file
// stays under its name, and in replace mode the old content is gone as well.
TEST(Close, DestructionThrowsAnUnfinishedOutputAway)
{
    // A buffer of 3 bytes makes the 24-character text partly flushed before destruction. In both
    // modes the name is free afterwards, in Replace the old file is gone too, and the folder ends
    // empty.
    ScratchFolder folder;
    for (OpenMode mode : {OpenMode::Create, OpenMode::Replace}) {
        if (mode == OpenMode::Replace) {
            WriteBytes(folder / "out.xer", "old\r\n");
        }
        {
            CStdioFile output(3);
            ASSERT_TRUE(output.Open(ToCString(folder / "out.xer"), mode));
            output.WriteString(u"written, partly flushed\n");
        }
        EXPECT_FALSE(fs::exists(folder / "out.xer"));
    }
    EXPECT_TRUE(fs::is_empty(folder.Path())) << "nothing else is left behind either";
}

// The message depends on the cause and the name, not the system error number; an empty name reads
// as "an unnamed file".
TEST(FileException, MessagesNameTheFile)
{
    EXPECT_EQ(CFileException(CFileException::genericException, 5, u"C:\\a b\\c.xer").GetErrorMessage(),
              u"An unknown error occurred while accessing C:\\a b\\c.xer.");
    EXPECT_EQ(CFileException(CFileException::diskFull, 112, u"/x/y").GetErrorMessage(),
              u"Disk full while accessing /x/y.");
    EXPECT_EQ(CFileException(CFileException::diskFull, 112, u"").GetErrorMessage(),
              u"Disk full while accessing an unnamed file.");
}

#ifndef _WIN32
// A failed read raises genericException with the path in the message and a non-zero system error,
// and the file stays open after it.
TEST(ReadString, AFailedReadRaisesCause1)
{
    // Reading this file at offset 0 fails with EIO: a real failing read.
    CStdioFile input;
    ASSERT_TRUE(input.Open(u"/proc/self/mem", OpenMode::Read));
    CString line;
    try {
        input.ReadString(line);
        FAIL() << "no error raised";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::genericException);
        EXPECT_EQ(error.GetErrorMessage(), u"An unknown error occurred while accessing /proc/self/mem.");
        EXPECT_NE(error.m_lOsError, 0);
    }
    EXPECT_TRUE(input.IsOpen());
}
#endif

// The full-disk cases need a small file system that the test run mounts.
class FullDisk : public testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means no small file system is mounted; the tests then skip instead of
        // failing.
        m_folder = FullDiskFolder();
        if (m_folder.empty()) {
            GTEST_SKIP() << "no small file system mounted (the test run mounts one only when it "
                            "runs as root)";
        }
        // Cleared before each test, so a filler left by an earlier test does not decide this one.
        ClearFullDisk(m_folder);
    }
    void TearDown() override
    {
        // The reporter is removed first, so no later destructor reaches a vector through
        // s_reported once this fixture is gone.
        SetDestructorFailureReporter(nullptr);
        if (!m_folder.empty()) {
            ClearFullDisk(m_folder);
        }
    }

    // Keeps what destructors report, in place of showing it.
    void CaptureDestructorReports()
    {
        // The reporter lambda captures nothing, so it reaches this fixture's vector through the
        // static pointer, which is set before the reporter.
        s_reported = &m_reported;
        SetDestructorFailureReporter([](const CString& message) { s_reported->push_back(message); });
    }

    // Fills the file system up to the last few bytes.
    void Fill()
    {
        std::error_code ignored;
        std::string block(4096, 'f');
        std::ofstream filler(m_folder / "filler", std::ios::binary);
        // Writes 4096-byte blocks until one fails; the filler stays in place, so later writes find
        // the disk full until ClearFullDisk.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
        filler.close();
    }

    fs::path m_folder;
    std::vector<CString> m_reported;
    static inline std::vector<CString>* s_reported = nullptr;
};

// Open and WriteString succeed because the text is only buffered; the refusal comes at Close,
// which throws diskFull with GetFilePath in the message yet leaves the object closed, so its
// destruction reports nothing and no output is left.
TEST_F(FullDisk, CloseWhoseLastBlockIsRefusedRaisesAndCloses)
{
    Fill();
    CaptureDestructorReports();
    {
        CStdioFile output;
        ASSERT_TRUE(output.Open(ToCString(m_folder / "out.xer"), OpenMode::Create));
        output.WriteString(u"some text that does not fit\n");
        try {
            output.Close();
            FAIL() << "no error raised";
        } catch (const CFileException& error) {
            EXPECT_EQ(error.m_cause, CFileException::diskFull);
            EXPECT_EQ(error.GetErrorMessage(), u"Disk full while accessing " + output.GetFilePath() + u".");
        }
        EXPECT_FALSE(output.IsOpen());
    }
    EXPECT_TRUE(m_reported.empty()) << "destroying a closed file shows nothing";
    EXPECT_FALSE(fs::exists(m_folder / "out.xer")) << "an output that failed is gone";
}

// Destroyed without Close on a full disk: nothing is reported and no file stays under the name.
TEST_F(FullDisk, AnUnfinishedOutputIsThrownAwayWithoutAWord)
{
    Fill();
    CaptureDestructorReports();
    {
        CStdioFile output;
        ASSERT_TRUE(output.Open(ToCString(m_folder / "out.xer"), OpenMode::Create));
        output.WriteString(u"buffered, never written\n");
    }
    EXPECT_TRUE(m_reported.empty());
    EXPECT_FALSE(fs::exists(m_folder / "out.xer"));
}

}  // namespace
