// The layer's drawing and presenting: StretchDIBits of 8-, 4- and 1-bit
// DIBs at 1× and 2× (and mirrored) against a memset of the same destination
// bytes in the same run, and presenting one tick's dirty rectangles on
// screens of growing size.
#include "bench/median_reporter.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/dib_rows.h"
#include "platform/gdi/screen.h"
#include "platform/win.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr int kDestX = 100, kDestY = 100;

struct Frame {
    std::vector<uint8_t> header;
    std::vector<uint8_t> bits;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

// A bottom-up frame of the given depth with a full colour table and a
// pattern of values.
Frame MakeFrame(int w, int h, int depth = 8)
{
    Frame f;
    const int slots = 1 << depth;
    f.header.assign(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(slots) * sizeof(RGBQUAD), 0);
    auto* bh = reinterpret_cast<BITMAPINFOHEADER*>(f.header.data());
    *bh = {sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<WORD>(depth), BI_RGB, 0, 0, 0, 0, 0};
    auto* colors = reinterpret_cast<RGBQUAD*>(f.header.data() + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < slots; i++) colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
    size_t stride = static_cast<size_t>((w * depth + 31) / 32 * 4);
    f.bits.resize(stride * static_cast<size_t>(h));
    for (size_t i = 0; i < f.bits.size(); i++) f.bits[i] = static_cast<uint8_t>(i * 31 + i / stride);
    return f;
}

// One stretch: a source of srcW × srcH at this depth onto dstW × dstH
// pixels of the screen (a negative dstW mirrors).
struct Case {
    const char* name;
    int depth;
    int srcW, srcH;
    int dstW, dstH;
};

const Case kCases[] = {
    {"8bit_1x", 8, 320, 256, 320, 256},
    {"8bit_2x", 8, 320, 256, 640, 512},
    {"8bit_2x_mirrored", 8, 320, 256, -640, 512},
    {"8bit_1.5x", 8, 320, 256, 480, 384},
    {"4bit_1x", 4, 320, 256, 320, 256},
    {"4bit_2x", 4, 320, 256, 640, 512},
    {"1bit_1x", 1, 320, 256, 320, 256},
    {"1bit_2x", 1, 320, 256, 640, 512},
};

void Start()
{
    headless::Reset();
    headless::SetScreenSize(kScreenW, kScreenH);
    gdi::Screen();
}

void Stretch(benchmark::State& state, const Case& c, bool vector)
{
    Start();
    gdi::UseVectorRows(vector);
    Frame f = MakeFrame(c.srcW, c.srcH, c.depth);
    HDC dc = GetDC(nullptr);
    // A mirrored destination is drawn leftwards from its right-hand column.
    const int x = c.dstW < 0 ? kDestX - c.dstW - 1 : kDestX;
    for (auto _ : state) {
        int lines = StretchDIBits(dc, x, kDestY, c.dstW, c.dstH, 0, 0, c.srcW, c.srcH, f.bits.data(), f.Info(), DIB_RGB_COLORS, SRCCOPY);
        benchmark::DoNotOptimize(lines);
        benchmark::ClobberMemory();
        // Nothing is presented: the same dirty rectangle merges with itself.
    }
    const double pixels = static_cast<double>(std::abs(c.dstW)) * c.dstH;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels * 4));
    state.counters["output_pixels_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * pixels, benchmark::Counter::kIsRate);
    ReleaseDC(nullptr, dc);
    gdi::UseVectorRows(true);
    headless::Reset();
}

void BM_StretchDIBits(benchmark::State& state, const Case& c) { Stretch(state, c, true); }
void BM_StretchDIBitsPortable(benchmark::State& state, const Case& c) { Stretch(state, c, false); }

// The yardstick: memset of the very bytes that the stretch writes, row by
// row on the same screen surface.
void BM_Memset(benchmark::State& state, const Case& c)
{
    Start();
    gdi::Surface& s = gdi::Screen();
    const size_t rowBytes = static_cast<size_t>(std::abs(c.dstW)) * 4;
    int value = 0;
    for (auto _ : state) {
        for (int y = kDestY; y < kDestY + c.dstH; y++) std::memset(s.Row(y) + kDestX, value, rowBytes);
        benchmark::ClobberMemory();
        value = (value + 1) & 0xFF;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rowBytes * static_cast<size_t>(c.dstH)));
    headless::Reset();
}

// One tick of the saver: a 64 × 64 sprite drawn 8 pixels further on and the
// strip it uncovered filled black. Only presenting is timed.
void BM_PresentOneTick(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    headless::Reset();
    headless::SetScreenSize(w, h);
    Frame f = MakeFrame(64, 64);
    HDC dc = GetDC(nullptr);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    RECT all{0, 0, static_cast<int16_t>(w + 1), static_cast<int16_t>(h + 1)};
    FillRect(dc, &all, black);
    gdi::PresentScreen();
    int x = 0;
    for (auto _ : state) {
        int prev = x;
        x = (x + 8) % (w - 64);
        StretchDIBits(dc, x, 100, 64, 64, 0, 0, 64, 64, f.bits.data(), f.Info(), DIB_RGB_COLORS, SRCCOPY);
        RECT strip{static_cast<int16_t>(prev), 100, static_cast<int16_t>(x), 164};
        if (x > prev) FillRect(dc, &strip, black);
        auto start = std::chrono::steady_clock::now();
        gdi::PresentScreen();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    DeleteObject(black);
    ReleaseDC(nullptr, dc);
    headless::Reset();
}
BENCHMARK(BM_PresentOneTick)->Args({1024, 768})->Args({1920, 1080})->Args({3840, 2160})->UseManualTime();

void PrintRatios(const bench::MedianReporter& r)
{
    std::printf("\nStretchDIBits as a fraction of the speed of memset of the same bytes (memset time / StretchDIBits time)%s\n",
                gdi::VectorRowsAvailable() ? "" : "; this processor has no AVX-512 VBMI, both columns are the portable way");
    std::printf("%-18s %10s %14s %8s %14s %8s\n", "case", "memset", "StretchDIBits", "ratio", "portable", "ratio");
    for (const Case& c : kCases) {
        double memset = r.Time(std::string("BM_Memset/") + c.name);
        double stretch = r.Time(std::string("BM_StretchDIBits/") + c.name);
        double portable = r.Time(std::string("BM_StretchDIBitsPortable/") + c.name);
        if (memset == 0 || (stretch == 0 && portable == 0)) continue;
        auto ratio = [memset](double t) { return t > 0 ? memset / t : 0.0; };
        std::printf("%-18s %8.1fus %12.1fus %8.3f %12.1fus %8.3f\n", c.name, memset / 1000, stretch / 1000, ratio(stretch), portable / 1000,
                    ratio(portable));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("BM_StretchDIBits/") + c.name).c_str(), BM_StretchDIBits, c);
        benchmark::RegisterBenchmark((std::string("BM_Memset/") + c.name).c_str(), BM_Memset, c);
        benchmark::RegisterBenchmark((std::string("BM_StretchDIBitsPortable/") + c.name).c_str(), BM_StretchDIBitsPortable, c);
    }
    bench::MedianReporter reporter;
    if (!bench::RunBenchmarks(argc, argv, reporter)) return 1;
    PrintRatios(reporter);
    return 0;
}
