// bench_kfm_gif: the size of the animated GIFs that `kfm gif` writes,
// against gifsicle -O2 on the same animations, and the time kfm takes.
//
//   bench_kfm_gif KFM [--frames N] [--gifsicle PATH] [--keep DIR]
//
// The animations are two of the LZW benchmarks' (lzw_frames.h): the screen
// recording (640 x 421, 300 frames) and the photographic one (320 x 240,
// 380 frames), each made into an 8-bit film of 256 distinct colours at
// 100 ms a frame by the film writer. For each, the real kfm writes the
// GIF; giflib reads it back and composes it as a viewer does, and every
// picture must be the film's frame, pixel for pixel. gifsicle -O2 then
// optimises the same animation from whole frames (gifsicle -U of kfm's
// GIF). The goal: kfm's GIF at most 1.5 times gifsicle's. --frames N takes
// the first N frames of each. The status is 1 when a picture differs, a
// program fails or the goal is missed.
#include "bench/lzw_frames.h"
#include "tests/support/run_process.h"
#include "film/film_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using vistrane_test::ReadText;
using vistrane_test::Spawn;
using vistrane_test::Spawned;

namespace {

constexpr double kGoalRatio = 1.5;
constexpr int kPeriodHundredths = 10;

struct Animation {
    const char* name;
    int width, height, frames;
    std::function<std::vector<uint8_t>(int)> (*maker)(int w, int h, int frames);
};

const Animation kAnimations[] = {
    {"screen recording", 640, 421, 300, &lzw_frames::Screen},
    {"photographic", 320, 240, 380, &lzw_frames::Photo},
};

// 256 colours, no two alike, so that no tool can merge values.
std::vector<film_writer::FilmColor> Colours()
{
    std::vector<film_writer::FilmColor> c;
    for (int i = 0; i < 256; i++)
        c.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>((i * 7 + 40) & 255), static_cast<uint8_t>(255 - i)});
    return c;
}

// The pictures a viewer shows, as colour values (the GIF's own colour
// tables are the film's, in its order), or the reason they cannot be had.
struct Shown {
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<int> delays;
    std::string problem;
};

Shown Compose(const std::string& path)
{
    Shown out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        out.problem = "giflib cannot open it";
        return out;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        out.problem = "giflib cannot read it";
        DGifCloseFile(gif, &error);
        return out;
    }
    const int w = gif->SWidth, h = gif->SHeight;
    std::vector<uint8_t> screen(static_cast<size_t>(w) * h, 0);
    for (int n = 0; n < gif->ImageCount && out.problem.empty(); n++) {
        const SavedImage& im = gif->SavedImages[n];
        const GifImageDesc& d = im.ImageDesc;
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, n, &gcb);
        if (d.ColorMap) out.problem = "image " + std::to_string(n) + " has a colour table of its own";
        std::vector<uint8_t> before = screen;
        for (int y = 0; y < d.Height; y++)
            for (int x = 0; x < d.Width; x++) {
                int sx = d.Left + x, sy = d.Top + y;
                uint8_t v = im.RasterBits[static_cast<size_t>(y) * d.Width + x];
                if (sx < w && sy < h && v != gcb.TransparentColor) screen[static_cast<size_t>(sy) * w + sx] = v;
            }
        out.pictures.push_back(screen);
        out.delays.push_back(gcb.DelayTime);
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) screen = before;
        if (gcb.DisposalMode == DISPOSE_BACKGROUND)
            for (int y = d.Top; y < std::min(h, d.Top + d.Height); y++)
                for (int x = d.Left; x < std::min(w, d.Left + d.Width); x++) screen[static_cast<size_t>(y) * w + x] = 0;
    }
    DGifCloseFile(gif, &error);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_kfm_gif KFM [--frames N] [--gifsicle PATH] [--keep DIR]\n");
        return 2;
    }
    std::string kfm = argv[1], gifsicle = "gifsicle", keep;
    int most = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--frames") most = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--gifsicle") gifsicle = argv[i + 1];
        else if (option == "--keep") keep = argv[i + 1];
    }
    char pattern[] = "/tmp/bench_kfm_gif.XXXXXX";
    std::string dir = keep.empty() ? (mkdtemp(pattern) ? pattern : "") : keep;
    if (dir.empty()) return 1;
    std::filesystem::create_directories(dir);

    int status = 0;
    for (const Animation& a : kAnimations) {
        int frames = most ? std::min(most, a.frames) : a.frames;
        auto make = a.maker(a.width, a.height, a.frames);
        film_writer::FilmDesc d = film_writer::MakeFilmDesc(8, a.width, a.height);
        d.colors = Colours();
        d.rate = film_writer::FilmRate{0, kPeriodHundredths, 0};
        std::vector<std::vector<uint8_t>> pixels;
        for (int f = 0; f < frames; f++) {
            pixels.push_back(make(f));
            d.frames.push_back(film_writer::PackPixels(pixels.back(), a.width, a.height, 8));
        }
        std::string film = dir + "/film.kfm", ours = dir + "/kfm.gif", whole = dir + "/whole.gif",
                    theirs = dir + "/gifsicle.gif", log = dir + "/log.txt";
        std::vector<uint8_t> image = film_writer::WriteFilm(d);
        std::ofstream(film, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                    static_cast<std::streamsize>(image.size()));

        Spawned gif = Spawn(kfm, {"gif", film, ours}, log);
        if (gif.status != 0) {
            std::fprintf(stderr, "bench_kfm_gif: kfm gif exited with %d:\n%s", gif.status, ReadText(log).c_str());
            return 1;
        }
        Shown shown = Compose(ours);
        size_t wrong = 0;
        if (shown.problem.empty() && shown.pictures.size() != pixels.size())
            shown.problem = std::to_string(shown.pictures.size()) + " pictures for " + std::to_string(pixels.size()) + " frames";
        for (size_t n = 0; shown.problem.empty() && n < pixels.size(); n++)
            if (shown.pictures[n] != pixels[n] || shown.delays[n] != kPeriodHundredths) wrong++;
        if (!shown.problem.empty() || wrong) {
            std::fprintf(stderr, "bench_kfm_gif: %s: kfm's GIF does not show the film: %s\n", a.name,
                         shown.problem.empty() ? (std::to_string(wrong) + " pictures differ").c_str() : shown.problem.c_str());
            status = 1;
        }

        if (Spawn(gifsicle, {"-U", ours, "-o", whole}, log).status != 0 ||
            Spawn(gifsicle, {"-O2", whole, "-o", theirs}, log).status != 0) {
            std::fprintf(stderr, "bench_kfm_gif: %s failed:\n%s", gifsicle.c_str(), ReadText(log).c_str());
            return 1;
        }
        uintmax_t kfmBytes = std::filesystem::file_size(ours), wholeBytes = std::filesystem::file_size(whole),
                  gifsicleBytes = std::filesystem::file_size(theirs);
        double ratio = static_cast<double>(kfmBytes) / static_cast<double>(gifsicleBytes);
        bool met = ratio <= kGoalRatio;
        std::printf("%s, %d frames of %d x %d: kfm gif %ju bytes in %.2f s; whole frames %ju bytes; gifsicle -O2 %ju bytes; "
                    "kfm / gifsicle = %.3f (goal at most %.1f: %s); every picture the film's: %s\n",
                    a.name, frames, a.width, a.height, kfmBytes, gif.seconds, wholeBytes, gifsicleBytes, ratio, kGoalRatio,
                    met ? "met" : "MISSED", shown.problem.empty() && !wrong ? "yes" : "NO");
        if (!met) status = 1;
    }
    if (keep.empty()) std::filesystem::remove_all(dir);
    return status;
}
