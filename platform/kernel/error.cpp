// The last error and the system's message texts (kernel).
#include "platform/kernel/errors.h"
#include "platform/kernel/kernel.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// One thread runs the program; the value is still kept per thread, as on
// Windows.
thread_local DWORD t_lastError = ERROR_SUCCESS;

struct MessageRow {
    DWORD id;
    const char* text;
};

// The texts FormatMessage knows, each ended by a line break as the
// system's own are.
const MessageRow kMessages[] = {
    {ERROR_SUCCESS, "The operation completed."},
    {ERROR_FILE_NOT_FOUND, "The file does not exist."},
    {ERROR_PATH_NOT_FOUND, "The folder does not exist."},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory."},
    {ERROR_WRITE_PROTECT, "The disk is write-protected."},
    {ERROR_WRITE_FAULT, "The file could not be written."},
    {ERROR_READ_FAULT, "The file could not be read."},
    {ERROR_SHARING_VIOLATION, "Another program is using the file."},
    {ERROR_INVALID_PARAMETER, "The parameter is not valid."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small."},
    {ERROR_FILENAME_EXCED_RANGE, "The file name is too long."},
    {ERROR_MR_MID_NOT_FOUND, "There is no text for the message number."},
};

}  // namespace

namespace kernel {

DWORD ErrorFromErrno(int e)
{
    switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;  // as opening a folder for writing is on Windows
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_WRITE_FAULT;
    }
}

void SetLastErrorFromErrno(int e) { SetLastError(ErrorFromErrno(e)); }

}  // namespace kernel

// GetLastError (kernel)
DWORD GetLastError() { return t_lastError; }

// SetLastError (kernel)
void SetLastError(DWORD error) { t_lastError = error; }

// FormatMessage (kernel)
// Only the system's texts, with inserts ignored; the result ends with
// "\r\n" as the system's own texts do.
DWORD FormatMessage(DWORD flags, const void*, DWORD messageId, DWORD, char* buffer, DWORD size, va_list*)
{
    DWORD known = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD result = 0;
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & ~known) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else {
        const char* text = nullptr;
        for (const MessageRow& row : kMessages)
            if (row.id == messageId) text = row.text;
        if (!text) {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
        } else {
            std::string s = std::string(text) + "\r\n";
            if (s.size() + 1 > size) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
            } else {
                std::memcpy(buffer, s.c_str(), s.size() + 1);
                result = static_cast<DWORD>(s.size());
            }
        }
    }
    return result;
}
