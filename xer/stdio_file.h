#pragma once

#include "classlib/cstring.h"
#include "classlib/os_file.h"
#include "text_loops.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// How the characters of a text line file are stored.
enum class TextEncoding {
    Bytes,    // one byte a character (U+0000 to U+00FF), whatever the code page
    Utf16LE,  // UTF-16 code units, low byte first, after the mark FF FE
    Utf16BE,  // UTF-16 code units, high byte first, after the mark FE FF
};

// Follows the reading of an input, once per block read: never per line.
class ReadObserver {
public:
    // `total` bytes of the input have been read so far.
    virtual void BytesRead(std::uint64_t total) = 0;

protected:
    ~ReadObserver() = default;
};

// A line of a file read one byte a character, as it lies in the file's buffer:
// its bytes without the line end. Valid until the file is read again. It has
// the shape of a CString, so that the same rules can look at both.
struct ByteLine {
    const unsigned char* bytes;
    std::size_t length;

    std::size_t GetLength() const noexcept { return length; }
    char16_t operator[](std::size_t index) const noexcept { return bytes[index]; }
};

// A text line file: one file opened for reading lines or for writing text.
//
// A file is read as UTF-16 when it starts with a byte-order mark (FF FE or
// FE FF) and has an even length; the mark is not part of the first line, and
// an output written in UTF-16 starts with its mark. A stream whose length
// cannot be known in advance (standard input from a pipe) is read as UTF-16
// on its mark alone; one that then ends in half a unit fails to read there. Any other file is read one
// byte a character, whatever the code page. Reading splits at LF and drops a CR
// directly before an LF; writing turns every LF into CR LF. Every other
// character, NUL and 0x1A included, passes unchanged. The file is read and
// written in blocks of the buffer size; nothing is flushed per line.
//
// ReadString raises CFileException::genericException, WriteString and Close
// raise CFileException::diskFull; Open reports failure by its result, and
// WhyOpenFailed tells why. An output exists under its name only once Close has
// succeeded.
class CStdioFile {
public:
    static constexpr std::size_t kBufferSize = 4096;

    // `bufferSize` exists so that tests can move every block boundary.
    explicit CStdioFile(std::size_t bufferSize = kBufferSize);
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;
    // An output that is still open was not finished: it is thrown away. An input
    // is closed; a failure of that close is reported through the
    // destructor-failure reporter and goes no further.
    ~CStdioFile();

    // `encoding` is what an output is written in; an input's own is found from
    // its first bytes.
    bool Open(const CString& path, OpenMode mode, TextEncoding encoding = TextEncoding::Bytes);
    // Standard input to read, or standard output to write in `encoding`; `name`
    // stands for it in messages. Neither is closed for the process.
    bool OpenStandard(StandardStream stream, const CString& name, TextEncoding encoding = TextEncoding::Bytes);
    const OpenFailure& WhyOpenFailed() const noexcept { return m_openFailure; }
    TextEncoding GetEncoding() const noexcept { return m_encoding; }
    // An input's length, where it is known before it is read.
    bool HasKnownSize() const noexcept { return m_file.HasKnownSize(); }
    std::uint64_t SizeAtOpen() const noexcept { return m_file.SizeAtOpen(); }
    // `observer` (or none) is told about each block of this input read from now on.
    void ObserveReading(ReadObserver* observer) noexcept { m_observer = observer; }

    // The next line, without its line end. False, with `line` empty, at the end
    // of the input; from then on every call returns false.
    bool ReadString(CString& line)
    {
        // Most lines lie whole in the buffer: they take the short way.
        if (m_encoding == TextEncoding::Bytes && m_position != m_end) {
            const std::size_t available = m_end - m_position;
            char16_t* characters = line.GetBufferSetLength(available);
            std::size_t length = m_loops.widenToLineFeed(m_buffer.get() + m_position, available, characters);
            if (length != available) {
                m_position += length + 1;
                if (length != 0 && characters[length - 1] == u'\r') {
                    --length;
                }
                line.Truncate(length);
                return true;
            }
        }
        return ReadLineAcrossBlocks(line);
    }

    // The next line where the file is read one byte a character and the whole
    // line, with its LF, fits the buffer: true, and `line` shows it in place,
    // without a character made of any byte. False otherwise (also at the end of
    // the input, or where the last line has no LF), and nothing was taken:
    // ReadString then takes the line.
    bool ReadByteLine(ByteLine& line)
    {
        if (m_encoding != TextEncoding::Bytes) {
            return false;
        }
        std::size_t searched = 0;  // bytes of the line known to hold no LF
        for (;;) {
            const unsigned char* start = m_buffer.get() + m_position;
            const std::size_t available = m_end - m_position;
            std::size_t length = searched + m_loops.findLineFeed(start + searched, available - searched);
            if (length != available) {
                m_position += length + 1;
                if (length != 0 && start[length - 1] == '\r') {
                    --length;
                }
                line = {start, length};
                return true;
            }
            if (!ReadBlockAfterRest()) {
                return false;
            }
            searched = available;
        }
    }

    // Copies to `output` the lines at the reading position that end in CR LF and
    // do not open with "%T", where both files hold one byte a character: they go
    // across as they are, measured and copied in one pass, block after block
    // while each line is shorter than a block of this file and fits the room in
    // the output's buffer. Read and written one by one, these lines would come
    // out as they went in, and none of them opens a table.
    void CopyLinesBeforeTable(CStdioFile& output);

    // Writes a line that ReadByteLine gave, and a line end, to a file written one
    // byte a character: the same bytes as WriteString of the line and of "\n".
    void WriteByteLine(const ByteLine& line)
    {
        if (line.length + 2 <= RoomInBlock()) {
            m_loops.copyBytes(line.bytes, line.length, m_buffer.get() + m_position);
            m_position += line.length;
            m_buffer[m_position++] = '\r';
            m_buffer[m_position++] = '\n';
            return;
        }
        WriteBytesAndLineEnd(line.bytes, line.length);
    }

    void WriteString(const char16_t* text)
    {
        // The line end written after every line takes the short way.
        if (text[0] == u'\n' && text[1] == u'\0' && m_encoding == TextEncoding::Bytes &&
            RoomInBlock() >= 2) {
            m_buffer[m_position] = '\r';
            m_buffer[m_position + 1] = '\n';
            m_position += 2;
            return;
        }
        WriteTerminated(text);
    }
    void WriteString(const CString& text)
    {
        // A plain line that fits the block at hand is narrowed into it in one pass.
        const std::size_t length = text.GetLength();
        if (m_encoding == TextEncoding::Bytes && length <= RoomInBlock() &&
            m_loops.narrowPlainText(text.GetString(), length, m_buffer.get() + m_position)) {
            m_position += length;
            return;
        }
        Write(text.GetString(), length);
    }

    // Writes what is buffered and closes, which finishes an output; the object is
    // closed even when it raises, and an output that failed is gone.
    void Close();

    bool IsOpen() const noexcept { return m_file.IsOpen(); }
    // The absolute path settled by Open; empty before it.
    const CString& GetFilePath() const noexcept { return m_fullPath; }

private:
    bool Begin(OpenMode mode, TextEncoding encoding);
    bool DetectEncoding();
    bool ReadBlock(unsigned char* into, std::size_t size, std::size_t& got);
    bool ReadBlockAfterRest();
    bool ReadUnitLine(CString& line);
    bool ReadLineAcrossBlocks(CString& line);
    void WriteBytes(const unsigned char* bytes, std::size_t length);
    void WriteBytesAndLineEnd(const unsigned char* bytes, std::size_t length);
    void WriteTerminated(const char16_t* text);
    void Write(const char16_t* text, std::size_t length);
    void WriteUnits(const char16_t* text, std::size_t length);
    void PutUnit(char16_t unit);
    void PutByte(unsigned char byte);
    // None where the bytes held fill the block, or pass it (a mark in a block of one byte).
    std::size_t RoomInBlock() const noexcept
    {
        const std::size_t held = m_position - m_blockStart;
        return held < m_bufferSize ? m_bufferSize - held : 0;
    }
    std::size_t RoomAfterHeld(std::size_t wanted);
    bool WriteHeld();
    void Flush();
    void WriteWholeBlocks();
    [[noreturn]] void ThrowReadError(long osError) const;
    [[noreturn]] void ThrowWriteError(long osError) const;

    const TextLoops& m_loops;
    OsFile m_file;
    CString m_fullPath;
    std::size_t m_bufferSize;  // a block
    // Several blocks: a line begun in one block is read on beside the next,
    // reading UTF-16 keeps half a unit before the next block, and lines copied
    // from an input may run on past the block being written.
    std::size_t m_capacity;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_position = 0;    // reading: next byte; writing: end of the bytes held
    std::size_t m_end = 0;         // reading: bytes in the buffer
    std::size_t m_blockStart = 0;  // writing: where the block being filled starts
    bool m_atEnd = false;
    bool m_writing = false;
    TextEncoding m_encoding = TextEncoding::Bytes;
    OpenFailure m_openFailure;
    ReadObserver* m_observer = nullptr;
    std::uint64_t m_bytesRead = 0;
};

// Shows the failure of a close that ran in a destructor. The program sets one that
// shows a message box; by default the text goes to the standard error stream.
using DestructorFailureReporter = void (*)(const CString& message);
void SetDestructorFailureReporter(DestructorFailureReporter reporter);
