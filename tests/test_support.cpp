/*
 * Helpers for tests that work on real files: conversions between CString and filesystem paths,
 * whole-file byte reads and writes, a self-removing scratch folder, probes for optional test
 * setups (samples, a full disk, a mapped drive, permission bypass), loading of golden cleaning
 * cases, and a reference cleaner. ReferenceClean decodes a UTF-16 input into code units when it
 * has a mark and an even length. It then runs the same templated CleanText over either bytes or
 * code units, and writes the result back after the input's own mark. Each setup probe gives an
 * empty path when its marker is absent, so a test can check for an empty result.
 */
#include "test_support.h"

#include "classlib/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include "classlib/wide_win.h"

#include <windows.h>
#else
#include <cerrno>
#endif

namespace fs = std::filesystem;

#ifdef _WIN32
// Windows tells a missing file from a missing folder; the POSIX branch below maps both to ENOENT.
const long kErrorNoSuchFile = ERROR_FILE_NOT_FOUND;
const long kErrorNoSuchFolder = ERROR_PATH_NOT_FOUND;
const long kErrorAccessDenied = ERROR_ACCESS_DENIED;
const long kErrorFileExists = ERROR_FILE_EXISTS;
#else
const long kErrorNoSuchFile = ENOENT;
const long kErrorNoSuchFolder = ENOENT;
const long kErrorAccessDenied = EACCES;
const long kErrorFileExists = EEXIST;
#endif

fs::path ToPath(const CString& text)
{
#ifdef _WIN32
    // The CString's code units are handed to the path unchanged as a wide string of GetLength
    // units; the other branch goes through UTF-8 instead.
    return fs::path(std::wstring(reinterpret_cast<const wchar_t*>(text.GetString()), text.GetLength()));
#else
    return fs::path(ToUtf8(text));
#endif
}

CString ToCString(const fs::path& path)
{
#ifdef _WIN32
    return FromWide(path.wstring().c_str());
#else
    return FromUtf8(path.string());
#endif
}

CString ToCString(const char* ascii)
{
    return FromUtf8(ascii);
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    // trunc empties an existing file first, so the file ends up holding exactly the given bytes.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open and a failed write both throw with the path.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Only a failed open throws; an empty file gives an empty string.
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

ScratchFolder::ScratchFolder()
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        // Each try uses a random 64-bit suffix; create_directory returns false when the name
        // already exists, so the loop draws again until it makes a folder of its own.
        m_path = fs::temp_directory_path() / ("kestrimo-test-" + std::to_string(random()));
        if (fs::create_directory(m_path)) {
            // Settled once, so that expected full paths compare with what the program settles.
            m_path = fs::canonical(m_path);
            return;
        }
    }
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // A read-only entry could stop remove_all, so owner read, write and execute are added to each
    // entry first; every error is swallowed, because a throw from a destructor would end the
    // program.
    for (const auto& entry : fs::recursive_directory_iterator(m_path, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_path, ignored);
}

fs::path FromUnixPath(const std::string& unixPath)
{
#ifdef _WIN32
    // Under Windows the Unix path is taken as living on drive Z:, with each slash turned into a
    // backslash, so /tmp/a becomes Z:\tmp\a.
    std::string windows = "Z:" + unixPath;
    for (char& c : windows) {
        if (c == '/') {
            c = '\\';
        }
    }
    return fs::path(windows);
#else
    return fs::path(unixPath);
#endif
}

fs::path SamplesFolder()
{
    const fs::path samples = FromUnixPath(KESTRIMO_SAMPLES_DIR);
    std::error_code ignored;
    // An error from is_directory counts as absent and gives the empty path.
    return fs::is_directory(samples, ignored) ? samples : fs::path();
}

fs::path FullDiskFolder()
{
    const char* folder = std::getenv("KESTRIMO_FULL_DISK");
    if (!folder || !*folder) {
        return fs::path();
    }
    const fs::path mounted = FromUnixPath(folder);
    std::error_code ignored;
    // The folder counts only while its .mounted marker exists, so a folder with no file system
    // mounted on it gives an empty path.
    return fs::exists(mounted / ".mounted", ignored) ? mounted : fs::path();
}

bool IgnoresPermissions()
{
    // Asked of the file system itself: root on Linux, and Wine run by root, may
    // write where the permissions say no.
    ScratchFolder folder;
    // An empty file is made and then limited to owner read; if opening it for append still
    // succeeds, this process is not held to permissions. The ScratchFolder destructor adds the
    // permissions back before removing it.
    const fs::path probe = folder / "read-only";
    WriteBytes(probe, "");
    fs::permissions(probe, fs::perms::owner_read);
    std::ofstream writer(probe, std::ios::binary | std::ios::app);
    const bool writable = writer.is_open();
    writer.close();
    return writable;
}

fs::path DriveRootFolder()
{
#ifdef _WIN32
    const fs::path root = L"K:\\";
    std::error_code ignored;
    // The root counts only where the test run has put a .mapped marker; other platforms have no
    // such drive.
    return fs::exists(root / ".mapped", ignored) ? root : fs::path();
#else
    return fs::path();
#endif
}

void PrintTo(const CString& text, std::ostream* out)
{
    *out << '"' << ToUtf8(text) << '"';
}

std::string CaseName(const std::string& description)
{
    std::string name = description;
    for (char& c : name) {
        // Each byte that is not an ASCII letter or digit becomes an underscore, so "a lone CR"
        // gives "a_lone_CR". The cast keeps bytes above 0x7F from reaching isalnum as negative
        // values.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

std::vector<GoldenCase> ReadGoldenCases(const fs::path& folder)
{
    std::vector<GoldenCase> cases;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Only .xer files start a case; the .expected file beside each one is read by ReadBytes,
        // which throws when that file is missing.
        if (entry.path().extension() == ".xer") {
            fs::path expected = entry.path();
            expected.replace_extension(".expected");
            cases.push_back({entry.path().stem().string(), ReadBytes(entry.path()), ReadBytes(expected)});
        }
    }
    if (cases.empty()) {
        throw std::runtime_error("no golden cases in " + folder.string());
    }
    // directory_iterator gives no set order, so the cases are sorted by name to keep the test list
    // stable.
    std::sort(cases.begin(), cases.end(), [](const GoldenCase& a, const GoldenCase& b) { return a.name < b.name; });
    return cases;
}

void PrintTo(const GoldenCase& golden, std::ostream* out)
{
    *out << golden.name;
}

namespace {

// Text as bytes (one a character) or as UTF-16 code units: the rules are the same.
template <class Text>
Text Literal(const char* ascii)
{
    // Each ASCII char becomes one element of Text, so the same literal serves both std::string and
    // std::u16string.
    return Text(ascii, ascii + std::char_traits<char>::length(ascii));
}

// The text with every line ended by CR LF: an LF without a CR before it gets one,
// and a last line without a line end gets both.
template <class Text>
Text WithCrLfLineEnds(const Text& input)
{
    Text text;
    for (std::size_t i = 0; i < input.size(); ++i) {
        // An LF at the start, or an LF after anything but CR, gets a CR in front; with the end
        // added below, "a\nb" becomes "a\r\nb\r\n". An empty input stays empty.
        if (input[i] == '\n' && (i == 0 || input[i - 1] != '\r')) {
            text += '\r';
        }
        text += input[i];
    }
    if (!text.empty() && text.back() != '\n') {
        text += Literal<Text>("\r\n");
    }
    return text;
}

template <class Text>
Text WithAsciiLettersInLowerCase(Text text)
{
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') {
            // Only A to Z are lowered, and every other byte or code unit is left as it is.
            c = static_cast<typename Text::value_type>(c - 'A' + 'a');
        }
    }
    return text;
}

template <class Text>
Text CleanText(const Text& input)
{
    const Text text = WithCrLfLineEnds(input);
    // Searched with an LF in front, so that a match of "\n..." at position p is the
    // line that starts at text[p], the first line included.
    const Text lines = Literal<Text>("\n") + WithAsciiLettersInLowerCase(text);
    // Matches only a whole line reading %T, a tab and POBS, in any letter case, ended by the CR LF
    // added above.
    const Text header = Literal<Text>("\n%t\tpobs\r\n");
    const auto isHeader = [&](std::size_t at) { return lines.compare(at, header.size(), header) == 0; };

    Text output;
    std::size_t kept = 0;
    for (std::size_t cut = lines.find(header); cut != Text::npos; cut = lines.find(header, kept)) {
        output.append(text, kept, cut - kept);
        // The cut runs to the next line that opens a table or is the end marker; a
        // POBS header on the way belongs to it.
        std::size_t next = cut;
        do {
            // min works here because npos is the largest size_t, so the first marker found wins.
            // For example, in "A\r\n%T\tPOBS\r\n1\r\n%T\tB\r\n" the cut runs from position 3 to
            // the %T\tB line, which leaves "A\r\n%T\tB\r\n".
            next = std::min(lines.find(Literal<Text>("\n%t"), next + 1), lines.find(Literal<Text>("\n%e"), next + 1));
        } while (next != Text::npos && isHeader(next));
        // A table with no later %T or %E line runs to the end of the text, so nothing after it is
        // kept.
        if (next == Text::npos) {
            return output;
        }
        kept = next;
    }
    output.append(text, kept, Text::npos);
    return output;
}

}  // namespace

std::string ReferenceClean(const std::string& input)
{
    // A byte-order mark and an even length make UTF-16 code units of that order.
    const bool littleEndian = input.compare(0, 2, "\xFF\xFE") == 0;
    const bool bigEndian = input.compare(0, 2, "\xFE\xFF") == 0;
    if ((!littleEndian && !bigEndian) || input.size() % 2 != 0) {
        return CleanText(input);
    }
    std::u16string units;
    // Starts after the two mark bytes; the even length makes sure input[i + 1] exists. With FF FE
    // in front, the bytes 61 00 give the unit 0x0061.
    for (std::size_t i = 2; i < input.size(); i += 2) {
        const auto first = static_cast<unsigned char>(input[i]);
        const auto second = static_cast<unsigned char>(input[i + 1]);
        units += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    // The output starts with the input's own mark, then holds each cleaned unit in that same byte
    // order.
    std::string output = input.substr(0, 2);
    for (const char16_t unit : CleanText(units)) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        output += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return output;
}

void ClearFullDisk(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Everything except the marker is removed, so FullDiskFolder still finds the folder
        // afterwards.
        if (entry.path().filename() != ".mounted") {
            fs::remove_all(entry.path());
        }
    }
}
