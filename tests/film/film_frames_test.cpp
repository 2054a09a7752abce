// Frames: writer -> loader -> decoder round trips, GetFrame and its trace,
// frames that cannot be decoded, and what a film gives back when it goes.
#include "film/film.h"
#include "film/lzw_encode.h"
#include "tests/film/film_support.h"
#include "tests/support/gdi_probe.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using film_test::LoadImage;
using film_test::Pixels;
using film_test::TraceWatch;
using film_writer::FilmDesc;

// RandomFilm hands back one byte per pixel, top row first, and Pixels reads the bitmap in the same
// layout, skipping the padding at the end of each row. The two vectors can therefore be compared
// directly, whatever the depth.
TEST(FilmFrames, RoundTripsAtEveryDepthAndWidth)
{
    struct Row {
        int depth, cx, cy, frames;
    } rows[] = {
        {1, 13, 7, 3},  // rowbytes 2, stride 4
        {1, 72, 3, 2},  // rowbytes 9, stride 12
        {1, 32, 2, 1},
        {4, 7, 5, 3},   // rowbytes 4, no padding
        {4, 9, 4, 2},   // rowbytes 5, stride 8
        {8, 3, 6, 3},   // rowbytes 3, stride 4
        {8, 61, 47, 2}, // long enough for 12-bit codes
        {8, 1, 1, 1},
        {1, 1, 1, 2},
    };
    for (const Row& r : rows) {
        std::vector<std::vector<uint8_t>> pixels;
        // The seed comes from the width, so a failing row fails with the same pixels on the next
        // run.
        FilmDesc d = film_test::RandomFilm(r.depth, r.cx, r.cy, r.frames, 100u + r.cx, &pixels);
        ASSERT_EQ(film_writer::FilmDescProblem(d), "");
        CFilm film;
        ASSERT_TRUE(LoadImage(film, film_writer::WriteFilm(d)));
        ASSERT_EQ(film.m_info.nFrames, r.frames);
        // Backwards, so that every frame replaces another.
        for (int16_t n = static_cast<int16_t>(r.frames - 1); n >= 0; n--) {
            CDib& dib = film.GetFrame(n);
            ASSERT_NE(dib.m_pBits, nullptr);
            EXPECT_EQ(Pixels(dib), pixels[n]) << r.depth << " bits, " << r.cx << " x " << r.cy << ", frame " << n;
        }
        EXPECT_EQ(film.m_dib.m_pInfo->biBitCount, r.depth);
        // The bitmap refers to the film's own colour table through a pointer, not to a copy of it.
        EXPECT_EQ(film.m_dib.m_pColorTable, &film.m_colorTable);
    }
}

TEST(FilmFrames, OneFramePingPongFilmWithShifts)
{
    std::vector<std::vector<uint8_t>> pixels;
    FilmDesc d = film_test::RandomFilm(8, 40, 30, 1, 11, &pixels);
    d.pingPong = true;
    d.horizontalScale = 1;  // units are half pixels across
    d.verticalScale = 2;    // quarter pixels down, drawn twice as tall
    d.width = 80;
    d.height = 120;
    // Kind 1 counts frames per second: 1000 / 25 gives the period of 40 expected below.
    d.rate = film_writer::FilmRate{1, 25, 0};
    CFilm film;
    ASSERT_TRUE(LoadImage(film, film_writer::WriteFilm(d)));
    EXPECT_EQ(film.m_info.bPingPong, 1);
    EXPECT_EQ(film.m_info.nFrames, 1);
    EXPECT_EQ(film.m_info.nPeriod, 40);
    // 80 shifted right by 1 is 40 source pixels, shown as they are. 120 shifted right by 2 is 30
    // source rows, doubled to 60 for display.
    EXPECT_EQ(film.m_info.cxDisplay, 40);
    EXPECT_EQ(film.m_info.cyDisplay, 60);
    CDib& dib = film.GetFrame(0);
    EXPECT_EQ(Pixels(dib), pixels[0]);
    // Drawn at another size in one direction: both fields are worked out.
    EXPECT_EQ(dib.m_pInfo->biXPelsPerMeter, 3782);
    // Each source row is drawn twice as tall, so the vertical density is half the horizontal one:
    // 3782 / 2 = 1891.
    EXPECT_EQ(dib.m_pInfo->biYPelsPerMeter, 1891);
}

TEST(FilmFrames, BaseColourFilmGivesItsBitmapTheExpandedColours)
{
    FilmDesc d = film_test::RandomFilm(8, 4, 4, 1, 12);
    // Without bit 0x80 in the flags an 8-bit film lists 16 base colours, which loading expands to
    // 256. The list is cut to match.
    d.colorFlags = 0;
    d.colors.resize(16);
    d.colors[3] = {0x33, 0x33, 0x33};
    CFilm film;
    ASSERT_TRUE(LoadImage(film, film_writer::WriteFilm(d)));
    CDib& dib = film.GetFrame(0);
    // The colour slots begin right after the 40-byte info header.
    auto* slots = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<BYTE*>(dib.m_pInfo) + 40);
    // Slot 0x53 is built from base colour 3, and its high digit 5 sets bits 4 and 6. These raise
    // red and green by 0x88, so 0x33 becomes 0xBB, while blue stays at 0x33.
    EXPECT_EQ(slots[0x53].rgbRed, 0xBB);
    EXPECT_EQ(slots[0x53].rgbGreen, 0xBB);
    EXPECT_EQ(slots[0x53].rgbBlue, 0x33);
}

TEST(FilmFrames, GetFrameDecodesOnlyAFrameOtherThanTheLastOne)
{
    FilmDesc d = film_test::RandomFilm(4, 6, 6, 5, 13);
    CFilm film;
    ASSERT_TRUE(LoadImage(film, film_writer::WriteFilm(d)));
    {
        // Each watch gets its own scope because its destructor switches tracing off and removes
        // the sink. The next watch then starts with an empty list.
        TraceWatch watch(trace::Film);
        film.GetFrame(2);
        film.GetFrame(2);
        EXPECT_EQ(watch.Decodes(), (std::vector<bool>{true, false}));
        ASSERT_EQ(watch.Lines().size(), 2u);
        // The pattern fixes the names and order of the fields; only the time may vary.
        std::regex line(R"(\{"ch":"film","fn":"GetFrame","t":[0-9]+,"n":2,"decoded":(true|false)\})");
        EXPECT_TRUE(std::regex_match(watch.Lines()[0], line)) << watch.Lines()[0];
        EXPECT_TRUE(std::regex_match(watch.Lines()[1], line)) << watch.Lines()[1];
    }
    {
        TraceWatch watch(trace::Film);
        film.GetFrame(3);
        film.GetFrame(4);
        // Only the last frame is remembered, so going back to 3 after 4 decodes it again.
        film.GetFrame(3);
        EXPECT_EQ(watch.Decodes(), (std::vector<bool>{true, true, true}));
    }
    EXPECT_EQ(film.m_nCurrentFrame, 3);
}

// A frame number the film does not have changes nothing, and creates no
// bitmap.
TEST(FilmFrames, FrameNumbersOutsideTheFilm)
{
    FilmDesc d = film_test::RandomFilm(8, 3, 3, 2, 14);
    CFilm film;
    ASSERT_TRUE(LoadImage(film, film_writer::WriteFilm(d)));
    TraceWatch watch(trace::Film);
    // The film has frames 0 and 1, so 2 is the first number past the end. The other values are -1
    // and both ends of the 16-bit range. -1 also equals the initial m_nCurrentFrame, yet it must
    // not pass for a frame already shown.
    for (int16_t n : {int16_t(-1), int16_t(2), int16_t(32767), int16_t(-32768)}) {
        EXPECT_EQ(film.GetFrame(n).m_pBits, nullptr) << n;
        EXPECT_EQ(film.m_nCurrentFrame, -1) << n;
    }
    film.GetFrame(1);
    std::vector<uint8_t> before = Pixels(film.m_dib);
    film.GetFrame(5);
    EXPECT_EQ(film.m_nCurrentFrame, 1);
    EXPECT_EQ(Pixels(film.m_dib), before);
    // Refused numbers are traced too: four from the loop, then the decode of frame 1, then the
    // refused 5.
    EXPECT_EQ(watch.Decodes(), (std::vector<bool>{false, false, false, false, true, false}));
}

// A frame that cannot be decoded leaves the previous picture, and counts as
// the current frame all the same.
TEST(FilmFrames, UndecodableFrameKeepsThePreviousPicture)
{
    std::vector<std::vector<uint8_t>> pixels;
    FilmDesc d = film_test::RandomFilm(4, 8, 4, 2, 15, &pixels);
    std::vector<std::vector<uint8_t>> records = {film_writer::FrameRecord(d.frames[0])};
    film_writer::LzwBitWriter bad;
    // The bad code follows a good one, so the stream fails part of the way through and not at its
    // start.
    bad.Put(256, 9);
    bad.Put(65, 9);
    bad.Put(300, 9);  // not yet defined
    bad.Put(256, 9);
    records.push_back(film_writer::RecordFromStream(bad.Bytes()));
    // A frame of 8 x 4 pixels at 4 bits needs 16 bytes; this stream gives 3.
    records.push_back(film_writer::RecordFromStream(film_writer::LzwEncode(std::vector<uint8_t>(3, 0))));  // too short
    auto chunks = film_writer::FilmChunks(d);
    // The hand-made records take the place of the frames in d. This relies on FilmChunks putting
    // the ACEF chunk first.
    chunks[0].payload = film_writer::AcefPayload(d, records);
    CFilm film;
    ASSERT_TRUE(LoadImage(film, film_writer::JoinChunks(chunks)));
    // Indexing looks at record sizes and not at the streams, so both bad records count as frames.
    ASSERT_EQ(film.m_info.nFrames, 3);
    EXPECT_EQ(Pixels(film.GetFrame(0)), pixels[0]);
    for (int16_t n : {int16_t(1), int16_t(2)}) {
        EXPECT_EQ(Pixels(film.GetFrame(n)), pixels[0]) << n;
        EXPECT_EQ(film.m_nCurrentFrame, n);
    }
    TraceWatch watch(trace::Film);
    film.GetFrame(2);
    EXPECT_EQ(watch.Decodes(), (std::vector<bool>{false})) << "no retry";
}

// A decoded stream longer than the frame leaves its last bytes in the
// bitmap.
TEST(FilmFrames, LongerStreamKeepsItsLastRows)
{
    FilmDesc d = film_writer::MakeFilmDesc(8, 2, 2);
    d.colors = film_test::GreyColors(256);
    // A 2 x 2 frame at 8 bits holds 4 bytes, but this stream has 8. The four nines must give way
    // to 1, 2, 3, 4.
    d.frames.push_back({9, 9, 9, 9, 1, 2, 3, 4});
    CFilm film;
    ASSERT_TRUE(LoadImage(film, film_writer::WriteFilm(d)));
    EXPECT_EQ(Pixels(film.GetFrame(0)), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(FilmFrames, FilmGivesBackEverythingItTook)
{
    // Both the object count and the watch start before the film exists, and the inner scope
    // destroys the film while the watch still listens.
    size_t objects = test_support::LiveGdiObjects();
    TraceWatch watch(trace::Mem);
    {
        FilmDesc d = film_test::RandomFilm(8, 17, 9, 3, 16);
        CFilm film;
        ASSERT_TRUE(LoadImage(film, film_writer::WriteFilm(d)));
        film.GetFrame(0);
        film.GetFrame(2);
        ASSERT_NE(film.m_colorTable.GetPalette(), nullptr);
        // The one extra object is the palette that GetPalette made. Two frames were decoded, yet
        // there is still a single bitmap block.
        EXPECT_EQ(test_support::LiveGdiObjects(), objects + 1);
        EXPECT_EQ(watch.LiveBlocks().size(), 4u) << "header copy, index, colours and bitmap; no work table";
    }
    EXPECT_EQ(watch.LiveBlocks(), std::vector<std::string>{});
    EXPECT_EQ(test_support::LiveGdiObjects(), objects);
}

}  // namespace
