// Exports saved as UTF-16: a byte-order mark and an even length make a file
// UTF-16 of that byte order; lines, the POBS rules and the line ends then work on
// code units, and the copy is written in the same byte order after the same mark.
#include "test_support.h"
#include "xer/convert_drop.h"
#include "xer/pobs_filter.h"
#include "xer/stdio_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Buffers of one to five bytes split the mark, the code units and CR LF pairs across refills; the
// last entry is the file class's own size.
const std::size_t kBufferSizes[] = {1, 2, 3, 5, CStdioFile::kBufferSize};

// Writes the mark for the given order, then the two bytes of each unit in that order: u"a" gives
// FF FE 61 00 little-endian and FE FF 00 61 big-endian.
std::string Utf16Bytes(const std::u16string& text, TextEncoding encoding)
{
    const bool bigEndian = encoding == TextEncoding::Utf16BE;
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

std::u16string ToU16(const CString& text)
{
    return std::u16string(text.GetString(), text.GetLength());
}

const char* Name(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16BE ? "big-endian" : "little-endian";
}

struct Utf16Case {
    const char* name;
    std::u16string text;                // the file after its mark
    std::vector<std::u16string> lines;  // what reading it gives
};

void PrintTo(const Utf16Case& c, std::ostream* out)
{
    *out << c.name;
}

// Each text is written in both byte orders and read with each buffer size; lines is what
// ReadString must return, without line ends. U+010A has the low byte 0x0A, so reading bytes
// instead of units would find an LF inside it.
const Utf16Case kCases[] = {
    {"the mark alone", u"", {}},
    {"CR LF and LF end lines, a last line needs none", u"abc\r\ndef\nlast", {u"abc", u"def", u"last"}},
    {"a lone CR is content, empty lines stay", u"a\rb\r\n\r\n\n", {u"a\rb", u"", u""}},
    {"beyond Latin-1", u"\u00dcber \u0444\u0430\u0439\u043b \u6587\u4ef6\r\n", {u"\u00dcber \u0444\u0430\u0439\u043b \u6587\u4ef6"}},
    {"a pair of surrogates", u"smile \U0001F600 here\r\n", {u"smile \U0001F600 here"}},
    {"units whose bytes are LF or CR are no line ends", u"\u010A\u0A00\u0D0A\u0A0D\r\nx\n",
     {u"\u010A\u0A00\u0D0A\u0A0D", u"x"}},
    {"NUL and 0x1A are ordinary", std::u16string(u"a\0b\x1a\r\n", 6), {std::u16string(u"a\0b\x1a", 4)}},
};

class Utf16Reading : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Reading, GivesTheLinesOfCodeUnitsInEitherByteOrder)
{
    ScratchFolder folder;
    // The same file name is rewritten for each byte order, so the order can only come from the
    // mark.
    for (TextEncoding encoding : {TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        WriteBytes(folder / "in.xer", Utf16Bytes(GetParam().text, encoding));
        for (std::size_t bufferSize : kBufferSizes) {
            CStdioFile input(bufferSize);
            ASSERT_TRUE(input.Open(ToCString(folder / "in.xer"), OpenMode::Read));
            EXPECT_EQ(input.GetEncoding(), encoding);
            std::vector<std::u16string> lines;
            CString line;
            // ReadString returns false once no line is left; a last line without a line end still
            // counts, as the second case shows.
            while (input.ReadString(line)) {
                lines.push_back(ToU16(line));
            }
            EXPECT_EQ(lines, GetParam().lines) << Name(encoding) << ", buffer size " << bufferSize;
        }
    }
}

// CaseName turns each description into a test name made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Utf16Reading, testing::ValuesIn(kCases),
                         [](const auto& test) { return CaseName(test.param.name); });

// A mark alone does not make UTF-16: the length must be even too. Anything else
// is one byte a character, as always.
TEST(Utf16Detection, OtherFilesAreBytes)
{
    // firstLine is the first line as raw bytes: because the file is not taken as UTF-16, any mark
    // stays at the start of the line as content.
    struct {
        const char* name;
        std::string bytes;
        std::string firstLine;
    } cases[] = {
        {"a little-endian mark and an odd length", "\xFF\xFE" "a", "\xFF\xFE" "a"},
        {"a big-endian mark and an odd length", "\xFE\xFF" "abc\r\n", "\xFE\xFF" "abc"},
        {"a UTF-8 mark", "\xEF\xBB\xBF" "ab\r\n", "\xEF\xBB\xBF" "ab"},
        {"one byte of a mark", "\xFF", "\xFF"},
        {"no mark, even length", "ab\r\n", "ab"},
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        WriteBytes(folder / "in.xer", c.bytes);
        CStdioFile input(1);
        ASSERT_TRUE(input.Open(ToCString(folder / "in.xer"), OpenMode::Read));
        EXPECT_EQ(input.GetEncoding(), TextEncoding::Bytes) << c.name;
        CString line;
        ASSERT_TRUE(input.ReadString(line)) << c.name;
        std::string bytes;
        // Under Bytes each character holds one byte, so casting each one back gives the raw line.
        for (std::size_t i = 0; i < line.GetLength(); ++i) {
            bytes += static_cast<char>(line[i]);
        }
        EXPECT_EQ(bytes, c.firstLine) << c.name;
    }
}

// The whole cleaning over code units: the POBS table goes, every kept line ends
// with CR LF, and the copy has the input's mark and byte order.
TEST(Utf16Cleaning, KeepsTheByteOrderAndLeavesOutThePobsTable)
{
    // In the first case the header line is written in mixed case, and it is dropped together with
    // its row up to the %T PROJECT line. The LF after the Cyrillic row becomes CR LF, the lone CR
    // inside the last row stays, and %E gets a line end.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"ERMHDR\t8.0\r\n%T\tOBS\r\n%R\t\u0444\u0430\u0439\u043b\n%t\tpObS\r\n%R\tleft out \U0001F600\r\n"
         u"%T\tPROJECT\r\n%R\t\u6587\u4ef6\ra\r\n%E",
         u"ERMHDR\t8.0\r\n%T\tOBS\r\n%R\t\u0444\u0430\u0439\u043b\r\n%T\tPROJECT\r\n%R\t\u6587\u4ef6\ra\r\n%E\r\n"},
        {u"", u""},  // the mark alone gives the mark alone
    };
    ScratchFolder folder;
    for (const auto& [input, expected] : cases) {
        for (TextEncoding encoding : {TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
            WriteBytes(folder / "in.xer", Utf16Bytes(input, encoding));
            for (std::size_t bufferSize : kBufferSizes) {
                CStdioFile reader(bufferSize);
                CStdioFile writer(bufferSize);
                ASSERT_TRUE(reader.Open(ToCString(folder / "in.xer"), OpenMode::Read));
                // The writer takes the reader's detected encoding, which is how the copy keeps the
                // mark and the byte order.
                ASSERT_TRUE(writer.Open(ToCString(folder / "out.xer"), OpenMode::Create, reader.GetEncoding()));
                CopyWithoutPobs(reader, writer);
                writer.Close();
                EXPECT_EQ(ReadBytes(folder / "out.xer"), Utf16Bytes(expected, encoding))
                    << Name(encoding) << ", buffer size " << bufferSize;
                // Removed so that each byte order and buffer size writes out.xer from nothing.
                fs::remove(folder / "out.xer");
            }
        }
    }
}

TEST(Utf16Cleaning, ADroppedUtf16FileGivesAUtf16Copy)
{
    ScratchFolder in;
    ScratchFolder out;
    WriteBytes(in / "a.xer", Utf16Bytes(u"%T\tPOBS\n1\n%T\tB\n\u20ac\n", TextEncoding::Utf16BE));
    DroppedPathList drop({ToCString(in / "a.xer")});
    CString folder = ToCString(out.Path());
    // Declines every question and shows nothing, so the conversion runs with no one to answer.
    struct SilentPrompts : Prompts {
        bool ChooseFolder(const CString&, CString&) override { return false; }
        void ShowFailure(const CString&, const OpenFailure&) override {}
        bool AskOverwrite(const CString&, const CString&) override { return false; }
        void ShowResult(const CString&) override {}
    } prompts;
    EXPECT_EQ(ConvertDroppedFiles(drop, folder, prompts).filesGenerated, 1);
    // The copy's name has [NO-POBS] in front. The POBS table up to %T\tB is gone, each LF has
    // become CR LF, and the big-endian mark and byte order are kept.
    EXPECT_EQ(ReadBytes(out / "[NO-POBS]a.xer"), Utf16Bytes(u"%T\tB\r\n\u20ac\r\n", TextEncoding::Utf16BE));
}

}  // namespace
