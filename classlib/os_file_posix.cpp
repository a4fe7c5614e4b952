// File services on POSIX systems, for the native build and its tests.
//
// Windows opens these files with no sharing at all. POSIX has no such open; the
// nearest is an exclusive, non-blocking flock() taken right after open(): two
// Kestrimo processes, or any program that locks, exclude each other, but a
// program that never locks can still open the file. So an input is also checked
// at its end: when its size or modification time moved, it changed while it was
// read. A file without any write permission bit stands in for the read-only
// attribute, also for root.
//
// An output is written into a file without a name (O_TMPFILE) in the output's
// folder, which the kernel throws away however the process ends, and linked in
// under its name only when it is complete and on the disk. File systems without
// unnamed files get a temporary name instead, which a signal handler can remove
// and which after a kill or a power cut cannot be taken for an output.
#include "os_file.h"
#include "os_file_posix.h"

#include "utf8.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The temporary name of the output being written, for a signal handler. The
// program writes one output at a time.
char g_temporaryName[PATH_MAX];
volatile std::sig_atomic_t g_hasTemporaryName = 0;

// Remembered before the file is made, so that no moment leaves it unknown to
// the handler; the handler's unlink of a name not yet made does no harm.
void RememberTemporaryName(const std::string& name) noexcept
{
    g_hasTemporaryName = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (name.size() < sizeof(g_temporaryName)) {
        std::memcpy(g_temporaryName, name.c_str(), name.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        g_hasTemporaryName = 1;
    }
}

long long Nanoseconds(const struct timespec& time) noexcept
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// Nobody may write it: the nearest thing to the read-only attribute.
bool IsReadOnly(const struct stat& status) noexcept
{
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// What the system's error number means for an open; a lock that another
// program holds comes back as EWOULDBLOCK.
OpenFailure FailureOf(int error) noexcept
{
    switch (error) {
    case EISDIR:
        return {OpenFailure::Reason::Folder, error};
    case ENODEV:
        return {OpenFailure::Reason::NotRegularFile, error};
    case EWOULDBLOCK:
        return {OpenFailure::Reason::InUse, error};
    default:
        return {OpenFailure::Reason::System, error};
    }
}

// Refuses what is not a regular file: a folder (EISDIR), a pipe, a device, a
// socket (ENODEV); 0 for a regular file.
int RegularFileError(const struct stat& status) noexcept
{
    if (S_ISREG(status.st_mode)) {
        return 0;
    }
    return S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A name for the output's file while it is written, where the file system has
// no unnamed files: hidden, without the outputs' prefix, ending in .tmp.
std::string TemporaryName(const std::string& folder)
{
    unsigned long long bits = 0;
    if (getrandom(&bits, sizeof(bits), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(bits))) {
        static unsigned long long counter = 0;
        bits = (static_cast<unsigned long long>(getpid()) << 32) ^ ++counter;
    }
    char name[40];
    std::snprintf(name, sizeof(name), ".kestrimo-%016llx.tmp", bits);
    return folder + "/" + name;
}

// The file that an output is written into until it is finished.
int OpenUnfinishedFile(const std::string& folder, mode_t permissions, std::string& temporaryName)
{
    const int unnamed = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return unnamed;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = TemporaryName(folder);
        RememberTemporaryName(name);
        const int named = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
        if (named >= 0) {
            temporaryName = name;
            return named;
        }
        g_hasTemporaryName = 0;
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// Gives a finished file its name; never over a file that took the name meanwhile.
bool LinkIn(int file, const std::string& temporaryName, const std::string& finalName)
{
    if (temporaryName.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(file);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, finalName.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        // Without /proc, the same for a process that may read any file.
        return errno == ENOENT && access("/proc/self/fd", F_OK) != 0 &&
               linkat(file, "", AT_FDCWD, finalName.c_str(), AT_EMPTY_PATH) == 0;
    }
    if (renameat2(AT_FDCWD, temporaryName.c_str(), AT_FDCWD, finalName.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system that cannot rename without replacing: a second link refuses
    // a taken name as well, where the file system has links.
    if (link(temporaryName.c_str(), finalName.c_str()) == 0) {
        unlink(temporaryName.c_str());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) {
        return false;
    }
    // Neither: look first.
    struct stat taken;
    if (lstat(finalName.c_str(), &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(temporaryName.c_str(), finalName.c_str()) == 0;
}

std::string NativePath(const CString& path)
{
    return ToUtf8(path);
}

// "." and empty components dropped, ".." taken back, as Windows settles a path.
CString Normalise(const CString& absolute)
{
    std::vector<CString> parts;
    const std::size_t n = absolute.GetLength();
    std::size_t start = 0;
    while (start <= n) {
        std::size_t end = start;
        while (end < n && absolute[end] != u'/') {
            ++end;
        }
        const CString part(absolute.GetString() + start, end - start);
        if (part == u"..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.IsEmpty() && part != u".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    CString result;
    for (const CString& part : parts) {
        result += u"/";
        result += part;
    }
    if (result.IsEmpty() || (n != 0 && absolute[n - 1] == u'/')) {
        result += u"/";  // the root, or a path that names a folder by its trailing separator
    }
    return result;
}

}  // namespace

bool SettleFullPath(const CString& path, CString& fullPath, OpenFailure& why)
{
    if (path.IsEmpty()) {
        why = FailureOf(ENOENT);
        return false;
    }
    if (path.GetLength() >= kMaxPath) {
        why = {OpenFailure::Reason::PathTooLong, ENAMETOOLONG};
        return false;
    }
    CString absolute;
    if (path[0] == u'/') {
        absolute = path;
    } else {
        std::vector<char> cwd(4096);
        while (!getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE) {
                why = FailureOf(errno);
                return false;
            }
            cwd.resize(cwd.size() * 2);
        }
        absolute = FromUtf8(cwd.data()) + u"/" + path;
    }
    CString settled = Normalise(absolute);
    if (settled.GetLength() >= kMaxPath) {
        why = {OpenFailure::Reason::PathTooLong, ENAMETOOLONG};
        return false;
    }
    fullPath = std::move(settled);
    return true;
}

CString FindFileName(const CString& path)
{
    std::size_t start = path.GetLength();
    while (start > 0 && path[start - 1] != kPathSeparator) {
        --start;
    }
    return CString(path.GetString() + start, path.GetLength() - start);
}

bool PathExists(const CString& path)
{
    CString fullPath;
    struct stat status;
    return SettleFullPath(path, fullPath) && lstat(NativePath(fullPath).c_str(), &status) == 0;
}

bool CanCreateFilesIn(const CString& folder, OpenFailure& why)
{
    CString fullPath;
    if (!SettleFullPath(folder, fullPath, why)) {
        return false;
    }
    const std::string name = NativePath(fullPath);
    struct stat status;
    if (stat(name.c_str(), &status) != 0) {
        why = FailureOf(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        why = {OpenFailure::Reason::NotFolder, ENOTDIR};
        return false;
    }
    if (access(name.c_str(), W_OK | X_OK) != 0) {
        why = FailureOf(errno);
        return false;
    }
    return true;
}

CString SystemErrorText(long osError)
{
    // The one error of the program's own making (see OsFile::Read).
    if (osError == ESTALE) {
        return u"it changed while it was read";
    }
    // The program keeps the C locale, so the texts are the system's English ones.
    return FromUtf8(std::strerror(static_cast<int>(osError)));
}

void RemoveUnfinishedOutputInSignalHandler() noexcept
{
    if (g_hasTemporaryName) {
        unlink(g_temporaryName);
    }
}

bool FileHandleTraits::Close(Handle handle) noexcept
{
    return close(handle) == 0;
}

bool OsFile::Open(const CString& fullPath, OpenMode mode)
{
    if (IsOpen()) {
        return false;
    }
    if (mode != OpenMode::Read) {
        return OpenOutput(fullPath, mode);
    }
    // Not blocking, so that a pipe without a writer is refused at once.
    UniqueResource<FileHandleTraits> file(open(NativePath(fullPath).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsValid()) {
        return FailToOpen(FailureOf(errno));
    }
    struct stat status;
    int error = 0;
    if (fstat(file.Get(), &status) != 0) {
        error = errno;
    } else if ((error = RegularFileError(status)) != 0) {
    } else if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0 || fcntl(file.Get(), F_SETFL, 0) != 0) {
        error = errno;
    }
    if (error != 0) {
        return FailToOpen(FailureOf(error));
    }
    m_handle = std::move(file);
    m_state = OpenFileState();
    m_sizeAtOpen = static_cast<std::uint64_t>(status.st_size);
    m_hasKnownSize = true;
    m_state.modifiedAtOpen = Nanoseconds(status.st_mtim);
    return true;
}

bool OsFile::OpenStandard(StandardStream stream)
{
    if (IsOpen()) {
        return false;
    }
    const int standard = stream == StandardStream::Input ? STDIN_FILENO : STDOUT_FILENO;
    UniqueResource<FileHandleTraits> file(fcntl(standard, F_DUPFD_CLOEXEC, 0));
    if (!file.IsValid()) {
        return FailToOpen(FailureOf(errno));
    }
    struct stat status;
    if (fstat(file.Get(), &status) != 0) {
        return FailToOpen(FailureOf(errno));
    }
    m_hasKnownSize = false;
    if (stream == StandardStream::Input && S_ISREG(status.st_mode)) {
        const off_t position = lseek(file.Get(), 0, SEEK_CUR);
        if (position >= 0 && position <= status.st_size) {
            m_sizeAtOpen = static_cast<std::uint64_t>(status.st_size - position);
            m_hasKnownSize = true;
        }
    }
    m_handle = std::move(file);
    m_state = OpenFileState();
    m_state.standardStream = true;
    return true;
}

bool OsFile::OpenOutput(const CString& fullPath, OpenMode mode)
{
    const std::string name = NativePath(fullPath);
    mode_t permissions = 0666;  // less the umask, as for any new file
    struct stat existing;
    UniqueResource<FileHandleTraits> old;
    if (lstat(name.c_str(), &existing) == 0) {
        if (S_ISLNK(existing.st_mode)) {
            return FailToOpen({OpenFailure::Reason::Link, ELOOP});
        }
        int error = RegularFileError(existing);
        if (error == 0 && IsReadOnly(existing)) {
            error = EACCES;
        }
        if (error == 0) {
            // Opened and locked to learn that the file may be written and that no
            // other program holds it, before anything of it is discarded.
            old.Reset(open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat opened;
            if (!old.IsValid() || fstat(old.Get(), &opened) != 0 || flock(old.Get(), LOCK_EX | LOCK_NB) != 0) {
                error = errno;
            } else if (opened.st_dev != existing.st_dev || opened.st_ino != existing.st_ino) {
                error = EWOULDBLOCK;  // replaced under our feet: another program is at work on it
            }
        }
        if (error == 0 && mode == OpenMode::Create) {
            error = EEXIST;  // it took the name after the look for it: not ours to replace
        }
        if (error != 0) {
            return FailToOpen(FailureOf(error));
        }
        permissions = existing.st_mode & 07777;
    } else if (errno != ENOENT || mode == OpenMode::Replace) {
        return FailToOpen(FailureOf(errno));
    }

    std::string temporaryName;
    UniqueResource<FileHandleTraits> file(OpenUnfinishedFile(FolderOf(name), permissions, temporaryName));
    if (!file.IsValid()) {
        return FailToOpen(FailureOf(errno));
    }
    m_handle = std::move(file);
    m_state = OpenFileState();
    m_state.finalName = name;
    m_state.temporaryName = std::move(temporaryName);
    if (old.IsValid()) {
        // The old file's permissions exactly, whatever the umask, and its owner
        // where this process may give a file away.
        int error = fchmod(m_handle.Get(), permissions) == 0 ? 0 : errno;
        if (error == 0 && fchown(m_handle.Get(), existing.st_uid, existing.st_gid) != 0 && errno != EPERM) {
            error = errno;
        }
        // The old content goes at the open: from here on, nothing stands under
        // the output's name until the new file is finished.
        if (error == 0 && unlink(name.c_str()) != 0) {
            error = errno;
        }
        if (error != 0) {
            Discard();
            return FailToOpen(FailureOf(error));
        }
    }
    return true;
}

bool OsFile::Read(void* buffer, std::size_t size, std::size_t& got)
{
    for (;;) {
        const ssize_t n = read(m_handle.Get(), buffer, size);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            got = 0;
            if (m_state.standardStream) {
                return true;
            }
            struct stat status;
            if (fstat(m_handle.Get(), &status) != 0) {
                m_lastError = errno;
                return false;
            }
            if (static_cast<std::uint64_t>(status.st_size) != m_sizeAtOpen ||
                Nanoseconds(status.st_mtim) != m_state.modifiedAtOpen) {
                m_lastError = ESTALE;  // another program changed it while it was read
                return false;
            }
            return true;
        }
        if (errno != EINTR) {
            m_lastError = errno;
            return false;
        }
    }
}

long WriteAll(int handle, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size != 0) {
        const ssize_t n = write(handle, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : ENOSPC;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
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
    if (m_state.finalName.empty()) {
        if (!m_handle.Close()) {
            m_lastError = errno;
            return false;
        }
        return true;
    }
    // On the disk before it has a name, so that not even a power cut leaves a
    // part of it under that name.
    if (fdatasync(m_handle.Get()) != 0 || !LinkIn(m_handle.Get(), m_state.temporaryName, m_state.finalName)) {
        const int error = errno;
        Discard();
        m_lastError = error;
        return false;
    }
    g_hasTemporaryName = 0;
    m_state = OpenFileState();
    // Finished and on the disk: what closing the handle says no longer matters.
    m_handle.Reset();
    return true;
}

void OsFile::Discard() noexcept
{
    if (!m_state.temporaryName.empty()) {
        unlink(m_state.temporaryName.c_str());
        g_hasTemporaryName = 0;
    }
    m_state = OpenFileState();
    m_handle.Reset();
}
