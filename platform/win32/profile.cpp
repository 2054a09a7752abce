// Private profile files on Windows: the system's calls, on the folder the
// settings live in.
#include "platform/win32/shim.h"

#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace w16 {

namespace {

// A bare name ("vistrane.INI") names a file in the Windows directory, as
// for a 16-bit program. Users cannot write there on current Windows, so
// the settings live in %APPDATA%\Vistrane instead, unless the file is
// already in the Windows directory. A name with a folder is used as it is.
bool IsBareName(const char* file) { return file && *file && !std::strpbrk(file, "\\/:"); }

std::string AppDataFolder()
{
    if (const char* env = std::getenv("APPDATA"); env && *env) return std::string(env) + "\\Vistrane";
    char path[MAX_PATH];
    if (::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path) == S_OK) return std::string(path) + "\\Vistrane";
    return std::string();
}

std::string ProfilePath(const char* file)
{
    if (!IsBareName(file)) return file ? file : "";
    char windows[MAX_PATH];
    UINT n = ::GetWindowsDirectoryA(windows, sizeof windows);
    if (n > 0 && n < sizeof windows) {
        std::string inWindows = std::string(windows) + "\\" + file;
        if (::GetFileAttributesA(inWindows.c_str()) != INVALID_FILE_ATTRIBUTES) return inWindows;
    }
    std::string folder = AppDataFolder();
    return folder.empty() ? std::string(file) : folder + "\\" + file;
}

// The folder of the settings file, made on the first write.
void MakeFolderOf(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos || slash == 0) return;
    std::string folder = path.substr(0, slash);
    if (::GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    MakeFolderOf(folder);
    ::CreateDirectoryA(folder.c_str(), nullptr);
}

struct Override {
    std::string section, key, value;
};

std::vector<Override>& Overrides()
{
    static std::vector<Override> overrides;
    return overrides;
}

const Override* FindOverride(const char* section, const char* key)
{
    if (!section || !key) return nullptr;
    for (const Override& o : Overrides())
        if (::lstrcmpiA(o.section.c_str(), section) == 0 && ::lstrcmpiA(o.key.c_str(), key) == 0) return &o;
    return nullptr;
}

}  // namespace

// GetPrivateProfileString (kernel)
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, DWORD size,
                              const char* file)
{
    if (const Override* o = FindOverride(section, key); o && buffer && size > 0) {
        size_t n = std::min<size_t>(o->value.size(), size - 1);
        std::memcpy(buffer, o->value.data(), n);
        buffer[n] = '\0';
        return static_cast<DWORD>(n);
    }
    return ::GetPrivateProfileStringA(section, key, defaultValue, buffer, size, ProfilePath(file).c_str());
}

// GetPrivateProfileInt (kernel)
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file)
{
    if (const Override* o = FindOverride(section, key)) return static_cast<UINT>(std::atoi(o->value.c_str()));
    return ::GetPrivateProfileIntA(section, key, defaultValue, ProfilePath(file).c_str());
}

// WritePrivateProfileString (kernel)
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    std::string path = ProfilePath(file);
    MakeFolderOf(path);
    return ::WritePrivateProfileStringA(section, key, value, path.c_str());
}

// GetProfileFilePath (kernel, the layer's own)
UINT GetProfileFilePath(const char* file, char* buffer, UINT size)
{
    std::string path = ProfilePath(file);
    if (!buffer || size <= path.size()) return static_cast<UINT>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<UINT>(path.size());
}

// SetProfileOverride (kernel, a seam)
void SetProfileOverride(const char* section, const char* key, const char* value)
{
    if (!section || !key) return;
    for (Override& o : Overrides())
        if (::lstrcmpiA(o.section.c_str(), section) == 0 && ::lstrcmpiA(o.key.c_str(), key) == 0) {
            o.value = value ? value : "";
            return;
        }
    Overrides().push_back({section, key, value ? value : ""});
}

// ClearProfileOverrides (kernel, a seam)
void ClearProfileOverrides() { Overrides().clear(); }

}  // namespace w16
