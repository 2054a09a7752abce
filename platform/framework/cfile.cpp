// CFile, CFileException (framework)
#include "platform/framework/cfile.h"
#include "platform/trace/trace.h"
#include "platform/win.h"

// CFileException::OsErrorToException (framework)
int CFileException::OsErrorToException(LONG osError)
{
    // The cast matches the unsigned ERROR_ constants. A value outside the list, such as -1, which
    // turns into 0xFFFFFFFF, ends up as generic.
    switch (static_cast<DWORD>(osError)) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_HANDLE: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return generic;
    }
}

// CFile::CFile (framework)
CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE) {}

// m_hFile must be invalid before Open runs, because Open begins with Close, which would otherwise
// hand an indeterminate handle to CloseHandle. When this constructor throws, the destructor does
// not run; a failed Open leaves no handle behind, so nothing leaks.
CFile::CFile(const char* fileName, UINT openFlags) : m_hFile(INVALID_HANDLE_VALUE)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error)) throw error;
}

// CFile::~CFile (framework)
CFile::~CFile() { Close(); }

// CFile::Open (framework)
// Only files on a disk open: a folder, pipe or device is closed again as
// invalidFile, so that nothing ever waits on one.
BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    // The previous file is given up even if the new open then fails. Closing comes before the name
    // changes, so the trace in Close still shows the old path.
    Close();
    m_strFileName = fileName;
    // The low two bits hold the access mode. modeRead is 0 and cannot be tested as a bit, so it is
    // what remains after the other two.
    UINT mode = openFlags & 0x3;
    DWORD access = mode == modeWrite ? GENERIC_WRITE : mode == modeReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    DWORD share;
    // The flags say what others are denied, while CreateFile wants what they are allowed, hence
    // the inversion: shareDenyWrite leaves FILE_SHARE_READ. shareCompat and shareDenyNone both
    // reach the default.
    switch (openFlags & 0x70) {
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    default: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    }
    // modeNoTruncate counts only together with modeCreate. For example, 0x1001 (modeCreate,
    // modeWrite) gives CREATE_ALWAYS and empties an existing file, while 0x3001 gives OPEN_ALWAYS
    // and keeps its contents.
    DWORD disposition = !(openFlags & modeCreate) ? OPEN_EXISTING : (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    int cause = CFileException::none;
    LONG osError = 0;
    HANDLE file = ::CreateFile(fileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // The error code is fetched at once, before another system call can replace it.
        osError = static_cast<LONG>(::GetLastError());
        cause = CFileException::OsErrorToException(osError);
    } else if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        // No system error stands behind this refusal, so the code is -1, as in CFileException's
        // default.
        osError = -1;
        cause = CFileException::invalidFile;
    }
    VTRACE(trace::File, "CFile::Open").Str("path", fileName).UInt("flags", openFlags).Int("cause", cause);
    if (file == INVALID_HANDLE_VALUE) {
        if (error) *error = CFileException(cause, osError, fileName);
        return FALSE;
    }
    m_hFile = file;
    return TRUE;
}

// CFile::Close (framework)
void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE) {
        ::CloseHandle(m_hFile);
        VTRACE(trace::File, "CFile::Close").Str("path", m_strFileName);
    }
    // The reset makes a second Close harmless, such as the destructor's after an explicit one.
    m_hFile = INVALID_HANDLE_VALUE;
}

// CFile::GetLength (framework)
DWORD CFile::GetLength() const
{
    if (m_hFile == INVALID_HANDLE_VALUE) return 0;
    DWORD high = 0;
    DWORD low = ::GetFileSize(m_hFile, &high);
    // 0xFFFFFFFF can also be the genuine low half of a large size, so only the last error tells a
    // failure apart. A failure reports 0, like a closed file.
    if (low == INVALID_FILE_SIZE && ::GetLastError() != ERROR_SUCCESS) return 0;
    return high != 0 ? 0xFFFFFFFFu : low;
}

// CFile::Read (framework)
UINT CFile::Read(void* buffer, UINT count) { return ReadHuge(buffer, count); }

// CFile::ReadHuge (framework)
DWORD CFile::ReadHuge(void* buffer, DWORD count)
{
    DWORD done = 0;
    if (m_hFile != INVALID_HANDLE_VALUE) {
        // ReadFile may stop short of the count (a pipe, a file that grows);
        // the loop reads on until the end.
        char* out = static_cast<char*>(buffer);
        while (done < count) {
            DWORD n = 0;
            // A successful read of 0 bytes marks the end of the file. An error ends the loop in
            // the same way, and the bytes already read still count.
            if (!::ReadFile(m_hFile, out + done, count - done, &n, nullptr) || n == 0) break;
            done += n;
        }
    }
    VTRACE(trace::File, "CFile::ReadHuge").UInt("count", count).UInt("result", done);
    return done;
}

// CFile::Write (framework)
UINT CFile::Write(const void* buffer, UINT count)
{
    DWORD done = 0;
    // There is one WriteFile call and no loop, so callers must compare the result with count; a
    // closed file gives 0.
    if (m_hFile != INVALID_HANDLE_VALUE) ::WriteFile(m_hFile, buffer, count, &done, nullptr);
    return done;
}
