// Private profile (INI) files (kernel).
//
// Every call reads the file afresh; nothing is cached. The file is kept as
// its bytes: a write edits the one line it concerns (or inserts one, or
// removes some) and leaves every other byte as it was, then replaces the
// file atomically.
#include "platform/kernel/kernel.h"
#include "platform/trace/trace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- reading the file ----------------------------------------------------

std::string ProfilePath(const char* file)
{
    if (!file) file = "";
    if (std::strchr(file, '/')) return file;
    char dir[PATH_MAX];
    UINT n = GetWindowsDirectory(dir, sizeof dir);
    if (n == 0 || n >= sizeof dir) return file;
    return std::string(dir) + "/" + file;
}

// The whole file, when it is a regular file that can be read. Opening never
// blocks: a FIFO or device is not read.
bool ReadWhole(const std::string& path, std::string& content, bool& exists)
{
    content.clear();
    exists = false;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    exists = true;
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        content.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

enum class LineKind { Other, Section, Key };

struct Line {
    size_t start = 0;    // first byte of the line
    size_t end = 0;      // one past its text, before the line end
    size_t next = 0;     // one past its line end
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, trimmed
    size_t valueStart = 0;  // for a key: where the value's text begins
    std::string_view value; // for a key: the value, trimmed
};

// Splits the file into lines and classifies them. A line is a section
// header ("[name]"), a key ("name=value"), or anything else (comments
// starting with ';', blank lines, text without '=').
std::vector<Line> Parse(const std::string& content)
{
    std::vector<Line> lines;
    size_t pos = 0;
    // A UTF-8 byte order mark at the start belongs to no line's text.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    while (pos < content.size()) {
        Line line;
        line.start = pos;
        size_t nl = content.find('\n', pos);
        line.end = nl == std::string::npos ? content.size() : nl;
        line.next = nl == std::string::npos ? content.size() : nl + 1;
        std::string_view text(content.data() + line.start, line.end - line.start);
        std::string_view t = Trim(text);
        if (!t.empty() && t.front() == '[') {
            line.kind = LineKind::Section;
            std::string_view inner = t.substr(1);
            size_t close = inner.find(']');
            line.name = Trim(inner.substr(0, close));
        } else if (!t.empty() && t.front() != ';') {
            size_t eq = text.find('=');
            if (eq != std::string_view::npos) {
                line.kind = LineKind::Key;
                line.name = Trim(text.substr(0, eq));
                size_t v = eq + 1;
                while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) v++;
                line.valueStart = line.start + v;
                line.value = Trim(text.substr(eq + 1));
            }
        }
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

constexpr size_t npos = static_cast<size_t>(-1);

size_t FindSection(const std::vector<Line>& lines, std::string_view section)
{
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].kind == LineKind::Section && SameName(lines[i].name, section)) return i;
    return npos;
}

// One past the last line of the section whose header is at index header.
size_t SectionEnd(const std::vector<Line>& lines, size_t header)
{
    size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != LineKind::Section) i++;
    return i;
}

size_t FindKey(const std::vector<Line>& lines, size_t header, std::string_view key)
{
    size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; i++)
        if (lines[i].kind == LineKind::Key && SameName(lines[i].name, key)) return i;
    return npos;
}

// A value wholly in double quotes loses them.
std::string_view Unquote(std::string_view v)
{
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

struct Override {
    std::string section;
    std::string key;
    std::string value;
};

std::vector<Override>& Overrides()
{
    static std::vector<Override> overrides;
    return overrides;
}

Override* FindOverride(const char* section, const char* key)
{
    for (Override& o : Overrides())
        if (SameName(o.section, Trim(section)) && SameName(o.key, Trim(key))) return &o;
    return nullptr;
}

// Looks a value up; false when the file, section or key is missing. An
// override answers without the file.
bool Lookup(const char* file, const char* section, const char* key, std::string& value)
{
    if (const Override* o = FindOverride(section, key)) {
        value = o->value;
        return true;
    }
    std::string content;
    bool exists;
    if (!ReadWhole(ProfilePath(file), content, exists) || !exists) return false;
    std::vector<Line> lines = Parse(content);
    size_t s = FindSection(lines, Trim(section));
    if (s == npos) return false;
    size_t k = FindKey(lines, s, Trim(key));
    if (k == npos) return false;
    value = std::string(Unquote(lines[k].value));
    return true;
}

// Copies a list of names, each ended by '\0', the list by another '\0'. As
// on Windows, a list that does not fit is cut and the result is size - 2.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::string all;
    for (const auto& n : names) {
        all += n;
        all += '\0';
    }
    if (all.size() + 1 <= size) {
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = '\0';
        if (all.empty()) buffer[1] = '\0';
        return static_cast<DWORD>(all.size());
    }
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// ---- writing the file ----------------------------------------------------

std::string LineEnd(const std::string& content)
{
    size_t nl = content.find('\n');
    if (nl != std::string::npos && nl > 0 && content[nl - 1] == '\r') return "\r\n";
    return "\n";
}

bool HasAny(const char* s, const char* set) { return s && std::strpbrk(s, set) != nullptr; }

// Names and values that the file's syntax could not give back unchanged,
// or that would add lines of their own, are refused.
bool Writable(const char* section, const char* key, const char* value)
{
    if (HasAny(section, "\r\n]")) return false;
    std::string_view sec = section ? Trim(section) : std::string_view();
    if (section && sec.empty()) return false;
    if (HasAny(key, "\r\n=")) return false;
    if (key) {
        std::string_view k = Trim(key);
        if (k.empty() || k.front() == ';' || k.front() == '[') return false;
    }
    if (HasAny(value, "\r\n")) return false;
    return true;
}

bool MakeFolders(const std::string& dir)
{
    if (dir.empty()) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(dir.substr(0, slash))) return false;
    return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

mode_t CurrentUmask()
{
    mode_t m = umask(0);
    umask(m);
    return m;
}

bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces the file with content: a temporary file in the same folder,
// flushed to disk, then renamed over the old one, so that the file is
// always either the old one or the new one.
bool ReplaceFile(const std::string& path, const std::string& content, bool existed)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (!MakeFolders(dir)) return false;

    mode_t mode = 0666 & ~CurrentUmask();
    if (existed) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    }

    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, content) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        unlink(name.data());
        return false;
    }
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

// The file to write: a symbolic link is followed, so that the link stays.
std::string WriteTarget(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

// The new content for one write. Returns false when nothing changes.
bool Edit(std::string& content, const char* section, const char* key, const char* value)
{
    std::vector<Line> lines = Parse(content);
    std::string eol = LineEnd(content);
    std::string_view sec = Trim(section);
    size_t s = FindSection(lines, sec);

    if (!key) {  // remove the section with all its lines
        if (s == npos) return false;
        size_t end = SectionEnd(lines, s);
        size_t from = lines[s].start;
        size_t to = end < lines.size() ? lines[end].start : content.size();
        content.erase(from, to - from);
        return true;
    }
    std::string_view k = Trim(key);

    if (!value) {  // remove the key
        if (s == npos) return false;
        size_t i = FindKey(lines, s, k);
        if (i == npos) return false;
        content.erase(lines[i].start, lines[i].next - lines[i].start);
        return true;
    }

    if (s != npos) {
        size_t i = FindKey(lines, s, k);
        if (i != npos) {  // replace the value in place
            const Line& line = lines[i];
            std::string_view old(content.data() + line.valueStart, line.end - line.valueStart);
            // A trailing '\r' of a CR-LF line end stays where it is.
            size_t keep = (!old.empty() && old.back() == '\r') ? 1 : 0;
            if (old.substr(0, old.size() - keep) == value) return false;
            content.replace(line.valueStart, old.size() - keep, value);
            return true;
        }
        // A new key goes after the last line of its section that is not blank.
        size_t end = SectionEnd(lines, s);
        size_t last = s;
        for (size_t j = s + 1; j < end; j++)
            if (!Trim(std::string_view(content.data() + lines[j].start, lines[j].end - lines[j].start)).empty()) last = j;
        std::string add = std::string(k) + "=" + value + eol;
        size_t at = lines[last].next;
        if (lines[last].next == lines[last].end) {  // the file's last line has no line end
            content.insert(at, eol);
            at += eol.size();
        }
        content.insert(at, add);
        return true;
    }

    // A new section goes at the end of the file, after a blank line.
    std::string add;
    if (!content.empty()) {
        if (content.back() != '\n') add += eol;
        if (!lines.empty()) {
            const Line& lastLine = lines.back();
            bool lastBlank = Trim(std::string_view(content.data() + lastLine.start, lastLine.end - lastLine.start)).empty();
            if (!lastBlank) add += eol;
        }
    }
    add += "[" + std::string(sec) + "]" + eol + std::string(k) + "=" + value + eol;
    content += add;
    return true;
}

}  // namespace

// SetProfileOverride (kernel)
void SetProfileOverride(const char* section, const char* key, const char* value)
{
    if (!section || !key) return;
    std::string v = value ? value : "";
    VTRACE(trace::Profile, "SetProfileOverride").Str("section", section).Str("key", key).Str("value", v);
    if (Override* o = FindOverride(section, key)) {
        o->value = v;
        return;
    }
    Overrides().push_back({std::string(Trim(section)), std::string(Trim(key)), v});
}

// ClearProfileOverrides (kernel)
void ClearProfileOverrides() { Overrides().clear(); }

// GetPrivateProfileString (kernel)
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file)
{
    if (!section || !key) {
        // Lists: of the sections (section NULL) or of a section's keys.
        std::vector<std::string> names;
        std::string content;
        bool exists;
        if (ReadWhole(ProfilePath(file), content, exists) && exists) {
            std::vector<Line> lines = Parse(content);
            if (!section) {
                for (const Line& l : lines)
                    if (l.kind == LineKind::Section) names.emplace_back(l.name);
            } else {
                size_t s = FindSection(lines, Trim(section));
                if (s != npos) {
                    size_t end = SectionEnd(lines, s);
                    for (size_t i = s + 1; i < end; i++)
                        if (lines[i].kind == LineKind::Key) names.emplace_back(lines[i].name);
                }
            }
        }
        DWORD n = CopyList(names, buffer, size);
        VTRACE(trace::Profile, "GetPrivateProfileString").Str("section", section).Str("key", key).UInt("value", names.size()).Str("file", file);
        return n;
    }

    std::string value;
    if (!Lookup(file, section, key, value)) {
        // The default loses its trailing blanks, as on Windows.
        std::string_view d = defaultValue ? std::string_view(defaultValue) : std::string_view();
        while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
        value = std::string(d);
    }
    DWORD n = 0;
    if (buffer && size > 0) {
        n = static_cast<DWORD>(value.size() < size - 1 ? value.size() : size - 1);
        std::memcpy(buffer, value.data(), n);
        buffer[n] = '\0';
    }
    VTRACE(trace::Profile, "GetPrivateProfileString")
        .Str("section", section)
        .Str("key", key)
        .Str("default", defaultValue)
        .Str("value", std::string_view(value.data(), n))
        .Str("file", file);
    return n;
}

// GetPrivateProfileInt (kernel)
// An empty or missing value gives the default; a value that does not start
// with a number gives 0; digits stop at the first non-digit.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file)
{
    std::string value;
    UINT result = static_cast<UINT>(defaultValue);
    if (section && key && Lookup(file, section, key, value) && !value.empty()) {
        size_t i = 0;
        bool negative = false;
        if (value[i] == '-' || value[i] == '+') negative = value[i++] == '-';
        uint32_t v = 0;
        while (i < value.size() && value[i] >= '0' && value[i] <= '9') v = v * 10u + static_cast<uint32_t>(value[i++] - '0');
        result = negative ? 0u - v : v;
    }
    VTRACE(trace::Profile, "GetPrivateProfileInt")
        .Str("section", section)
        .Str("key", key)
        .Int("default", defaultValue)
        .UInt("value", result)
        .Str("file", file);
    return result;
}

// WritePrivateProfileString (kernel)
// A NULL value removes the key, a NULL key the whole section. Names or
// values with line breaks (and section names with ']', key names with '=')
// are refused, since the file could not give them back. A write that fails
// leaves the file as it was.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    BOOL ok = FALSE;
    if (!section && !key && !value) {
        ok = TRUE;  // flushes a cache on Windows; there is none here
    } else if (section && Writable(section, key, value)) {
        std::string path = WriteTarget(ProfilePath(file));
        std::string content;
        bool exists;
        if (ReadWhole(path, content, exists)) {
            if (!Edit(content, section, key, value))
                ok = TRUE;  // nothing to change
            else
                ok = ReplaceFile(path, content, exists) ? TRUE : FALSE;
        }
    }
    VTRACE(trace::Profile, "WritePrivateProfileString")
        .Str("section", section)
        .Str("key", key)
        .Str("value", value)
        .Str("file", file)
        .Bool("result", ok != FALSE);
    return ok;
}
