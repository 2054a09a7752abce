// ReadFilmInput.
#include "tools/kfm/film_input.h"

#include "film/film.h"
#include "tools/kfm/gif_files.h"
#include "tools/kfm/image_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kfm {

namespace {


namespace fs = std::filesystem;

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The PNG files of a folder, in natural order.
Result<std::vector<std::string>> FolderFiles(const std::string& folder)
{
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && Lower(it->path().extension().string()) == ".png") found.push_back(it->path());
    if (ec) return Problem{"cannot-open", folder, "cannot read the folder: " + ec.message()};
    if (found.empty()) return Problem{"no-frames", folder, "no PNG files (*.png) in the folder"};
    std::sort(found.begin(), found.end(),
              [](const fs::path& a, const fs::path& b) { return NaturalLess(a.filename().string(), b.filename().string()); });
    std::vector<std::string> files;
    for (const auto& p : found) files.push_back(p.string());
    return files;
}

// Why a file cannot be read, when it cannot even be opened.
std::string OpenFailure(const std::string& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::strerror(errno);
    std::fclose(f);
    return "";
}

std::string Size(int cx, int cy) { return std::to_string(cx) + " x " + std::to_string(cy); }

}  // namespace

Result<std::vector<std::string>> InputFiles(const std::vector<std::string>& inputs)
{
    if (inputs.empty()) return Problem{"usage", "INPUT", "no pictures given"};
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& in : inputs) {
        std::string failure = OpenFailure(in);
        if (!failure.empty()) return Problem{"cannot-open", in, "cannot open: " + failure};
        if (fs::is_directory(in, ec)) {
            if (inputs.size() > 1)
                return Problem{"mixed-inputs", in, "a folder of PNG files must be the only input"};
            return FolderFiles(in);
        }
        if (LooksLikeGif(in)) {
            if (inputs.size() > 1) return Problem{"mixed-inputs", in, "an animated GIF must be the only input"};
        } else if (!LooksLikePng(in)) {
            return Problem{"not-an-image", in, "not a PNG or GIF file"};
        }
        files.push_back(in);
    }
    return files;
}

bool NaturalLess(const std::string& a, const std::string& b)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // The numbers without their leading zeros: the longer is the
            // larger, else the first digit that differs says.
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0') si++;
            while (sj < b.size() && b[sj] == '0') sj++;
            size_t ei = si, ej = sj;
            while (ei < a.size() && digit(a[ei])) ei++;
            while (ej < b.size() && digit(b[ej])) ej++;
            if (ei - si != ej - sj) return ei - si < ej - sj;
            int c = a.compare(si, ei - si, b, sj, ej - sj);
            if (c != 0) return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        i++;
        j++;
    }
    if ((i < a.size()) != (j < b.size())) return i >= a.size();
    return a < b;
}

Result<FilmInput> ReadFilmInput(const std::vector<std::string>& inputs, Progress& progress)
{
    auto listed = InputFiles(inputs);
    if (!listed.ok()) return listed.problem();
    std::vector<std::string> files = listed.value();
    std::error_code ec;
    if (!fs::is_directory(inputs[0], ec) && LooksLikeGif(inputs[0])) files.clear();

    FilmInput input;
    if (files.empty()) {
        // One GIF.
        auto gif = ReadGif(inputs[0]);
        if (!gif.ok()) return gif.problem();
        input.gif = inputs[0];
        input.delays = gif.value().delays;
        for (size_t n = 0; n < gif.value().frames.size(); n++)
            input.frames.push_back({inputs[0] + " frame " + std::to_string(n), std::move(gif.value().frames[n])});
    } else {
        progress.Start("reading", files.size());
        uint64_t pixels = 0;
        for (size_t n = 0; n < files.size(); n++) {
            if (!LooksLikePng(files[n])) return Problem{"not-an-image", files[n], "not a PNG file"};
            auto picture = ReadPng(files[n]);
            if (!picture.ok()) return picture.problem();
            pixels += picture.value().pixels.size();
            if (pixels > kMostPixelsInAll)
                return Problem{"too-large", files[n],
                               "the frames up to here hold more than " + std::to_string(kMostPixelsInAll) +
                                   " pixels in all"};
            input.frames.push_back({files[n], std::move(picture.value())});
            progress.Step(n + 1);
        }
        progress.Finish();
    }
    if (input.frames.size() > static_cast<size_t>(FILM_MAX_FRAMES))
        return Problem{"too-many-frames", inputs[0],
                       std::to_string(input.frames.size()) + " frames; a film holds at most " + std::to_string(FILM_MAX_FRAMES)};
    const Picture& first = input.frames[0].picture;
    for (const auto& f : input.frames)
        if (f.picture.width != first.width || f.picture.height != first.height)
            return Problem{"size-mismatch", f.origin,
                           Size(f.picture.width, f.picture.height) + " pixels, but " + input.frames[0].origin +
                               " is " + Size(first.width, first.height) + ": every frame must be the same size"};
    return input;
}

}  // namespace kfm
