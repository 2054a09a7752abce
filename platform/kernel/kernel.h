// KERNEL-side calls of the layer: memory blocks, module name, files and
// folders, private profile (INI) files, string formatting.
//
//   memory.cpp     GlobalAlloc .. GlobalFree, LocalAlloc, LocalFree
//   module.cpp     GetModuleFileName, GetModuleHandle, GetWindowsDirectory,
//                  GetFileTitle
//   profile.cpp    GetPrivateProfileString, GetPrivateProfileInt,
//                  WritePrivateProfileString; SetProfileOverride (a seam)
//   error.cpp      GetLastError, SetLastError, FormatMessage
//   wsprintf.cpp   wsprintf, wvsprintf
//   file.cpp       CreateFile, ReadFile, WriteFile, GetFileSize, GetFileType,
//                  CloseHandle
#pragma once

#include "platform/wintypes.h"

#include <cstdarg>
#include <initializer_list>

VISTRANE_LAYER_BEGIN

// ---- files (file.cpp) ----------------------------------------------------

using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;
constexpr DWORD FILE_TYPE_CHAR = 2;
constexpr DWORD FILE_TYPE_PIPE = 3;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;


// Opens or creates a file. Share modes are advisory locks (flock): no
// sharing takes an exclusive lock, sharing only reads or only writes a
// shared one; a file that another holds locked the other way does not open
// (ERROR_SHARING_VIOLATION). A folder, FIFO or device opens without
// waiting, for GetFileType to tell what it is. INVALID_HANDLE_VALUE on
// failure, with GetLastError.
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD shareMode, void* security, DWORD disposition, DWORD flags,
                  HANDLE templateFile);
// Reads until count bytes have arrived or the file ends.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped);
// The low 32 bits of the size; the high ones in *high when given, else a
// size of 4 GiB or more reports INVALID_FILE_SIZE.
DWORD GetFileSize(HANDLE file, DWORD* high);
// FILE_TYPE_DISK for a regular file, FILE_TYPE_CHAR for a device,
// FILE_TYPE_PIPE for a FIFO or socket, FILE_TYPE_UNKNOWN for anything else
// (a folder).
DWORD GetFileType(HANDLE file);
BOOL CloseHandle(HANDLE object);

// ---- memory (memory.cpp) -------------------------------------------------

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// Blocks are not cleared unless GMEM_ZEROINIT / LMEM_ZEROINIT is given;
// builds without NDEBUG fill them with 0xCD so that code relying on cleared
// memory shows up.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);  // TRUE while the block stays locked
DWORD GlobalSize(HGLOBAL h);
HGLOBAL GlobalFree(HGLOBAL h);  // NULL on success, h on failure
UINT GlobalFlags(HGLOBAL h);    // low byte: the lock count

HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalFree(HLOCAL h);  // NULL on success

// The address of a fixed local block (LocalAlloc with LMEM_FIXED returns
// the address itself as its handle).
template <typename T>
T* LocalPtr(HLOCAL h)
{
    return reinterpret_cast<T*>(h);
}

// ---- module and folders (module.cpp) -------------------------------------

// The running executable's full path (from /proc/self/exe), cut to size - 1
// characters. Returns the number of characters copied.
DWORD GetModuleFileName(HINSTANCE hInstance, char* buffer, DWORD size);

// The program's instance handle (the one module); never NULL. Resource
// calls take any non-NULL instance as the program's.
HINSTANCE GetModuleHandle(const char* moduleName);

// The folder that holds the private profile files:
// $VISTRANE_WINDIR, else $XDG_CONFIG_HOME/vistrane, else ~/.config/vistrane.
// Returns the length of the path (without the terminator), or the size
// needed when the buffer is too small.
UINT GetWindowsDirectory(char* buffer, UINT size);

// The file name of a path, without folders. Returns 0 on success, the size
// needed when the buffer is too small, and a negative value for an invalid
// path (empty, or ending in '/').
int16_t GetFileTitle(const char* path, char* buffer, WORD size);

// Test and tool seam: replaces what GetModuleFileName reports (NULL goes
// back to the real executable). vistrane-sim uses it so that it reads the
// settings file that vistrane would read.
void SetModuleFileNameOverride(const char* path);

// ---- private profile files (profile.cpp) ---------------------------------

// A file name without '/' lives in GetWindowsDirectory(); one with a '/' is
// used as it stands.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file);
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* file);
// A write replaces the file atomically (a temporary file renamed over it,
// with the old one's owner, group and mode) while it holds the file's write
// lock; it fails (FALSE, GetLastError ERROR_SHARING_VIOLATION) when other
// processes have held that lock for 2 seconds. A file with several hard
// links is rewritten in place; a symbolic link stays, and the file it leads
// to is written (made where missing, but not its folder:
// ERROR_PATH_NOT_FOUND). A file without any write permission bit, or one
// this user may not write, is read-only: FALSE with ERROR_ACCESS_DENIED.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// The layer's own: the path of the file that the calls above read and
// write for this name (here, a bare name in GetWindowsDirectory()). Returns
// the length of the path, or the size needed when the buffer is too small,
// as GetWindowsDirectory does.
UINT GetProfileFilePath(const char* file, char* buffer, UINT size);

// Test seam: FALSE makes writes use named temporary files from the start,
// as on file systems without unnamed ones (O_TMPFILE); TRUE is the default.
void SetProfileUnnamedTemporaries(BOOL allow);
// Test seam: FALSE makes every lock of a write fail with ENOLCK, as on a
// file system without locks (writes then go on without one); TRUE is the
// default.
void SetProfileLocksAvailable(BOOL available);

// Tool seam: a value that GetPrivateProfileString and GetPrivateProfileInt
// report for this section and key (matched regardless of case) in every
// file, whatever the file holds; the file itself is neither read for it nor
// changed, and writes go to the file as ever. vistrane-hack lays its
// command line's options over the settings this way.
void SetProfileOverride(const char* section, const char* key, const char* value);
// Removes every override (layer::Reset does too).
void ClearProfileOverrides();

// ---- errors (error.cpp) -------------------------------------------------

// The codes that the layer's calls leave for GetLastError when they fail.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;

// The calling thread's last error: set by calls that fail, left alone by
// most that succeed.
DWORD GetLastError();
void SetLastError(DWORD error);

constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// The system's text for an error code, ended by "\r\n", into buffer (size
// bytes, the terminator included). Returns its length without the
// terminator; 0 on failure (GetLastError: ERROR_MR_MID_NOT_FOUND for an
// unknown code, ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER for
// flags other than FORMAT_MESSAGE_FROM_SYSTEM and
// FORMAT_MESSAGE_IGNORE_INSERTS). source, languageId and args are not used.
DWORD FormatMessage(DWORD flags, const void* source, DWORD messageId, DWORD languageId, char* buffer, DWORD size,
                    va_list* args);

// ---- formatting (wsprintf.cpp) -------------------------------------------

// One argument of wsprintf, captured with its type so that a conversion
// never reads an argument of another type.
struct WsprintfArg {
    enum class Kind { Signed, Unsigned, String } kind;
    long long s = 0;
    unsigned long long u = 0;
    const char* str = nullptr;

    WsprintfArg(int v) : kind(Kind::Signed), s(v) {}
    WsprintfArg(long v) : kind(Kind::Signed), s(v) {}
    WsprintfArg(long long v) : kind(Kind::Signed), s(v) {}
    WsprintfArg(short v) : kind(Kind::Signed), s(v) {}
    WsprintfArg(signed char v) : kind(Kind::Signed), s(v) {}
    WsprintfArg(unsigned v) : kind(Kind::Unsigned), u(v) {}
    WsprintfArg(unsigned long v) : kind(Kind::Unsigned), u(v) {}
    WsprintfArg(unsigned long long v) : kind(Kind::Unsigned), u(v) {}
    WsprintfArg(unsigned short v) : kind(Kind::Unsigned), u(v) {}
    WsprintfArg(unsigned char v) : kind(Kind::Unsigned), u(v) {}
    WsprintfArg(char v) : kind(Kind::Signed), s(v) {}
    WsprintfArg(const char* v) : kind(Kind::String), str(v) {}
};

// Formats into buffer, writing at most size bytes including the terminator.
// Conversions: %d %i %u %x %X %c %s %%, with the flags '-' and '0', a width,
// a precision for %s, and the size prefix 'l' (%ld %lu %lx). Returns the
// number of characters stored, without the terminator.
int wvsprintf(char* buffer, size_t size, const char* format, std::initializer_list<WsprintfArg> args);

// wsprintf as the program calls it, on an array whose size the compiler
// knows, so that it can never write past the caller's buffer.
template <size_t N, typename... Args>
int wsprintf(char (&buffer)[N], const char* format, Args... args)
{
    return wvsprintf(buffer, N, format, {WsprintfArg(args)...});
}

VISTRANE_LAYER_END
