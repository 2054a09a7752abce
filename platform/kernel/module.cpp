// Module name and folders (kernel), GetFileTitle (common dialogs).
#include "platform/kernel/kernel.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

std::string& ModuleOverride()
{
    static std::string path;
    return path;
}

std::string ExecutablePath()
{
    if (!ModuleOverride().empty()) return ModuleOverride();
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    return std::string(path, static_cast<size_t>(n));
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    struct passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// Copies text into buffer, cut to size - 1 characters; returns the count
// copied.
size_t CopyCut(const std::string& text, char* buffer, size_t size)
{
    if (!buffer || size == 0) return 0;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

}  // namespace

void SetModuleFileNameOverride(const char* path) { ModuleOverride() = path ? path : ""; }

// GetModuleFileName (kernel)
DWORD GetModuleFileName(HINSTANCE, char* buffer, DWORD size)
{
    return static_cast<DWORD>(CopyCut(ExecutablePath(), buffer, size));
}

// GetModuleHandle (kernel)
// The program is the one module: NULL (or any name) gives its handle, a
// token that is never NULL.
HINSTANCE GetModuleHandle(const char*) { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1)); }

// GetWindowsDirectory (kernel)
// The folder of the private profile files. It need not exist yet: a write
// creates it.
UINT GetWindowsDirectory(char* buffer, UINT size)
{
    std::string dir;
    const char* windir = std::getenv("VISTRANE_WINDIR");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (windir && *windir)
        dir = windir;
    else if (xdg && *xdg && xdg[0] == '/')
        dir = std::string(xdg) + "/vistrane";
    else
        dir = HomeFolder() + "/.config/vistrane";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!buffer || size <= dir.size()) return static_cast<UINT>(dir.size() + 1);
    CopyCut(dir, buffer, size);
    return static_cast<UINT>(dir.size());
}

// GetFileTitle (common dialogs)
int16_t GetFileTitle(const char* path, char* buffer, WORD size)
{
    if (!path || !*path) return -1;
    const char* slash = std::strrchr(path, '/');
    const char* title = slash ? slash + 1 : path;
    if (!*title) return -1;
    size_t need = std::strlen(title) + 1;
    if (!buffer || size < need) return static_cast<int16_t>(need > 0x7FFF ? 0x7FFF : need);
    std::memcpy(buffer, title, need);
    return 0;
}
