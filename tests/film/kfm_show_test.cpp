// kfm sheet and kfm gif end to end: frames at their display size, on one
// picture or as an animation in the saver's order and timing.
#include "film/film_writer.h"
#include "tests/film/film_support.h"
#include "tests/film/kfm_support.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <random>
#include <set>

namespace {

using film_writer::FilmDesc;
using kfm_test::KfmTool;
using kfm_test::Ran;

// Starts inside out, so the first pixel seen sets all four sides through min and max. Both ends
// are inclusive: a width is right - left + 1. The count equals width times height only when the
// colour fills its bounding box without holes.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    int count = 0;
};

// A 4-bit film of n frames, frame k all of pixel value k + 1.
FilmDesc SolidFilm(int frames, int cx, int cy, bool doubled)
{
    // Frame k is filled with k + 1, so value 0 appears in no frame, and at 4 bits at most 15
    // frames get values of their own.
    FilmDesc d = film_writer::MakeFilmDesc(4, cx, cy);
    d.colors = film_test::GreyColors(16);
    for (int k = 0; k < frames; k++)
        d.frames.push_back(film_writer::PackPixels(std::vector<uint8_t>(size_t(cx * cy), uint8_t(k + 1)), cx, cy, 4));
    // Doubling makes a frame of 5 x 3 show as 10 x 6, and the film's own area is set to twice
    // that, 20 x 12.
    if (doubled) {
        d.horizontalScale = d.verticalScale = 2;
        d.width = cx * 4;
        d.height = cy * 4;
    }
    return d;
}

// Finds each frame on the sheet by its colour alone: every pixel is sorted into a bounding box per
// colour, the three frame colours are checked and taken out, and what remains must be exactly the
// background and the ink.
TEST_F(KfmTool, SheetShowsEveryFrameAtItsDisplaySizeInAGridNumbered)
{
    // Frames of 5 x 3 (or 10 x 6 doubled) at the scale asked for.
    struct Row {
        bool doubled;
        std::vector<std::string> options;
        // Three frames with no --columns make a grid 2 wide, and --columns 9 is cut down to the 3
        // frames there are.
        int perRow;
        // Already scaled and rounded down: 3/4 of 10 x 6 is 7.5 x 4.5, which gives 7 x 4.
        int cx, cy;  // a frame on the sheet
        // The scale as the tool prints it, a reduced fraction: 0.5 is reported as 1/2.
        std::string scale;
    } rows[] = {{false, {}, 2, 5, 3, "1"},
                {false, {"--columns", "3"}, 3, 5, 3, "1"},
                {true, {"--columns", "2"}, 2, 10, 6, "1"},
                {false, {"--columns", "9"}, 3, 5, 3, "1"},
                {false, {"--scale", "2"}, 2, 10, 6, "2"},
                {true, {"--scale", "0.5", "--columns", "3"}, 3, 5, 3, "1/2"},
                {true, {"--scale", "3/4"}, 2, 7, 4, "3/4"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.doubled ? "doubled" : "single");
        FilmDesc d = SolidFilm(3, 5, 3, r.doubled);
        std::vector<std::string> args = {"sheet", Film("solid.kfm", film_writer::WriteFilm(d)), dir.Path("sheet.png")};
        args.insert(args.end(), r.options.begin(), r.options.end());
        Ran ran = Run(args);
        ASSERT_EQ(ran.status, 0) << ran.err;
        kfm_test::Png p = kfm_test::ReadPng(dir.Path("sheet.png"));
        // The scan below steps three bytes a pixel, so it must stop here if the picture is of
        // another colour type.
        ASSERT_EQ(p.colorType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(ran.out, dir.Path("sheet.png") + ": 3 frames at a scale of " + r.scale + ", " + std::to_string(r.cx) +
                               " x " + std::to_string(r.cy) + " pixels each (from " + (r.doubled ? "10 x 6" : "5 x 3") +
                               " on the screen), " + std::to_string(r.perRow) + " to a row; " +
                               std::to_string(p.width) + " x " + std::to_string(p.height) + " pixels\n");

        // Keyed by colour packed as 0xRRGGBB, the form in which the background is looked up as
        // 0x404040.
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
        int cx = r.cx, cy = r.cy;
        std::vector<Box> frame;
        for (int k = 0; k < 3; k++) {
            // Frame k holds pixel value k + 1, hence the shifted index into the colours.
            const auto& g = d.colors[size_t(k + 1)];
            uint32_t c = uint32_t(g.red) << 16 | g.green << 8 | g.blue;
            ASSERT_TRUE(boxes.count(c)) << k;
            Box b = boxes[c];
            EXPECT_EQ(b.right - b.left + 1, cx) << k;
            EXPECT_EQ(b.bottom - b.top + 1, cy) << k;
            // The box alone would also fit a frame with holes or stray pixels of its colour; the
            // count rules both out.
            EXPECT_EQ(b.count, cx * cy) << k << ": one solid rectangle";
            frame.push_back(b);
            // Taken out so that the two colours left at the end can be counted and told apart.
            boxes.erase(c);
        }
        // Reading order: frame 1 beside frame 0, or below it when the row is
        // full.
        EXPECT_EQ(frame[1].top, frame[0].top);
        EXPECT_GT(frame[1].left, frame[0].right);
        // With 2 to a row, frame 2 starts the second row under frame 0; otherwise all three share
        // the first row.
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
        // Just two colours are left, so the ink is whichever of them is not the background.
        uint32_t ink = boxes.begin()->first == 0x404040 ? std::next(boxes.begin())->first : boxes.begin()->first;
        // Collects the ink dots in the 8 columns and 15 rows under a frame, enough for one digit 8
        // wide and 14 high. Dots are stored relative to the frame, so the same digit gives the
        // same set wherever its frame lies.
        auto label = [&](const Box& f) {
            std::set<std::pair<int, int>> dots;
            for (int y = f.bottom + 1; y < f.bottom + 16 && y < p.height; y++)
                for (int x = f.left; x < f.left + 8; x++) {
                    const uint8_t* s = &p.pixels[size_t(y * p.width + x) * 3];
                    if ((uint32_t(s[0]) << 16 | s[1] << 8 | s[2]) == ink) dots.insert({x - f.left, y - f.bottom});
                }
            return dots;
        };
        // A set of dot sets keeps equal labels once, so its size is 3 only if all three numbers
        // are drawn differently.
        std::set<std::set<std::pair<int, int>>> labels;
        for (const Box& f : frame) {
            EXPECT_FALSE(label(f).empty());
            labels.insert(label(f));
        }
        EXPECT_EQ(labels.size(), 3u) << "0, 1 and 2 look different";
    }
}

// The pixel values tell which column was sampled and whether its row was even or odd, so a wrong
// step shows up as a wrong grey. Values run from 0 to 15 and just fit 4 bits.
TEST_F(KfmTool, SheetScalesFramesByTakingTheirPixelsAtEvenSteps)
{
    // One frame of 8 x 4 whose pixel (x, y) has value x + 8 * (y % 2).
    FilmDesc d = film_writer::MakeFilmDesc(4, 8, 4);
    d.colors = film_test::GreyColors(16);
    std::vector<uint8_t> values;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++) values.push_back(uint8_t(x + 8 * (y % 2)));
    d.frames.push_back(film_writer::PackPixels(values, 8, 4, 4));
    std::string film = Film("ramp.kfm", film_writer::WriteFilm(d));
    struct Row {
        std::string scale;
        // The expected thumbnail size. At 1/8 the height of 4 would round down to 0, but a
        // thumbnail keeps at least one pixel each way.
        int width, height;
        int num, den;
    } rows[] = {{"1/2", 4, 2, 1, 2}, {"2", 16, 8, 2, 1}, {"0.75", 6, 3, 3, 4}, {"1/8", 1, 1, 1, 8}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.scale);
        Ran ran = Run({"sheet", film, dir.Path("ramp.png"), "--scale", r.scale});
        ASSERT_EQ(ran.status, 0) << ran.err;
        kfm_test::Png p = kfm_test::ReadPng(dir.Path("ramp.png"));
        auto at = [&](int x, int y) {
            const uint8_t* s = &p.pixels[size_t((y + 4) * p.width + x + 4) * 3];  // past the 4-pixel margin
            return std::array<int, 3>{s[0], s[1], s[2]};
        };
        for (int y = 0; y < r.height; y++)
            for (int x = 0; x < r.width; x++) {
                // Integer division picks the source pixel. At 3/4 the six columns come from 0, 1,
                // 2, 4, 5 and 6, so 3 and 7 are skipped; at 1/2 only the even rows 0 and 2 are
                // taken; at 2 each pixel is used twice each way.
                int sx = x * r.den / r.num, sy = y * r.den / r.num;
                const auto& c = d.colors[size_t(sx + 8 * (sy % 2))];
                EXPECT_EQ(at(x, y), (std::array<int, 3>{c.red, c.green, c.blue})) << x << ", " << y;
            }
        // The column and the row after the thumbnail are the background.
        EXPECT_EQ(at(std::max(r.width, 8), 0), (std::array<int, 3>{0x40, 0x40, 0x40}));
        EXPECT_EQ(at(0, r.height), (std::array<int, 3>{0x40, 0x40, 0x40}));
    }

    // A scale too large for the sheet names one that fits; one out of range
    // is a usage error.
    FilmDesc large = film_writer::MakeFilmDesc(1, 2000, 1500);
    large.colors = film_test::GreyColors(2);
    // Four frames make a 2 x 2 grid. At a scale of 4 the width is 2 * (8000 + 4) + 4 = 16012 and
    // the height, with 14 pixels for each number, 2 * (6000 + 14 + 4) + 4 = 12040. At a scale of 1
    // it is 4012 x 3040, well within the limit.
    large.frames.assign(4, film_writer::PackPixels(std::vector<uint8_t>(2000 * 1500, 1), 2000, 1500, 1));
    std::string big = Film("big.kfm", film_writer::WriteFilm(large));
    Ran tooLarge = Run({"sheet", big, dir.Path("big.png"), "--scale", "4"});
    // Status 1 is for a well-formed command that cannot be carried out; a scale that cannot be
    // accepted at all gives 2, as below.
    EXPECT_EQ(tooLarge.status, 1);
    EXPECT_EQ(tooLarge.err, "kfm: " + dir.Path("big.png") +
                                ": a sheet of 16012 x 12040 pixels at a scale of 4 is more than the 67108864 pixels a "
                                "sheet may have; a --scale of 1 fits\n");
    for (const char* scale : {"0", "8.5", "9/1", "1/0", "-1", "half"}) {
        Ran bad = Run({"sheet", film, dir.Path("bad.png"), "--scale", scale});
        EXPECT_EQ(bad.status, 2) << scale;
        // Finding the text at position 0 checks only how the message begins: it must name the
        // option and the value given, while the explanation after it is left open.
        EXPECT_EQ(bad.err.rfind(std::string("kfm: --scale ") + scale + ": ", 0), 0u) << bad.err;
    }
    // A refused sheet must leave no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("big.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.png")));
}

// Compares the animation with the film's unpacked pixels, once with ping-pong, doubling and the
// default period, and once as a plain loop with a rate that a GIF can express exactly.
TEST_F(KfmTool, GifIsTheFilmAtItsDisplaySizeInTheSaversOrderAndTiming)
{
    struct Row {
        bool pingPong, doubled;
        std::optional<film_writer::FilmRate> rate;
        // Ping-pong over 4 frames takes 6 images. Neither end is repeated: after the closing 1 the
        // loop itself brings back frame 0.
        std::vector<int> order;
        // In hundredths of a second. Without a rate the period is 125 ms, so 12.5 is rounded up to
        // 13 and a note says so; the rate of kind 0 and value 7 is 70 ms, written exactly as 7
        // with no note.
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
            // The film's area has to grow with the scales: 20 x 12 is twice the doubled frame of
            // 10 x 6.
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
        // The colours must keep their number and order, since the pictures are compared below by
        // colour index and not by colour.
        ASSERT_EQ(g.colors.size(), 16u);
        for (size_t i = 0; i < 16; i++) {
            EXPECT_EQ(g.colors[i].Red, d.colors[i].red);
            EXPECT_EQ(g.colors[i].Green, d.colors[i].green);
            EXPECT_EQ(g.colors[i].Blue, d.colors[i].blue);
        }
        ASSERT_EQ(g.images.size(), r.order.size());
        // An image may hold just the part that changed, so the comparison needs the whole pictures
        // as they appear, not the images themselves.
        std::vector<std::vector<uint8_t>> shown = kfm_test::ShownFrames(g);
        ASSERT_EQ(shown.size(), r.order.size());
        for (size_t n = 0; n < r.order.size(); n++) {
            EXPECT_EQ(g.images[n].delay, r.delay);
            std::vector<uint8_t> want;
            // Each picture pixel maps back to its source by division: at scale 2, pixel (7, 5)
            // comes from column 3 of row 2, index 2 * 5 + 3 = 13.
            for (int y = 0; y < g.height; y++)
                for (int x = 0; x < g.width; x++) want.push_back(pixels[size_t(r.order[n])][size_t(y / scale * 5 + x / scale)]);
            EXPECT_EQ(shown[n], want) << "image " << n << " is frame " << r.order[n];
        }
    }
}

// After the first, each image is the rectangle in which the frame differs
// from the one before, drawn over it; unchanged pixels inside it are
// transparent where a value is free to mean "unchanged"; and every picture
// shown is the frame itself.
TEST_F(KfmTool, GifWritesEachFrameAsTheRectangleThatChanged)
{
    struct Image {
        int left, top, width, height;
        // True demands a transparent value. False demands nothing at 8 bits; at 1 bit a separate
        // check requires that there is none.
        bool transparent;
    };
    struct Row {
        const char* what;
        int depth, cx, cy;
        std::vector<std::vector<uint8_t>> frames;
        std::vector<Image> images;  // after the first, which is whole and opaque
    };
    // The fixed seed gives the same noise on each run, which the expected rectangles rely on: the
    // last one is the full 40 x 30 only if changes reach all four edges.
    std::mt19937 rng(81);
    auto noise = [&](int cx, int cy, int depth) { return film_test::RandomPixels(rng, size_t(cx * cy), depth); };
    std::vector<uint8_t> f0 = noise(40, 30, 8);
    // Adding 1 changes a byte whatever it holds, as 255 wraps to 0, so each pixel of the block
    // does differ.
    std::vector<uint8_t> f1 = f0;  // a 5 x 4 block changed at (10, 7)
    for (int y = 7; y < 11; y++)
        for (int x = 10; x < 15; x++) f1[size_t(y * 40 + x)] = uint8_t(f1[size_t(y * 40 + x)] + 1);
    // Just 2 of the 1200 pixels change, yet the rectangle around them is the whole picture, so the
    // rest of it has to be transparent.
    std::vector<uint8_t> f3 = f1;  // two opposite corners changed
    f3.front() = uint8_t(f3.front() + 1);
    f3.back() = uint8_t(f3.back() + 1);
    // 1 bit: both values among the changed pixels of the second frame, so
    // neither can mean "unchanged".
    std::vector<uint8_t> b0 = {0, 1, 0, 0, 1, 1}, b1 = {1, 0, 0, 0, 0, 1};
    // The second f1 changes nothing but still needs an image to take up its time: a single
    // transparent pixel at the corner. In the 1-bit film pixels 0, 1 and 4 change, so the
    // rectangle is 5 wide and the unchanged pixels 2 and 3 are drawn again.
    Row rows[] = {
        {"8 bits", 8, 40, 30, {f0, f1, f1, f3, noise(40, 30, 8)},
         {{10, 7, 5, 4, false}, {0, 0, 1, 1, true}, {0, 0, 40, 30, true}, {0, 0, 40, 30, false}}},
        {"1 bit, no value free", 1, 6, 1, {b0, b1}, {{0, 0, 5, 1, false}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FilmDesc d = film_writer::MakeFilmDesc(r.depth, r.cx, r.cy);
        d.colors = film_test::GreyColors(1 << r.depth);
        for (const auto& f : r.frames) d.frames.push_back(film_writer::PackPixels(f, r.cx, r.cy, r.depth));
        Ran ran = Run({"gif", Film("changes.kfm", film_writer::WriteFilm(d)), dir.Path("changes.gif")});
        ASSERT_EQ(ran.status, 0) << ran.err;
        kfm_test::Gif g = kfm_test::ReadGifFile(dir.Path("changes.gif"));
        ASSERT_EQ(g.images.size(), r.frames.size());
        const kfm_test::GifImage& first = g.images[0];
        EXPECT_EQ(std::vector<int>({first.left, first.top, first.width, first.height}), std::vector<int>({0, 0, r.cx, r.cy}));
        // Nothing lies beneath the first image, so it cannot leave any pixel to an earlier one.
        EXPECT_EQ(first.transparent, NO_TRANSPARENT_COLOR);
        for (size_t n = 1; n < g.images.size(); n++) {
            const kfm_test::GifImage& im = g.images[n];
            // The expected images start with the second frame, hence the shift by one.
            const Image& want = r.images[n - 1];
            EXPECT_EQ(std::vector<int>({im.left, im.top, im.width, im.height}),
                      std::vector<int>({want.left, want.top, want.width, want.height}))
                << "image " << n;
            // The noise frame changes nearly everything: either way is right.
            if (want.transparent) {
                EXPECT_NE(im.transparent, NO_TRANSPARENT_COLOR) << "image " << n;
            }
            if (r.depth == 1) {
                EXPECT_EQ(im.transparent, NO_TRANSPARENT_COLOR) << "image " << n;
            }
        }
        // Each picture has to stay in place after its delay; with any other disposal the next
        // rectangle would be drawn over something else than the frame before.
        for (const auto& im : g.images) EXPECT_EQ(im.disposal, DISPOSE_DO_NOT);
        // The rectangles could be right and their contents wrong, so the pictures built up from
        // them must also equal the film's frames, pixel by pixel.
        EXPECT_EQ(kfm_test::ShownFrames(g), r.frames);
    }
}

// Runs the commands against unusable films, bad options and outputs that would replace their own
// input, then checks that refused outputs do not exist and that both input films are unchanged.
TEST_F(KfmTool, SheetAndGifOfAFilmThatCannotBeUsedOrWritten)
{
    FilmDesc bad = film_test::RandomFilm(4, 4, 4, 1, 72);
    // These two fields make the film declare 2 bits per pixel, a depth the tool refuses by name.
    bad.depthExponent = bad.depthCorrection = 1;
    std::string twoBit = Film("twobit.kfm", film_writer::WriteFilm(bad));
    std::string good = Film("good.kfm", film_writer::WriteFilm(film_test::RandomFilm(1, 8, 2, 2, 73)));
    // Its parent directories do not exist, so opening the output fails with the system's own
    // message.
    std::string nowhere = dir.Path("no/such/out");
    // Named like a picture that export writes into the directory, so exporting there would replace
    // the film while it is the input.
    std::string exportedOver = Film("frame-0000.bmp", film_writer::WriteFilm(film_test::RandomFilm(1, 8, 2, 2, 73)));
    // Both films' bytes before any command runs, for the comparison at the end.
    std::string films = vistrane_test::ReadFile(good) + vistrane_test::ReadFile(exportedOver);
    // The row with /./ in its path shows that input and output are matched as files and not as
    // text; the message still repeats each path as it was given.
    struct Row {
        std::vector<std::string> args;
        int status;
        // Empty stands for any message at all, used for the usage errors, whose wording is not
        // pinned here.
        std::string err;
    } rows[] = {
        {{"sheet", twoBit, dir.Path("s.png")}, 1, "kfm: " + twoBit + ": 2 bits per pixel; a film has 1, 4 or 8\n"},
        {{"gif", twoBit, dir.Path("g.gif")}, 1, "kfm: " + twoBit + ": 2 bits per pixel; a film has 1, 4 or 8\n"},
        {{"sheet", good, nowhere}, 1, "kfm: " + nowhere + ": cannot write: No such file or directory\n"},
        {{"gif", good, nowhere}, 1, "kfm: " + nowhere + ": cannot write: No such file or directory\n"},
        {{"sheet", good, dir.Path("s.png"), "--columns", "0"}, 2, ""},
        {{"sheet", good, good}, 1, "kfm: " + good + ": writing it would write over the input " + good +
                                       "; give another output file\n"},
        {{"gif", good, dir.path() + "/./good.kfm"}, 1, "kfm: " + dir.path() + "/./good.kfm: writing it would write "
                                                       "over the input " + good + "; give another output file\n"},
        {{"export", exportedOver, dir.path()}, 1, "kfm: " + exportedOver + ": writing it would write over the input " +
                                                     exportedOver + "; give another output file\n"},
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
    // An error message alone would not show that the input survived; equal bytes do.
    EXPECT_EQ(vistrane_test::ReadFile(good) + vistrane_test::ReadFile(exportedOver), films);
}

}  // namespace
