// CException, CFileException, CFile (framework).
//
// Exceptions are thrown by value and caught by reference
// (catch (CFileException& e)).
#pragma once

#include "platform/framework/cstring.h"
#include "platform/kernel/kernel.h"
#include "platform/wintypes.h"

class CException {
public:
    virtual ~CException() = default;
};

class CFileException : public CException {
public:
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
    {
    }

    // The cause for a system error (GetLastError).
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

// A file opened by name. Only regular files open: a folder, FIFO or device
// throws CFileException (invalidFile), so that nothing ever waits on one.
class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };

    CFile();
    // Opens the file; throws CFileException when it cannot.
    CFile(const char* fileName, UINT openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens the file; FALSE (and the cause in error, when given) when it
    // cannot.
    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    void Close();

    // The file's length; a file of 4 GiB or more reports 0xFFFFFFFF.
    DWORD GetLength() const;
    UINT Read(void* buffer, UINT count);
    // Reads until count bytes have arrived or the file ends; returns the
    // count read.
    DWORD ReadHuge(void* buffer, DWORD count);
    UINT Write(const void* buffer, UINT count);

    HANDLE m_hFile;  // INVALID_HANDLE_VALUE while closed

private:
    CString m_strFileName;
};
