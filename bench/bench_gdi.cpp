// The layer's drawing and presenting: StretchDIBits of a film-sized frame,
// and presenting one tick's dirty rectangles on screens of growing size.
#include "platform/backend/headless/headless.h"
#include "platform/gdi/screen.h"
#include "platform/win.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

struct Frame {
    std::vector<uint8_t> header;
    std::vector<uint8_t> bits;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

// An 8-bit bottom-up frame with a 256-colour table and a pattern of values.
Frame MakeFrame(int w, int h)
{
    Frame f;
    f.header.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bh = reinterpret_cast<BITMAPINFOHEADER*>(f.header.data());
    *bh = {sizeof(BITMAPINFOHEADER), w, h, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    auto* colors = reinterpret_cast<RGBQUAD*>(f.header.data() + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < 256; i++) colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
    size_t stride = static_cast<size_t>((w * 8 + 31) / 32 * 4);
    f.bits.resize(stride * static_cast<size_t>(h));
    for (size_t i = 0; i < f.bits.size(); i++) f.bits[i] = static_cast<uint8_t>(i * 31 + i / stride);
    return f;
}

void BM_StretchDIBits8Bit320x256To640x512(benchmark::State& state)
{
    headless::Reset();
    headless::SetScreenSize(1024, 768);
    Frame f = MakeFrame(320, 256);
    HDC dc = GetDC(nullptr);
    for (auto _ : state) {
        int lines = StretchDIBits(dc, 100, 100, 640, 512, 0, 0, 320, 256, f.bits.data(), f.Info(), DIB_RGB_COLORS, SRCCOPY);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * 640 * 512);
    state.counters["output_pixels_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 640 * 512, benchmark::Counter::kIsRate);
    ReleaseDC(nullptr, dc);
    headless::Reset();
}
BENCHMARK(BM_StretchDIBits8Bit320x256To640x512);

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

}  // namespace

BENCHMARK_MAIN();
