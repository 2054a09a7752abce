// The note on standard error about a film the saver cannot use.
#include "app/unusable_film.h"

#include "app/saver_app.h"
#include "film/film.h"
#include "film/film_file.h"
#include "platform/trace/trace.h"
#include "res/builtin_film.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <new>
#include <unistd.h>
#include <vector>

namespace unusable_film {

namespace {

constexpr DWORD kChunkHeaderBytes = 8;
const char* const kFilmTags[] = {"ACEF", "RATE", "PALE"};

// The trace is the program's calls; the note's own looks are kept out of
// it for as long as this lives.
class TraceOff {
public:
    TraceOff() : m_mask(trace::g_mask) { trace::SetChannels(0); }
    ~TraceOff() { trace::SetChannels(m_mask); }

private:
    uint32_t m_mask;
};

std::string ErrnoText(int error)
{
    switch (error) {
    case ENOENT: return "no such file";
    case ENOTDIR: return "no such file (a part of the path is not a folder)";
    case EACCES: return "permission denied";
    default: {
        std::string text = std::strerror(error);
        if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
        return text;
    }
    }
}

// Why the file cannot be opened as the program opens a film (a file on a
// disk, shared for reading), or "" when it can.
std::string OpenProblem(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return ErrnoText(errno);
    if (S_ISDIR(st.st_mode)) return "a folder, not a film";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return ErrnoText(errno);
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held ? "in use by another program" : "";
}

bool IsFilmTag(const BYTE* tag)
{
    for (const char* t : kFilmTags)
        if (std::memcmp(tag, t, 4) == 0) return true;
    return false;
}

// The offset of the chunk that runs past the end of the image, where the
// chunk walk stops early; -1 when it does not.
long long CutShortAt(const BYTE* image, size_t size)
{
    uint64_t p = 0;
    while (p + kChunkHeaderBytes <= size) {
        DWORD length = ReadDword(image + p + 4);
        if (length < kChunkHeaderBytes) return -1;
        if (length > size - p) return static_cast<long long>(p);
        p += (static_cast<uint64_t>(length) + 3) & ~static_cast<uint64_t>(3);
    }
    return -1;
}

std::string FaultText(FilmFault fault)
{
    switch (fault) {
    case FILM_LOADED: return "";
    case FILM_NO_HEADER: return "not a film (no \"ACEF\" chunk)";
    case FILM_NO_COLORS: return "not a film the saver can play (no \"PALE\" chunk)";
    case FILM_SHORT_HEADER: return "its header (\"ACEF\") is cut short";
    case FILM_SHORT_RATE: return "its \"RATE\" chunk is cut short";
    case FILM_SHORT_COLORS: return "its colours (\"PALE\") are cut short";
    case FILM_BAD_DEPTH: return "its bits per pixel are not 1, 4 or 8";
    case FILM_BAD_SIZE: return "its frames have no width or no height";
    case FILM_TOO_LARGE: return "its frames are larger than the saver takes (64 MiB)";
    case FILM_BAD_FIRST_FRAME: return "its first frame lies outside the film";
    case FILM_NO_FRAMES: return "it has no frames";
    case FILM_NO_MEMORY: return "there is not enough memory for it";
    }
    return "it cannot be played";
}

// Why the film, which opens, is none the saver plays, or "" when it now
// loads.
std::string LoadProblem(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return ErrnoText(errno);
    std::vector<BYTE> image;
    BYTE buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        image.insert(image.end(), buffer, buffer + n);
        if (image.size() > FILM_MAX_FILE_BYTES) break;
    }
    close(fd);
    if (image.empty()) return "an empty file";
    if (image.size() > FILM_MAX_FILE_BYTES) return "larger than the 1 GiB a film may have";

    CFilm film;
    FilmFault fault = FILM_LOADED;
    if (film.LoadFromMemory(image.data(), static_cast<DWORD>(image.size()), &fault)) return "";
    if (image.size() < kChunkHeaderBytes || !IsFilmTag(image.data())) return "not a film";
    long long cut = CutShortAt(image.data(), image.size());
    if (cut >= 0 && (fault == FILM_NO_HEADER || fault == FILM_NO_COLORS))
        return "cut short (its chunk at byte " + std::to_string(cut) + " runs past the end of the file)";
    return FaultText(fault);
}

// The film playing is the built-in one: its header copy is the built-in
// film's "ACEF" payload.
bool PlaysTheBuiltinFilm(CFilm& film)
{
    const BYTE* payload = nullptr;
    DWORD length = 0;
    if (!FindChunk(g_builtinFilm, static_cast<DWORD>(g_builtinFilmSize), "ACEF", &payload, &length)) return false;
    if (!film.m_hHeader || film.m_dwHeaderSize != length) return false;
    const void* header = GlobalLock(film.m_hHeader);
    bool same = header && std::memcmp(header, payload, length) == 0;
    GlobalUnlock(film.m_hHeader);
    return same;
}

}  // namespace

std::string Line()
{
    TraceOff quiet;
    bool builtin = theApp.m_pFilm && PlaysTheBuiltinFilm(*theApp.m_pFilm);
    if (theApp.m_pFilm && !builtin) return "";
    std::string path = static_cast<const char*>(theApp.GetProfileString("Film", "Name", NULL));
    if (path.empty()) return "";
    std::string problem = OpenProblem(path);
    if (builtin)  // not opened, or a copy of the built-in film itself
        return problem.empty() ? "" : path + ": " + problem + "; showing the built-in film";
    if (problem.empty()) {
        try {
            problem = LoadProblem(path);
        } catch (const std::bad_alloc&) {
            problem = "too large for the memory there is";
        }
    }
    return problem.empty() ? "" : path + ": " + problem + "; the screen stays black";
}

void Report()
{
    std::string line = Line();
    if (!line.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
}

}  // namespace unusable_film
