// OpenFilm and the words for a refused film.
#include "tools/kfm/film_source.h"

#include "film/film_file.h"
#include "tools/kfm/film_check.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace kfm {

// Reads a film file into memory, loads it, and turns each way this can fail into a Problem with a
// short code, the path and a sentence for people. The calls build on one another:
// OpenFilmForFrames needs OpenFilm, which needs ReadImage, and a problem from a lower step is
// handed up unchanged. When the loader refuses a film, the fault gives both the code and the
// words, and a second pass by CheckFilm adds where reading stops. Report prints a problem to
// standard error and gives the exit code for failure.
int Report(const Problem& problem)
{
    std::cerr << "kfm: " << problem.file << ": " << problem.message << "\n";
    return kExitFailed;
}

std::string FaultCode(FilmFault fault)
{
    switch (fault) {
    case FILM_LOADED: return "loaded";
    case FILM_NO_HEADER: return "no-header";
    case FILM_NO_COLORS: return "no-colors";
    case FILM_SHORT_HEADER: return "short-header";
    case FILM_SHORT_RATE: return "short-rate";
    case FILM_SHORT_COLORS: return "short-colors";
    case FILM_BAD_DEPTH: return "bad-depth";
    case FILM_BAD_SIZE: return "bad-size";
    case FILM_TOO_LARGE: return "too-large";
    case FILM_BAD_FIRST_FRAME: return "bad-first-frame";
    case FILM_NO_FRAMES: return "no-frames";
    case FILM_NO_MEMORY: return "no-memory";
    }
    // Reached only for a value that has no case above.
    return "unknown";
}

// The film is passed along with the fault because the depth and size messages quote the values it
// held when it was refused.
std::string DescribeFault(FilmFault fault, const CFilm& film)
{
    const FilmInfo& i = film.m_info;
    auto size = [](int cx, int cy) { return std::to_string(cx) + " x " + std::to_string(cy); };
    switch (fault) {
    case FILM_LOADED: return "loaded";
    case FILM_NO_HEADER: return "not a film: no \"ACEF\" chunk";
    case FILM_NO_COLORS: return "no \"PALE\" chunk (depth and colours)";
    case FILM_SHORT_HEADER: return "the \"ACEF\" chunk is too short for the film header";
    case FILM_SHORT_RATE: return "the \"RATE\" chunk is too short for its kind";
    case FILM_SHORT_COLORS: return "the \"PALE\" chunk is too short for its fields and colour list";
    case FILM_BAD_DEPTH:
        return std::to_string(i.nBitsPerPixel) + " bits per pixel; a film has 1, 4 or 8";
    case FILM_BAD_SIZE:
        return "frames of " + size(i.cxSource, i.cySource) + " pixels, drawn at " + size(i.cxDisplay, i.cyDisplay) +
               ": sizes must be 1 or more";
    case FILM_TOO_LARGE:
        return "frames of " + size(i.cxSource, i.cySource) + " pixels at " + std::to_string(i.nBitsPerPixel) +
               " bits need a bitmap over 64 MiB";
    case FILM_BAD_FIRST_FRAME: return "the first frame offset lies outside the \"ACEF\" chunk";
    case FILM_NO_FRAMES: return "no frames";
    case FILM_NO_MEMORY: return "out of memory";
    }
    return "refused";
}

// Why a film did not open, in the system's words: the file exception's
// cause, and a folder named as one.
std::string CannotOpenReason(const std::string& path, const CFileException& e)
{
    std::error_code ec;
    switch (e.m_cause) {
    case CFileException::fileNotFound: return std::strerror(ENOENT);
    case CFileException::badPath: return std::strerror(ENOTDIR);
    case CFileException::accessDenied: return std::strerror(EACCES);
    case CFileException::sharingViolation:
    case CFileException::lockViolation: return std::strerror(EWOULDBLOCK);
    case CFileException::tooManyOpenFiles: return std::strerror(EMFILE);
    // This cause covers folders as well as other things that are not files. With ec, is_directory
    // gives false instead of throwing, so a path that cannot be examined counts as not a regular
    // file.
    case CFileException::invalidFile:
        return std::filesystem::is_directory(path, ec) ? std::strerror(EISDIR) : "not a regular file";
    default: return "cannot be read";
    }
}

Result<std::vector<BYTE>> ReadImage(const std::string& path)
{
    // The saver reads no film file over the bound; neither does kfm.
    std::error_code ec;
    // When the size cannot be had, as for a missing file, ec is set and the bound is passed over;
    // ReadFilmFile is then left to give the cause. A file of exactly the bound is accepted.
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > FILM_MAX_FILE_BYTES)
        return Problem{"file-too-large", path,
                       std::to_string(size) + " bytes: a film file holds at most 1 GiB (" +
                           std::to_string(FILM_MAX_FILE_BYTES) + " bytes)"};
    HGLOBAL hImage = nullptr;
    try {
        hImage = ReadFilmFile(path.c_str());
    } catch (CFileException& e) {
        return Problem{"cannot-open", path, "cannot open: " + CannotOpenReason(path, e)};
    }
    if (!hImage) return Problem{"no-memory", path, "out of memory"};
    // The bytes are copied into a vector so that the global block can be freed here and the caller
    // has no handle to release.
    std::vector<BYTE> image(GlobalSize(hImage));
    // An empty block is neither locked nor copied, but it still reaches GlobalFree below.
    if (!image.empty()) {
        std::memcpy(image.data(), GlobalLock(hImage), image.size());
        GlobalUnlock(hImage);
    }
    GlobalFree(hImage);
    return image;
}

Result<std::unique_ptr<CFilm>> OpenFilm(const std::string& path)
{
    auto image = ReadImage(path);
    if (!image.ok()) return image.problem();
    // ReadImage counts an empty file as a success, so it is turned away here, before the loader
    // sees it.
    if (image.value().empty()) return Problem{"empty", path, "empty file"};
    auto film = std::make_unique<CFilm>();
    FilmFault fault = FILM_LOADED;
    BOOL loaded = film->LoadFromMemory(image.value().data(), static_cast<DWORD>(image.value().size()), &fault);
    if (!loaded) {
        // A film cut short is refused for a chunk that the saver never
        // reaches: say where it stops reading, as kfm check does.
        std::string message = DescribeFault(fault, *film);
        // CheckFilm goes over the same bytes again. Its stop is optional: without one, the message
        // is the loader's fault alone.
        CheckReport check = CheckFilm(image.value().data(), static_cast<DWORD>(image.value().size()));
        if (check.stop) message += " (" + check.stop->where + ": " + check.stop->message + ")";
        return Problem{FaultCode(fault), path, message};
    }
    return film;
}

Result<std::unique_ptr<CFilm>> OpenFilmForFrames(const std::string& path)
{
    auto film = OpenFilm(path);
    if (!film.ok()) return film;
    CFilm& f = *film.value();
    f.EnsureBitmap();
    // A bitmap that could not be made shows as null pixel bits, so this test must come before the
    // memset.
    if (!f.m_dib.m_pBits) return Problem{"no-memory", path, "out of memory for the frame bitmap"};
    // Cleared once, before the caller decodes a frame; clearing later would wipe what earlier
    // frames have drawn.
    std::memset(f.m_dib.m_pBits, 0, f.m_dib.m_pInfo->biSizeImage);
    return film;
}

}  // namespace kfm
