// StretchDIBits against pixels worked out by hand, as rows that run against
// the layer on Linux (its screen of 320 x 200) and, in the Windows build,
// against the system's GDI drawing on a bitmap of the same size.
#include "tests/platform/dib_maker.h"
#ifdef _WIN32
#include "platform/win32/probe.h"
#include "tests/platform/message_log.h"
#else
#include "platform/gdi/screen.h"
#include "tests/platform/layer_fixture.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vistrane_test {
namespace {

// A screen of 320 x 200 to draw on and read back.
struct TestScreen {
#ifdef _WIN32
    void* surface = w16::probe::MakeSurface(320, 200);
    HDC dc = reinterpret_cast<HDC>(surface);
    ~TestScreen() { w16::probe::FreeSurface(surface); }
    uint32_t Pixel(int x, int y) const { return w16::probe::SurfacePixel(surface, x, y); }
    void Show() {}
#else
    HDC dc = GetDC(nullptr);
    ~TestScreen() { ReleaseDC(nullptr, dc); }
    uint32_t Pixel(int x, int y) const { return headless::Pixel(x, y); }
    void Show() { gdi::PresentScreen(); }
#endif

    void Clear(uint32_t color)
    {
        HBRUSH b = CreateSolidBrush(RGB(color >> 16, (color >> 8) & 0xFF, color & 0xFF));
        RECT all{0, 0, 320, 200};
        FillRect(dc, &all, b);
        DeleteObject(b);
        Show();
    }

    // The screen at (x0, y0): a colour index per pixel, -1 for untouched,
    // -2 for black.
    void ExpectArea(int x0, int y0, const std::vector<std::vector<int>>& want, const std::string& what)
    {
        Show();
        for (size_t y = 0; y < want.size(); y++)
            for (size_t x = 0; x < want[y].size(); x++) {
                int v = want[y][x];
                uint32_t expected = v == -1 ? kBackground : v == -2 ? 0u : ColorOf(v);
                EXPECT_EQ(Pixel(x0 + static_cast<int>(x), y0 + static_cast<int>(y)), expected)
                    << what << " at (" << x0 + static_cast<int>(x) << ", " << y0 + static_cast<int>(y) << ")";
            }
    }
};

#ifdef _WIN32
using StretchRows = ::testing::Test;
#else
using StretchRows = LayerTest;
#endif

TEST_F(StretchRows, StretchDIBitsPixels)
{
    struct Row {
        const char* what;
        int depth;
        std::vector<std::vector<int>> src;
        bool topDown;
        int x, y, w, h, sx, sy, sw, sh;
        int ax, ay;  // where the expected area starts
        std::vector<std::vector<int>> want;
        int colors = 0;
        // The system's answer where it differs (platform/API.md,
        // "Differences"): its pixels, and the lines it reports.
        std::vector<std::vector<int>> windows = {};
        int windowsLines = -1;
    };
    const Row rows[] = {
        {"8-bit bottom-up", 8, k3x2, false, 10, 20, 3, 2, 0, 0, 3, 2, 9, 19, {{-1, -1, -1, -1, -1}, {-1, 1, 2, 3, -1}, {-1, 4, 5, 6, -1}, {-1, -1, -1, -1, -1}}},
        {"8-bit top-down", 8, k3x2, true, 10, 20, 3, 2, 0, 0, 3, 2, 10, 20, {{1, 2, 3}, {4, 5, 6}}},
        {"4-bit, odd width", 4, {{1, 2, 15}, {0, 9, 10}}, false, 0, 0, 3, 2, 0, 0, 3, 2, 0, 0, {{1, 2, 15, -1}, {0, 9, 10, -1}}},
        {"1-bit across a byte", 1, {{1, 0, 1, 1, 0, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1, 1, 1, 0, 1}}, false, 5, 5, 10, 2, 0, 0, 10, 2, 5, 5,
         {{1, 0, 1, 1, 0, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1, 1, 1, 0, 1}}},
        {"2x stretch", 8, {{1, 2}, {3, 4}}, false, 0, 0, 4, 4, 0, 0, 2, 2, 0, 0, {{1, 1, 2, 2, -1}, {1, 1, 2, 2, -1}, {3, 3, 4, 4, -1}, {3, 3, 4, 4, -1}, {-1, -1, -1, -1, -1}}},
        // The system samples each destination pixel's centre when it
        // stretches, and when it shrinks it ANDs the pixels that go
        // (BLACKONWHITE, a context's first stretch mode).
        {"3 to 5 columns", 8, {{1, 2, 3}}, false, 0, 0, 5, 1, 0, 0, 3, 1, 0, 0, {{1, 1, 2, 2, 3}}, 0, {{1, 1, 2, 3, 3}}},
        {"4 to 2 columns", 8, {{1, 2, 3, 4}}, false, 0, 0, 2, 1, 0, 0, 4, 1, 0, 0, {{1, 3, -1}}, 0, {{0, 0, -1}}},
        {"mirrored", 8, k3x2, false, 12, 20, -3, 2, 0, 0, 3, 2, 9, 20, {{-1, 3, 2, 1, -1}, {-1, 6, 5, 4, -1}}},
        {"upside down", 8, k3x2, false, 10, 21, 3, -2, 0, 0, 3, 2, 10, 20, {{4, 5, 6}, {1, 2, 3}}},
        // For part of a DIB the system reports the DIB's lines, and it
        // counts a top-down DIB's source rows from the bottom as well.
        {"source part, bottom-up", 8, k3x2, false, 0, 0, 2, 1, 1, 0, 2, 1, 0, 0, {{5, 6, -1}}, 0, {}, 2},
        {"source part, top-down", 8, k3x2, true, 0, 0, 2, 1, 1, 0, 2, 1, 0, 0, {{2, 3, -1}}, 0, {{5, 6, -1}}, 2},
        {"source past the DIB", 8, k3x2, true, 0, 0, 4, 1, 0, 0, 4, 1, 0, 0, {{1, 2, 3, -1}}, 0, {}, 2},
        {"value past the colour table", 8, {{0, 1, 2}}, false, 0, 0, 3, 1, 0, 0, 3, 1, 0, 0, {{0, 1, -2}}, 2},
        {"clipped left", 8, k3x2, false, -1, 10, 3, 2, 0, 0, 3, 2, 0, 10, {{2, 3, -1}, {5, 6, -1}}},
        {"clipped right", 8, k3x2, false, 318, 10, 3, 2, 0, 0, 3, 2, 317, 10, {{-1, 1, 2}, {-1, 4, 5}}},
        {"clipped top", 8, k3x2, false, 10, -1, 3, 2, 0, 0, 3, 2, 10, 0, {{4, 5, 6}, {-1, -1, -1}}},
        {"clipped bottom", 8, k3x2, false, 10, 199, 3, 2, 0, 0, 3, 2, 10, 198, {{-1, -1, -1}, {1, 2, 3}}},
        {"mirrored, clipped left", 8, k3x2, false, 1, 10, -3, 2, 0, 0, 3, 2, 0, 10, {{2, 1, -1}, {5, 4, -1}}},
        {"mirrored, clipped right", 8, k3x2, false, 320, 10, -3, 2, 0, 0, 3, 2, 317, 10, {{-1, 3, 2}, {-1, 6, 5}}},
    };
    TestScreen screen;
    HDC dc = screen.dc;
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row& r = rows[i];
        screen.Clear(kBackground);
        Dib d = MakeDib(r.depth, r.src, r.topDown, r.colors);
        int lines = StretchDIBits(dc, r.x, r.y, r.w, r.h, r.sx, r.sy, r.sw, r.sh, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
#ifdef _WIN32
        const auto& want = r.windows.empty() ? r.want : r.windows;
        int wantLines = r.windowsLines >= 0 ? r.windowsLines : std::abs(r.sh);
#else
        const auto& want = r.want;
        int wantLines = std::abs(r.sh);
#endif
        EXPECT_EQ(lines, wantLines) << "row " << i << " " << r.what;
        screen.ExpectArea(r.ax, r.ay, want, "row " + std::to_string(i) + " " + r.what);
    }
}


}  // namespace
}  // namespace vistrane_test
