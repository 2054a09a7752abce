// The display's scale: which factor the desktop's settings give, and the
// program's pixels enlarged into blocks of device pixels.
#include "platform/backend/display_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace {

TEST(DisplayScale, ScalesByName)
{
    struct Row {
        const char* text;
        int scale;  // 0: none
    };
    const Row rows[] = {
        /* 0 */ {"1", 1},  /* 1 */ {"2", 2},  /* 2 */ {"8", 8},   /* 3 */ {" 3 ", 0}, /* 4 */ {"0", 0},
        /* 5 */ {"9", 0},  /* 6 */ {"", 0},   /* 7 */ {"2x", 0},  /* 8 */ {"-1", 0},  /* 9 */ {"1.5", 0},
        /* 10 */ {"12", 0}, /* 11 */ {"two", 0},
    };
    for (size_t i = 0; i < std::size(rows); i++)
        EXPECT_EQ(backend::ParseScale(rows[i].text).value_or(0), rows[i].scale) << "row " << i << ": \"" << rows[i].text << "\"";
}

TEST(DisplayScale, ScaleOfAResolution)
{
    struct Row {
        double dpi;
        int scale;
    };
    const Row rows[] = {
        /* 0 */ {96, 1},    /* 1 */ {192, 2}, /* 2 */ {144, 2}, /* 3 */ {143, 1},     /* 4 */ {120, 1},
        /* 5 */ {288, 3},   /* 6 */ {240, 3}, /* 7 */ {0, 1},   /* 8 */ {-192, 1},    /* 9 */ {10000, 8},
        /* 10 */ {NAN, 1}, /* 11 */ {40, 1},
    };
    for (size_t i = 0; i < std::size(rows); i++) EXPECT_EQ(backend::ScaleOfDpi(rows[i].dpi), rows[i].scale) << "row " << i;
}

// The X desktop's scale: Xft.dpi among the server's resources, else
// GDK_SCALE, else 1.
TEST(DisplayScale, TheX11DesktopsScale)
{
    struct Row {
        const char* resources;
        const char* gdkScale;  // NULL: not set
        int scale;
    };
    const Row rows[] = {
        /* 0 */ {"Xft.dpi:\t192\n", nullptr, 2},
        /* 1 */ {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", nullptr, 2},
        /* 2 */ {"Xft.dpi:\t96\n", "2", 1},  // Xft.dpi comes first
        /* 3 */ {"Xft.dpi: 288.0", nullptr, 3},
        /* 4 */ {"Xft.dpi:\t96\nXft.dpi:\t192\n", nullptr, 2},  // the last one counts
        /* 5 */ {"Xft.dpi:\tlarge\n", "3", 3},
        /* 6 */ {"Xft.dpiX:\t192\n*dpi:\t192\nXcursor.size:\t48\n", nullptr, 1},
        /* 7 */ {"", "2", 2},
        /* 8 */ {"", "1.5", 1},
        /* 9 */ {"", "0", 1},
        /* 10 */ {"", "20", 8},
        /* 11 */ {"", "", 1},
        /* 12 */ {"", nullptr, 1},
        /* 13 */ {"Xft.dpi:\t0\n", nullptr, 1},
    };
    for (size_t i = 0; i < std::size(rows); i++)
        EXPECT_EQ(backend::X11DesktopScale(rows[i].resources, rows[i].gdkScale), rows[i].scale) << "row " << i;
    EXPECT_FALSE(backend::XftDpi("Xft.rgba:\trgb\n"));
    EXPECT_EQ(backend::XftDpi("Xft.dpi:\t120\n").value_or(0), 120);
}

// Positions left of or above the screen stay in their block.
TEST(DisplayScale, DivisionRoundsDown)
{
    const int rows[][3] = {{5, 2, 2}, {4, 2, 2}, {0, 3, 0}, {-1, 2, -1}, {-2, 2, -1}, {-3, 2, -2}, {-6, 3, -2}, {-7, 3, -3}};
    for (size_t i = 0; i < std::size(rows); i++) EXPECT_EQ(backend::FloorDiv(rows[i][0], rows[i][1]), rows[i][2]) << "row " << i;
}

// Every device pixel takes the program's pixel whose block it is in; the
// destination's padding and the source's beyond the block stay as they
// were.
TEST(DisplayScale, PixelsBecomeBlocks)
{
    constexpr int kW = 3, kH = 2, kStride = 5;
    constexpr uint32_t kPoison = 0xDEADBEEF;
    std::vector<uint32_t> from(kStride * kH, kPoison);
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) from[static_cast<size_t>(y * kStride + x)] = 0x010000u * static_cast<uint32_t>(y + 1) + static_cast<uint32_t>(x);
    for (int s : {1, 2, 3}) {
        const int toStride = kW * s + 2;
        std::vector<uint32_t> to(static_cast<size_t>(toStride * (kH * s + 1)), kPoison);
        backend::ScalePixels(from.data(), kStride, kW, kH, s, to.data(), static_cast<size_t>(toStride));
        for (int y = 0; y < kH * s + 1; y++)
            for (int x = 0; x < toStride; x++) {
                uint32_t want = x < kW * s && y < kH * s ? from[static_cast<size_t>((y / s) * kStride + x / s)] : kPoison;
                ASSERT_EQ(to[static_cast<size_t>(y * toStride + x)], want) << "scale " << s << " at " << x << "," << y;
            }
    }
    backend::Rect r = backend::ScaleRect({1, 2, 4, 6}, 3);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 12);
    EXPECT_EQ(r.bottom, 18);
}

}  // namespace
