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

}  // namespace

bool SettleFullPath(const CString& path, CString& fullPath)
{
    if (path.GetLength() >= kMaxPath) {
        return false;
    }
    wchar_t absolute[kMaxPath];
    wchar_t* namePart = nullptr;
    const DWORD length = GetFullPathNameW(WideText(path), kMaxPath, absolute, &namePart);
    if (length == 0 || length >= kMaxPath) {
        return false;
    }
    CString settled = FromWide(absolute);
    if (!PathIsUNCW(absolute)) {
        DWORD flags = 0;
        if (!GetVolumeInformationW(WideText(VolumeRoot(settled)), nullptr, 0, nullptr, nullptr, &flags, nullptr,
                                   0)) {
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
        m_lastError = static_cast<long>(GetLastError());
        return false;
    }
    m_handle = std::move(handle);
    m_sizeAtOpen = static_cast<std::uint64_t>(size.QuadPart);
    return true;
}

bool OsFile::OpenOutput(const CString& fullPath, OpenMode mode)
{
    // The system refuses a read-only file, but not to every user (Wine run by
    // root), and would write through a link: both are refused here first.
    const DWORD attributes = GetFileAttributesW(WideText(fullPath));
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        m_lastError = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? ERROR_CANT_ACCESS_FILE : ERROR_ACCESS_DENIED;
        return false;
    }
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    const DWORD disposition = mode == OpenMode::Create ? CREATE_ALWAYS : OPEN_EXISTING;
    UniqueResource<FileHandleTraits> handle(CreateFileW(WideText(fullPath), GENERIC_WRITE | DELETE, 0, &inheritable,
                                                        disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                                        nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!handle.IsValid() || !IsDiskFile(handle.Get()) || !GetFileInformationByHandle(handle.Get(), &information)) {
        m_lastError = static_cast<long>(GetLastError());
        return false;
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        m_lastError = ERROR_CANT_ACCESS_FILE;  // a link that took the name after the look above
        return false;
    }
    if (!MarkForDeletion(handle.Get(), true)) {
        m_lastError = static_cast<long>(GetLastError());
        handle.Reset();
        if (mode == OpenMode::Create) {
            DeleteFileW(WideText(fullPath));  // made by this open, and empty
        }
        return false;
    }
    // The old content goes at the open; where that fails, the old file stays as it was.
    if (mode == OpenMode::Replace && !SetEndOfFile(handle.Get())) {
        m_lastError = static_cast<long>(GetLastError());
        MarkForDeletion(handle.Get(), false);
        return false;
    }
    m_handle = std::move(handle);
    m_state.markedForDeletion = true;
    return true;
}

bool OsFile::Read(void* buffer, std::size_t size, std::size_t& got)
{
    DWORD read = 0;
    if (!ReadFile(m_handle.Get(), buffer, static_cast<DWORD>(size), &read, nullptr)) {
        m_lastError = static_cast<long>(GetLastError());
        return false;
    }
    got = read;
    return true;
}

bool OsFile::Write(const void* data, std::size_t size)
{
    DWORD written = 0;
    if (!WriteFile(m_handle.Get(), data, static_cast<DWORD>(size), &written, nullptr)) {
        m_lastError = static_cast<long>(GetLastError());
        return false;
    }
    if (written != size) {
        m_lastError = ERROR_DISK_FULL;
        return false;
    }
    return true;
}

bool OsFile::Rewind()
{
    if (!SetFilePointerEx(m_handle.Get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
        m_lastError = static_cast<long>(GetLastError());
        return false;
    }
    return true;
}

bool OsFile::Close() noexcept
{
    // An output is kept from here on; where the mark stays, closing deletes it.
    const bool kept = !m_state.markedForDeletion || MarkForDeletion(m_handle.Get(), false);
    long error = kept ? 0 : static_cast<long>(GetLastError());
    m_state = OpenFileState();
    if (!m_handle.Close() && kept) {
        error = static_cast<long>(GetLastError());
    }
    if (error != 0 || !kept) {
        m_lastError = error;
        return false;
    }
    return true;
}

void OsFile::Discard() noexcept
{
    m_state = OpenFileState();
    m_handle.Reset();
}
