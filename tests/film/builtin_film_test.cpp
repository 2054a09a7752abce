// The films our own code draws: the built-in one (a jellyfish, compiled
// into the program) and those installed with it (the goldfish, a coin, a
// balloon). Each loads and decodes like any film, a few kilobytes, black at
// its edges so that it melts into the black screen, and animated; those
// without a front (all but the goldfish, which faces right) look alike
// mirrored, so that they look right whichever way they travel.
#include "film/film.h"
#include "film/film_file.h"
#include "res/builtin_film.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Expected {
    const char* name;
    int width, height, depth, frames, period;
    bool facing;  // it has a front, and so a side it faces
};

// How far the film's picture, taken over its whole cycle (how often each
// pixel is lit), is from its own mirror image: the share of that picture
// that differs from the picture mirrored. A thing without a front that
// sways or turns both ways comes out alike; one that faces a way does not.
double MirrorDifference(CFilm& film)
{
    const int w = film.m_info.cxSource, h = film.m_info.cySource, depth = film.m_info.nBitsPerPixel;
    const int stride = ((w * depth + 31) & ~31) / 8;
    std::vector<int> lit(static_cast<size_t>(w) * h);
    for (int16_t n = 0; n < film.m_info.nFrames; n++) {
        const CDib& dib = film.GetFrame(n);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int bit = x * depth;
                if ((dib.m_pBits[y * stride + bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)) lit[static_cast<size_t>(y) * w + x]++;
            }
    }
    long all = 0, differs = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            all += lit[static_cast<size_t>(y) * w + x];
            differs += std::abs(lit[static_cast<size_t>(y) * w + x] - lit[static_cast<size_t>(y) * w + (w - 1 - x)]);
        }
    return all ? 0.5 * static_cast<double>(differs) / all : 1.0;
}

TEST(OurFilms, LoadAnimateFadeAtTheEdgesAndLookAlikeMirroredUnlessTheyFaceAWay)
{
    const Expected films[] = {
        {"built-in", 96, 64, 4, 6, 125, false},
        {"goldfish.kfm", 80, 48, 8, 8, 100, true},
        {"coin.kfm", 64, 64, 4, 12, 83, false},
        {"balloon.kfm", 64, 96, 4, 8, 125, false},
    };
    for (const Expected& e : films) {
        SCOPED_TRACE(e.name);
        std::string image = std::string(e.name) == "built-in"
                                ? std::string(reinterpret_cast<const char*>(g_builtinFilm), g_builtinFilmSize)
                                : vistrane_test::ReadFile(std::string(FILMS_DIR) + "/" + e.name);
        // About the goldfish's 5276 bytes, each.
        EXPECT_GT(image.size(), 1000u);
        EXPECT_LT(image.size(), 6000u);
        CFilm film;
        FilmFault fault = FILM_LOADED;
        ASSERT_TRUE(film.LoadFromMemory(reinterpret_cast<const BYTE*>(image.data()), static_cast<DWORD>(image.size()), &fault))
            << fault;
        const FilmInfo& i = film.m_info;
        EXPECT_EQ(std::vector<int>({i.cxDisplay, i.cyDisplay, i.cxSource, i.cySource, i.nBitsPerPixel, i.nFrames, i.nPeriod}),
                  std::vector<int>({e.width, e.height, e.width, e.height, e.depth, e.frames, e.period}));

        const int w = i.cxSource, h = i.cySource, stride = ((w * i.nBitsPerPixel + 31) & ~31) / 8;
        std::vector<std::vector<BYTE>> frames;
        for (int16_t n = 0; n < i.nFrames; n++) {
            CDib& dib = film.GetFrame(n);
            ASSERT_NE(dib.m_pBits, nullptr);
            frames.emplace_back(dib.m_pBits, dib.m_pBits + stride * h);
            const std::vector<BYTE>& rows = frames.back();
            // The outermost pixels are black; a part of the frame is not
            // (the coin seen edge on is a thin band).
            long lit = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    int bit = x * i.nBitsPerPixel;
                    int v = (rows[y * stride + bit / 8] >> (8 - i.nBitsPerPixel - bit % 8)) & ((1 << i.nBitsPerPixel) - 1);
                    if (v) lit++;
                    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                        EXPECT_EQ(v, 0) << "frame " << n << " at " << x << "," << y;
                    }
                }
            EXPECT_GT(lit, w * h / 20) << "frame " << n;
            if (n > 0) {
                EXPECT_NE(frames[n], frames[n - 1]) << "frame " << n << " moves on from the one before";
            }
        }
        double difference = MirrorDifference(film);
        if (e.facing) {
            EXPECT_GT(difference, 0.15);
        } else {
            EXPECT_LT(difference, 0.1);
        }
    }
}

}  // namespace
