// kfm sheet and kfm gif end to end: frames at their display size, on one
// picture or as an animation in the saver's order and timing.
#include "film/film_writer.h"
#include "tests/film/film_support.h"
#include "tests/film/kfm_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using film_writer::FilmDesc;
using kfm_test::KfmTool;
using kfm_test::Ran;

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    int count = 0;
};

// A 4-bit film of n frames, frame k all of pixel value k + 1.
FilmDesc SolidFilm(int frames, int cx, int cy, bool doubled)
{
    FilmDesc d = film_writer::MakeFilmDesc(4, cx, cy);
    d.colors = film_test::GreyColors(16);
    for (int k = 0; k < frames; k++)
        d.frames.push_back(film_writer::PackPixels(std::vector<uint8_t>(size_t(cx * cy), uint8_t(k + 1)), cx, cy, 4));
    if (doubled) {
        d.horizontalScale = d.verticalScale = 2;
        d.width = cx * 4;
        d.height = cy * 4;
    }
    return d;
}

TEST_F(KfmTool, SheetShowsEveryFrameAtItsDisplaySizeInAGridNumbered)
{
    struct Row {
        bool doubled;
        std::vector<std::string> columns;
        int perRow;
    } rows[] = {{false, {}, 2}, {false, {"--columns", "3"}, 3}, {true, {"--columns", "2"}, 2}, {false, {"--columns", "9"}, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.doubled ? "doubled" : "single");
        FilmDesc d = SolidFilm(3, 5, 3, r.doubled);
        std::vector<std::string> args = {"sheet", Film("solid.kfm", film_writer::WriteFilm(d)), dir.Path("sheet.png")};
        args.insert(args.end(), r.columns.begin(), r.columns.end());
        Ran ran = Run(args);
        ASSERT_EQ(ran.status, 0) << ran.err;
        kfm_test::Png p = kfm_test::ReadPng(dir.Path("sheet.png"));
        ASSERT_EQ(p.colorType, PNG_COLOR_TYPE_RGB);

        std::map<uint32_t, Box> boxes;
        std::map<uint32_t, int> others;
        for (int y = 0; y < p.height; y++) {
            for (int x = 0; x < p.width; x++) {
                const uint8_t* s = &p.pixels[size_t(y * p.width + x) * 3];
                uint32_t c = uint32_t(s[0]) << 16 | s[1] << 8 | s[2];
                Box& b = boxes[c];
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
                b.count++;
            }
        }
        int cx = r.doubled ? 10 : 5, cy = r.doubled ? 6 : 3;
        std::vector<Box> frame;
        for (int k = 0; k < 3; k++) {
            const auto& g = d.colors[size_t(k + 1)];
            uint32_t c = uint32_t(g.red) << 16 | g.green << 8 | g.blue;
            ASSERT_TRUE(boxes.count(c)) << k;
            Box b = boxes[c];
            EXPECT_EQ(b.right - b.left + 1, cx) << k;
            EXPECT_EQ(b.bottom - b.top + 1, cy) << k;
            EXPECT_EQ(b.count, cx * cy) << k << ": one solid rectangle";
            frame.push_back(b);
            boxes.erase(c);
        }
        // Reading order: frame 1 beside frame 0, or below it when the row is
        // full.
        EXPECT_EQ(frame[1].top, frame[0].top);
        EXPECT_GT(frame[1].left, frame[0].right);
        if (r.perRow == 2) {
            EXPECT_EQ(frame[2].left, frame[0].left);
            EXPECT_GT(frame[2].top, frame[0].bottom);
        } else {
            EXPECT_EQ(frame[2].top, frame[0].top);
            EXPECT_GT(frame[2].left, frame[1].right);
        }
        // Left: the dark grey background and the ink of the numbers, which
        // lies below the frames and differs from number to number.
        ASSERT_EQ(boxes.size(), 2u);
        ASSERT_TRUE(boxes.count(0x404040));
        uint32_t ink = boxes.begin()->first == 0x404040 ? std::next(boxes.begin())->first : boxes.begin()->first;
        auto label = [&](const Box& f) {
            std::set<std::pair<int, int>> dots;
            for (int y = f.bottom + 1; y < f.bottom + 16 && y < p.height; y++)
                for (int x = f.left; x < f.left + 8; x++) {
                    const uint8_t* s = &p.pixels[size_t(y * p.width + x) * 3];
                    if ((uint32_t(s[0]) << 16 | s[1] << 8 | s[2]) == ink) dots.insert({x - f.left, y - f.bottom});
                }
            return dots;
        };
        std::set<std::set<std::pair<int, int>>> labels;
        for (const Box& f : frame) {
            EXPECT_FALSE(label(f).empty());
            labels.insert(label(f));
        }
        EXPECT_EQ(labels.size(), 3u) << "0, 1 and 2 look different";
    }
}

TEST_F(KfmTool, GifIsTheFilmAtItsDisplaySizeInTheSaversOrderAndTiming)
{
    struct Row {
        bool pingPong, doubled;
        std::optional<film_writer::FilmRate> rate;
        std::vector<int> order;
        int delay;
        std::string out;
    } rows[] = {
        {true, true, std::nullopt, {0, 1, 2, 3, 2, 1}, 13,
         "note: GIF delays are in hundredths of a second: the period of 125 ms is written as 13 (130 ms)\n"},
        {false, false, film_writer::FilmRate{0, 7, 0}, {0, 1, 2, 3}, 7, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pingPong ? "ping-pong" : "loop");
        std::vector<std::vector<uint8_t>> pixels;
        FilmDesc d = film_test::RandomFilm(4, 5, 3, 4, 71, &pixels);
        d.pingPong = r.pingPong;
        d.rate = r.rate;
        int scale = r.doubled ? 2 : 1;
        if (r.doubled) {
            d.horizontalScale = d.verticalScale = 2;
            d.width = 20;
            d.height = 12;
        }
        Ran ran = Run({"gif", Film("anim.kfm", film_writer::WriteFilm(d)), dir.Path("anim.gif")});
        ASSERT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.out, r.out);
        kfm_test::Gif g = kfm_test::ReadGifFile(dir.Path("anim.gif"));
        EXPECT_EQ(g.width, 5 * scale);
        EXPECT_EQ(g.height, 3 * scale);
        EXPECT_TRUE(g.loops);
        ASSERT_EQ(g.colors.size(), 16u);
        for (size_t i = 0; i < 16; i++) {
            EXPECT_EQ(g.colors[i].Red, d.colors[i].red);
            EXPECT_EQ(g.colors[i].Green, d.colors[i].green);
            EXPECT_EQ(g.colors[i].Blue, d.colors[i].blue);
        }
        ASSERT_EQ(g.images.size(), r.order.size());
        for (size_t n = 0; n < r.order.size(); n++) {
            const kfm_test::GifImage& im = g.images[n];
            EXPECT_EQ(im.delay, r.delay);
            ASSERT_EQ(im.width, g.width);
            ASSERT_EQ(im.height, g.height);
            std::vector<uint8_t> want;
            for (int y = 0; y < g.height; y++)
                for (int x = 0; x < g.width; x++) want.push_back(pixels[size_t(r.order[n])][size_t(y / scale * 5 + x / scale)]);
            EXPECT_EQ(im.indices, want) << "image " << n << " is frame " << r.order[n];
        }
    }
}

TEST_F(KfmTool, SheetAndGifOfAFilmThatCannotBeUsedOrWritten)
{
    FilmDesc bad = film_test::RandomFilm(4, 4, 4, 1, 72);
    bad.depthExponent = bad.depthCorrection = 1;
    std::string twoBit = Film("twobit.kfm", film_writer::WriteFilm(bad));
    std::string good = Film("good.kfm", film_writer::WriteFilm(film_test::RandomFilm(1, 8, 2, 2, 73)));
    std::string nowhere = dir.Path("no/such/out");
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;
    } rows[] = {
        {{"sheet", twoBit, dir.Path("s.png")}, 1, "kfm: " + twoBit + ": 2 bits per pixel; a film has 1, 4 or 8\n"},
        {{"gif", twoBit, dir.Path("g.gif")}, 1, "kfm: " + twoBit + ": 2 bits per pixel; a film has 1, 4 or 8\n"},
        {{"sheet", good, nowhere}, 1, "kfm: " + nowhere + ": cannot write: No such file or directory\n"},
        {{"gif", good, nowhere}, 1, "kfm: " + nowhere + ": cannot write: No such file or directory\n"},
        {{"sheet", good, dir.Path("s.png"), "--columns", "0"}, 2, ""},
        {{"gif", good}, 2, ""},
    };
    for (const Row& r : rows) {
        Ran ran = Run(r.args);
        EXPECT_EQ(ran.status, r.status) << r.args[0] << " " << r.args.back();
        if (r.err.empty())
            EXPECT_NE(ran.err, "");
        else
            EXPECT_EQ(ran.err, r.err);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("s.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("g.gif")));
}

}  // namespace
