// The film tool's choice of "RATE" chunk, checked against the loader
// itself: every period it can be asked for, every frame rate.
#include "film/film.h"
#include "film/film_writer.h"
#include "tools/kfm/film_rate.h"

#include <gtest/gtest.h>

namespace {

using film_writer::FilmChunk;
using film_writer::FilmRate;

// The period the loader gives a small film with this rate.
class LoadedPeriod {
public:
    LoadedPeriod()
    {
        film_writer::FilmDesc d = film_writer::MakeFilmDesc(1, 2, 1);
        d.colors = {{0, 0, 0}, {255, 255, 255}};
        d.frames = {film_writer::PackPixels({0, 1}, 2, 1, 1)};
        m_chunks = film_writer::FilmChunks(d);
    }

    int operator()(const FilmRate& rate)
    {
        std::vector<FilmChunk> chunks = m_chunks;
        chunks.insert(chunks.begin() + 1, FilmChunk{"RATE", film_writer::RatePayload(rate)});
        std::vector<uint8_t> image = film_writer::JoinChunks(chunks);
        CFilm film;
        if (!film.LoadFromMemory(image.data(), static_cast<DWORD>(image.size()))) return -1;
        return film.m_info.nPeriod;
    }

private:
    std::vector<FilmChunk> m_chunks;
};

TEST(KfmRate, EveryPeriodFrom1To65535LoadsAsAsked)
{
    LoadedPeriod loaded;
    int kinds[3] = {0, 0, 0};
    for (long period = 1; period <= 65535; period++) {
        auto rate = kfm::RateForPeriod(period);
        ASSERT_TRUE(rate.ok()) << period;
        ASSERT_EQ(loaded(rate.value()), period) << kfm::DescribeRate(rate.value());
        ASSERT_EQ(kfm::LoaderPeriod(rate.value()), period);
        ASSERT_EQ(rate.value().kind, period % 10 == 0 ? 0u : 2u) << period;
        kinds[rate.value().kind]++;
    }
    EXPECT_EQ(kinds[0], 6553);
    for (long bad : {0L, -5L, 65536L}) EXPECT_FALSE(kfm::RateForPeriod(bad).ok()) << bad;
}

TEST(KfmRate, EveryFrameRateFrom1To1000LoadsAsItsWholeMilliseconds)
{
    LoadedPeriod loaded;
    for (long fps = 1; fps <= 1000; fps++) {
        auto rate = kfm::RateForFps(fps);
        ASSERT_TRUE(rate.ok()) << fps;
        ASSERT_EQ(loaded(rate.value()), 1000 / fps) << fps;
        // Kind 0 where it says the same; else the rate itself.
        bool hundredths = 1000 % fps == 0 && (1000 / fps) % 10 == 0;
        ASSERT_EQ(rate.value().kind, hundredths ? 0u : 1u) << fps;
        if (!hundredths) {
            ASSERT_EQ(rate.value().value, uint32_t(fps));
        }
    }
    for (long bad : {0L, 1001L}) EXPECT_FALSE(kfm::RateForFps(bad).ok()) << bad;
}

TEST(KfmRate, TheLoadersPeriodOfRatesTheToolMeetsInFilms)
{
    // The check command reads rates with LoaderPeriod: it must agree with
    // the loader on every kind, including ones that wrap or give nothing.
    LoadedPeriod loaded;
    const FilmRate rates[] = {{0, 7, 0},       {0, 0x10007, 0}, {0, 6554, 0}, {1, 12, 0}, {1, 3, 0},  {1, 1001, 0},
                              {2, 1, 15},      {2, 2, 25},      {2, 100, 1},  {2, 1, 2000}, {1, 0, 0}, {2, 5, 0},
                              {7, 1, 1}};
    for (const FilmRate& r : rates) {
        long mine = kfm::LoaderPeriod(r);
        EXPECT_EQ(mine < 0 ? 125 : mine, loaded(r)) << kfm::DescribeRate(r);
    }
}

}  // namespace
