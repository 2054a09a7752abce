// KERNEL on Windows: memory blocks, the module, files, wsprintf.
#include "platform/trace/trace.h"
#include "platform/win32/shim.h"

#include <cstring>
#include <string>
#include <vector>

namespace w16 {

namespace {

std::string& ModuleOverride()
{
    static std::string path;
    return path;
}

}  // namespace

// The memory calls trace as the layer does on Linux, with the system's
// handles as the blocks' numbers.

// GlobalAlloc (kernel)
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes)
{
    ::HGLOBAL h = ::GlobalAlloc(flags, bytes);
    VTRACE(trace::Mem, "GlobalAlloc").UInt("flags", flags).UInt("size", bytes).UInt("result", As<uintptr_t>(h));
    return As<HGLOBAL>(h);
}

// GlobalLock (kernel)
void* GlobalLock(HGLOBAL h)
{
    void* p = ::GlobalLock(As<::HGLOBAL>(h));
    if (trace::On(trace::Mem)) {
        trace::Event e(trace::Mem, "GlobalLock");
        e.UInt("h", As<uintptr_t>(h));
        if (p) e.UInt("locks", ::GlobalFlags(As<::HGLOBAL>(h)) & GMEM_LOCKCOUNT);
        else e.Null("result");
    }
    return p;
}

// GlobalUnlock (kernel)
BOOL GlobalUnlock(HGLOBAL h)
{
    BOOL locked = ::GlobalUnlock(As<::HGLOBAL>(h));
    VTRACE(trace::Mem, "GlobalUnlock").UInt("h", As<uintptr_t>(h)).UInt("locks", ::GlobalFlags(As<::HGLOBAL>(h)) & GMEM_LOCKCOUNT);
    return locked;
}

// GlobalSize (kernel)
DWORD GlobalSize(HGLOBAL h) { return static_cast<DWORD>(::GlobalSize(As<::HGLOBAL>(h))); }

// GlobalFree (kernel)
HGLOBAL GlobalFree(HGLOBAL h)
{
    VTRACE(trace::Mem, "GlobalFree").UInt("h", As<uintptr_t>(h));
    return As<HGLOBAL>(::GlobalFree(As<::HGLOBAL>(h)));
}

// GlobalFlags (kernel)
UINT GlobalFlags(HGLOBAL h) { return ::GlobalFlags(As<::HGLOBAL>(h)); }

// LocalAlloc (kernel)
HLOCAL LocalAlloc(UINT flags, UINT bytes)
{
    ::HLOCAL h = ::LocalAlloc(flags, bytes);
    VTRACE(trace::Mem, "LocalAlloc").UInt("flags", flags).UInt("size", bytes).UInt("result", As<uintptr_t>(h));
    return As<HLOCAL>(h);
}

// LocalFree (kernel)
HLOCAL LocalFree(HLOCAL h)
{
    VTRACE(trace::Mem, "LocalFree").UInt("h", As<uintptr_t>(h));
    return As<HLOCAL>(::LocalFree(As<::HLOCAL>(h)));
}

// GetModuleFileName (kernel)
DWORD GetModuleFileName(HINSTANCE hInstance, char* buffer, DWORD size)
{
    if (!ModuleOverride().empty() && buffer && size > 0) {
        size_t n = std::min<size_t>(ModuleOverride().size(), size - 1);
        std::memcpy(buffer, ModuleOverride().data(), n);
        buffer[n] = '\0';
        return static_cast<DWORD>(n);
    }
    return ::GetModuleFileNameA(As<::HMODULE>(hInstance), buffer, size);
}

// SetModuleFileNameOverride (kernel, a seam)
void SetModuleFileNameOverride(const char* path) { ModuleOverride() = path ? path : ""; }

// GetModuleHandle (kernel)
HINSTANCE GetModuleHandle(const char* moduleName) { return As<HINSTANCE>(::GetModuleHandleA(moduleName)); }

// GetWindowsDirectory (kernel)
UINT GetWindowsDirectory(char* buffer, UINT size) { return ::GetWindowsDirectoryA(buffer, size); }

// GetFileTitle (common dialogs)
int16_t GetFileTitle(const char* path, char* buffer, WORD size) { return ::GetFileTitleA(path, buffer, size); }

// CreateFile (kernel)
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD shareMode, void* security, DWORD disposition, DWORD flags,
                  HANDLE templateFile)
{
    return ::CreateFileA(name, access, shareMode, static_cast<LPSECURITY_ATTRIBUTES>(security), disposition, flags,
                         templateFile);
}

// ReadFile (kernel)
// The system may hand over less than was asked (a pipe); the layer's
// ReadFile reads on until the count or the end, as on Linux.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* overlapped)
{
    DWORD got = 0;
    BOOL ok = TRUE;
    while (got < count) {
        ::DWORD n = 0;
        ok = ::ReadFile(file, static_cast<char*>(buffer) + got, count - got, &n, static_cast<LPOVERLAPPED>(overlapped));
        if (!ok || n == 0) break;
        got += n;
    }
    if (done) *done = got;
    return ok;
}

// WriteFile (kernel)
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped)
{
    ::DWORD n = 0;
    BOOL ok = ::WriteFile(file, buffer, count, &n, static_cast<LPOVERLAPPED>(overlapped));
    if (done) *done = n;
    return ok;
}

// GetFileSize (kernel)
DWORD GetFileSize(HANDLE file, DWORD* high)
{
    ::DWORD h = 0;
    ::SetLastError(ERROR_SUCCESS);
    DWORD low = ::GetFileSize(file, &h);
    if (low == INVALID_FILE_SIZE && ::GetLastError() != ERROR_SUCCESS) return INVALID_FILE_SIZE;
    if (high) *high = h;
    else if (h != 0) return INVALID_FILE_SIZE;
    return low;
}

// GetFileType (kernel)
DWORD GetFileType(HANDLE file) { return ::GetFileType(file); }

// CloseHandle (kernel)
BOOL CloseHandle(HANDLE object) { return ::CloseHandle(object); }

// wvsprintf (user)
// The system's wvsprintfA takes its arguments as the x86-64 convention lays
// out a variable argument list: one 8-byte slot each. Spare zero slots
// follow, so that a format asking for more than was given reads zeros, and
// the text is made in the system's own buffer of 1024 characters before it
// is cut to the caller's size.
int wvsprintf(char* buffer, size_t size, const char* format, std::initializer_list<WsprintfArg> args)
{
    constexpr size_t kSpareSlots = 16;
    std::vector<uint64_t> slots(args.size() + kSpareSlots, 0);
    size_t i = 0;
    for (const WsprintfArg& a : args) {
        switch (a.kind) {
        case WsprintfArg::Kind::Signed: slots[i] = static_cast<uint64_t>(a.s); break;
        case WsprintfArg::Kind::Unsigned: slots[i] = a.u; break;
        case WsprintfArg::Kind::String: slots[i] = reinterpret_cast<uintptr_t>(a.str); break;
        }
        i++;
    }
    char text[1025];
    int n = ::wvsprintfA(text, format, reinterpret_cast<va_list>(slots.data()));
    if (n < 0) n = 0;
    if (!buffer || size == 0) return 0;
    size_t copied = std::min<size_t>(static_cast<size_t>(n), size - 1);
    std::memcpy(buffer, text, copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

}  // namespace w16
