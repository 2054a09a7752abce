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
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The PNG files of a folder, in natural order.
Result<std::vector<std::string>> FolderFiles(const std::string& folder)
{
    std::error_code ec;
    std::vector<fs::path> found;
    // A failure to open the folder or to step through it sets ec and ends the loop. The check
    // below then refuses the whole folder, so that a partial list never becomes a film with frames
    // left out.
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
    // A folder counts as openable, because fopen fails on one under Windows; InputFiles tells
    // folders from files itself.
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
        // This runs before the first bytes are looked at, so that a missing or locked file is
        // reported with the system's reason and not as something that is no image.
        std::string failure = OpenFailure(in);
        if (!failure.empty()) return Problem{"cannot-open", in, "cannot open: " + failure};
        if (fs::is_directory(in, ec)) {
            if (inputs.size() > 1)
                return Problem{"mixed-inputs", in, "a folder of PNG files must be the only input"};
            // The folder's files were picked by extension alone; PngInput::ReadFrames looks at
            // their first bytes when each one's turn comes.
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

// Walks both names together and stops at the first difference. A digit run is compared as a number
// only where both names have one at that point; otherwise single characters decide.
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
            // Comparing lengths first means no run is ever converted to an integer, so long ones
            // cannot overflow. For "frame2" and "frame10" the lengths are 1 and 2, so "frame2"
            // comes first. A run of zeros has length 0 here.
            if (ei - si != ej - sj) return ei - si < ej - sj;
            int c = a.compare(si, ei - si, b, sj, ej - sj);
            if (c != 0) return c < 0;
            // Equal numbers are stepped over whole, zeros included, so the two positions may drift
            // apart: after "a01" and "a1" they are 3 and 2.
            i = ei;
            j = ej;
            continue;
        }
        int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        i++;
        j++;
    }
    // When just one name has run out, it is the smaller: "frame" comes before "frame2".
    if ((i < a.size()) != (j < b.size())) return i >= a.size();
    // Names that tie so far fall back to bytes: "a01" before "a1", as '0' is below '1'. Identical
    // names give false, which std::sort needs of its comparison.
    return a < b;
}

Status FilmInput::Read(const std::function<Status(const InputFrame&)>& see)
{
    // These are local to the call, so each reading takes its size afresh from frame 0, and the
    // wrapper relies on that frame arriving first.
    int width = 0, height = 0;
    std::string first;
    return ReadFrames([&](const InputFrame& f) -> Status {
        if (f.number == 0) {
            width = f.width;
            height = f.height;
            first = f.origin;
        } else if (f.width != width || f.height != height) {
            return Problem{"size-mismatch", f.origin,
                           Size(f.width, f.height) + " pixels, but " + first + " is " + Size(width, height) +
                               ": every frame must be the same size"};
        }
        return see(f);
    });
}

namespace {

// PNG files, each read whole when its turn comes.
class PngInput : public FilmInput {
public:
    explicit PngInput(std::vector<std::string> files)
    {
        m_files = std::move(files);
        // Counted from m_files, since the parameter has been moved from by now.
        m_frames = m_files.size();
    }

protected:
    Status ReadFrames(const std::function<Status(const InputFrame&)>& see) override
    {
        uint64_t pixels = 0;
        std::vector<uint32_t> colours;
        for (size_t n = 0; n < m_files.size(); n++) {
            const std::string& file = m_files[n];
            if (!LooksLikePng(file)) return Problem{"not-an-image", file, "not a PNG file"};
            auto read = ReadPng(file);
            if (!read.ok()) return read.problem();
            Picture& p = read.value();
            // The total starts from 0 at every reading and grows as files are decoded, so the
            // limit can end a reading after earlier frames have already gone to see.
            pixels += p.pixels.size();
            if (pixels > kMostPixelsInAll)
                return Problem{"too-large", file,
                               "the frames up to here hold more than " + std::to_string(kMostPixelsInAll) +
                                   " pixels in all"};
            // One buffer serves all the frames, so the colours pointer handed to see holds only
            // until see returns.
            colours.resize(p.pixels.size());
            if (!p.indices.empty()) {
                // Numbering the palette once saves a lookup per pixel: a 640 x 480 picture with 16
                // palette entries calls Number 16 times, not 307200.
                std::vector<uint32_t> number(p.palette.size());
                for (size_t i = 0; i < p.palette.size(); i++) number[i] = m_numbers.Number(p.palette[i]);
                for (size_t i = 0; i < colours.size(); i++) colours[i] = number[p.indices[i]];
            } else {
                for (size_t i = 0; i < colours.size(); i++) colours[i] = m_numbers.Number(p.pixels[i]);
            }
            InputFrame f{n, file, p.width, p.height, colours.data()};
            if (!p.indices.empty()) {
                f.indices = p.indices.data();
                f.palette = &p.palette;
            }
            Status seen = see(f);
            if (!seen.ok()) return seen;
        }
        return Ok();
    }
};

// One animated GIF, decoded anew for every reading.
class GifInput : public FilmInput {
public:
    GifInput(const std::string& path, const GifScan& scan) : m_width(scan.width), m_height(scan.height)
    {
        m_files = {path};
        m_gif = path;
        m_delays = scan.delays;
        m_frames = scan.delays.size();
    }

protected:
    Status ReadFrames(const std::function<Status(const InputFrame&)>& see) override
    {
        size_t read = 0;
        Status status = ReadGifFrames(m_gif, m_numbers, [&](size_t n, const uint32_t* screen) -> Status {
            // The file is opened again for each reading, so its frame count is held against the
            // scan's. With 10 frames scanned, an eleventh (n = 10) stops here, while a file cut to
            // 8 leaves read at 8 and fails the check after the loop.
            if (n >= m_frames) return Problem{"changed", m_gif, "the file changed while it was being read"};
            read = n + 1;
            return see(InputFrame{n, m_gif + " frame " + std::to_string(n), m_width, m_height, screen});
        });
        if (status.ok() && read != m_frames) return Problem{"changed", m_gif, "the file changed while it was being read"};
        return status;
    }

private:
    int m_width, m_height;
};

Problem TooManyFrames(const std::string& where, size_t frames)
{
    return Problem{"too-many-frames", where,
                   std::to_string(frames) + " frames; a film holds at most " + std::to_string(FILM_MAX_FRAMES)};
}

}  // namespace

Result<std::unique_ptr<FilmInput>> OpenFilmInput(const std::vector<std::string>& inputs)
{
    auto listed = InputFiles(inputs);
    if (!listed.ok()) return listed.problem();
    std::vector<std::string> files = listed.value();
    std::error_code ec;
    // InputFiles has already refused an empty list and a GIF among other inputs, so inputs[0]
    // exists and is the only one that needs testing.
    if (!fs::is_directory(inputs[0], ec) && LooksLikeGif(inputs[0])) {
        auto scan = ScanGif(inputs[0]);
        if (!scan.ok()) return scan.problem();
        const GifScan& g = scan.value();
        if (g.delays.size() > static_cast<size_t>(FILM_MAX_FRAMES)) return TooManyFrames(inputs[0], g.delays.size());
        // Every frame is handed on at the full screen size, hence the plain product. The casts
        // keep it in 64 bits: 1000 frames of 2000 x 2000 make 4000000000, too many for an int.
        if (static_cast<uint64_t>(g.delays.size()) * static_cast<uint64_t>(g.width) * static_cast<uint64_t>(g.height) >
            kMostPixelsInAll)
            return Problem{"too-large", inputs[0],
                           std::to_string(g.delays.size()) + " frames of " + Size(g.width, g.height) +
                               " pixels are more than " + std::to_string(kMostPixelsInAll) + " pixels in all"};
        return std::unique_ptr<FilmInput>(std::make_unique<GifInput>(inputs[0], g));
    }
    // For PNG files only the number of frames can be checked here; their pixels are added up
    // during each reading.
    if (files.size() > static_cast<size_t>(FILM_MAX_FRAMES)) return TooManyFrames(inputs[0], files.size());
    return std::unique_ptr<FilmInput>(std::make_unique<PngInput>(std::move(files)));
}

}  // namespace kfm
