// File services on Windows.
//
// An output is opened with the right to delete it and marked for deletion at
// once: until its last block is written and the mark is cleared, the system
// deletes it whenever its handle closes, also when the process is killed.
#include "os_file.h"

#include "handles_win.h"
#include "wide_win.h"

#include <windows.h>
#include <shlwapi.h>

#include <utility>

namespace {

// The root of an absolute path: "C:\" for "C:\dir\file".
CString VolumeRoot(const CString& absolute)
{
    wchar_t root[kMaxPath];
    lstrcpynW(root, WideText(absolute), kMaxPath);
    PathStripToRootW(root);
    CString result = FromWide(root);
    if (result.GetLength() != 0 && result[result.GetLength() - 1] != u'\\') {
        result += u"\\";
    }
    return result;
}

constexpr OpenFailure kPathTooLong = {OpenFailure::Reason::PathTooLong, ERROR_FILENAME_EXCED_RANGE};

bool IsFolder(const CString& fullPath)
{
    const DWORD attributes = GetFileAttributesW(WideText(fullPath));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What the system's error number means for an open of `fullPath`. The system
// refuses a folder where a file belongs as access denied.
OpenFailure FailureOf(DWORD error, const CString& fullPath)
{
    const long number = static_cast<long>(error);
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return {OpenFailure::Reason::InUse, number};
    case ERROR_BAD_FILE_TYPE:
        return {OpenFailure::Reason::NotRegularFile, number};
    case ERROR_ACCESS_DENIED:
        if (IsFolder(fullPath)) {
            return {OpenFailure::Reason::Folder, number};
        }
        break;
    }
    return {OpenFailure::Reason::System, number};
}

// The local memory that FormatMessageW hands over.
struct LocalMemoryTraits {
    using Handle = wchar_t*;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle memory) noexcept { return LocalFree(memory) == nullptr; }
};

}  // namespace

CString SystemErrorText(long osError)
{
    UniqueResource<LocalMemoryTraits> text;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
        static_cast<DWORD>(osError), 0, reinterpret_cast<wchar_t*>(text.Receive()), 0, nullptr);
    if (length == 0) {
        CString unknown;
        unknown.Format(u"error %d", static_cast<int>(osError));
        return unknown;
    }
    CString result = FromWide(text.Get(), length);
    std::size_t end = result.GetLength();
    while (end != 0 && (result[end - 1] == u'\r' || result[end - 1] == u'\n' || result[end - 1] == u' ')) {
        --end;
    }
    result.Truncate(end);
    return result;
}

bool SettleFullPath(const CString& path, CString& fullPath, OpenFailure& why)
{
    if (path.GetLength() >= kMaxPath) {
        why = kPathTooLong;
        return false;
    }
    wchar_t absolute[kMaxPath];
    wchar_t* namePart = nullptr;
    const DWORD length = GetFullPathNameW(WideText(path), kMaxPath, absolute, &namePart);
    if (length == 0) {
        why = FailureOf(GetLastError(), path);
        return false;
    }
    if (length >= kMaxPath) {
        why = kPathTooLong;
        return false;
    }
    CString settled = FromWide(absolute);
    if (!PathIsUNCW(absolute)) {
        DWORD flags = 0;
        if (!GetVolumeInformationW(WideText(VolumeRoot(settled)), nullptr, 0, nullptr, nullptr, &flags, nullptr,
                                   0)) {
            why = FailureOf(GetLastError(), settled);
            return false;
        }
        if (!(flags & FILE_CASE_PRESERVED_NAMES)) {
            CharUpperW(absolute);
            settled = FromWide(absolute);
        }
        if (!(flags & FILE_UNICODE_ON_DISK)) {
            // Take the name as the volume stores it.
            WIN32_FIND_DATAW found;
            const UniqueFindHandle search(FindFirstFileW(WideText(path), &found));
            if (search.IsValid()) {
                const CString directory(settled.GetString(), settled.GetLength() - FindFileName(settled).GetLength());
                settled = directory + FromWide(found.cFileName);
                if (settled.GetLength() >= kMaxPath) {
                    why = kPathTooLong;
                    return false;
                }
            }
        }
    }
    fullPath = std::move(settled);
    return true;
}

CString FindFileName(const CString& path)
{
    const wchar_t* whole = WideText(path);
    const wchar_t* name = PathFindFileNameW(whole);
    const std::size_t start = static_cast<std::size_t>(name - whole);
    return CString(path.GetString() + start, path.GetLength() - start);
}

bool PathExists(const CString& path)
{
    CString fullPath;
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    return SettleFullPath(path, fullPath) &&
           GetFileAttributesExW(WideText(fullPath), GetFileExInfoStandard, &attributes);
}

bool CanCreateFilesIn(const CString& folder, OpenFailure& why)
{
    CString fullPath;
    if (!SettleFullPath(folder, fullPath, why)) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(WideText(fullPath));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        why = FailureOf(GetLastError(), fullPath);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        why = {OpenFailure::Reason::NotFolder, ERROR_DIRECTORY};
        return false;
    }
    // The right to add a file, asked of the folder itself: nothing is made in it.
    const UniqueResource<FileHandleTraits> opened(CreateFileW(WideText(fullPath), FILE_ADD_FILE,
                                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!opened.IsValid()) {
        why = {OpenFailure::Reason::System, static_cast<long>(GetLastError())};
        return false;
    }
    return true;
}

bool FileHandleTraits::Close(Handle handle) noexcept
{
    return CloseHandle(handle) != FALSE;
}

namespace {

// Marks an open file for deletion when its handle closes, or clears the mark.
bool MarkForDeletion(HANDLE file, bool deleteOnClose) noexcept
{
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(deleteOnClose)};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

// Pipes, consoles and devices are refused where a file on a disk belongs.
bool IsDiskFile(HANDLE file) noexcept
{
    if (GetFileType(file) == FILE_TYPE_DISK) {
        return true;
    }
    SetLastError(ERROR_BAD_FILE_TYPE);
    return false;
}

}  // namespace

bool OsFile::Open(const CString& fullPath, OpenMode mode)
{
    if (IsOpen()) {
        return false;
    }
    if (mode != OpenMode::Read) {
        return OpenOutput(fullPath, mode);
    }
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    UniqueResource<FileHandleTraits> handle(CreateFileW(WideText(fullPath), GENERIC_READ, 0, &inheritable,
                                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!handle.IsValid() || !IsDiskFile(handle.Get()) || !GetFileSizeEx(handle.Get(), &size)) {
        return FailToOpen(FailureOf(GetLastError(), fullPath));
    }
    m_handle = std::move(handle);
    m_sizeAtOpen = static_cast<std::uint64_t>(size.QuadPart);
    m_hasKnownSize = true;
    return true;
}

bool OsFile::OpenStandard(StandardStream stream)
{
    if (IsOpen()) {
        return false;
    }
    const HANDLE standard = GetStdHandle(stream == StandardStream::Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
    UniqueResource<FileHandleTraits> handle;
    if (standard == nullptr || standard == INVALID_HANDLE_VALUE) {
        return FailToOpen({OpenFailure::Reason::System, ERROR_INVALID_HANDLE});
    }
    if (!DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), handle.Receive(), 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return FailToOpen({OpenFailure::Reason::System, static_cast<long>(GetLastError())});
    }
    m_hasKnownSize = false;
    LARGE_INTEGER size{};
    LARGE_INTEGER position{};
    if (stream == StandardStream::Input && GetFileType(handle.Get()) == FILE_TYPE_DISK &&
        GetFileSizeEx(handle.Get(), &size) && SetFilePointerEx(handle.Get(), LARGE_INTEGER{}, &position, FILE_CURRENT) &&
        position.QuadPart <= size.QuadPart) {
        m_sizeAtOpen = static_cast<std::uint64_t>(size.QuadPart - position.QuadPart);
        m_hasKnownSize = true;
    }
    m_handle = std::move(handle);
    return true;
}

bool OsFile::OpenOutput(const CString& fullPath, OpenMode mode)
{
    // The system refuses a read-only file, but not to every user (Wine run by
    // root), and would write through a link: both are refused here first.
    const DWORD attributes = GetFileAttributesW(WideText(fullPath));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return FailToOpen({OpenFailure::Reason::Link, ERROR_CANT_ACCESS_FILE});
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return FailToOpen(FailureOf(ERROR_ACCESS_DENIED, fullPath));
    }
    if (mode == OpenMode::Create && attributes != INVALID_FILE_ATTRIBUTES) {
        // A file that took the name of a new output after the look for it is not
        // ours to replace. Say why as an open of it would, changing nothing.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            return FailToOpen(FailureOf(ERROR_ACCESS_DENIED, fullPath));
        }
        const UniqueResource<FileHandleTraits> taken(CreateFileW(WideText(fullPath), GENERIC_WRITE, 0, nullptr,
                                                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        return FailToOpen(FailureOf(taken.IsValid() ? ERROR_FILE_EXISTS : GetLastError(), fullPath));
    }
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    // CREATE_NEW: nor does a file that takes the name between that look and this open.
    const DWORD disposition = mode == OpenMode::Create ? CREATE_NEW : OPEN_EXISTING;
    UniqueResource<FileHandleTraits> handle(CreateFileW(WideText(fullPath), GENERIC_WRITE | DELETE, 0, &inheritable,
                                                        disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                                        nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!handle.IsValid() || !IsDiskFile(handle.Get()) || !GetFileInformationByHandle(handle.Get(), &information)) {
        return FailToOpen(FailureOf(GetLastError(), fullPath));
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // a link that took the name after the look above
        return FailToOpen({OpenFailure::Reason::Link, ERROR_CANT_ACCESS_FILE});
    }
    if (!MarkForDeletion(handle.Get(), true)) {
        const DWORD error = GetLastError();
        handle.Reset();
        if (mode == OpenMode::Create) {
            DeleteFileW(WideText(fullPath));  // made by this open, and empty
        }
        return FailToOpen(FailureOf(error, fullPath));
    }
    // The old content goes at the open; where that fails, the old file stays as it was.
    if (mode == OpenMode::Replace && !SetEndOfFile(handle.Get())) {
        const DWORD error = GetLastError();
        MarkForDeletion(handle.Get(), false);
        return FailToOpen(FailureOf(error, fullPath));
    }
    m_handle = std::move(handle);
    m_state.markedForDeletion = true;
    return true;
}

bool OsFile::Read(void* buffer, std::size_t size, std::size_t& got)
{
    DWORD read = 0;
    if (!ReadFile(m_handle.Get(), buffer, static_cast<DWORD>(size), &read, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE) {
            got = 0;  // the end of a pipe whose writer is done
            return true;
        }
        m_lastError = static_cast<long>(error);
        return false;
    }
    got = read;
    return true;
}

long WriteAll(HANDLE handle, const void* data, std::size_t size)
{
    DWORD written = 0;
    if (!WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr)) {
        return static_cast<long>(GetLastError());
    }
    return written == size ? 0 : ERROR_DISK_FULL;
}

bool OsFile::Write(const void* data, std::size_t size)
{
    if (const long error = WriteAll(m_handle.Get(), data, size)) {
        m_lastError = error;
        return false;
    }
    return true;
}

bool OsFile::Close() noexcept
{
    if (!m_state.markedForDeletion) {
        if (!m_handle.Close()) {
            m_lastError = static_cast<long>(GetLastError());
            return false;
        }
        return true;
    }
    // An output is kept from here on; where the mark stays, closing deletes it.
    m_state = OpenFileState();
    if (!MarkForDeletion(m_handle.Get(), false)) {
        m_lastError = static_cast<long>(GetLastError());
        m_handle.Reset();
        return false;
    }
    // Every block is written and the mark is gone: what closing the handle says
    // no longer changes whether the output is there.
    m_handle.Reset();
    return true;
}

void OsFile::Discard() noexcept
{
    m_state = OpenFileState();
    m_handle.Reset();
}
