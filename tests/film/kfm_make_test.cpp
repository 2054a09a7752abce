// kfm make end to end: pictures made here with libpng and giflib, the film
// made by the real kfm, then looked at through kfm info and kfm export.
#include "film/film_writer.h"
#include "tests/film/kfm_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <random>
#include <set>

namespace {

using kfm_test::KfmTool;
using kfm_test::PngSpec;
using kfm_test::Ran;

// The channels are int, not bytes, so that the tests can subtract two colours, or add to a
// channel, without wrapping. The order by red, then green, then blue has no meaning for colours;
// it is there because std::set needs one.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

// GoogleTest prints values through this operator, so a failed comparison of frames shows #RRGGBB
// and not the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    // Exactly enough for "#", six digits and the closing zero, as long as each channel is within 0
    // to 255.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return os << text;
}

// A frame as it should come back: the colour of every pixel.
using Colours = std::vector<Rgb>;

// The payload of the first chunk with the tag in a film file, or nothing.
std::optional<std::string> ChunkPayload(const std::string& film, const char* tag)
{
    // There must be room for a whole header of 8 bytes, so the length can be read without a
    // further check. After the last chunk the rounding may carry p past the end of the file, and
    // the same condition then ends the loop.
    for (size_t p = 0; p + 8 <= film.size();) {
        uint32_t length = 0;
        std::memcpy(&length, film.data() + p + 4, 4);
        // The length counts the header too. One below 8 would make length - 8 wrap, and a length
        // of 0 would keep the loop where it is. As p + 8 is within the file, film.size() - p
        // cannot wrap.
        if (length < 8 || length > film.size() - p) break;
        // The four bytes are compared with the whole of tag, so only a tag of four characters can
        // match.
        if (film.compare(p, 4, tag) == 0) return film.substr(p + 8, length - 8);
        // Chunks start at multiples of 4: a length of 13 moves on by 16, a length of 16 by just
        // 16.
        p += (length + 3) & ~3u;
    }
    return std::nullopt;
}

uint32_t U32(const std::string& s, size_t at)
{
    // Copying the bytes avoids a read at an unaligned address. The value comes out right on a
    // little-endian machine, as film files store the low byte first. The caller has to make sure
    // that at + 4 is within s.
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// The tests judge films by what kfm itself says of them: a picture is written into the temporary
// folder, kfm make turns it into a film, and Info and Exported read the film back through the
// tool. The pictures given and the colours returned can then be compared pixel by pixel, without
// decoding frames here.
class KfmMake : public KfmTool {
protected:
    std::string Picture(const std::string& name, const PngSpec& spec)
    {
        std::string path = dir.Path(name);
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns nothing.
        // The test goes on with the path and then also fails where kfm cannot read the picture.
        EXPECT_TRUE(kfm_test::WritePngFile(path, spec)) << name;
        return path;
    }

    nlohmann::json Info(const std::string& film)
    {
        Ran r = Run({"info", "--json", film});
        EXPECT_EQ(r.status, 0) << r.err;
        // After a failed run the output need not be JSON, and parsing it could throw. The null
        // value returned instead gives null for each field looked up in it, so the comparisons
        // fail one by one and the test does not stop with an exception.
        return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json{};
    }

    // Every frame exported as PNG, as colours; the pixel values in values.
    std::vector<Colours> Exported(const std::string& film, std::vector<std::vector<uint8_t>>* values = nullptr)
    {
        // Each export gets a folder of its own. The loop below counts frames by the files it
        // finds, so files left by an earlier, longer film in the same folder would be taken for
        // frames of this one.
        std::string out = dir.Path("export-" + std::to_string(m_exports++));
        Ran r = Run({"export", film, out, "--format", "png"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<Colours> frames;
        // The number of frames is not asked for: names are tried from frame-0000.png upwards until
        // one is missing. An export that failed therefore gives an empty list, which is why some
        // tests check the size before they use frames[0].
        for (int n = 0;; n++) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%04d.png", n);
            if (!std::filesystem::exists(out + name)) break;
            kfm_test::Png p = kfm_test::ReadPng(out + name);
            Colours c;
            // The exported PNG files hold pixel values with a palette. Looking each value up gives
            // the colour, so two films can compare equal here although they number their colours
            // differently; a test that cares about the numbers asks for values.
            for (uint8_t v : p.pixels) c.push_back({p.palette[v].red, p.palette[v].green, p.palette[v].blue});
            frames.push_back(c);
            if (values) values->push_back(p.pixels);
        }
        return frames;
    }

    int m_exports = 0;
};

// Samples of an RGB(A) picture from its colours.
std::vector<uint16_t> Samples(const Colours& c, const std::vector<int>& alpha = {})
{
    // The samples go pixel by pixel, R, G, B and then A if there is one. They are 16 bits wide
    // because PngSpec also serves pictures of 16 bits a channel. A list of alpha values that is
    // not empty needs one value for each colour in c.
    std::vector<uint16_t> s;
    for (size_t i = 0; i < c.size(); i++) {
        s.push_back(uint16_t(c[i].r));
        s.push_back(uint16_t(c[i].g));
        s.push_back(uint16_t(c[i].b));
        if (!alpha.empty()) s.push_back(uint16_t(alpha[i]));
    }
    return s;
}

Colours RandomColours(std::mt19937& rng, size_t count, const std::vector<Rgb>& from)
{
    // The list must not be empty, or size() - 1 would wrap. The colours of the list later go over
    // the first pixels in order, so c[0] is always from[0], which the test of the widened colours
    // relies on.
    std::uniform_int_distribution<size_t> pick(0, from.size() - 1);
    Colours c(count);
    for (auto& x : c) x = from[pick(rng)];
    // Every colour at least once, so that the number of colours is known.
    for (size_t i = 0; i < from.size() && i < count; i++) c[i] = from[i];
    return c;
}

// Each block below builds the PNG frames of one kind of picture and, beside them, the colours that
// have to come back. A shared loop then makes, inspects, exports and checks the films, so a new
// kind of picture needs only a block of its own.
TEST_F(KfmMake, MakeThenExportGivesBackThePixelsAndColoursAtTheSmallestDepth)
{
    std::mt19937 rng(41);
    // The last channel, 0xC1, has a low nibble in use. Two colours fill a 1-bit list completely,
    // so without it the saver would widen both colours and the film could not hold them as given.
    std::vector<Rgb> two = {{0x10, 0x20, 0x30}, {0xE0, 0xD0, 0xC1}};
    std::vector<Rgb> sixteen, many;
    for (int i = 0; i < 16; i++) sixteen.push_back({i * 17, i * 17, i * 17});
    // Blue is i itself, so the 200 colours all differ. The first one is black, which means that
    // transparent pixels turned black add no further colour.
    for (int i = 0; i < 200; i++) many.push_back({(i * 37) % 256, (i * 91) % 256, i});

    struct Row {
        const char* what;
        int depth;  // expected
        int width, height;
        std::vector<PngSpec> frames;
        std::vector<Colours> expected;
    };
    std::vector<Row> rows;
    {  // RGB, two colours: 1 bit
        // 13 pixels at 1 bit take two bytes a row with 3 bits unused, so a mistake in the handling
        // of row ends would show.
        Row r{"rgb", 1, 13, 5, {}, {}};
        for (int f = 0; f < 2; f++) {
            Colours c = RandomColours(rng, 65, two);
            r.frames.push_back({13, 5, PNG_COLOR_TYPE_RGB, 8, Samples(c)});
            r.expected.push_back(c);
        }
        rows.push_back(r);
    }
    {  // 8-bit grey, sixteen levels: 4 bits
        Row r{"grey", 4, 9, 4, {}, {}};
        for (int f = 0; f < 3; f++) {
            Colours c = RandomColours(rng, 36, sixteen);
            std::vector<uint16_t> s;
            // Red, green and blue are equal in these colours, so one channel is the whole grey
            // sample.
            for (const Rgb& x : c) s.push_back(uint16_t(x.r));
            r.frames.push_back({9, 4, PNG_COLOR_TYPE_GRAY, 8, s});
            r.expected.push_back(c);
        }
        rows.push_back(r);
    }
    {  // 16-bit grey, scaled to 8 bits: four levels, 4 bits
        Row r{"grey16", 4, 6, 6, {}, {}};
        Colours c = RandomColours(rng, 36, {{0, 0, 0}, {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}});
        std::vector<uint16_t> s;
        // Multiplying by 257 repeats the byte: 0x55 becomes 0x5555. Taking such a sample back to 8
        // bits gives exactly 0x55, so the comparison can be exact. Four levels are too many for 1
        // bit, and a film has no depth of 2, hence the 4 expected.
        for (const Rgb& x : c) s.push_back(uint16_t(x.r * 257));
        r.frames.push_back({6, 6, PNG_COLOR_TYPE_GRAY, 16, s});
        r.expected.push_back(c);
        rows.push_back(r);
    }
    {  // 1-bit grey
        Row r{"grey1", 1, 17, 3, {}, {}};
        Colours c = RandomColours(rng, 51, {{0, 0, 0}, {0xFF, 0xFF, 0xFF}});
        std::vector<uint16_t> s;
        // At a depth of 1 the samples are 0 and 1, not 0 and 255; the PNG reader takes 1 as full
        // white.
        for (const Rgb& x : c) s.push_back(x.r ? 1 : 0);
        r.frames.push_back({17, 3, PNG_COLOR_TYPE_GRAY, 1, s});
        r.expected.push_back(c);
        rows.push_back(r);
    }
    {  // RGBA, 200 colours, some pixels transparent: 8 bits, those black
        Row r{"rgba", 8, 20, 12, {}, {}};
        for (int f = 0; f < 2; f++) {
            Colours c = RandomColours(rng, 240, many);
            std::vector<int> alpha(c.size(), 255);
            Colours want = c;
            // Starts after the first 200 pixels, which carry each of the 200 colours once and have
            // to stay opaque so that the film really needs 8 bits. The transparent pixels keep
            // their colour in the file, so black can only come from the default background.
            for (size_t i = 200; i < c.size(); i += 3) {
                alpha[i] = 0;
                want[i] = {0, 0, 0};
            }
            r.frames.push_back({20, 12, PNG_COLOR_TYPE_RGB_ALPHA, 8, Samples(c, alpha)});
            r.expected.push_back(want);
        }
        rows.push_back(r);
    }
    {  // interlaced RGB
        Row r{"interlaced", 4, 11, 9, {}, {}};
        Colours c = RandomColours(rng, 99, {{1, 2, 3}, {200, 100, 50}, {9, 9, 9}});
        // The last value asks for an interlaced file. The rows are then stored in passes, yet the
        // frame has to come back in the usual order.
        r.frames.push_back({11, 9, PNG_COLOR_TYPE_RGB, 8, Samples(c), {}, {}, true});
        r.expected.push_back(c);
        rows.push_back(r);
    }

    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<std::string> args = {"make", "-o", dir.Path(std::string(r.what) + ".kfm")};
        for (size_t f = 0; f < r.frames.size(); f++)
            args.push_back(Picture(std::string(r.what) + "-" + std::to_string(f) + ".png", r.frames[f]));
        Ran made = Run(args);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(made.err, "") << "nothing on standard error, no progress bar when it is not a terminal";
        // rfind with position 0 finds the text only at the very start, so this checks that the
        // summary begins with the name of the film.
        EXPECT_EQ(made.out.rfind(dir.Path(std::string(r.what) + ".kfm") + ": ", 0), 0u) << made.out;
        // args is "make", "-o" and then the film, so this is the output path.
        std::string film = args[2];
        nlohmann::json j = Info(film);
        EXPECT_EQ(j["info"]["nBitsPerPixel"], r.depth);
        EXPECT_EQ(j["info"]["cxDisplay"], r.width);
        EXPECT_EQ(j["info"]["cySource"], r.height);
        EXPECT_EQ(j["info"]["nFrames"], r.frames.size());
        EXPECT_EQ(Exported(film), r.expected);
        // What make writes from ordinary pictures must pass check without a warning, so the two
        // commands cannot drift apart in what they call a good film.
        Ran checked = Run({"check", film});
        EXPECT_EQ(checked.status, 0) << checked.out;
    }
}

TEST_F(KfmMake, AnIndexedFileKeepsItsPixelValuesAndPaletteAndItsTransparencyTakesTheBackground)
{
    // 2 bits per pixel in the file, 4 entries, entry 2 transparent, entry 3
    // half transparent.
    std::vector<png_color> palette = {{0x11, 0x22, 0x33}, {0xC0, 0x10, 0x20}, {1, 2, 3}, {0xFF, 0xFF, 0xFF}};
    std::vector<uint16_t> values;
    std::mt19937 rng(42);
    // The first four pixels use the values 0 to 3 in turn, so each palette entry occurs whatever
    // the random numbers are.
    for (int i = 0; i < 7 * 5; i++) values.push_back(uint16_t(i < 4 ? i : rng() % 4));
    std::string png = Picture("indexed.png", {7, 5, PNG_COLOR_TYPE_PALETTE, 2, values, palette, {255, 255, 0, 128}});
    std::string film = dir.Path("indexed.kfm");
    Ran made = Run({"make", "-o", film, png, "--background", "#204060"});
    ASSERT_EQ(made.status, 0) << made.err;
    std::vector<std::vector<uint8_t>> exportedValues;
    std::vector<Colours> frames = Exported(film, &exportedValues);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Info(film)["info"]["nBitsPerPixel"], 4);
    // Colours alone would also match if the tool had sorted or renumbered the palette. Comparing
    // the values shows that it was taken over entry by entry.
    EXPECT_EQ(exportedValues[0], std::vector<uint8_t>(values.begin(), values.end()));
    for (size_t i = 0; i < values.size(); i++) {
        Rgb got = frames[0][i];
        switch (values[i]) {
        case 0: EXPECT_EQ(got, (Rgb{0x11, 0x22, 0x33})); break;
        case 1: EXPECT_EQ(got, (Rgb{0xC0, 0x10, 0x20})); break;
        case 2: EXPECT_EQ(got, (Rgb{0x20, 0x40, 0x60})) << "transparent: the background"; break;
        case 3:  // halfway between white and the background
            // Alpha 128 of 255 is a little over half. For red this gives 255 * 128 / 255 + 32 *
            // 127 / 255, about 143.9, while the integer half is 143. The tolerance of 1 covers
            // both ways of rounding.
            EXPECT_NEAR(got.r, (0xFF + 0x20) / 2, 1);
            EXPECT_NEAR(got.g, (0xFF + 0x40) / 2, 1);
            EXPECT_NEAR(got.b, (0xFF + 0x60) / 2, 1);
            break;
        }
    }
}

TEST_F(KfmMake, ColoursWithZeroLowNibblesAreShownAsGivenNotWidened)
{
    // #F0F0F0 would be shown as #FFFFFF if the list had no low nibble in
    // use. With a spare entry the colours stay exact and nothing is said;
    // with every entry used the first colour's blue moves by one.
    struct Row {
        // Three colours need 4 bits, which leaves entries of the list free. Two colours fill a
        // 1-bit list and leave none, so one colour has to move. The third row has the same two
        // colours with --depth 4, which makes room again.
        std::vector<Rgb> colours;
        std::string args;
        bool nudged;
    } rows[] = {
        {{{0xF0, 0xF0, 0xF0}, {0, 0, 0}, {0x80, 0x80, 0xA0}}, "", false},
        {{{0xF0, 0xF0, 0xF0}, {0x20, 0, 0x40}}, "", true},
        {{{0xF0, 0xF0, 0xF0}, {0x20, 0, 0x40}}, "--depth 4", false},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(n);
        std::mt19937 rng(43 + n);
        Colours c = RandomColours(rng, 40, r.colours);
        std::string film = dir.Path("nibbles" + std::to_string(n) + ".kfm");
        std::vector<std::string> args = {"make", "-o", film,
                                         Picture("nibbles" + std::to_string(n++) + ".png", {8, 5, PNG_COLOR_TYPE_RGB, 8, Samples(c)})};
        // The text in args only says whether there are options. They are added as two separate
        // arguments because nothing splits a string at its spaces here.
        if (!r.args.empty()) {
            args.push_back("--depth");
            args.push_back("4");
        }
        Ran made = Run(args);
        ASSERT_EQ(made.status, 0) << made.err;
        Colours want = c;
        if (r.nudged) {
            // c is left unchanged while want is edited, so the comparison is with the original
            // first colour throughout. Only blue moves, from 0xF0 to 0xF1, in each pixel of that
            // colour.
            for (Rgb& x : want)
                if (x == c[0]) x.b += 1;
            EXPECT_NE(made.out.find("note: every colour has zero low nibbles"), std::string::npos) << made.out;
            EXPECT_NE(made.out.find("colour 0 is written as #F0F0F1 instead of #F0F0F0"), std::string::npos) << made.out;
        } else {
            EXPECT_EQ(made.out.find("note:"), std::string::npos) << made.out;
        }
        EXPECT_EQ(Exported(film), std::vector<Colours>{want});
    }
}

TEST_F(KfmMake, MoreColoursThanTheDepthHoldsAreReducedWithoutDitheringUnlessAsked)
{
    // 600 colours, each row of the picture twice.
    int w = 30, h = 20;
    Colours c(static_cast<size_t>(w * h));
    // Red tells x, green tells y / 2 and blue tells odd rows from even ones, so the 600 pixels
    // have 600 different colours, far more than the 256 of an 8-bit film. The largest channel
    // value is 59 * 4 = 236.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) c[static_cast<size_t>(y * w + x)] = {x * 8, (y / 2) * 24, ((y % 2) * 30 + x) * 4};
    std::string png = Picture("many.png", {w, h, PNG_COLOR_TYPE_RGB, 8, Samples(c)});
    Ran made = Run({"make", "-o", dir.Path("many.kfm"), png});
    ASSERT_EQ(made.status, 0) << made.err;
    // The number of colours left is not part of the check, since it depends on how the colours are
    // chosen. What counts is the bound on the error below.
    EXPECT_NE(made.out.find("reduced 600 colours to"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("without dithering"), std::string::npos) << made.out;
    EXPECT_EQ(Info(dir.Path("many.kfm"))["info"]["nBitsPerPixel"], 8);
    std::vector<Colours> frames = Exported(dir.Path("many.kfm"));
    ASSERT_EQ(frames.size(), 1u);
    for (size_t i = 0; i < c.size(); i++) {
        const Rgb& a = c[i];
        const Rgb& b = frames[0][i];
        // The bound is on the sum of the three differences: 16 in each channel passes, and so does
        // 48 in one channel when the other two are exact.
        EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 48) << i << ": " << a << " " << b;
    }

    // A grey ramp in two levels: without dithering every pixel of one grey
    // gets the same colour; with it, some do not.
    Colours ramp;
    // 64 greys from 0 to 252, each in a column of 16 pixels. Dithering needs this room: the pixels
    // of one grey can then fall on different sides of the threshold.
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 64; x++) ramp.push_back({x * 4, x * 4, x * 4});
    std::string rampPng = Picture("ramp.png", {64, 16, PNG_COLOR_TYPE_RGB, 8, Samples(ramp)});
    // Groups the output by the grey that went in and returns the largest number of different
    // colours any one grey became. Without dithering a grey maps to one colour, so the answer is
    // 1. With only two colours in the film it cannot be more than 2.
    auto distinctPerGrey = [&](const Colours& out) {
        std::map<int, std::set<Rgb>> seen;
        for (size_t i = 0; i < ramp.size(); i++) seen[ramp[i].r].insert(out[i]);
        size_t most = 0;
        for (const auto& [grey, colours] : seen) most = std::max(most, colours.size());
        return most;
    };
    ASSERT_EQ(Run({"make", "-o", dir.Path("plain.kfm"), "--depth", "1", rampPng}).status, 0);
    Ran dithered = Run({"make", "-o", dir.Path("dithered.kfm"), "--depth", "1", "--dither", rampPng});
    ASSERT_EQ(dithered.status, 0) << dithered.err;
    EXPECT_NE(dithered.out.find("reduced 64 colours to 2, with dithering"), std::string::npos) << dithered.out;
    EXPECT_EQ(distinctPerGrey(Exported(dir.Path("plain.kfm"))[0]), 1u);
    EXPECT_EQ(distinctPerGrey(Exported(dir.Path("dithered.kfm"))[0]), 2u);
}

TEST_F(KfmMake, ScaleTwoIsDrawnAtTwiceThePixelSize)
{
    std::mt19937 rng(44);
    Colours c = RandomColours(rng, 7 * 3, {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}});
    std::string png = Picture("small.png", {7, 3, PNG_COLOR_TYPE_RGB, 8, Samples(c)});
    Ran made = Run({"make", "-o", dir.Path("big.kfm"), "--scale", "2", png});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("7 x 3 pixels, drawn at 14 x 6"), std::string::npos) << made.out;
    nlohmann::json j = Info(dir.Path("big.kfm"));
    // The source size stays at the 7 x 3 pixels that are stored, and only the display size
    // doubles. The film carries this as a shift of 2 in both directions.
    EXPECT_EQ(j["info"]["cxSource"], 7);
    EXPECT_EQ(j["info"]["cySource"], 3);
    EXPECT_EQ(j["info"]["cxDisplay"], 14);
    EXPECT_EQ(j["info"]["cyDisplay"], 6);
    EXPECT_EQ(j["shiftX"], 2);
    EXPECT_EQ(j["shiftY"], 2);
    // Export gives the stored pixels and not the doubled picture, so the 21 colours come back one
    // for one.
    EXPECT_EQ(Exported(dir.Path("big.kfm")), std::vector<Colours>{c});
}

// A film wider or taller than the smallest screens (640 x 480) gets a note
// from make and an outcome line from check: a narrower screen shows nothing
// of it (the sprite is held left of the screen), a lower one only its
// bottom rows. The summary ends with the film's size in bytes.
TEST_F(KfmMake, FilmsBeyondASmallScreenAreNotedAndTheSummaryGivesTheBytes)
{
    const std::string narrow = "a screen narrower than ", low = "a screen less than ";
    // The limits apply to the size drawn, not to the pixels stored: 321 x 241 is well within 640 x
    // 480, but doubled it is 642 x 482 and goes over both. The first row sits exactly on the limit
    // and gets no note.
    struct Row {
        int width, height;
        bool doubled;
        std::vector<std::string> notes;
    } rows[] = {
        {640, 480, false, {}},
        {641, 2, false, {narrow + "641 pixels shows nothing of this film"}},
        {2, 481, false, {low + "481 pixels high shows only the bottom rows of this film, the sprite held against its lower edge"}},
        {321, 241, true,
         {narrow + "642 pixels shows nothing of this film",
          low + "482 pixels high shows only the bottom rows of this film, the sprite held against its lower edge"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height) + (r.doubled ? ", doubled" : ""));
        // All white, so that the warning about films too dark to see stays out of the output,
        // which is compared in full below.
        std::string png = Picture("big.png", {r.width, r.height, PNG_COLOR_TYPE_GRAY, 8,
                                              std::vector<uint16_t>(size_t(r.width * r.height), 255)});
        std::string film = dir.Path("big.kfm");
        std::vector<std::string> args = {"make", "-o", film, png};
        if (r.doubled) args.insert(args.end(), {"--scale", "2"});
        Ran made = Run(args);
        ASSERT_EQ(made.status, 0) << made.err;
        // The first line with its line break. Everything after it has to be the notes and nothing
        // else.
        std::string summary = made.out.substr(0, made.out.find('\n') + 1);
        EXPECT_NE(summary.find("; " + std::to_string(std::filesystem::file_size(film)) + " bytes\n"), std::string::npos)
            << summary;
        std::string notes, outcome;
        for (const std::string& n : r.notes) {
            notes += "note: " + n + "\n";
            outcome += n + "\n";
        }
        EXPECT_EQ(made.out.substr(summary.size()), notes);
        Ran checked = Run({"check", film});
        EXPECT_EQ(checked.status, 0) << checked.out;
        ASSERT_GE(checked.out.size(), outcome.size());
        EXPECT_EQ(checked.out.substr(checked.out.size() - outcome.size()), outcome) << checked.out;
        // The first mention of a screen has to be where the outcome lines begin, so check does not
        // say it twice. With no notes expected there must be no mention at all.
        EXPECT_EQ(checked.out.find("a screen"), r.notes.empty() ? std::string::npos : checked.out.size() - outcome.size())
            << checked.out;
    }
}

TEST_F(KfmMake, ThePeriodIsExpressedExactlyByTheRateKindThatFits)
{
    std::string png = Picture("one.png", {2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 255, 255, 0}});
    // Kind 0 counts in steps of 10 ms, so 70, 65530 and the 40 ms of 25 fps fit it. Another
    // --period becomes kind 2, a fraction of a second, and another --fps becomes kind 1, frames
    // per second. 12 fps is 83.33 ms and plays at 83. The fps shown have three significant digits:
    // 1000 / 70 gives 14.3 and 1000 / 83 gives 12.
    struct Row {
        std::vector<std::string> args;
        int period;
        int kind;  // -1: no "RATE" chunk
        std::string fps;
        std::string from;  // where the summary says the period comes from
    } rows[] = {
        {{}, 125, -1, "8", "no rate chunk: the saver's own period)"},
        {{"--period", "70"}, 70, 0, "14.3", "--period)"},
        {{"--period", "65530"}, 65530, 0, "0.0153", "--period)"},
        {{"--period", "83"}, 83, 2, "12", "--period)"},
        {{"--period", "1"}, 1, 2, "1000", "--period)"},
        {{"--period", "65535"}, 65535, 2, "0.0153", "--period)"},
        {{"--fps", "12"}, 83, 1, "12", "--fps)"},
        {{"--fps", "8"}, 125, 1, "8", "--fps)"},
        {{"--fps", "25"}, 40, 0, "25", "--fps)"},
        {{"--fps", "1000"}, 1, 1, "1000", "--fps)"},
    };
    int n = 0;
    for (const Row& r : rows) {
        std::string film = dir.Path("rate" + std::to_string(n++) + ".kfm");
        std::vector<std::string> args = {"make", "-o", film, png};
        args.insert(args.end(), r.args.begin(), r.args.end());
        Ran made = Run(args);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_NE(made.out.find("; 1 bit per pixel, 2 colours; " + std::to_string(r.period) + " ms a frame (" + r.fps +
                                " fps, " + r.from),
                  std::string::npos)
            << made.out;
        EXPECT_EQ(Info(film)["info"]["nPeriod"], r.period) << n;
        // The period alone cannot tell the kinds apart, as 83 ms comes from kind 1 as well as kind
        // 2, so the chunk is read from the file itself. Its first four bytes are the kind.
        auto rate = ChunkPayload(vistrane_test::ReadFile(film), "RATE");
        if (r.kind < 0) {
            EXPECT_FALSE(rate) << n;
        } else {
            ASSERT_TRUE(rate) << n;
            EXPECT_EQ(U32(*rate, 0), uint32_t(r.kind)) << n;
        }
    }
    // A single frame has nothing to play backwards, but the flag has to be in the film all the
    // same.
    Ran pingPong = Run({"make", "-o", dir.Path("pp.kfm"), "--pingpong", png});
    ASSERT_EQ(pingPong.status, 0) << pingPong.err;
    EXPECT_EQ(Info(dir.Path("pp.kfm"))["info"]["bPingPong"], 1);
}

// A colour of a 16-base film: base colour (i AND 15) with the coarse bits
// of i added.
Rgb Derived(const std::vector<Rgb>& base, int i)
{
    // For example i = 0x95 takes base colour 5. Bit 0x10 is set, so red gains 0x88; 0x20 and 0x40
    // are clear, so green stays; 0x80 is set, so blue gains 0x88. With base 5 at #571161 the
    // result is #DF11E9. The masks clear just the bits that are added, so nothing carries.
    const Rgb& b = base[i & 15];
    return {(b.r & 0x77) + (i & 0x10 ? 0x88 : 0), (b.g & 0x33) + (i & 0x20 ? 0x44 : 0) + (i & 0x40 ? 0x88 : 0),
            (b.b & 0x77) + (i & 0x80 ? 0x88 : 0)};
}

TEST_F(KfmMake, Base16FilmsOnlyOfColoursTheSaverDerives)
{
    std::vector<Rgb> base;
    // The masks keep the base colours free of the coarse bits, so a base colour is also what
    // Derived gives for the pixel values 0 to 15.
    for (int i = 0; i < 16; i++) base.push_back({(i * 0x13) & 0x77, (i * 0x05) & 0x33, (0x70 - i * 3) & 0x77});
    std::mt19937 rng(45);
    std::vector<uint16_t> values;
    for (int i = 0; i < 16 * 16; i++) values.push_back(uint16_t(rng() % 256));
    Colours c;
    for (uint16_t v : values) c.push_back(Derived(base, v));

    // From RGB: the colours map onto the derived ones.
    std::string rgb = Picture("derived.png", {16, 16, PNG_COLOR_TYPE_RGB, 8, Samples(c)});
    Ran made = Run({"make", "-o", dir.Path("b16.kfm"), "--base16", rgb});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("16 base colours"), std::string::npos) << made.out;
    std::string file = vistrane_test::ReadFile(dir.Path("b16.kfm"));
    auto pale = ChunkPayload(file, "PALE");
    ASSERT_TRUE(pale);
    EXPECT_EQ(U32(*pale, 8) & 0x80, 0u) << "colour flags: a list of 16 base colours";
    // A fixed part of 28 bytes, then 4 bytes for each of the 16 colours. The 256 derived colours
    // are not stored.
    EXPECT_EQ(pale->size(), 28u + 16 * 4);
    EXPECT_EQ(Exported(dir.Path("b16.kfm")), std::vector<Colours>{c});

    // From a palette that follows the rule entry by entry: its values kept.
    std::vector<png_color> palette;
    // Entry i is exactly the colour derived for pixel value i, so the values of the file can go
    // into the film as they are. From RGB any value that gives the right colour will do, which is
    // why only this half compares the values.
    for (int i = 0; i < 256; i++) {
        Rgb d = Derived(base, i);
        palette.push_back({uint8_t(d.r), uint8_t(d.g), uint8_t(d.b)});
    }
    std::string indexed = Picture("derived-indexed.png", {16, 16, PNG_COLOR_TYPE_PALETTE, 8, values, palette});
    ASSERT_EQ(Run({"make", "-o", dir.Path("b16i.kfm"), "--base16", indexed}).status, 0);
    std::vector<std::vector<uint8_t>> exportedValues;
    EXPECT_EQ(Exported(dir.Path("b16i.kfm"), &exportedValues), std::vector<Colours>{c});
    EXPECT_EQ(exportedValues[0], std::vector<uint8_t>(values.begin(), values.end()));

    // Green 0x34 has bit 2 set and bit 6 clear: no pixel value gives it.
    Colours bad = c;
    // Pixel 17 of a picture 16 wide is (1, 1), the position that the message has to name.
    bad[17] = {0x00, 0x34, 0x00};
    std::string badPng = Picture("not-derived.png", {16, 16, PNG_COLOR_TYPE_RGB, 8, Samples(bad)});
    Ran refused = Run({"make", "-o", dir.Path("bad.kfm"), "--base16", badPng});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "kfm: " + badPng +
                               ": colour #003400 at (1, 1) is not a colour of a 16-base film: in red and blue, bits 3 "
                               "and 7 must be alike; in green, bits 2 and 6 and bits 3 and 7\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.kfm")));

    // Seventeen base colours.
    Colours seventeen;
    // Red and green number the colours and stay within the bits that a base colour may have on its
    // own. Each of the 17 therefore keeps to the rule but needs a base colour of its own, one more
    // than there are.
    for (int i = 0; i < 17; i++) seventeen.push_back({i & 0x07, (i >> 3) & 0x03, 0x01});
    std::string tooMany = Picture("seventeen.png", {17, 1, PNG_COLOR_TYPE_RGB, 8, Samples(seventeen)});
    Ran tooManyRun = Run({"make", "-o", dir.Path("bad.kfm"), "--base16", tooMany});
    EXPECT_EQ(tooManyRun.status, 1);
    EXPECT_NE(tooManyRun.err.find("needs a 17th base colour"), std::string::npos) << tooManyRun.err;
}

TEST_F(KfmMake, AFolderGivesItsPngFilesInNaturalOrderAndTheSummaryNamesTheFirstAndLast)
{
    std::filesystem::create_directory(dir.Path("frames"));
    // Written out of order; "c.PNG" counts, the text file does not. Numbers
    // count as numbers, letters regardless of case; "w02" and "w2" are the
    // same number, and then go in byte order.
    const char* natural[] = {"a.png", "c.PNG", "w1.png", "w02.png", "w2.png", "W3.png", "w10.png", "w30.png"};
    // Places in the list above, in the order the files are created. A tool that took the files as
    // the folder happens to list them would be likely to show another order.
    const int written[] = {6, 2, 7, 0, 4, 1, 3, 5};
    for (int n : written)
        Picture(std::string("frames/") + natural[n],
                {3, 2, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint16_t>(6, uint16_t(n * 30))});
    vistrane_test::WriteFile(dir.Path("frames/notes.txt"), "not a frame");
    Ran made = Run({"make", "-o", dir.Path("folder.kfm"), dir.Path("frames")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find(dir.Path("frames") + "/a.png is frame 0, " + dir.Path("frames") +
                            "/w30.png frame 7 (the last)\n"),
              std::string::npos)
        << made.out;
    EXPECT_EQ(made.out.find("note:"), std::string::npos) << made.out;
    std::vector<Colours> frames = Exported(dir.Path("folder.kfm"));
    ASSERT_EQ(frames.size(), 8u);
    // File n was painted in grey n * 30, so the first pixel of a frame tells which file it came
    // from.
    for (int n = 0; n < 8; n++) EXPECT_EQ(frames[n][0], (Rgb{n * 30, n * 30, n * 30})) << natural[n];

    // Files given one by one keep the order given; out of natural order, a
    // note says so.
    std::string f = dir.Path("frames") + "/";
    Ran given = Run({"make", "-o", dir.Path("given.kfm"), f + "w1.png", f + "w10.png", f + "w2.png"});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_NE(given.out.find(f + "w1.png is frame 0, " + f + "w2.png frame 2 (the last)\n"), std::string::npos)
        << given.out;
    EXPECT_NE(given.out.find("note: the files are taken in the order given, in which " + f + "w2.png comes after " +
                             f + "w10.png"),
              std::string::npos)
        << given.out;
    frames = Exported(dir.Path("given.kfm"));
    ASSERT_EQ(frames.size(), 3u);
    // 180 is 6 * 30, the grey of w10.png: the second file given stays the second frame, although
    // w2.png comes before it in natural order.
    EXPECT_EQ(frames[1][0], (Rgb{180, 180, 180}));
    Ran inOrder = Run({"make", "-o", dir.Path("ordered.kfm"), f + "w1.png", f + "w2.png", f + "w10.png"});
    ASSERT_EQ(inOrder.status, 0) << inOrder.err;
    EXPECT_EQ(inOrder.out.find("note:"), std::string::npos) << inOrder.out;
}

TEST_F(KfmMake, AFilmBlackOrNearlyEverywhereIsWarnedOfByMakeAndCheck)
{
    const std::string rule = "every pixel of every frame is black or nearly (red, green and blue all at most 32 of 255)";
    // A black spinner, half transparent, on nothing: 4 x 1 pixels of alpha
    // 0, 128, 255 and 64.
    std::vector<uint16_t> spinner = {0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 255, 0, 0, 0, 64};
    std::string png = Picture("spinner.png", {4, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, spinner});
    // The limit is 32 in each channel. #202020 is exactly 32 and still counts as dark, while 0x21
    // is 33, and that one pixel is enough to stop the warning. The rows also tell the two forms of
    // advice apart: one for pictures with transparent parts, one for pictures without any.
    struct Row {
        std::string name;
        std::vector<std::string> args;
        Colours colours;  // opaque pictures: their colours; empty for the spinner
        std::string warning;  // "" for none
    } rows[] = {
        {"spinner", {}, {}, rule + ", so the film cannot be seen on the saver's black screen; the pictures' "
                                   "transparent parts became the background, #000000: give a light one, such as "
                                   "--background '#FFFFFF'"},
        {"spinner on white", {"--background", "#FFF"}, {}, ""},
        {"spinner on dark grey", {"--background", "#202020"}, {}, rule},
        {"dark", {}, {{0x1F, 0x1F, 0x1F}, {0, 0x10, 0x20}}, rule + ", so the film cannot be seen on the saver's "
                                                                   "black screen; --background sets what transparent "
                                                                   "pixels become, but these pictures have none"},
        {"one pixel lighter", {}, {{0x1F, 0x1F, 0x1F}, {0, 0x21, 0}}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string input = png;
        if (!r.colours.empty()) input = Picture("dark.png", {2, 1, PNG_COLOR_TYPE_RGB, 8, Samples(r.colours)});
        std::string film = dir.Path("film.kfm");
        std::vector<std::string> args = {"make", "-o", film, input};
        args.insert(args.end(), r.args.begin(), r.args.end());
        Ran made = Run(args);
        ASSERT_EQ(made.status, 0) << made.err;
        Ran checked = Run({"check", film});
        if (r.warning.empty()) {
            EXPECT_EQ(made.err, "");
            EXPECT_EQ(checked.status, 0) << checked.out;
            EXPECT_EQ(checked.out.find("warning"), std::string::npos) << checked.out;
        } else {
            // Only the start is compared, so a row may give just the rule and leave open what
            // advice follows. The film is still written and make ends with 0, whereas check gives
            // 1 for the same film.
            EXPECT_EQ(made.err.rfind("kfm: " + film + ": warning: " + r.warning, 0), 0u) << made.err;
            EXPECT_EQ(checked.status, 1);
            // check sees only the film and cannot know whether the pictures had transparent parts,
            // so its advice is worded with an "if" and is the same for each dark film.
            EXPECT_NE(checked.out.find("warning: frames: " + rule +
                                       ", so the film cannot be seen on the saver's black screen; if it was made from "
                                       "pictures drawn on transparency, make it again with kfm make --background and "
                                       "a light colour\n"),
                      std::string::npos)
                << checked.out;
        }
    }
}

TEST_F(KfmMake, NeverWritesOverAnInput)
{
    PngSpec spec{2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 255, 255, 0}};
    std::filesystem::create_directory(dir.Path("frames"));
    std::string a = Picture("frames/a.png", spec), b = Picture("frames/b.png", spec);
    std::string gif = dir.Path("copy.gif");
    ASSERT_TRUE(kfm_test::WriteGifFile(gif, {2, 1, {{0, 0, 0}, {255, 255, 255}}, {{0, 0, 2, 1, {0, 1}, 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, {}}}, false}));
    // A symbolic link and a hard link give an input a second name. Comparing paths as text would
    // miss both, as it would the rows with "..", "." and the folder, so the tool has to compare
    // the files themselves.
    std::filesystem::create_symlink(a, dir.Path("link.kfm"));
    std::filesystem::create_hard_link(b, dir.Path("hard.kfm"));
    std::string before = vistrane_test::ReadFile(a) + vistrane_test::ReadFile(b) + vistrane_test::ReadFile(gif);
    // In the last row the output itself is no input, but a film is first written under its name
    // with ".part" added, and that file is. An empty err means that only the start and the end of
    // the message are checked, as its middle varies.
    struct Row {
        std::string output;
        std::vector<std::string> inputs;
        std::string err;
    } rows[] = {
        {gif, {gif}, "kfm: " + gif + ": writing it would write over the input " + gif + "; give another output file\n"},
        {dir.Path("frames/../copy.gif"), {gif}, ""},
        {dir.Path("frames/./b.png"), {a, b}, ""},
        {dir.Path("link.kfm"), {a, b}, ""},
        {dir.Path("hard.kfm"), {a, b}, ""},
        {b, {dir.Path("frames")}, "kfm: " + b + ": writing it would write over the input " + b + "; give another output file\n"},
        {dir.Path("frames/a"), {dir.Path("frames/a.part")}, ""},
    };
    // A film whose temporary file would be an input.
    std::filesystem::copy_file(a, dir.Path("frames/a.part"));
    for (const Row& r : rows) {
        std::vector<std::string> args = {"make", "-o", r.output};
        args.insert(args.end(), r.inputs.begin(), r.inputs.end());
        Ran ran = Run(args);
        EXPECT_EQ(ran.status, 1) << r.output;
        EXPECT_EQ(ran.out, "") << r.output;
        if (!r.err.empty())
            EXPECT_EQ(ran.err, r.err);
        else
            EXPECT_EQ(ran.err.rfind("kfm: " + r.output + ": ", 0), 0u) << ran.err;
        EXPECT_NE(ran.err.find("; give another output file"), std::string::npos) << ran.err;
    }
    // The messages alone do not prove that nothing was touched, so the inputs are read again and
    // compared with their bytes from before the runs.
    EXPECT_EQ(vistrane_test::ReadFile(a) + vistrane_test::ReadFile(b) + vistrane_test::ReadFile(gif), before);
    EXPECT_EQ(vistrane_test::ReadFile(dir.Path("frames/a.part")), vistrane_test::ReadFile(a));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("frames/a")));
    // The same name in another folder is another file.
    std::filesystem::create_directory(dir.Path("out"));
    EXPECT_EQ(Run({"make", "-o", dir.Path("out/copy.gif"), gif}).status, 0);
}

// A GIF of 6 x 4 pixels, 4 colours, whose frames draw over each other.
kfm_test::Gif LayeredGif(const std::vector<int>& delays)
{
    // Three images that only make sense on top of each other: a full picture, a patch with a
    // transparent pixel that is cleared afterwards, and a single dot. Taking each image by itself
    // as a frame would give wrong pictures. delays needs three values, in hundredths of a second.
    kfm_test::Gif g;
    g.width = 6;
    g.height = 4;
    g.colors = {{0, 0, 0}, {255, 255, 255}, {0, 128, 0}, {0, 0, 200}};
    kfm_test::GifImage full{0, 0, 6, 4, {}, delays[0], DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, {}};
    // The width of 6 is a multiple of 3, so each row reads 0, 1, 2, 0, 1, 2. Value 3 is kept for
    // the dot, which therefore cannot be mistaken for anything in the first picture.
    for (int i = 0; i < 24; i++) full.indices.push_back(uint8_t(i % 3));
    // 2 x 2 at (3, 1) in a local table, its value 0 transparent; then the
    // rectangle goes back to the background.
    kfm_test::GifImage patch{3, 1, 2, 2, {1, 0, 1, 1}, delays[1], DISPOSE_BACKGROUND, 0, {{9, 9, 9}, {250, 10, 10}}};
    // One pixel at (0, 0).
    kfm_test::GifImage dot{0, 0, 1, 1, {3}, delays[2], DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, {}};
    g.images = {full, patch, dot};
    return g;
}

// What LayeredGif shows, frame by frame, over the background.
std::vector<Colours> LayeredFrames(const Rgb& background)
{
    const Rgb colors[] = {{0, 0, 0}, {255, 255, 255}, {0, 128, 0}};
    Colours first;
    for (int i = 0; i < 24; i++) first.push_back(colors[i % 3]);
    Colours second = first;
    // Three of the patch's four pixels. The one at (4, 1) has the transparent value 0 and goes on
    // showing the first picture.
    second[1 * 6 + 3] = {250, 10, 10};
    second[2 * 6 + 3] = {250, 10, 10};
    second[2 * 6 + 4] = {250, 10, 10};
    Colours third = first;
    // The whole rectangle is cleared, the pixel at (4, 1) included, although the patch never
    // painted it. The third frame shows this because the clearing happens before the dot is drawn.
    for (int y = 1; y < 3; y++)
        for (int x = 3; x < 5; x++) third[static_cast<size_t>(y * 6 + x)] = background;
    third[0] = {0, 0, 200};
    return {first, second, third};
}

TEST_F(KfmMake, AnAnimatedGifGivesItsFramesAsShownAndItsDelay)
{
    std::string gif = dir.Path("layers.gif");
    ASSERT_TRUE(kfm_test::WriteGifFile(gif, LayeredGif({20, 20, 20})));
    Ran made = Run({"make", "-o", dir.Path("layers.kfm"), gif, "--background", "#FF00FF"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("200 ms a frame (5 fps, the GIF's delay)"), std::string::npos) << made.out;
    EXPECT_EQ(made.out.find("note:"), std::string::npos) << made.out;
    // A GIF counts in hundredths of a second, so a delay of 20 is 200 ms.
    EXPECT_EQ(Info(dir.Path("layers.kfm"))["info"]["nPeriod"], 200);
    EXPECT_EQ(Exported(dir.Path("layers.kfm")), LayeredFrames({255, 0, 255}));

    // Delays that differ: the most common one, and a note. No delays at all:
    // no rate. A period given wins over the delays.
    struct Row {
        std::vector<int> delays;
        std::vector<std::string> args;
        int period;
        std::string note;
    } rows[] = {
        {{10, 30, 30}, {}, 300, "note: the GIF's delays run from 10 to 30 hundredths; a film has one period for all "
                                "its frames: the most common delay, 30 hundredths\n"},
        {{7, 0, 0}, {}, 70, "note: the GIF's delays run from 0 to 7 hundredths"},
        {{0, 0, 0}, {}, 125, ""},
        {{10, 30, 30}, {"--period", "50"}, 50, ""},
    };
    int n = 0;
    for (const Row& r : rows) {
        std::string path = dir.Path("delays" + std::to_string(n) + ".gif");
        ASSERT_TRUE(kfm_test::WriteGifFile(path, LayeredGif(r.delays)));
        std::string film = dir.Path("delays" + std::to_string(n++) + ".kfm");
        std::vector<std::string> args = {"make", "-o", film, path};
        args.insert(args.end(), r.args.begin(), r.args.end());
        Ran ran = Run(args);
        ASSERT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(Info(film)["info"]["nPeriod"], r.period) << n;
        if (r.note.empty())
            EXPECT_EQ(ran.out.find("note:"), std::string::npos) << ran.out;
        else
            EXPECT_NE(ran.out.find(r.note), std::string::npos) << ran.out;
    }
}

TEST_F(KfmMake, GifFramesRestoredToThePreviousPictureInterlacedOrReachingPastOrBeyondTheScreen)
{
    kfm_test::Gif g;
    g.width = 5;
    g.height = 4;
    // Five colours are used, but the size of a GIF colour table is a power of two, so the list is
    // filled up to eight.
    g.colors = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    using kfm_test::GifImage;
    GifImage white{0, 0, 5, 4, std::vector<uint8_t>(20, 1), 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, {}};
    // A red square, taken away again after it shows.
    GifImage square{1, 1, 2, 2, {2, 2, 2, 2}, 10, DISPOSE_PREVIOUS, NO_TRANSPARENT_COLOR, {}};
    // The right-hand column, green and blue by turns, stored interlaced.
    GifImage column{4, 0, 1, 4, {3, 4, 3, 4}, 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, {}, true};
    // Red from (3, 2) to past the screen's edges, its first pixel
    // transparent.
    GifImage past{3, 2, 4, 4, std::vector<uint8_t>(16, 2), 10, DISPOSE_DO_NOT, 0, {}};
    // Value 0 is the transparent one, so the pixel at (3, 2) keeps the white beneath it. Of the 4
    // x 4 image only 2 x 2 pixels lie on the screen, and three of them turn red.
    past.indices[0] = 0;
    // Wholly beyond the right edge, then wholly below the bottom, each to be
    // taken away again: nothing of them shows, and nothing changes.
    GifImage right{9, 0, 3, 2, std::vector<uint8_t>(6, 4), 10, DISPOSE_PREVIOUS, NO_TRANSPARENT_COLOR, {}};
    GifImage below{0, 7, 2, 3, std::vector<uint8_t>(6, 4), 10, DISPOSE_BACKGROUND, NO_TRANSPARENT_COLOR, {}};
    g.images = {white, square, column, past, right, below};
    std::string gif = dir.Path("layers.gif");
    ASSERT_TRUE(kfm_test::WriteGifFile(gif, g));
    // Makes sure that the test file really holds all six images, so that a frame missing from the
    // film can only be the doing of kfm make.
    ASSERT_EQ(kfm_test::ReadGifFile(gif).images.size(), 6u);
    Ran made = Run({"make", "-o", dir.Path("layers.kfm"), gif});
    ASSERT_EQ(made.status, 0) << made.err;

    const Rgb W{255, 255, 255}, R{255, 0, 0}, G{0, 255, 0}, B{0, 0, 255};
    // In the second picture the square shows, and in the third it is gone again. The column reads
    // green, blue, green, blue from the top; a reader that ignored the interlacing would take the
    // stored rows 0, 2, 1, 3 in plain order and show green, green, blue, blue.
    std::vector<Colours> want = {
        Colours(20, W),
        {W, W, W, W, W, W, R, R, W, W, W, R, R, W, W, W, W, W, W, W},
        {W, W, W, W, G, W, W, W, W, B, W, W, W, W, G, W, W, W, W, B},
        {W, W, W, W, G, W, W, W, W, B, W, W, W, W, R, W, W, W, R, R},
    };
    // The two images off the screen still count as frames, so the film holds the fourth picture
    // three times.
    want.push_back(want.back());
    want.push_back(want.back());
    EXPECT_EQ(Exported(dir.Path("layers.kfm")), want);
}

// A frame of no pixels (a width of 0) between two others: a frame that
// shows the picture as it is, and the frames after it read as written.
TEST_F(KfmMake, AGifFrameWithoutPixelsShowsThePictureAsItIs)
{
    kfm_test::Gif g;
    g.width = 3;
    g.height = 2;
    g.colors = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
    using kfm_test::GifImage;
    g.images = {GifImage{0, 0, 3, 2, {1, 1, 1, 1, 1, 1}, 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, {}},
                GifImage{1, 0, 2, 1, {2, 3}, 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, {}}};
    std::string gif = dir.Path("empty-frame.gif");
    ASSERT_TRUE(kfm_test::WriteGifFile(gif, g));
    std::string bytes = vistrane_test::ReadFile(gif);
    // Before the second frame's graphic control: a control of its own and
    // an image of 0 x 2 pixels at (1, 1), its code stream a clear code and
    // the end code (3-bit codes 4 and 5).
    size_t second = bytes.find("\x21\xF9\x04", bytes.find("\x21\xF9\x04") + 1);
    ASSERT_NE(second, std::string::npos);
    // The bytes contain zeros, so the length has to be given: 8 for the control, 10 for the image
    // and 4 for its data. Without it the string would end at the first zero.
    const std::string empty("\x21\xF9\x04\x04\x0A\x00\x00\x00"  // control: keep, 10 hundredths
                            "\x2C\x01\x00\x01\x00\x00\x00\x02\x00\x00"  // image: (1, 1), 0 x 2, no table
                            "\x02\x01\x2C\x00",  // code size 2, one block: 4 then 5; the end of the blocks
                            22);
    // Put in before the control of the second image and not after it, as a control belongs to the
    // image that follows it.
    bytes.insert(second, empty);
    vistrane_test::WriteFile(gif, bytes);
    Ran made = Run({"make", "-o", dir.Path("empty-frame.kfm"), gif});
    ASSERT_EQ(made.status, 0) << made.err;
    const Rgb W{255, 255, 255}, R{255, 0, 0}, B{0, 0, 255};
    EXPECT_EQ(Exported(dir.Path("empty-frame.kfm")), (std::vector<Colours>{Colours(6, W), Colours(6, W), {W, R, B, W, W, W}}));
}

TEST_F(KfmMake, ALongAnimationIsTheFilmTheFilmWriterWrites)
{
    // 60 indexed frames of 33 x 17 (rows of 16.5 bytes at 4 bits) in one
    // palette: the film keeps the values and the palette, so the film
    // writer says exactly what the file must hold; frame by frame, the
    // records come back in their order however they were encoded.
    std::mt19937 rng(45);
    std::vector<png_color> palette;
    for (int i = 0; i < 16; i++) palette.push_back({uint8_t(i * 16 + 1), uint8_t(255 - i * 9), uint8_t(i * 5)});
    film_writer::FilmDesc desc = film_writer::MakeFilmDesc(4, 33, 17);
    for (const png_color& c : palette) desc.colors.push_back({c.red, c.green, c.blue});
    std::filesystem::create_directory(dir.Path("long"));
    for (int f = 0; f < 60; f++) {
        std::vector<uint8_t> values(33 * 17);
        // Frames of two values compress to much shorter records and are quicker to encode than
        // noise. If records were written as they became ready, and not by frame number, the bytes
        // would differ from the expected film.
        for (auto& v : values) v = uint8_t(rng() % (f % 3 == 0 ? 2 : 16));  // some frames compress far better
        values[0] = 15;  // every value is used in the first frame
        for (int v = 0; v < 16; v++) values[static_cast<size_t>(v)] = uint8_t(v);
        desc.frames.push_back(film_writer::PackPixels(values, 33, 17, 4));
        char name[32];
        // The numbers have no leading zeros, so f10.png comes before f2.png in byte order. The
        // film matches only if the folder is read in natural order.
        std::snprintf(name, sizeof name, "long/f%d.png", f);
        Picture(name, {33, 17, PNG_COLOR_TYPE_PALETTE, 4, std::vector<uint16_t>(values.begin(), values.end()), palette});
    }
    Ran made = Run({"make", "-o", dir.Path("long.kfm"), dir.Path("long")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("(the files' own palette)"), std::string::npos) << made.out;
    std::vector<uint8_t> expected = film_writer::WriteFilm(desc);
    // Byte for byte, so the header, the colour list, the record order and the absence of a rate
    // are all covered at once.
    EXPECT_EQ(vistrane_test::ReadFile(dir.Path("long.kfm")), std::string(expected.begin(), expected.end()));
}

TEST_F(KfmMake, AGifInAndAGifOutKeepTheFramesAndTheTiming)
{
    std::string in = dir.Path("in.gif"), out = dir.Path("out.gif");
    ASSERT_TRUE(kfm_test::WriteGifFile(in, LayeredGif({20, 20, 20})));
    ASSERT_EQ(Run({"make", "-o", dir.Path("film.kfm"), in}).status, 0);
    Ran shown = Run({"gif", dir.Path("film.kfm"), out});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "");
    kfm_test::Gif g = kfm_test::ReadGifFile(out);
    EXPECT_EQ(g.width, 6);
    EXPECT_EQ(g.height, 4);
    EXPECT_TRUE(g.loops);
    for (const auto& im : g.images) EXPECT_EQ(im.delay, 20);
    std::vector<Colours> frames;
    // The GIF may store only what changes from frame to frame, so its images are first put
    // together into the pictures a viewer sees and then looked up in the colour table.
    for (const auto& values : kfm_test::ShownFrames(g)) {
        Colours c;
        for (uint8_t v : values) c.push_back({g.colors[v].Red, g.colors[v].Green, g.colors[v].Blue});
        frames.push_back(c);
    }
    // No background was given to make, so the cleared rectangle is black in the film and in the
    // GIF made from it.
    EXPECT_EQ(frames, LayeredFrames({0, 0, 0}));
}

TEST_F(KfmMake, InputsThatCannotBeMadeIntoAFilmAreNamedWithStatus1)
{
    PngSpec four{4, 4, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint16_t>(16, 0)};
    PngSpec wider{5, 4, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint16_t>(20, 0)};
    std::string a = Picture("a.png", four), b = Picture("b.png", wider);
    std::string text = dir.Path("text.png");
    vistrane_test::WriteFile(text, "hello");
    std::string cut = dir.Path("cut.png");
    // 40 bytes hold the PNG signature (8) and the whole header chunk (25), but no complete chunk
    // after that. The file is thus recognised as PNG and fails later, inside libpng, unlike
    // text.png, which is turned away at once.
    vistrane_test::WriteFile(cut, vistrane_test::ReadFile(a).substr(0, 40));
    std::string gif = dir.Path("g.gif");
    ASSERT_TRUE(kfm_test::WriteGifFile(gif, LayeredGif({1, 1, 1})));
    std::filesystem::create_directory(dir.Path("empty"));
    std::string missing = dir.Path("missing.png");
    // A small file for a large animation: 17 dots on a screen of 4096 x 4096.
    kfm_test::Gif huge;
    huge.width = huge.height = 4096;
    huge.colors = {{0, 0, 0}, {255, 255, 255}};
    // One frame of 4096 x 4096 is 16777216 pixels, so 16 frames reach the limit of 268435456
    // exactly and the 17th goes over it. Each image in the file is a single pixel, so the size of
    // the file gives no hint of this.
    for (int i = 0; i < 17; i++) huge.images.push_back({i, 0, 1, 1, {1}, 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, {}});
    std::string big = dir.Path("big.gif");
    ASSERT_TRUE(kfm_test::WriteGifFile(big, huge));
    std::string out = dir.Path("out.kfm");
    struct Row {
        std::vector<std::string> inputs;
        std::string err;
    } rows[] = {
        {{a, b}, "kfm: " + b + ": 5 x 4 pixels, but " + a + " is 4 x 4: every frame must be the same size\n"},
        {{a, missing}, "kfm: " + missing + ": cannot open: No such file or directory\n"},
        {{text}, "kfm: " + text + ": not a PNG or GIF file\n"},
        {{cut}, ""},  // libpng's own words follow
        {{gif, gif}, "kfm: " + gif + ": an animated GIF must be the only input\n"},
        {{a, gif}, "kfm: " + gif + ": an animated GIF must be the only input\n"},
        {{dir.Path("empty")}, "kfm: " + dir.Path("empty") + ": no PNG files (*.png) in the folder\n"},
        {{big}, "kfm: " + big + ": 17 frames of 4096 x 4096 pixels are more than 268435456 pixels in all\n"},
        {{dir.Path("empty"), a}, "kfm: " + dir.Path("empty") + ": a folder of PNG files must be the only input\n"},
    };
    for (const Row& r : rows) {
        std::vector<std::string> args = {"make", "-o", out};
        args.insert(args.end(), r.inputs.begin(), r.inputs.end());
        Ran ran = Run(args);
        EXPECT_EQ(ran.status, 1) << r.inputs.back();
        if (r.err.empty())
            EXPECT_EQ(ran.err.rfind("kfm: " + cut + ": not a readable PNG file: ", 0), 0u) << ran.err;
        else
            EXPECT_EQ(ran.err, r.err);
        EXPECT_EQ(ran.out, "");
        // No film may be left behind by a refused run. As all rows share one output name, a file
        // left by one row would also fail the rows after it.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    Ran unwritable = Run({"make", "-o", dir.Path("no/such/folder.kfm"), a});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "kfm: " + dir.Path("no/such/folder.kfm") + ": cannot write: No such file or directory\n");
}

TEST_F(KfmMake, ImpossibleOptionsAreUsageErrorsWithStatus2)
{
    std::string a = Picture("a.png", {2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 0, 0, 0}});
    std::string out = dir.Path("out.kfm");
    // These fail before any picture matters, so the status is 2 and not the 1 of an input that
    // cannot be used. Where err is empty the words are not fixed here, only that something is
    // said.
    struct Row {
        std::vector<std::string> args;
        std::string err;  // the whole message, when it is our own
    } rows[] = {
        {{"make", a}, ""},
        {{"make", "-o", out}, ""},
        {{"make", "-o", out, a, "--depth", "2"}, ""},
        {{"make", "-o", out, a, "--scale", "3"}, ""},
        {{"make", "-o", out, a, "--period", "50", "--fps", "10"}, ""},
        {{"make", "-o", out, a, "--period", "0"}, "kfm: --period: a period of 0 ms; it must be 1 to 65535\n"},
        {{"make", "-o", out, a, "--period", "65536"}, "kfm: --period: a period of 65536 ms; it must be 1 to 65535\n"},
        {{"make", "-o", out, a, "--fps", "1001"}, "kfm: --fps: 1001 frames per second; it must be 1 to 1000\n"},
        {{"make", "-o", out, a, "--base16", "--depth", "4"}, "kfm: --base16: a 16-base film has 8 bits per pixel, not 4\n"},
        {{"make", "-o", out, a, "--background", "purple"},
         "kfm: --background purple: expected a colour as #RRGGBB or #RGB\n"},
    };
    for (const Row& r : rows) {
        Ran ran = Run(r.args);
        std::string shown;
        for (const auto& x : r.args) shown += x + " ";
        EXPECT_EQ(ran.status, 2) << shown;
        if (r.err.empty())
            EXPECT_NE(ran.err, "") << shown;
        else
            EXPECT_EQ(ran.err, r.err) << shown;
        EXPECT_FALSE(std::filesystem::exists(out)) << shown;
    }
    // Asking for help is not a mistake: the text goes to standard output and the status is 0, even
    // though the arguments a command otherwise needs are absent.
    for (const char* cmd : {"make", "check", "sheet", "gif"}) {
        Ran help = Run({cmd, "--help"});
        EXPECT_EQ(help.status, 0) << cmd;
        EXPECT_NE(help.out.find(std::string("Usage: ")), std::string::npos) << cmd;
    }
}

}  // namespace
