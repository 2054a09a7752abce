// Private profile (INI) files (kernel).
//
// Every call reads the file afresh; nothing is cached. The file is kept as
// its bytes: a write edits the one line it concerns (or inserts one, or
// removes some) and leaves every other byte as it was, then replaces the
// file atomically, keeping its owner, group and mode, all under the file's
// write lock. Symbolic links stay, and the file they lead to is written.
#include "platform/kernel/errors.h"
#include "platform/kernel/kernel.h"
#include "platform/trace/trace.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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

// The rest of an open file, from where it stands.
bool ReadFrom(int fd, std::string& content)
{
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        content.append(chunk, static_cast<size_t>(n));
    }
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
        errno = EISDIR;  // a folder, FIFO or device is no file to read or replace
        return false;
    }
    exists = true;
    bool read = ReadFrom(fd, content);
    int e = errno;
    close(fd);
    errno = e;
    return read;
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

// The folder, and the folders above it, made where missing; errno tells
// why not.
bool MakeFolders(const std::string& dir)
{
    if (dir.empty()) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(dir.substr(0, slash))) return false;
    return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Whether flock works (a test seam makes every lock fail as on a file
// system without locks).
bool g_locksAvailable = true;

int Flock(int fd, int operation)
{
    if (!g_locksAvailable) {
        errno = ENOLCK;
        return -1;
    }
    return flock(fd, operation);
}

// How long a write waits for another process's write of the same file.
constexpr int kLockWaitMs = 2000;

long MillisecondsSince(const struct timespec& start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Writes of one file take turns: each holds an exclusive lock (flock) on
// the file itself from reading it to renaming the new one over it, so that
// two processes never lose each other's keys, whoever they run as and
// whatever each may read of the folder. A file that is missing is made
// (empty) to be locked. Readers take no lock: the rename is atomic.
//
// A writer that waited may find the file replaced by the writer before it:
// it then locks the new one. Where the file system has no locks (ENOLCK,
// as some network file systems), the write goes on without one, as an
// unlocked writer would, and the trace says so.
class WriteLock {
public:
    ~WriteLock()
    {
        if (m_fd >= 0) close(m_fd);
    }

    // False with errno EWOULDBLOCK when other writers held the file for
    // kLockWaitMs, or with the reason it could not be opened or made.
    bool Acquire(const std::string& path)
    {
        struct timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            if (m_fd >= 0) close(m_fd);
            m_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            m_made = false;
            if (m_fd < 0 && errno == ENOENT) {
                m_fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
                m_made = m_fd >= 0;
                if (m_fd < 0 && errno == EEXIST && MillisecondsSince(start) < kLockWaitMs) continue;  // made meanwhile
            }
            if (m_fd < 0) return false;
            if (fstat(m_fd, &m_stat) != 0) return false;
            if (!S_ISREG(m_stat.st_mode)) {
                errno = EISDIR;  // a folder, FIFO or device is no file to read or replace
                return false;
            }
            if (!Lock(path, start)) return false;
            // The file that this writer locked must still be the profile.
            struct stat now;
            if (stat(path.c_str(), &now) == 0 && now.st_dev == m_stat.st_dev && now.st_ino == m_stat.st_ino) return true;
            if (MillisecondsSince(start) >= kLockWaitMs) {
                errno = EWOULDBLOCK;
                return false;
            }
        }
    }

    int fd() const { return m_fd; }
    // The file as it was when it was locked.
    const struct stat& status() const { return m_stat; }
    // Whether this writer made the file (empty) to lock it.
    bool made() const { return m_made; }
    bool locked() const { return m_locked; }

    // Removes the empty file that this writer made, when the write made
    // nothing of it: a write that fails, or changes nothing, leaves no file.
    void Unmake(const std::string& path)
    {
        if (!m_made) return;
        struct stat now;
        if (stat(path.c_str(), &now) == 0 && now.st_dev == m_stat.st_dev && now.st_ino == m_stat.st_ino &&
            now.st_size == 0) {
            int e = errno;
            unlink(path.c_str());
            errno = e;
        }
        m_made = false;
    }

private:
    bool Lock(const std::string& path, const struct timespec& start)
    {
        for (;;) {
            if (Flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_locked = true;
                return true;
            }
            if (errno == EINTR) continue;
            if (errno == ENOLCK) {
                VTRACE(trace::Profile, "WritePrivateProfileString")
                    .Str("file", path)
                    .Str("warn", "the file system has no locks: written without one");
                m_locked = false;
                return true;
            }
            if (errno != EWOULDBLOCK) return false;
            if (MillisecondsSince(start) >= kLockWaitMs) return false;  // errno is EWOULDBLOCK
            struct timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }

    int m_fd = -1;
    struct stat m_stat = {};
    bool m_made = false;
    bool m_locked = false;
};

// New content goes to a temporary file in the profile's folder, named
// ".NAME.new-XXXXXX" once it has a name. Its writer holds a lock on it
// until it has been renamed, so a temporary file that nobody holds was left
// by a writer that is gone.
const char kTempInfix[] = ".new-";
constexpr size_t kTempSuffixLength = 6;

bool IsTemporaryOf(const std::string& entry, const std::string& name)
{
    std::string prefix = "." + name + kTempInfix;
    return entry.size() == prefix.size() + kTempSuffixLength && entry.compare(0, prefix.size(), prefix) == 0;
}

// Removes the temporary files of this profile that no writer holds: those
// of writers killed before they could rename or remove them.
void RemoveLeftTemporaries(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> left;
    while (struct dirent* e = readdir(d))
        if (IsTemporaryOf(e->d_name, name)) left.emplace_back(e->d_name);
    closedir(d);
    for (const std::string& entry : left) {
        std::string path = dir + "/" + entry;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Flock(fd, LOCK_EX | LOCK_NB) == 0) {
            VTRACE(trace::Profile, "RemoveTemporary").Str("file", path);
            unlink(path.c_str());
        }
        close(fd);
    }
}

// Whether writes try unnamed temporary files first (a test seam turns it
// off; a system without /proc turns it off for good).
bool g_unnamedTemporaries = true;
bool g_noProcFd = false;

// A file name for a temporary file that does not exist yet.
std::string TemporaryName(const std::string& dir, const std::string& name)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t state = 0;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state ^= (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(now.tv_nsec);
    std::string suffix;
    for (size_t i = 0; i < kTempSuffixLength; i++) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        suffix += kLetters[(state >> 33) % (sizeof kLetters - 1)];
    }
    return dir + "/." + name + kTempInfix + suffix;
}

// A complete temporary file, locked by its writer while it is open.
struct Temporary {
    int fd = -1;
    std::string path;

    ~Temporary()
    {
        if (fd >= 0) close(fd);
    }
    // Removes it again (after a failure).
    void Discard()
    {
        int e = errno;
        if (!path.empty()) unlink(path.c_str());
        path.clear();
        errno = e;
    }
};

// The owner, group and mode of the file that the new one replaces.
struct Keep {
    uid_t owner;
    gid_t group;
    mode_t mode;
};

// Gives the new file the old one's owner and group where this user may
// (root may; another user may keep a group of their own), then its mode.
bool KeepOwnerAndMode(int fd, const Keep& keep)
{
    if (fchown(fd, keep.owner, keep.group) != 0) fchown(fd, static_cast<uid_t>(-1), keep.group);
    return fchmod(fd, keep.mode) == 0;
}

// Content, flushed to disk with the old file's owner and mode, in a
// temporary file with a name. Where the file system has unnamed temporary
// files (O_TMPFILE), the file gets its name only once it is complete, so
// that a writer killed before then leaves nothing. False with errno on
// failure, and nothing left.
bool WriteTemporary(const std::string& dir, const std::string& name, const std::string& content, const Keep& keep,
                    Temporary& tmp)
{
    bool unnamed = false;
    if (g_unnamedTemporaries && !g_noProcFd) {
        tmp.fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (tmp.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return false;
        unnamed = tmp.fd >= 0;
    }
    for (int tries = 0; tmp.fd < 0 && tries < 100; tries++) {
        tmp.path = TemporaryName(dir, name);
        tmp.fd = open(tmp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (tmp.fd < 0) {
            tmp.path.clear();
            if (errno != EEXIST) return false;
        }
    }
    if (tmp.fd < 0) return false;
    // Held until the file has been renamed or removed: RemoveLeftTemporaries
    // leaves it alone meanwhile.
    Flock(tmp.fd, LOCK_EX);
    if (!WriteAll(tmp.fd, content) || !KeepOwnerAndMode(tmp.fd, keep) || fsync(tmp.fd) != 0) {
        tmp.Discard();
        return false;
    }
    if (!unnamed) return true;
    std::string self = "/proc/self/fd/" + std::to_string(tmp.fd);
    for (int tries = 0; tries < 100; tries++) {
        std::string path = TemporaryName(dir, name);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            tmp.path = path;
            return true;
        }
        if (errno != EEXIST) break;
    }
    if (errno != ENOENT) return false;
    // No /proc to name the file by: named temporary files from now on.
    g_noProcFd = true;
    close(tmp.fd);
    tmp.fd = -1;
    return WriteTemporary(dir, name, content, keep, tmp);
}

// Replaces the file with content: a temporary file in the same folder,
// flushed to disk, then renamed over the old one, so that the file is
// always either the old one or the new one. False with errno when it
// cannot, and the old file as it was.
bool ReplaceFile(const std::string& dir, const std::string& name, const std::string& path, const std::string& content,
                 const Keep& keep)
{
    Temporary tmp;
    if (!WriteTemporary(dir, name, content, keep, tmp)) return false;
    if (rename(tmp.path.c_str(), path.c_str()) != 0) {
        tmp.Discard();
        return false;
    }
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

// Writes content over the file in place, from its first byte, and cuts it
// to the new length. The space for a longer content is taken first, so that
// a full disk fails the write before any byte of the file changes; a write
// that fails halfway all the same puts the old content back. False with
// errno when it cannot.
bool CopyInPlace(const std::string& path, const struct stat& locked, const std::string& content, const std::string& old)
{
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && st.st_dev == locked.st_dev && st.st_ino == locked.st_ino;
    if (!ok) errno = EBUSY;
    off_t size = static_cast<off_t>(content.size());
    if (ok && size > st.st_size && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0)
        ok = errno == EOPNOTSUPP || errno == ENOSYS;
    auto put = [fd](const std::string& bytes) {
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) errno = ENOSPC;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
    };
    if (ok && !put(content)) {
        int e = errno;
        put(old);
        errno = e;
        ok = false;
    }
    int e = errno;
    close(fd);
    errno = e;
    return ok;
}

// A rewrite in place keeps the new content whole beside the file while it
// copies it, in ".NAME.redo-XXXXXX" (a temporary file renamed so once it is
// whole and flushed), and removes it once the file is whole. A writer
// killed halfway through the copy leaves it, and the next write copies it
// into the file before anything else (RecoverRewrites).
const char kRedoInfix[] = ".redo-";

bool IsRedoOf(const std::string& entry, const std::string& name)
{
    std::string prefix = "." + name + kRedoInfix;
    return entry.size() == prefix.size() + kTempSuffixLength && entry.compare(0, prefix.size(), prefix) == 0;
}

// A file with more than one name (hard links) cannot be replaced without
// splitting it in two: it is rewritten in place instead, under the write
// lock, with the new content kept whole beside it until the copy is done.
bool RewriteInPlace(const std::string& dir, const std::string& name, const std::string& path, const struct stat& locked,
                    const std::string& content, const std::string& old)
{
    Temporary redo;
    if (!WriteTemporary(dir, name, content, Keep{locked.st_uid, locked.st_gid, locked.st_mode & 07777}, redo)) return false;
    std::string redoPath = redo.path;
    redoPath.replace(redoPath.size() - kTempSuffixLength - (sizeof kTempInfix - 1), sizeof kTempInfix - 1, kRedoInfix);
    if (rename(redo.path.c_str(), redoPath.c_str()) != 0) {
        redo.Discard();
        return false;
    }
    redo.path = redoPath;
    bool ok = CopyInPlace(path, locked, content, old);
    redo.Discard();
    return ok;
}

// Finishes the rewrites in place of writers that were killed halfway: the
// content that such a writer left whole beside the file goes into it (the
// newest last, should there be several), and is removed. Only a write
// through the same name finds it (this program writes its settings through
// one name). A file that has only one name now was replaced since, by
// another program: what was left for it is of no use any more, and goes.
void RecoverRewrites(const std::string& dir, const std::string& name, const std::string& path, int fd,
                     const struct stat& locked)
{
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::pair<struct timespec, std::string>> left;
    while (struct dirent* e = readdir(d)) {
        if (!IsRedoOf(e->d_name, name)) continue;
        struct stat st;
        std::string entry = dir + "/" + e->d_name;
        if (lstat(entry.c_str(), &st) == 0 && S_ISREG(st.st_mode)) left.emplace_back(st.st_mtim, entry);
    }
    closedir(d);
    std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec : a.first.tv_nsec < b.first.tv_nsec;
    });
    for (const auto& [when, entry] : left) {
        int redo = open(entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (redo < 0) continue;
        std::string content, old;
        if (Flock(redo, LOCK_EX | LOCK_NB) == 0 && ReadFrom(redo, content) && lseek(fd, 0, SEEK_SET) == 0) {
            if (locked.st_nlink < 2) {
                unlink(entry.c_str());
            } else if (ReadFrom(fd, old) && CopyInPlace(path, locked, content, old)) {
                VTRACE(trace::Profile, "RecoverRewrite").Str("file", path).Str("from", entry);
                unlink(entry.c_str());
            }
            lseek(fd, 0, SEEK_SET);
        }
        close(redo);
    }
}

// How many symbolic links a write follows from the profile's name to the
// file, as the system follows them in a path.
constexpr int kMaxLinks = 40;

// The file to write: the profile's name, or where its symbolic links lead,
// followed one by one (a relative link from its own folder), so that the
// links stay and the file they lead to is written. A link that leads
// nowhere leads to the file to make. False with errno (ELOOP) for links
// that lead round in a circle.
bool WriteTarget(const std::string& path, std::string& target)
{
    target = path;
    for (int links = 0; links <= kMaxLinks; links++) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::vector<char> to(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = readlink(target.c_str(), to.data(), to.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) >= to.size()) continue;  // it changed meanwhile: read it again
        std::string next(to.data(), static_cast<size_t>(n));
        size_t slash = target.rfind('/');
        if (next.empty() || next.front() != '/') next = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + next;
        target = next;
    }
    errno = ELOOP;
    return false;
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

    // A new section goes at the end of the file, on the line after the
    // last, with no blank line before it, as Windows writes it.
    std::string add;
    if (!content.empty() && content.back() != '\n') add += eol;
    add += "[" + std::string(sec) + "]" + eol + std::string(k) + "=" + value + eol;
    content += add;
    return true;
}

// Whether the file may be replaced. A file without any write permission
// bit is read-only, as one with the read-only attribute is on Windows, and
// is not written even by root; nor is a file that this user may not write.
// errno tells why not.
bool MayReplace(const std::string& path, const struct stat& st)
{
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
    }
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// One write under the file's lock: read, edit, replace. 0, or the errno of
// what failed. The profile's own folder is made where missing; the folder
// of a file that a link leads to is not.
int WriteLocked(const std::string& profile, const char* section, const char* key, const char* value)
{
    if (!MakeFolders(FolderOf(profile))) return errno;
    std::string path;
    if (!WriteTarget(profile, path)) return errno;
    std::string dir = FolderOf(path);
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    WriteLock lock;
    if (!lock.Acquire(path)) return errno;
    if (lock.locked()) {
        RemoveLeftTemporaries(dir, name);
        RecoverRewrites(dir, name, path, lock.fd(), lock.status());
    }

    std::string content;
    bool written = false;
    if (ReadFrom(lock.fd(), content)) {
        const std::string old = content;
        if (!Edit(content, section, key, value)) {
            lock.Unmake(path);
            return 0;  // nothing to change
        }
        const struct stat& st = lock.status();
        if (lock.made() || MayReplace(path, st)) {
            if (st.st_nlink > 1) written = RewriteInPlace(dir, name, path, st, content, old);
            else written = ReplaceFile(dir, name, path, content, Keep{st.st_uid, st.st_gid, st.st_mode & 07777});
        }
    }
    if (written) return 0;
    int e = errno;
    lock.Unmake(path);
    return e;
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
// leaves the file as it was, and GetLastError says why.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    BOOL ok = FALSE;
    DWORD error = ERROR_SUCCESS;
    if (!section && !key && !value) {
        ok = TRUE;  // flushes a cache on Windows; there is none here
    } else if (!section || !Writable(section, key, value)) {
        error = ERROR_INVALID_PARAMETER;
    } else {
        int e = WriteLocked(ProfilePath(file), section, key, value);
        ok = e == 0 ? TRUE : FALSE;
        // A write makes a missing file: a file that is not found is a
        // folder that is not there (a link's target's, say).
        if (e != 0) error = e == ENOENT ? ERROR_PATH_NOT_FOUND : kernel::ErrorFromErrno(e);
    }
    if (!ok) SetLastError(error);
    VTRACE(trace::Profile, "WritePrivateProfileString")
        .Str("section", section)
        .Str("key", key)
        .Str("value", value)
        .Str("file", file)
        .Bool("result", ok != FALSE);
    return ok;
}

// GetProfileFilePath (kernel, the layer's own)
UINT GetProfileFilePath(const char* file, char* buffer, UINT size)
{
    std::string path = ProfilePath(file);
    if (!buffer || size <= path.size()) return static_cast<UINT>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<UINT>(path.size());
}

// SetProfileUnnamedTemporaries (kernel, test seam)
void SetProfileUnnamedTemporaries(BOOL allow) { g_unnamedTemporaries = allow != FALSE; }

// SetProfileLocksAvailable (kernel, test seam)
void SetProfileLocksAvailable(BOOL available) { g_locksAvailable = available != FALSE; }
