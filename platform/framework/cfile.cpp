// CFile, CFileException (framework)
#include "platform/framework/cfile.h"
#include "platform/trace/trace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// CFileException::OsErrorToException (framework)
int CFileException::OsErrorToException(LONG osError)
{
    switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return accessDenied;
    case EISDIR: return invalidFile;
    case EWOULDBLOCK: return sharingViolation;
    case ENOSPC: return diskFull;
    case EIO: return hardIO;
    default: return generic;
    }
}

// CFile::CFile (framework)
CFile::CFile() : m_hFile(-1) {}

CFile::CFile(const char* fileName, UINT openFlags) : m_hFile(-1)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error)) throw error;
}

// CFile::~CFile (framework)
CFile::~CFile() { Close(); }

// CFile::Open (framework)
// shareDenyWrite and shareExclusive take an advisory lock (shared or
// exclusive); a file that another program holds locked the other way does
// not open (sharingViolation).
BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    Close();
    m_strFileName = fileName;
    int access = openFlags & 0x3;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    flags |= access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
    if (openFlags & modeCreate) flags |= O_CREAT | ((openFlags & modeNoTruncate) ? 0 : O_TRUNC);

    int cause = CFileException::none;
    LONG osError = 0;
    int fd = fileName && *fileName ? open(fileName, flags, 0666) : -1;
    if (fd < 0) {
        osError = fileName && *fileName ? errno : ENOENT;
        cause = CFileException::OsErrorToException(osError);
    } else {
        struct stat st;
        bool known = fstat(fd, &st) == 0;
        if (!known || !S_ISREG(st.st_mode)) {
            osError = known && S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            cause = CFileException::invalidFile;
        } else {
            UINT share = openFlags & 0x70;
            int lockOp = share == shareExclusive ? LOCK_EX : (share == shareDenyWrite || share == shareDenyRead) ? LOCK_SH : 0;
            if (lockOp && flock(fd, lockOp | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                osError = EWOULDBLOCK;
                cause = CFileException::sharingViolation;
            }
        }
        if (cause != CFileException::none) {
            close(fd);
            fd = -1;
        } else {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
    }
    VTRACE(trace::File, "CFile::Open").Str("path", fileName).UInt("flags", openFlags).Int("cause", cause);
    if (fd < 0) {
        if (error) *error = CFileException(cause, osError, fileName);
        return FALSE;
    }
    m_hFile = fd;
    return TRUE;
}

// CFile::Close (framework)
void CFile::Close()
{
    if (m_hFile >= 0) {
        close(m_hFile);
        VTRACE(trace::File, "CFile::Close").Str("path", m_strFileName);
    }
    m_hFile = -1;
}

// CFile::GetLength (framework)
DWORD CFile::GetLength() const
{
    struct stat st;
    if (m_hFile < 0 || fstat(m_hFile, &st) != 0) return 0;
    if (st.st_size >= 0xFFFFFFFFll) return 0xFFFFFFFFu;
    return static_cast<DWORD>(st.st_size);
}

// CFile::Read (framework)
UINT CFile::Read(void* buffer, UINT count) { return ReadHuge(buffer, count); }

// CFile::ReadHuge (framework)
DWORD CFile::ReadHuge(void* buffer, DWORD count)
{
    DWORD done = 0;
    char* out = static_cast<char*>(buffer);
    while (m_hFile >= 0 && done < count) {
        ssize_t n = read(m_hFile, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<DWORD>(n);
    }
    VTRACE(trace::File, "CFile::ReadHuge").UInt("count", count).UInt("result", done);
    return done;
}

// CFile::Write (framework)
UINT CFile::Write(const void* buffer, UINT count)
{
    UINT done = 0;
    const char* in = static_cast<const char*>(buffer);
    while (m_hFile >= 0 && done < count) {
        ssize_t n = write(m_hFile, in + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}
