// bench_kfm_make: kfm make on a long animated GIF drawn like a screen
// recording, timed from exec to exit, with the child's peak memory.
//
//   bench_kfm_make KFM [--frames N] [--runs N] [--keep DIR]
//
// The GIF: a 640 x 421 desktop (a terminal being typed into, a browser
// window with a slide show of photographs, a taskbar with a clock, a mouse
// pointer that never rests), recorded as a recorder writes it: the first
// frame whole, then each frame only the rectangle that changed, with the
// pixels inside it that did not change left transparent, in the global
// colour table when its colours are there and in a table of its own when
// they are not. 783 frames by default, mostly 100 ms each, a few hundred
// colours in all. The film is made with kfm's defaults (the colours reduced
// to 256); standard error is a file, so kfm's progress comes as lines.
#include "tests/support/run_process.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using vistrane_test::ReadText;
using vistrane_test::Spawn;
using vistrane_test::Spawned;

namespace {

constexpr int kWidth = 640, kHeight = 421;
constexpr int kFramesByDefault = 783;
constexpr double kGoalSeconds = 5.0;
constexpr double kGoalMiB = 300.0;
constexpr double kMiB = 1024.0 * 1024.0;

using Rgb = std::array<uint8_t, 3>;

Rgb Mix(const Rgb& a, const Rgb& b, int weight, int of)
{
    Rgb c;
    for (int i = 0; i < 3; i++) c[i] = static_cast<uint8_t>((a[i] * (of - weight) + b[i] * weight) / of);
    return c;
}

// The desktop as a picture that is drawn anew for every frame.
class Desktop {
public:
    Desktop() : m_pixels(static_cast<size_t>(kWidth) * kHeight), m_rng(1234)
    {
        for (auto& line : m_lines) line.clear();
    }

    const std::vector<Rgb>& Pixels() const { return m_pixels; }

    // The state of frame n.
    void Advance(int n)
    {
        // Typing: one or two characters most frames, a pause now and then,
        // a new line after 44, the lines scrolled up when the window is full.
        if (n % 97 < 80) {
            int count = 1 + static_cast<int>(m_rng() % 2);
            for (int i = 0; i < count; i++) {
                if (m_lines[m_line].size() >= 44) NewLine();
                m_lines[m_line].push_back(static_cast<char>('a' + m_rng() % 26));
            }
            if (m_rng() % 23 == 0) NewLine();
        }
        // The pointer moves along a curve.
        m_pointerX = static_cast<int>(320 + 250 * std::sin(n * 0.031) + 40 * std::sin(n * 0.17));
        m_pointerY = static_cast<int>(200 + 150 * std::sin(n * 0.023 + 1.0) + 30 * std::cos(n * 0.11));
        // The browser comes to the front now and then; its slide show
        // changes every 40 frames while it shows.
        m_browserInFront = (n / 150) % 2 == 1;
        m_photo = n >= 250 && n < 610 ? 1 + (n - 250) / 40 % 4 : 0;
        m_clock = n / 60;
        Draw();
    }

private:
    void NewLine()
    {
        if (m_line + 1 < static_cast<int>(m_lines.size())) {
            m_line++;
        } else {
            std::rotate(m_lines.begin(), m_lines.begin() + 1, m_lines.end());
            m_lines.back().clear();
            m_scrolled++;
        }
    }

    void Fill(int x0, int y0, int w, int h, const Rgb& c)
    {
        for (int y = std::max(0, y0); y < std::min(kHeight, y0 + h); y++)
            for (int x = std::max(0, x0); x < std::min(kWidth, x0 + w); x++) m_pixels[static_cast<size_t>(y) * kWidth + x] = c;
    }

    // A character of 6 x 9 pixels made up from its code, with softened
    // edges in two shades between ink and paper.
    void Glyph(int x0, int y0, char ch, const Rgb& ink, const Rgb& paper)
    {
        uint32_t bits = static_cast<uint32_t>(ch) * 2654435761u;
        for (int y = 0; y < 9; y++)
            for (int x = 0; x < 6; x++) {
                bool on = y >= 1 && y <= 7 && x >= 1 && x <= 4 && ((bits >> ((y * 4 + x) % 32)) & 1);
                bool edge = !on && y >= 1 && y <= 7 && x <= 5 && ((bits >> ((y * 4 + x + 1) % 32)) & 1);
                if (on) Fill(x0 + x, y0 + y, 1, 1, ink);
                else if (edge) Fill(x0 + x, y0 + y, 1, 1, Mix(paper, ink, (x + y) % 2 ? 1 : 2, 3));
            }
    }

    void Text(int x, int y, const std::string& s, const Rgb& ink, const Rgb& paper)
    {
        for (char ch : s) {
            Glyph(x, y, ch, ink, paper);
            x += 6;
        }
    }

    void Terminal()
    {
        const Rgb frame{0x50, 0x50, 0x58}, paper{0x1E, 0x1E, 0x1E};
        const Rgb inks[] = {{0xD0, 0xD0, 0xD0}, {0x6A, 0xD0, 0x6A}, {0x60, 0xA0, 0xF0}, {0xF0, 0xC0, 0x50}};
        Fill(14, 24, 292, 312, frame);
        Text(20, 27, "terminal", {0xFF, 0xFF, 0xFF}, frame);
        Fill(16, 40, 288, 294, paper);
        for (size_t l = 0; l < m_lines.size(); l++)
            Text(20, 44 + static_cast<int>(l) * 10, m_lines[l], inks[(l + m_scrolled) % 4], paper);
        Fill(20 + static_cast<int>(m_lines[m_line].size()) * 6, 44 + m_line * 10, 6, 9, inks[0]);
    }

    void Browser()
    {
        const Rgb frame{0x30, 0x60, 0xB0}, paper{0xFF, 0xFF, 0xFF};
        Fill(250, 50, 380, 330, frame);
        Text(256, 53, "browser", {0xFF, 0xFF, 0xFF}, frame);
        Fill(252, 66, 376, 312, paper);
        const Rgb blocks[] = {{0xE8, 0xE8, 0xF0}, {0xC0, 0x30, 0x30}, {0x30, 0x90, 0x40}, {0xF0, 0xF0, 0xD8}};
        for (int b = 0; b < 4; b++) Fill(262 + b * 90, 76, 80, 20, blocks[b]);
        for (int l = 0; l < 8; l++) Text(262, 104 + l * 11, std::string(50 - l * 3, static_cast<char>('k' + l)), {0x20, 0x20, 0x20}, paper);
        if (m_photo) Photo(290, 196, 300, 170, m_photo);
    }

    // A photograph: smooth light over a scene, in about a hundred colours
    // of its own.
    void Photo(int x0, int y0, int w, int h, int which)
    {
        const Rgb warm[] = {{0xF0, 0x90, 0x40}, {0x40, 0x80, 0xD0}, {0x70, 0xB0, 0x50}, {0xB0, 0x50, 0x90}};
        const Rgb& tint = warm[which - 1];
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                double light = 0.5 + 0.3 * std::sin(x * 0.03 + which) * std::cos(y * 0.05) + 0.2 * y / h;
                int level = std::clamp(static_cast<int>(light * 24), 0, 24);
                int band = (x / 60 + y / 50 + which) % 4;
                Rgb c;
                for (int i = 0; i < 3; i++)
                    c[i] = static_cast<uint8_t>(std::clamp(tint[i] * level / 24 + band * 9 + which * 3 + 1, 0, 255));
                Fill(x0 + x, y0 + y, 1, 1, c);
            }
    }

    void Pointer()
    {
        for (int y = 0; y < 19; y++)
            for (int x = 0; x <= y / 2 && x < 12; x++) {
                bool outline = x == 0 || x == y / 2 || y == 18;
                Fill(m_pointerX + x, m_pointerY + y, 1, 1, outline ? Rgb{0, 0, 0} : Rgb{0xFF, 0xFF, 0xFF});
            }
    }

    void Draw()
    {
        Fill(0, 0, kWidth, kHeight, {0x3A, 0x6E, 0xA5});
        if (m_browserInFront) {
            Terminal();
            Browser();
        } else {
            Browser();
            Terminal();
        }
        const Rgb bar{0xC0, 0xC0, 0xC0};
        Fill(0, kHeight - 28, kWidth, 28, bar);
        Fill(4, kHeight - 24, 60, 20, {0xA0, 0xA0, 0xA8});
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d%02d", 9 + m_clock / 60, m_clock % 60);
        Text(kWidth - 40, kHeight - 20, clock, {0, 0, 0}, bar);
        Pointer();
    }

    std::vector<Rgb> m_pixels;
    std::mt19937 m_rng;
    std::array<std::string, 29> m_lines;
    int m_line = 0;
    int m_scrolled = 0;
    int m_pointerX = 0, m_pointerY = 0;
    bool m_browserInFront = false;
    int m_photo = 0;
    int m_clock = 0;
};

int Key(const Rgb& c) { return c[0] << 16 | c[1] << 8 | c[2]; }

// A colour table of count entries at least, a power of 2, the rest black.
ColorMapObject* TableOf(const std::vector<Rgb>& colours, int count)
{
    int size = 2;
    while (size < count) size *= 2;
    std::vector<GifColorType> entries(static_cast<size_t>(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colours.size(); i++) entries[i] = {colours[i][0], colours[i][1], colours[i][2]};
    return GifMakeMapObject(size, entries.data());
}

struct Drawn {
    size_t bytes = 0;
    int frames = 0;
    int localTables = 0;
    size_t colours = 0;
};

// The recording, as the recorder writes it.
Drawn WriteRecording(const std::string& path, int frames)
{
    Drawn drawn;
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return drawn;
    EGifSetGifVersion(gif, true);

    // The global table: the colours of the first frame, the last entry
    // kept for transparency.
    Desktop desktop;
    desktop.Advance(0);
    std::vector<Rgb> global;
    std::map<int, int> globalIndex;
    for (const Rgb& c : desktop.Pixels())
        if (globalIndex.emplace(Key(c), static_cast<int>(global.size())).second) global.push_back(c);
    ColorMapObject* globalMap = TableOf(global, static_cast<int>(global.size()) + 1);
    int globalTransparent = globalMap->ColorCount - 1;
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, globalMap) == GIF_OK;
    std::map<int, bool> seen;

    std::vector<Rgb> shown(desktop.Pixels().size(), Rgb{0, 0, 0});
    for (int n = 0; ok && n < frames; n++) {
        if (n > 0) desktop.Advance(n);
        const std::vector<Rgb>& now = desktop.Pixels();
        // The rectangle that changed.
        int left = kWidth, top = kHeight, right = -1, bottom = -1;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if (n == 0 || now[static_cast<size_t>(y) * kWidth + x] != shown[static_cast<size_t>(y) * kWidth + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0) left = top = right = bottom = 0;  // nothing changed: one transparent pixel
        int w = right - left + 1, h = bottom - top + 1;
        std::vector<Rgb> local;
        std::map<int, int> localIndex;
        bool inGlobal = true;
        for (int y = top; y <= bottom; y++)
            for (int x = left; x <= right; x++) {
                const Rgb& c = now[static_cast<size_t>(y) * kWidth + x];
                seen[Key(c)] = true;
                if (!globalIndex.count(Key(c))) inGlobal = false;
                if (localIndex.emplace(Key(c), static_cast<int>(local.size())).second) local.push_back(c);
            }
        ColorMapObject* localMap = inGlobal ? nullptr : TableOf(local, static_cast<int>(local.size()) + 1);
        int transparent = localMap ? localMap->ColorCount - 1 : globalTransparent;
        std::vector<GifPixelType> rect;
        rect.reserve(static_cast<size_t>(w) * h);
        for (int y = top; y <= bottom; y++)
            for (int x = left; x <= right; x++) {
                size_t i = static_cast<size_t>(y) * kWidth + x;
                if (n > 0 && now[i] == shown[i]) rect.push_back(static_cast<GifPixelType>(transparent));
                else rect.push_back(static_cast<GifPixelType>(localMap ? localIndex[Key(now[i])] : globalIndex[Key(now[i])]));
            }
        int delay = n % 50 == 49 ? 50 : (n % 7 == 3 ? 20 : 10);
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, delay, n == 0 ? NO_TRANSPARENT_COLOR : transparent};
        GifByteType extension[4];
        EGifGCBToExtension(&gcb, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
             EGifPutImageDesc(gif, left, top, w, h, false, localMap) == GIF_OK;
        for (int y = 0; ok && y < h; y++) ok = EGifPutLine(gif, rect.data() + static_cast<size_t>(y) * w, w) == GIF_OK;
        if (localMap) {
            drawn.localTables++;
            GifFreeMapObject(localMap);
        }
        // giflib keeps its own copy of a local table and does not free it
        // when the next image comes.
        if (gif->Image.ColorMap) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        shown = now;
        drawn.frames++;
    }
    GifFreeMapObject(globalMap);
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) return Drawn{};
    drawn.bytes = std::filesystem::file_size(path);
    drawn.colours = seen.size();
    return drawn;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_kfm_make KFM [--frames N] [--runs N] [--keep DIR]\n");
        return 2;
    }
    std::string kfm = argv[1];
    int frames = kFramesByDefault, runs = 3;
    std::string keep;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--keep") keep = argv[i + 1];
    }
    char pattern[] = "/tmp/bench_kfm_make.XXXXXX";
    std::string dir = keep.empty() ? (mkdtemp(pattern) ? pattern : "") : keep;
    if (dir.empty()) return 1;
    std::filesystem::create_directories(dir);
    std::string gif = dir + "/recording.gif", film = dir + "/recording.kfm";
    Drawn drawn = WriteRecording(gif, frames);
    if (!drawn.bytes) {
        std::fprintf(stderr, "bench_kfm_make: cannot write %s\n", gif.c_str());
        return 1;
    }
    std::printf("GIF: %d frames of %d x %d, %zu bytes, %zu colours, %d frames in colour tables of their own\n",
                drawn.frames, kWidth, kHeight, drawn.bytes, drawn.colours, drawn.localTables);

    std::vector<double> seconds, mib;
    int failed = 0;
    size_t progressLines = 0;
    for (int r = 0; r < runs; r++) {
        Spawned run = Spawn(kfm, {"make", "-o", film, gif}, dir + "/out.txt", dir + "/err.txt");
        if (run.status != 0) {
            failed++;
            std::fprintf(stderr, "bench_kfm_make: kfm make exited with %d:\n%s", run.status, ReadText(dir + "/err.txt").c_str());
            continue;
        }
        seconds.push_back(run.seconds);
        mib.push_back(static_cast<double>(run.maxRssKiB) * 1024.0 / kMiB);
        std::string err = ReadText(dir + "/err.txt");
        progressLines = static_cast<size_t>(std::count(err.begin(), err.end(), '\n'));
        std::printf("run %d: %.2f s, peak %.1f MiB, %zu progress lines\n", r + 1, run.seconds, mib.back(), progressLines);
    }
    std::printf("%s", ReadText(dir + "/out.txt").c_str());
    if (!seconds.empty()) {
        double s = Median(seconds), m = Median(mib);
        std::printf("kfm make, median of %zu runs: %.2f s (goal at most %.1f s: %s), peak %.1f MiB (goal at most %.0f MiB: %s), "
                    "film %ju bytes\n",
                    seconds.size(), s, kGoalSeconds, s <= kGoalSeconds ? "met" : "NOT met", m, kGoalMiB,
                    m <= kGoalMiB ? "met" : "NOT met", static_cast<uintmax_t>(std::filesystem::file_size(film)));
    }
    Spawned check = Spawn(kfm, {"check", film}, dir + "/check.txt", dir + "/check-err.txt");
    std::string verdict = ReadText(dir + "/check.txt");
    std::printf("kfm check: status %d, %s", check.status, verdict.empty() ? "\n" : verdict.substr(verdict.rfind('\n', verdict.size() - 2) + 1).c_str());
    if (keep.empty()) std::filesystem::remove_all(dir);
    return failed || check.status != 0 ? 1 : 0;
}
