#include "stdio_file.h"

#include "classlib/utf8.h"
#include "file_exception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void ReportToStandardError(const CString& message)
{
    std::fprintf(stderr, "%s\n", ToUtf8(message).c_str());
}

DestructorFailureReporter g_reportDestructorFailure = ReportToStandardError;

// Blocks that an input's buffer holds: lines up to 15 blocks long are read whole
// in it, which is almost every line of an export; a longer one is read across blocks.
constexpr std::size_t kBlocksHeld = 16;

// The file part of a path as the compiler wrote it, whichever separator it used.
const char16_t* SourceFileName(const char16_t* path)
{
    const char16_t* name = path;
    for (const char16_t* p = path; *p != u'\0'; ++p) {
        if (*p == u'/' || *p == u'\\') {
            name = p + 1;
        }
    }
    return name;
}

}  // namespace

void SetDestructorFailureReporter(DestructorFailureReporter reporter)
{
    g_reportDestructorFailure = reporter ? reporter : ReportToStandardError;
}

CStdioFile::CStdioFile(std::size_t bufferSize)
    : m_loops(ChosenTextLoops()), m_bufferSize(bufferSize == 0 ? 1 : bufferSize),
      m_capacity(kBlocksHeld * m_bufferSize), m_buffer(new unsigned char[m_capacity])
{
}

CStdioFile::~CStdioFile()
{
    if (!IsOpen()) {
        return;
    }
    if (m_writing) {
        m_file.Discard();
        return;
    }
    try {
        Close();
    } catch (const CFileException& error) {
        CString location;
        location.Format(u"%s:%d", SourceFileName(u"" __FILE__), __LINE__);
        g_reportDestructorFailure(u"Exception thrown in destructor (" + location + u")\n" + error.GetErrorMessage());
    }
}

bool CStdioFile::Open(const CString& path, OpenMode mode, TextEncoding encoding)
{
    if (IsOpen()) {
        return false;
    }
    CString fullPath;
    if (!SettleFullPath(path, fullPath, m_openFailure)) {
        return false;
    }
    m_fullPath = std::move(fullPath);
    if (!m_file.Open(m_fullPath, mode)) {
        m_openFailure = m_file.WhyOpenFailed();
        return false;
    }
    return Begin(mode, encoding);
}

bool CStdioFile::OpenStandard(StandardStream stream, const CString& name, TextEncoding encoding)
{
    if (IsOpen()) {
        return false;
    }
    m_fullPath = name;
    if (!m_file.OpenStandard(stream)) {
        m_openFailure = m_file.WhyOpenFailed();
        return false;
    }
    return Begin(stream == StandardStream::Input ? OpenMode::Read : OpenMode::Create, encoding);
}

// Readies the buffer of a file just opened: an input's first bytes read and its
// encoding found, an output's mark put first.
bool CStdioFile::Begin(OpenMode mode, TextEncoding encoding)
{
    m_writing = mode != OpenMode::Read;
    m_position = m_end = m_blockStart = 0;
    m_atEnd = false;
    m_bytesRead = 0;
    m_encoding = TextEncoding::Bytes;
    if (!m_writing) {
        return DetectEncoding();
    }
    m_encoding = encoding;
    // The mark goes first. The buffer has room for it even at one byte a block.
    if (encoding == TextEncoding::Utf16LE) {
        m_buffer[m_position++] = 0xFF;
        m_buffer[m_position++] = 0xFE;
    } else if (encoding == TextEncoding::Utf16BE) {
        m_buffer[m_position++] = 0xFE;
        m_buffer[m_position++] = 0xFF;
    }
    return true;
}

// UTF-16 when the input starts with a byte-order mark and its length, where it
// is known, is even; only then is anything read at the open. The first block
// is read, at least two bytes where the input has them; the mark is skipped and
// anything else stays in the buffer as the start of the first line, so that
// nothing is read twice and a stream needs no going back. An input that fails
// to tell is closed.
bool CStdioFile::DetectEncoding()
{
    if (m_file.HasKnownSize() && (m_file.SizeAtOpen() < 2 || m_file.SizeAtOpen() % 2 != 0)) {
        return true;
    }
    // The buffer holds several blocks, so two bytes even at one byte a block.
    const std::size_t room = std::max<std::size_t>(m_bufferSize, 2);
    while (m_end < 2) {
        std::size_t got = 0;
        if (!ReadBlock(m_buffer.get() + m_end, room - m_end, got)) {
            m_openFailure = {OpenFailure::Reason::System, m_file.LastError()};
            m_file.Close();
            return false;
        }
        if (got == 0) {
            break;
        }
        m_end += got;
    }
    if (m_end >= 2 && m_buffer[0] == 0xFF && m_buffer[1] == 0xFE) {
        m_encoding = TextEncoding::Utf16LE;
        m_position = 2;
    } else if (m_end >= 2 && m_buffer[0] == 0xFE && m_buffer[1] == 0xFF) {
        m_encoding = TextEncoding::Utf16BE;
        m_position = 2;
    }
    return true;
}

bool CStdioFile::ReadBlock(unsigned char* into, std::size_t size, std::size_t& got)
{
    if (!m_file.Read(into, size, got)) {
        return false;
    }
    m_bytesRead += got;
    if (m_observer && got != 0) {
        m_observer->BytesRead(m_bytesRead);
    }
    return true;
}

// Reads the next block in after the bytes not yet taken, so that a line begun in
// the block before lies whole in the buffer; those bytes move to its start when
// the room after them is less than a block. False, with nothing read, at the end
// of the input or when the buffer has no room for another block beside them.
bool CStdioFile::ReadBlockAfterRest()
{
    const std::size_t rest = m_end - m_position;
    if (m_atEnd || m_capacity - rest < m_bufferSize) {
        return false;
    }
    if (m_capacity - m_end < m_bufferSize) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_position, rest);
        m_position = 0;
        m_end = rest;
    }
    std::size_t got = 0;
    if (!ReadBlock(m_buffer.get() + m_end, m_bufferSize, got)) {
        ThrowReadError(m_file.LastError());
    }
    if (got == 0) {
        m_atEnd = true;
        return false;
    }
    m_end += got;
    return true;
}

bool CStdioFile::ReadLineAcrossBlocks(CString& line)
{
    if (m_encoding != TextEncoding::Bytes) {
        return ReadUnitLine(line);
    }
    line.Empty();
    bool delivered = false;
    for (;;) {
        if (m_position == m_end) {
            if (m_atEnd) {
                break;
            }
            std::size_t got = 0;
            if (!ReadBlock(m_buffer.get(), m_bufferSize, got)) {
                ThrowReadError(m_file.LastError());
            }
            m_position = 0;
            m_end = got;
            if (got == 0) {
                m_atEnd = true;
                break;
            }
        }
        // Each byte up to the LF becomes the character with the same code. The
        // line has room for all the bytes held, which the loop may use.
        const std::size_t available = m_end - m_position;
        const std::size_t old = line.GetLength();
        char16_t* characters = line.GetBufferSetLength(old + available) + old;
        const std::size_t count = m_loops.widenToLineFeed(m_buffer.get() + m_position, available, characters);
        line.Truncate(old + count);
        delivered = true;
        if (count < available) {
            m_position += count + 1;
            // The line holds exactly the bytes before this LF, whichever block they came in.
            const std::size_t length = line.GetLength();
            if (length != 0 && line[length - 1] == u'\r') {
                line.Truncate(length - 1);
            }
            return true;
        }
        m_position = m_end;
    }
    return delivered;
}

// ReadString for UTF-16: the same rules over code units.
bool CStdioFile::ReadUnitLine(CString& line)
{
    line.Empty();
    const bool bigEndian = m_encoding == TextEncoding::Utf16BE;
    bool delivered = false;
    while (!m_atEnd) {
        if (m_end - m_position < 2) {
            // Half a unit at the end of a block waits at the start of the buffer.
            const std::size_t half = m_end - m_position;
            if (half != 0) {
                m_buffer[0] = m_buffer[m_position];
            }
            std::size_t got = 0;
            if (!ReadBlock(m_buffer.get() + half, m_bufferSize, got)) {
                ThrowReadError(m_file.LastError());
            }
            m_position = 0;
            m_end = half + got;
            if (got == 0) {
                if (half != 0) {
                    // The input ends in half a unit: a file changed since the open,
                    // or a stream with an odd length after its mark.
                    ThrowReadError(0);
                }
                m_atEnd = true;
            }
            continue;
        }
        const unsigned char* bytes = m_buffer.get() + m_position;
        const std::size_t units = (m_end - m_position) / 2;
        const std::size_t old = line.GetLength();
        char16_t* characters = line.GetBufferSetLength(old + units) + old;
        std::size_t count = 0;
        bool lineFeed = false;
        for (; count < units; ++count) {
            const unsigned first = bytes[2 * count];
            const unsigned second = bytes[2 * count + 1];
            const char16_t unit = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
            if (unit == u'\n') {
                lineFeed = true;
                break;
            }
            characters[count] = unit;
        }
        line.Truncate(old + count);
        delivered = true;
        if (lineFeed) {
            m_position += 2 * (count + 1);
            const std::size_t length = line.GetLength();
            if (length != 0 && line[length - 1] == u'\r') {
                line.Truncate(length - 1);
            }
            return true;
        }
        m_position += 2 * units;
    }
    return delivered;
}

void CStdioFile::WriteTerminated(const char16_t* text)
{
    std::size_t length = 0;
    while (text[length] != u'\0') {
        ++length;
    }
    Write(text, length);
}

void CStdioFile::Write(const char16_t* text, std::size_t length)
{
    if (m_encoding != TextEncoding::Bytes) {
        WriteUnits(text, length);
        return;
    }
    while (length != 0) {
        if (RoomInBlock() == 0) {
            Flush();
        }
        // Narrow a run that fits the block in one pass, then look at what it held:
        // almost always no LF and nothing above U+00FF, and the run stands.
        const std::size_t run = std::min(length, RoomInBlock());
        std::size_t plain = run;
        if (!m_loops.narrowPlainText(text, run, m_buffer.get() + m_position)) {
            plain = 0;
            while (plain < run && text[plain] != u'\n' && text[plain] <= 0xFF) {
                ++plain;
            }
        }
        m_position += plain;
        text += plain;
        length -= plain;
        if (plain == run) {
            continue;
        }
        if (*text != u'\n') {
            ThrowWriteError(0);  // a character with no byte
        }
        PutByte('\r');
        PutByte('\n');
        ++text;
        --length;
    }
}

void CStdioFile::CopyLinesBeforeTable(CStdioFile& output)
{
    if (m_encoding != TextEncoding::Bytes || output.m_encoding != TextEncoding::Bytes) {
        return;
    }
    // The lines go straight into the output's buffer, past the block being filled
    // where they are longer; the whole blocks are written from there.
    for (;;) {
        const std::size_t available = m_end - m_position;
        const std::size_t room = output.RoomAfterHeld(available);
        const std::size_t length = m_loops.copyLinesBeforeTable(
            m_buffer.get() + m_position, std::min(available, room), output.m_buffer.get() + output.m_position);
        m_position += length;
        output.m_position += length;
        output.WriteWholeBlocks();
        if (room < available) {
            // The output's buffer was the shorter: on with the room that its
            // written blocks left, unless the next line is longer than that room.
            if (length == 0) {
                return;
            }
            continue;
        }
        // Stopped by a line that does not pass, or by the end of what is held:
        // where no LF is left, the line goes on in the next block. A line already
        // a block long goes the line-at-a-time way, which does not search it
        // again with every block.
        const std::size_t rest = m_end - m_position;
        if (rest >= m_bufferSize || m_loops.findLineFeed(m_buffer.get() + m_position, rest) != rest ||
            !ReadBlockAfterRest()) {
            return;
        }
    }
}

void CStdioFile::WriteBytesAndLineEnd(const unsigned char* bytes, std::size_t length)
{
    WriteBytes(bytes, length);
    PutByte('\r');
    PutByte('\n');
}

void CStdioFile::WriteBytes(const unsigned char* bytes, std::size_t length)
{
    while (length != 0) {
        if (RoomInBlock() == 0) {
            Flush();
        }
        const std::size_t run = std::min(length, RoomInBlock());
        m_loops.copyBytes(bytes, run, m_buffer.get() + m_position);
        m_position += run;
        bytes += run;
        length -= run;
    }
}

void CStdioFile::WriteUnits(const char16_t* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == u'\n') {
            PutUnit(u'\r');
        }
        PutUnit(text[i]);
    }
}

void CStdioFile::PutUnit(char16_t unit)
{
    const auto low = static_cast<unsigned char>(unit & 0xFF);
    const auto high = static_cast<unsigned char>(unit >> 8);
    if (m_encoding == TextEncoding::Utf16BE) {
        PutByte(high);
        PutByte(low);
    } else {
        PutByte(low);
        PutByte(high);
    }
}

void CStdioFile::PutByte(unsigned char byte)
{
    if (RoomInBlock() == 0) {
        Flush();
    }
    m_buffer[m_position++] = byte;
}

// The room after the bytes held, which move to the front of the buffer first
// when there is less than `wanted` after them: seldom, as the blocks are written
// from where they lie.
std::size_t CStdioFile::RoomAfterHeld(std::size_t wanted)
{
    if (m_capacity - m_position < wanted && m_blockStart != 0) {
        const std::size_t held = m_position - m_blockStart;
        std::memmove(m_buffer.get(), m_buffer.get() + m_blockStart, held);
        m_blockStart = 0;
        m_position = held;
    }
    return m_capacity - m_position;
}

// Writes the bytes held (a block, the last part of one, or a byte-order mark
// longer than a block of one byte); the next block starts at the front of the
// buffer. False when the write failed.
bool CStdioFile::WriteHeld()
{
    const std::size_t start = m_blockStart;
    const std::size_t held = m_position - start;
    m_position = m_blockStart = 0;  // what failed to reach the file is not offered again
    return held == 0 || m_file.Write(m_buffer.get() + start, held);
}

void CStdioFile::Flush()
{
    if (!WriteHeld()) {
        ThrowWriteError(m_file.LastError());
    }
}

// Writes each whole block held, in place, leaving the rest where it is.
void CStdioFile::WriteWholeBlocks()
{
    while (m_position - m_blockStart >= m_bufferSize) {
        const std::size_t start = m_blockStart;
        m_blockStart += m_bufferSize;
        if (!m_file.Write(m_buffer.get() + start, m_bufferSize)) {
            m_position = m_blockStart = 0;
            ThrowWriteError(m_file.LastError());
        }
    }
    if (m_blockStart == m_position) {
        m_position = m_blockStart = 0;
    }
}

void CStdioFile::ThrowReadError(long osError) const
{
    throw CFileException(CFileException::genericException, osError, m_fullPath);
}

void CStdioFile::ThrowWriteError(long osError) const
{
    throw CFileException(CFileException::diskFull, osError, m_fullPath);
}

void CStdioFile::Close()
{
    if (!IsOpen()) {
        return;
    }
    if (m_writing && !WriteHeld()) {
        const long error = m_file.LastError();
        m_file.Discard();
        ThrowWriteError(error);
    }
    if (!m_file.Close()) {
        ThrowWriteError(m_file.LastError());
    }
}
