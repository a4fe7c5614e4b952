#pragma once

#include "cstring.h"
#include "unique_resource.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The operating system's file services that text line files and the conversion
// stand on. Implemented once per platform (os_file_win.cpp, os_file_posix.cpp);
// the cleaning core sees only this header.

// Paths as the platform writes them: what joins a folder and a file name.
#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

// Paths of this many characters or more are refused, as passed and made absolute:
// the classic Windows path limit, kept on every platform so that both behave alike.
inline constexpr std::size_t kMaxPath = 260;

// Why a file did not open: a refusal of this program's own, or what the system
// said. `osError` is the system's error number behind it, where there is one.
struct OpenFailure {
    enum class Reason {
        System,          // `osError` says why
        PathTooLong,     // kMaxPath characters or more: refused before the system is asked
        Folder,          // a folder where a file belongs
        NotFolder,       // something else where a folder belongs
        NotRegularFile,  // a pipe, a device, a socket, a console
        Link,            // a link in an output's place, which is never written through
        InUse,           // another program holds it
    };
    Reason reason = Reason::System;
    long osError = 0;
};

// The reason as a user reads it after a colon: the system's own text for its
// errors, a short phrase for the refusals.
CString DescribeOpenFailure(const OpenFailure& failure);

// The system's own text for one of its error numbers (errno, or GetLastError on
// Windows), without a line end.
CString SystemErrorText(long osError);

enum class OpenMode {
    Read,     // an input; it must exist
    Create,   // a new output; it must not exist
    Replace,  // an existing output; it must exist, and is emptied
};

// Makes `path` absolute and settles it as the file's full path (letter case and
// name as the volume stores them). False when it has kMaxPath characters or
// more, before or after, or cannot be resolved; `why` tells which.
bool SettleFullPath(const CString& path, CString& fullPath, OpenFailure& why);
inline bool SettleFullPath(const CString& path, CString& fullPath)
{
    OpenFailure ignored;
    return SettleFullPath(path, fullPath, ignored);
}

// The characters after the last path separator.
CString FindFileName(const CString& path);

// True when the file system has anything at `path` itself: a file, a folder, a
// link (even one that leads nowhere), a pipe. A path of kMaxPath characters or
// more, or one that cannot be resolved, does not exist.
bool PathExists(const CString& path);

// True when outputs can be made in `folder`: it exists, is a folder, and this
// program may add files to it. False with the reason otherwise. Checked once
// before a run, so that a wrong folder does not fail every file on its own.
bool CanCreateFilesIn(const CString& folder, OpenFailure& why);

enum class StandardStream { Input, Output };

// The handle of an open file as the platform knows it, and what an open file
// remembers beside it.
struct FileHandleTraits {
#ifdef _WIN32
    using Handle = void*;  // HANDLE; INVALID_HANDLE_VALUE owns nothing
    static Handle Invalid() noexcept { return reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1)); }
#else
    using Handle = int;  // a file descriptor
    static constexpr Handle Invalid() noexcept { return -1; }
#endif
    static bool Close(Handle handle) noexcept;
};

// Writes all `size` bytes to `handle`, however many calls the system takes for
// them: 0, or the error that stopped it (a full disk where the system took no more).
long WriteAll(FileHandleTraits::Handle handle, const void* data, std::size_t size);

#ifdef _WIN32
struct OpenFileState {
    bool markedForDeletion = false;  // an unfinished output: the system deletes it when its handle closes
};
#else
struct OpenFileState {
    // An input's modification time at the open (nanoseconds), to see together
    // with its size whether it changed while it was read.
    long long modifiedAtOpen = 0;
    // A standard stream: nothing locks it, so nothing checks it for changes.
    bool standardStream = false;
    // An unfinished output: a file without a name, or under a temporary name
    // where the file system has no unnamed files, linked in under `finalName`
    // when it is finished.
    std::string finalName;
    std::string temporaryName;
};
#endif

// An open regular file: never a folder, a pipe or a device.
//
// An input is read exclusively: while it is open no other program can open it,
// and it does not open a file that another program holds.
//
// An output is unfinished until Close: whatever ends the process before that
// (a failure, a signal, a kill, and on POSIX also a power cut), no file stays
// under its name, and in replace mode neither does the old content, which is
// discarded at the open.
// The output's own name is never a link: a link in its place fails to open.
// A file that nobody may write fails to open for writing, even for a user who
// could override that. Replace mode keeps the old file's permissions.
//
// Standard input and output are the exception: OpenStandard takes them as they
// are (a pipe, a terminal, a device or a file), through a handle of its own, so
// that closing it leaves the process's own handle to the process.
class OsFile {
public:
    OsFile() = default;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;
    // An output that was never closed was not finished: it goes.
    ~OsFile() { Discard(); }

    // `fullPath` as settled by SettleFullPath.
    bool Open(const CString& fullPath, OpenMode mode);
    // Standard input for reading, or standard output for writing.
    bool OpenStandard(StandardStream stream);
    bool IsOpen() const noexcept { return m_handle.IsValid(); }
    // Why the last Open or OpenStandard failed.
    const OpenFailure& WhyOpenFailed() const noexcept { return m_openFailure; }

    // Whether an input's length is known: a regular file, also as standard input.
    bool HasKnownSize() const noexcept { return m_hasKnownSize; }
    // An input's length at the open (what is left of it, for standard input).
    std::uint64_t SizeAtOpen() const noexcept { return m_sizeAtOpen; }
    // Reads up to `size` bytes; `got` is 0 at the end of the file. An input
    // opened by path that changed while it was read fails at its end.
    bool Read(void* buffer, std::size_t size, std::size_t& got);
    // Writes all `size` bytes, or fails.
    bool Write(const void* data, std::size_t size);
    // Closes; an output is then kept under its name. False when that failed,
    // and then no output is left. The handle is released in any case.
    bool Close() noexcept;
    // Closes an output without keeping it.
    void Discard() noexcept;

    // The error number of the last read, write or close that failed.
    long LastError() const noexcept { return m_lastError; }

private:
    bool OpenOutput(const CString& fullPath, OpenMode mode);
    bool FailToOpen(OpenFailure failure) noexcept;

    UniqueResource<FileHandleTraits> m_handle;
    OpenFileState m_state;
    std::uint64_t m_sizeAtOpen = 0;
    bool m_hasKnownSize = false;
    long m_lastError = 0;
    OpenFailure m_openFailure;
};
