// Files: opening with share modes, reading, writing, sizes (kernel).
#include "platform/kernel/errors.h"
#include "platform/kernel/kernel.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor's handle is the descriptor plus one: no handle is NULL.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1); }

// Undoes HandleOf's plus one: handle 1 gives descriptor 0, handle 4 gives 3. Anything that cannot
// be a descriptor gives -1, which the calls below turn into ERROR_INVALID_HANDLE.
int DescriptorOf(HANDLE h)
{
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return -1;
    intptr_t v = reinterpret_cast<intptr_t>(h) - 1;
    // The range is checked before the cast, since a pointer-sized value cut to int could name some
    // other open descriptor.
    return v >= 0 && v <= 0x7FFFFFFF ? static_cast<int>(v) : -1;
}

// The errors kernel::ErrorFromErrno leaves general that a file call tells
// apart.
DWORD ErrorOf(int e)
{
    if (e == EEXIST) return ERROR_FILE_EXISTS;
    if (e == EBADF) return ERROR_INVALID_HANDLE;
    if (e == ELOOP) return ERROR_PATH_NOT_FOUND;
    return kernel::ErrorFromErrno(e);
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

}  // namespace

// CreateFile (kernel)
// The descriptor is opened without blocking, so that a FIFO with no writer
// does not hold the caller, and made blocking once open.
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD shareMode, void*, DWORD disposition, DWORD, HANDLE)
{
    if (!name || !*name) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    bool reads = (access & GENERIC_READ) != 0, writes = (access & GENERIC_WRITE) != 0;
    // With neither access bit set the file is opened for reading, as open needs some mode.
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    case OPEN_EXISTING: break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int fd = open(name, flags, 0666);
    // Opening a folder with O_CREAT or O_TRUNC fails with EISDIR even for reading, so a caller
    // that does not write gets a second try without those flags.
    if (fd < 0 && errno == EISDIR && !writes) fd = open(name, O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0) {
        SetLastError(ErrorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    bool wantsRead = (shareMode & FILE_SHARE_READ) != 0, wantsWrite = (shareMode & FILE_SHARE_WRITE) != 0;
    // Sharing nothing gives LOCK_EX, FILE_SHARE_READ alone gives LOCK_SH, and both bits give 0,
    // which takes no lock and so meets no conflict.
    int lockOp = !wantsRead && !wantsWrite ? LOCK_EX : (!wantsRead || !wantsWrite) ? LOCK_SH : 0;
    // Only a conflicting lock refuses the open; if flock fails for another reason, the file is
    // opened without a lock.
    if (lockOp && flock(fd, lockOp | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    // From here ReadFile and WriteFile wait for a slow pipe or device instead of failing with
    // EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    SetLastError(ERROR_SUCCESS);
    return HandleOf(fd);
}

// ReadFile (kernel)
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void*)
{
    if (done) *done = 0;
    int fd = DescriptorOf(file);
    if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
    DWORD got = 0;
    char* out = static_cast<char*>(buffer);
    while (got < count) {
        // One read may bring less than asked, as from a pipe: for a count of 10, reads of 4 and 6
        // bytes take two rounds.
        ssize_t n = read(fd, out + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Bytes that arrived before the error are in the buffer already, so the caller is told
            // how many.
            if (done) *done = got;
            return Fail(ErrorOf(errno));
        }
        // The end of the file is no error: the call returns TRUE with a count below the one asked
        // for, 0 if nothing was left.
        if (n == 0) break;
        got += static_cast<DWORD>(n);
    }
    if (done) *done = got;
    return TRUE;
}

// WriteFile (kernel)
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void*)
{
    if (done) *done = 0;
    int fd = DescriptorOf(file);
    if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
    DWORD put = 0;
    const char* in = static_cast<const char*>(buffer);
    while (put < count) {
        ssize_t n = write(fd, in + put, count - put);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a full disk; repeating it could loop forever.
        if (n <= 0) {
            if (done) *done = put;
            return Fail(n < 0 ? ErrorOf(errno) : ERROR_DISK_FULL);
        }
        put += static_cast<DWORD>(n);
    }
    if (done) *done = put;
    return TRUE;
}

// GetFileSize (kernel)
DWORD GetFileSize(HANDLE file, DWORD* high)
{
    struct stat st;
    int fd = DescriptorOf(file);
    if (fd < 0 || fstat(fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // A size of 5 GiB (0x140000000) puts 1 in *high and returns 0x40000000.
    if (high) *high = static_cast<DWORD>(size >> 32);
    else if (size >= INVALID_FILE_SIZE) return INVALID_FILE_SIZE;
    // With high given, a valid low half can equal INVALID_FILE_SIZE; the cleared error tells the
    // two apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

// GetFileType (kernel)
DWORD GetFileType(HANDLE file)
{
    struct stat st;
    int fd = DescriptorOf(file);
    if (fd < 0 || fstat(fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

// CloseHandle (kernel)
BOOL CloseHandle(HANDLE object)
{
    int fd = DescriptorOf(object);
    // Closing the descriptor also drops the share lock CreateFile took, unless a duplicate of it
    // is still open.
    if (fd < 0 || close(fd) != 0) return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}
