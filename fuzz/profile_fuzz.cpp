// Fuzz target: the private profile functions on any file contents. The
// input is the file; every section and key is read, one value is written
// (to a key the file has, or to a new one), and the file is read again:
// the written value must read back, and every other value must read as
// before. A write that is refused must leave the file byte for byte.
#include "platform/win.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <cctype>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const std::string& FilePath()
{
    static const std::string path = [] {
        const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(shm) + "/vistrane-profile-fuzz-" + std::to_string(getpid()) + ".INI";
    }();
    return path;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> SplitList(const std::vector<char>& buffer, DWORD n)
{
    std::vector<std::string> names;
    std::string cur;
    for (DWORD i = 0; i < n; i++) {
        if (buffer[i] == '\0') {
            names.push_back(cur);
            cur.clear();
        } else {
            cur += buffer[i];
        }
    }
    if (!cur.empty()) names.push_back(cur);
    return names;
}

// Names match regardless of case and of blanks around them: "[ a ]" names
// the section "[A]", and a lookup of "\tk" finds the key "k".
std::string Normal(const std::string& name)
{
    size_t b = name.find_first_not_of(" \t\r\v\f");
    if (b == std::string::npos) return "";
    size_t e = name.find_last_not_of(" \t\r\v\f");
    std::string n = name.substr(b, e - b + 1);
    for (char& c : n) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return n;
}

bool SameName(const std::string& a, const std::string& b) { return Normal(a) == Normal(b); }

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// Every (section, key) the file lists, with the value that a lookup gives.
Values Snapshot(size_t bufferSize)
{
    const char* file = FilePath().c_str();
    std::vector<char> list(bufferSize);
    Values values;
    DWORD n = GetPrivateProfileString(nullptr, nullptr, "", list.data(), static_cast<DWORD>(list.size()), file);
    for (const std::string& section : SplitList(list, n)) {
        std::vector<char> keys(bufferSize);
        DWORD k = GetPrivateProfileString(section.c_str(), nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), file);
        for (const std::string& key : SplitList(keys, k)) {
            std::vector<char> value(bufferSize);
            GetPrivateProfileString(section.c_str(), key.c_str(), "\x01missing", value.data(), static_cast<DWORD>(value.size()), file);
            values[{section, key}] = value.data();
        }
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const std::string& path = FilePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    }
    size_t bufferSize = 2 * size + 64;
    Values before = Snapshot(bufferSize);
    std::string bytesBefore = ReadAll(path);

    // Which key to write: one the file has (by the first byte), or a new one.
    std::string section = "Fuzz", key = "Key";
    if (!before.empty() && data[0] % 4 != 0) {
        auto it = before.begin();
        std::advance(it, data[0] % before.size());
        section = it->first.first;
        key = it->first.second;
    }
    std::string value = "v" + std::to_string(data[1]);
    BOOL written = WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), path.c_str());

    if (!written) {
        if (ReadAll(path) != bytesBefore) abort();  // a refused write changed the file
    } else {
        std::vector<char> got(bufferSize);
        GetPrivateProfileString(section.c_str(), key.c_str(), "\x01missing", got.data(), static_cast<DWORD>(got.size()), path.c_str());
        if (value != got.data()) abort();  // the written value does not read back
        for (const auto& [name, old] : before) {
            if (SameName(name.first, section) && SameName(name.second, key)) continue;
            std::vector<char> now(bufferSize + 64);
            GetPrivateProfileString(name.first.c_str(), name.second.c_str(), "\x01missing", now.data(), static_cast<DWORD>(now.size()), path.c_str());
            if (old != now.data()) abort();  // another value changed
        }
    }
    unlink(path.c_str());
    return 0;
}
