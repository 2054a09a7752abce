// The built-in film: a fish of eight 8-bit frames facing right, a few
// kilobytes, that loads and decodes like any film.
#include "film/film.h"
#include "film/film_file.h"
#include "res/builtin_film.h"

#include <gtest/gtest.h>

namespace {

TEST(BuiltinFilm, LoadsAndEveryFrameShowsAFishFacingRight)
{
    EXPECT_GT(g_builtinFilmSize, 1000u);
    EXPECT_LT(g_builtinFilmSize, 16384u);
    CFilm film;
    FilmFault fault = FILM_LOADED;
    ASSERT_TRUE(film.LoadFromMemory(g_builtinFilm, static_cast<DWORD>(g_builtinFilmSize), &fault)) << fault;
    EXPECT_EQ(film.m_info.nBitsPerPixel, 8);
    EXPECT_GE(film.m_info.nFrames, 8);
    EXPECT_EQ(film.m_info.cxSource, film.m_info.cxDisplay);
    EXPECT_GT(film.m_info.nPeriod, 0);

    const int w = film.m_info.cxSource, h = film.m_info.cySource;
    const int stride = (w + 3) & ~3;
    for (int16_t n = 0; n < film.m_info.nFrames; n++) {
        CDib& dib = film.GetFrame(n);
        ASSERT_NE(dib.m_pBits, nullptr);
        const RGBQUAD* slots = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<BYTE*>(dib.m_pInfo) + 40);
        // The edges are black, so the sprite melts into the black screen;
        // the eye (the brightest pixels) sits in the right half.
        int eyeX = -1, lit = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                BYTE v = dib.m_pBits[(h - 1 - y) * stride + x];
                const RGBQUAD& c = slots[v];
                if (v) lit++;
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                    EXPECT_EQ(v, 0) << "frame " << n << " at " << x << "," << y;
                }
                if (c.rgbRed > 240 && c.rgbGreen > 240 && c.rgbBlue > 230) eyeX = x;
            }
        EXPECT_GT(lit, w * h / 5) << "frame " << n;
        EXPECT_GT(eyeX, w / 2) << "frame " << n;
    }
}

}  // namespace
