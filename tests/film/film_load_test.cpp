// Loading a film: the frame period, depth, shifts and sizes, header flags
// and colours, the frame index, and the films that are refused.
#include "film/film.h"
#include "film/film_file.h"
#include "tests/film/film_support.h"
#include "tests/support/gdi_probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using film_test::LoadImage;
using film_test::TraceWatch;
using film_writer::FilmChunk;
using film_writer::FilmDesc;
using film_writer::FilmRate;

// A playable 4-bit film of 8 x 4 pixels with one frame.
FilmDesc Basic()
{
    return film_test::RandomFilm(4, 8, 4, 1, 1);
}

std::vector<uint8_t> Image(const FilmDesc& d) { return film_writer::WriteFilm(d); }

// The same film with the chunk of this tag replaced by payload.
std::vector<uint8_t> WithPayload(const FilmDesc& d, const std::string& tag, const std::vector<uint8_t>& payload)
{
    // A film without a chunk of this tag comes back unchanged, so a caller who wants to replace
    // RATE must first give the description a rate.
    auto chunks = film_writer::FilmChunks(d);
    for (auto& c : chunks)
        if (c.tag == tag) c.payload = payload;
    return film_writer::JoinChunks(chunks);
}

std::vector<uint8_t> Without(const FilmDesc& d, const std::string& tag)
{
    auto chunks = film_writer::FilmChunks(d);
    std::erase_if(chunks, [&](const FilmChunk& c) { return c.tag == tag; });
    return film_writer::JoinChunks(chunks);
}

void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    // Writes the lowest byte first. The caller makes sure that four bytes are there from position
    // at.
    for (int i = 0; i < 4; i++) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

TEST(FilmLoad, FramePeriod)
{
    // Kind 0 gives value * 10, kind 1 gives 1000 / value, and kind 2 gives 1000 * value / divisor,
    // with fractions dropped: 1000 * 1 / 15 is 66. The result is kept to 16 bits, so 70000 becomes
    // 70000 - 65536 = 4464. A zero divisor or an unknown kind gives the default of 125, but a
    // period that works out as 0 stays 0.
    struct Row {
        std::optional<FilmRate> rate;
        WORD period;
    } rows[] = {
        {std::nullopt, 125},
        {FilmRate{0, 7, 0}, 70},
        {FilmRate{0, 0x10007, 0}, 70},  // the low 16 bits of the value
        {FilmRate{0, 6554, 0}, 4},      // 65540 kept to 16 bits
        {FilmRate{0, 0, 0}, 0},
        {FilmRate{1, 12, 0}, 83},
        {FilmRate{1, 3, 0}, 333},
        {FilmRate{1, 1001, 0}, 0},
        {FilmRate{1, 0, 0}, 125},  // no frames per second: the default
        {FilmRate{2, 1, 15}, 66},
        {FilmRate{2, 2, 25}, 80},
        {FilmRate{2, 1, 10}, 100},
        {FilmRate{2, 1, 1001}, 0},
        {FilmRate{2, 70, 1}, 4464},  // 70000 kept to 16 bits
        {FilmRate{2, 5, 0}, 125},    // no divisor: the default
        {FilmRate{3, 5, 5}, 125},    // a kind the film does not know
        {FilmRate{0xFFFFFFFF, 0, 0}, 125},
    };
    for (const Row& r : rows) {
        FilmDesc d = Basic();
        d.rate = r.rate;
        CFilm film;
        ASSERT_TRUE(LoadImage(film, Image(d)));
        // 99 in the message marks the row that has no RATE chunk.
        EXPECT_EQ(film.m_info.nPeriod, r.period) << (r.rate ? r.rate->kind : 99) << " " << (r.rate ? r.rate->value : 0);
    }
}

TEST(FilmLoad, RateChunkLookup)
{
    FilmDesc d = Basic();
    auto chunks = film_writer::FilmChunks(d);
    // The lower-case chunk goes first, so a search that ignored case would find it and give 70
    // instead of the default.
    chunks.insert(chunks.begin(), FilmChunk{"rate", film_writer::RatePayload({0, 7, 0})});
    CFilm lower;
    ASSERT_TRUE(LoadImage(lower, film_writer::JoinChunks(chunks)));
    EXPECT_EQ(lower.m_info.nPeriod, 125) << "a tag in lower case is another tag";

    // The periods would be 70 and 90, which shows which of the two chunks was used.
    chunks.push_back(FilmChunk{"RATE", film_writer::RatePayload({0, 7, 0})});
    chunks.push_back(FilmChunk{"RATE", film_writer::RatePayload({0, 9, 0})});
    CFilm two;
    ASSERT_TRUE(LoadImage(two, film_writer::JoinChunks(chunks)));
    EXPECT_EQ(two.m_info.nPeriod, 70) << "the first RATE decides";

    // Only the fields its kind reads need to be there.
    CFilm shortUnknown;
    // The empty FilmRate is there only so that a RATE chunk exists for WithPayload to replace. The
    // new payload holds kind 9 and nothing more; as that kind reads no further field, the film
    // loads with the default period.
    EXPECT_TRUE(LoadImage(shortUnknown, WithPayload([] { FilmDesc e = Basic(); e.rate = FilmRate{}; return e; }(), "RATE",
                                                    {9, 0, 0, 0})));
    EXPECT_EQ(shortUnknown.m_info.nPeriod, 125);
}

TEST(FilmLoad, ChunksInAnyOrderWithOthersBetween)
{
    FilmDesc d = Basic();
    d.rate = FilmRate{0, 5, 0};
    auto chunks = film_writer::FilmChunks(d);
    // Reversing the chunks and putting strangers among them shows that the loader finds chunks by
    // tag and not by place. The strangers have payloads of 13 and 0 bytes, so the search has to
    // step by each chunk's own length.
    std::reverse(chunks.begin(), chunks.end());
    chunks.insert(chunks.begin() + 1, FilmChunk{"JUNK", std::vector<uint8_t>(13, 0xFF)});
    chunks.insert(chunks.begin(), FilmChunk{"XX", {}});
    CFilm film;
    FilmFault fault;
    ASSERT_TRUE(LoadImage(film, film_writer::JoinChunks(chunks), &fault)) << fault;
    EXPECT_EQ(fault, FILM_LOADED);
    // Kind 0 with value 5 gives 50, so the RATE chunk was found behind the strangers.
    EXPECT_EQ(film.m_info.nPeriod, 50);
    EXPECT_EQ(film.m_info.nFrames, 1);
}

TEST(FilmLoad, DepthShiftsAndSizes)
{
    // The horizontal shift is exponent - correction + hScale, while the vertical shift is vScale
    // alone. A source size is the stored size shifted right by that amount, and the display size
    // is twice the source when the shift is above 1. In the first row the width is 640 >> 1 = 320
    // and stays 320; the height is 512 >> 2 = 128 and doubles to 256. In the row with 0x101 the
    // low byte shifts 64 to 32, and the whole value, being above 1, doubles it back to 64.
    struct Row {
        uint32_t exponent, correction, hScale, vScale;
        int32_t width, height;
        WORD bits, shiftX, shiftY;
        int16_t cxSource, cySource, cxDisplay, cyDisplay;
    } rows[] = {
        {3, 3, 1, 2, 640, 512, 8, 1, 2, 320, 128, 320, 256},
        {2, 2, 2, 2, 640, 512, 4, 2, 2, 160, 128, 320, 256},
        {0, 0, 0, 0, 33, 7, 1, 0, 0, 33, 7, 33, 7},
        {3, 0, 0, 0, 800, 16, 8, 3, 0, 100, 16, 200, 16},
        {2, 3, 1, 0, 50, 60, 4, 0, 0, 50, 60, 50, 60},  // 2 - 3 + 1 = 0
        {3, 3, 0x101, 0, 64, 8, 8, 0x101, 0, 32, 8, 64, 8},  // shifts by the low byte, doubles by the whole value
        {3, 3, 0, 0, 0x10005, 3, 8, 0, 0, 5, 3, 5, 3},  // only the low 16 bits of a size remain
    };
    for (const Row& r : rows) {
        // The 1 x 1 size is a placeholder; the fields set below replace it, which allows
        // combinations that MakeFilmDesc takes no arguments for.
        FilmDesc d = film_writer::MakeFilmDesc(1 << r.exponent, 1, 1);
        d.depthExponent = r.exponent;
        d.depthCorrection = r.correction;
        d.horizontalScale = r.hScale;
        d.verticalScale = r.vScale;
        d.width = r.width;
        d.height = r.height;
        // The exponent gives the bits per pixel and these give the number of colours: exponent 3
        // means 8 bits and 256 colours.
        d.colors = film_test::GreyColors(1 << (1 << r.exponent));
        // An empty frame is enough, since loading only indexes the record and this test asks for
        // no picture.
        d.frames.push_back({});
        CFilm film;
        FilmFault fault;
        ASSERT_TRUE(LoadImage(film, Image(d), &fault)) << r.width << " fault " << fault;
        EXPECT_EQ(film.m_info.nBitsPerPixel, r.bits);
        EXPECT_EQ(film.m_nShiftX, r.shiftX);
        EXPECT_EQ(film.m_nShiftY, r.shiftY);
        EXPECT_EQ(film.m_info.cxSource, r.cxSource) << r.width;
        EXPECT_EQ(film.m_info.cySource, r.cySource) << r.height;
        EXPECT_EQ(film.m_info.cxDisplay, r.cxDisplay) << r.width;
        EXPECT_EQ(film.m_info.cyDisplay, r.cyDisplay) << r.height;
    }
}

TEST(FilmLoad, ColourListIsCompleteUnlessAn8BitFilmSaysOtherwise)
{
    // Bit 0x80 of the flags matters only at 8 bits per pixel. The row with 0x7F sets all the lower
    // bits to show that none of them stands in for it, and the 1-bit and 4-bit rows have complete
    // lists with flags of 0.
    struct Row {
        int depth;
        uint32_t flags;
        size_t listed;
        bool expanded;
    } rows[] = {
        {1, 0, 2, false}, {4, 0, 16, false}, {8, 0x80, 256, false}, {8, 0, 16, true}, {8, 0x7F, 16, true},
    };
    for (const Row& r : rows) {
        FilmDesc d = film_test::RandomFilm(r.depth, 4, 4, 1, 2);
        d.colorFlags = r.flags;
        d.colors.resize(r.listed);
        for (size_t i = 0; i < r.listed; i++) d.colors[i] = {uint8_t(i * 3 + 1), uint8_t(i), uint8_t(0xFF - i)};
        CFilm film;
        ASSERT_TRUE(LoadImage(film, Image(d))) << r.depth << " " << r.flags;
        // An expanded list fills the table just as a complete one does: 16 base colours become 256
        // entries.
        ASSERT_EQ(film.m_colorTable.m_nEntries, 1 << r.depth);
        // Entry 0x10 of an expanded table has 0x88 added to its base's red.
        const ColorEntry& e = film.m_colorTable.m_pEntries[r.depth == 8 ? 0x10 : 1];
        // The base red is 1, so an expanded entry 0x10 has 0x01 + 0x88 = 0x89, while a complete
        // list has 0x10 * 3 + 1 = 0x31 there. The two readings cannot be confused.
        if (r.expanded) {
            EXPECT_EQ(e.red, (d.colors[0].red & 0x77) + 0x88) << r.flags;
        } else {
            EXPECT_EQ(e.red, d.colors[r.depth == 8 ? 0x10 : 1].red) << r.depth << " " << r.flags;
        }
    }
}

TEST(FilmLoad, HeaderFlagsAndColours)
{
    // Bit 0x04 sets bPingPong and bit 0x08 sets bSecondFlag. 0xF3 sets all the other bits and must
    // set neither field.
    struct Row {
        uint8_t flags;
        WORD pingPong, second;
    } rows[] = {{0x04, 1, 0}, {0x0C, 1, 1}, {0x08, 0, 1}, {0xF3, 0, 0}, {0xFF, 1, 1}};
    for (const Row& r : rows) {
        FilmDesc d = Basic();
        d.otherFlags = r.flags;
        d.colorIndex1 = 0x10005;  // the low 16 bits name entry 5
        d.colorIndex2 = 16;       // beyond the 16-entry table: no colour
        d.colors[5] = {0x10, 0x20, 0x31};
        CFilm film;
        ASSERT_TRUE(LoadImage(film, Image(d)));
        EXPECT_EQ(film.m_info.bPingPong, r.pingPong) << int(r.flags);
        EXPECT_EQ(film.m_info.bSecondFlag, r.second) << int(r.flags);
        // Red, green and blue, 0x10, 0x20 and 0x31, lie above a lowest byte of 5.
        EXPECT_EQ(film.m_info.dwColor1, 0x31201005u);
        // An index past the table gives 0 and does not make the load fail.
        EXPECT_EQ(film.m_info.dwColor2, 0u);
    }
}

TEST(FilmLoad, ConstructedAndLoadedState)
{
    // The two colour fields start at 10 and 14, which are not multiples of 4, so the structure
    // must be packed to 2 bytes. With default alignment the compiler would pad before dwColor1 and
    // shift every later field.
    static_assert(sizeof(FilmInfo) == 26);
    static_assert(offsetof(FilmInfo, nBitsPerPixel) == 8 && offsetof(FilmInfo, dwColor1) == 10 &&
                  offsetof(FilmInfo, dwColor2) == 14 && offsetof(FilmInfo, nFrames) == 18 &&
                  offsetof(FilmInfo, nPeriod) == 20 && offsetof(FilmInfo, bSecondFlag) == 24);
    CFilm film;
    // -1 marks a film that has not been loaded; a film refused for having no frames has 0 here
    // instead.
    EXPECT_EQ(film.m_info.nFrames, -1);
    EXPECT_EQ(film.m_nCurrentFrame, -1);
    EXPECT_EQ(film.m_pIndex, nullptr);
    EXPECT_EQ(film.m_hHeader, nullptr);
    EXPECT_EQ(film.m_dib.m_pBits, nullptr);
    EXPECT_EQ(film.m_colorTable.m_nEntries, 0);

    FilmDesc d = Basic();
    // The offset differs from the usual one, so the check on the index below shows that the stored
    // offset is followed and not a fixed place after the header.
    d.firstFrameOffset = 52;
    d.extraChunks.push_back({"ZZZZ", {1}});
    std::vector<uint8_t> image = Image(d);
    ASSERT_TRUE(LoadImage(film, image));
    ASSERT_NE(film.m_hHeader, nullptr);
    EXPECT_EQ(film.m_dwHeaderSize, film_writer::AcefPayload(d).size());
    // GlobalFlags holds the lock count in its low byte, so 0 means that each lock was matched by
    // an unlock.
    EXPECT_EQ(GlobalFlags(film.m_hHeader), 0u) << "the header copy is unlocked between uses";
    EXPECT_EQ(film.m_dib.m_pBits, nullptr) << "the bitmap comes with the first frame";
    // Offsets in the index count from the start of the ACEF payload.
    EXPECT_EQ(film.m_pIndex[0].dwOffset, 52u);
}

// The frame index: records follow each other up to a 32-bit zero.
TEST(FilmIndex, RecordsUpToTheTerminatorOrTheFirstBadRecord)
{
    // A record's size counts its own four bytes. Sizes below 4 still get a buffer of 4 bytes,
    // because the size field itself has to fit.
    auto record = [](uint32_t size) {
        std::vector<uint8_t> r(size < 4 ? 4 : size, 0x77);
        PutU32(r, 0, size);
        return r;
    };
    struct Row {
        const char* what;
        std::vector<std::vector<uint8_t>> records;
        // The payload ends with a terminator of four zero bytes. Taking off 4 removes it, and
        // taking off 2 leaves too little to read as a size. The index ends there in both cases and
        // keeps the records before it.
        int trimEnd;  // bytes taken off the end of the payload
        int16_t frames;
        std::vector<DWORD> sizes;
    } rows[] = {
        {"100, 60, 4", {record(100), record(60), record(4)}, 0, 3, {100, 60, 4}},
        {"a record of size 3 ends the index", {record(100), record(3), record(60)}, 0, 1, {100}},
        {"a record running past the payload", {record(100), [&] { auto r = record(60); PutU32(r, 0, 1000); return r; }()}, 0, 1, {100}},
        {"no terminator", {record(40), record(8)}, 4, 2, {40, 8}},
        {"half a terminator", {record(40), record(8)}, 2, 2, {40, 8}},
    };
    for (const Row& r : rows) {
        FilmDesc d = Basic();
        std::vector<uint8_t> acef = film_writer::AcefPayload(d, r.records);
        acef.resize(acef.size() - r.trimEnd);
        CFilm film;
        ASSERT_TRUE(LoadImage(film, WithPayload(d, "ACEF", acef))) << r.what;
        ASSERT_EQ(film.m_info.nFrames, r.frames) << r.what;
        // Each record starts where the one before it ends: sizes 100, 60 and 4 lie at the first
        // offset, then 100 and 160 bytes after it.
        DWORD offset = d.firstFrameOffset;
        for (int i = 0; i < r.frames; i++) {
            EXPECT_EQ(film.m_pIndex[i].dwOffset, offset) << r.what << " " << i;
            EXPECT_EQ(film.m_pIndex[i].dwSize, r.sizes[i]) << r.what << " " << i;
            // Only bit 0 is checked; the other flag bits may hold anything.
            EXPECT_EQ(film.m_pIndex[i].bFlags & 1, 0) << r.what << " " << i;
            offset += r.sizes[i];
        }
    }
}

TEST(FilmIndex, AtMost32767Frames)
{
    FilmDesc d = Basic();
    // Each record is just its size field with the value 4, the smallest the index accepts. 40000
    // of them go past 32767, the largest count that the 16-bit nFrames can hold.
    std::vector<std::vector<uint8_t>> records(40000, std::vector<uint8_t>{4, 0, 0, 0});
    CFilm film;
    ASSERT_TRUE(LoadImage(film, WithPayload(d, "ACEF", film_writer::AcefPayload(d, records))));
    EXPECT_EQ(film.m_info.nFrames, 32767);
    // The last indexed record still has its true offset, 4 * 32766 = 131064 bytes after the first.
    EXPECT_EQ(film.m_pIndex[32766].dwOffset, d.firstFrameOffset + 4 * 32766);
}

// Every film that cannot be played is refused with its reason; the refused
// film is safe to ask for a frame and to destroy, and gives back every
// block it took.
TEST(FilmLoad, BadFilmsAreRefused)
{
    // The helpers spoil a film at different stages: acefWith edits the finished payload bytes,
    // while film edits the description before it is written. Each starts from a film that loads,
    // so the fault comes from the change alone.
    auto acefWith = [](std::function<void(std::vector<uint8_t>&)> change) {
        FilmDesc d = Basic();
        std::vector<uint8_t> acef = film_writer::AcefPayload(d);
        change(acef);
        return WithPayload(d, "ACEF", acef);
    };
    auto film = [](std::function<void(FilmDesc&)> change) {
        FilmDesc d = Basic();
        change(d);
        return Image(d);
    };
    // The single frame byte does not match the size given. That does not matter, as loading judges
    // the size and the record but decodes nothing.
    auto sized = [](int depth, int32_t w, int32_t h, uint32_t hScale = 0, uint32_t vScale = 0) {
        FilmDesc d = film_writer::MakeFilmDesc(depth, 1, 1);
        d.colors = film_test::GreyColors(1 << depth);
        d.frames.push_back({0});
        d.width = w;
        d.height = h;
        d.horizontalScale = hScale;
        d.verticalScale = vScale;
        return Image(d);
    };
    // Eight bytes go in front of a good film: a tag and a length of 4, with no payload of their
    // own. The ACEF chunk behind them is intact but must not be found.
    std::vector<uint8_t> shortLength = Image(Basic());
    shortLength.insert(shortLength.begin(), {'J', 'U', 'N', 'K', 4, 0, 0, 0});
    // The rate r only makes the RATE chunk exist; the payload then replaces its bytes, cut short
    // before a field that its kind needs.
    auto rate = [](FilmRate r, std::vector<uint8_t> payload) {
        FilmDesc d = Basic();
        d.rate = r;
        return WithPayload(d, "RATE", payload);
    };
    auto eightBit = [](size_t colors, uint32_t flags) {
        FilmDesc d = film_test::RandomFilm(8, 2, 2, 1, 3);
        d.colorFlags = flags;
        d.colors.resize(colors);
        return Image(d);
    };

    // Sizes are shifted first and then must fit a positive 16-bit number: 40000 would read as
    // -25536. A stored width of 80000 shifted by 2 gives 20000, which fits, but its doubled
    // display width of 40000 does not. A vertical shift of 40 is wider than the 32-bit height and
    // must count as leaving nothing. A first frame offset 2 bytes before the end lies inside the
    // payload, so the fault is the missing record and not the offset.
    struct Row {
        const char* what;
        std::vector<uint8_t> image;
        FilmFault fault;
    } rows[] = {
        {"empty image", {}, FILM_NO_HEADER},
        {"no ACEF", Without(Basic(), "ACEF"), FILM_NO_HEADER},
        {"ACEF behind a chunk of length 4", shortLength, FILM_NO_HEADER},
        {"no PALE", Without(Basic(), "PALE"), FILM_NO_COLORS},
        {"ACEF of 36 bytes", WithPayload(Basic(), "ACEF", std::vector<uint8_t>(36, 0)), FILM_SHORT_HEADER},
        {"ACEF of 0 bytes", WithPayload(Basic(), "ACEF", {}), FILM_SHORT_HEADER},
        {"RATE of 3 bytes", rate({}, {0, 0, 0}), FILM_SHORT_RATE},
        {"RATE of kind 1 without its value", rate({}, {1, 0, 0, 0}), FILM_SHORT_RATE},
        {"RATE of kind 2 without its divisor", rate({}, {2, 0, 0, 0, 1, 0, 0, 0}), FILM_SHORT_RATE},
        {"PALE of 27 bytes", WithPayload(Basic(), "PALE", std::vector<uint8_t>(27, 0)), FILM_SHORT_COLORS},
        {"PALE with 15 of 16 colours", film([](FilmDesc& d) { d.colors.pop_back(); }), FILM_SHORT_COLORS},
        {"8-bit PALE with 255 colours", eightBit(255, 0x80), FILM_SHORT_COLORS},
        {"8-bit PALE with 15 base colours", eightBit(15, 0), FILM_SHORT_COLORS},
        {"2 bits per pixel", film([](FilmDesc& d) { d.depthExponent = 1; d.depthCorrection = 1; }), FILM_BAD_DEPTH},
        {"16 bits per pixel", film([](FilmDesc& d) { d.depthExponent = 4; d.depthCorrection = 4; }), FILM_BAD_DEPTH},
        {"depth exponent 200", film([](FilmDesc& d) { d.depthExponent = 200; d.depthCorrection = 200; }), FILM_BAD_DEPTH},
        {"width 0", sized(8, 0, 5), FILM_BAD_SIZE},
        {"height 0", sized(8, 5, 0), FILM_BAD_SIZE},
        {"negative width", sized(8, -8, 5), FILM_BAD_SIZE},
        {"width 1 shifted to 0", sized(8, 1, 5, 1), FILM_BAD_SIZE},
        {"height shifted by 40", sized(8, 5, 1000, 0, 40), FILM_BAD_SIZE},
        {"height 0x10000, 0 in 16 bits", sized(8, 5, 0x10000), FILM_BAD_SIZE},
        {"width 40000, negative in 16 bits", sized(1, 40000, 5), FILM_BAD_SIZE},
        {"display width past 16 bits", sized(1, 20000 * 4, 5, 2), FILM_BAD_SIZE},
        {"bitmap of 64 MiB + 1064", sized(8, 8192, 8192), FILM_TOO_LARGE},
        {"first frame offset at the end", acefWith([](std::vector<uint8_t>& a) { PutU32(a, 16, static_cast<uint32_t>(a.size())); }), FILM_BAD_FIRST_FRAME},
        {"first frame offset 0xFFFFFFFF", acefWith([](std::vector<uint8_t>& a) { PutU32(a, 16, 0xFFFFFFFF); }), FILM_BAD_FIRST_FRAME},
        {"first frame offset 2 before the end", acefWith([](std::vector<uint8_t>& a) { PutU32(a, 16, static_cast<uint32_t>(a.size() - 2)); }), FILM_NO_FRAMES},
        {"first record is the terminator", film([](FilmDesc& d) { d.frames.clear(); }), FILM_NO_FRAMES},
        {"first record of size 2", acefWith([](std::vector<uint8_t>& a) { PutU32(a, 40, 2); }), FILM_NO_FRAMES},
        {"first record past the payload", acefWith([](std::vector<uint8_t>& a) { PutU32(a, 40, static_cast<uint32_t>(a.size())); }), FILM_NO_FRAMES},
    };
    size_t palettes = test_support::LiveGdiObjects();
    for (const Row& r : rows) {
        // A new watch for each row keeps a block left over by one film from being blamed on the
        // next.
        TraceWatch watch(trace::Mem);
        {
            CFilm f;
            // Starting from FILM_LOADED, which no row expects, exposes a refusal that leaves the
            // fault unset.
            FilmFault fault = FILM_LOADED;
            EXPECT_FALSE(LoadImage(f, r.image, &fault)) << r.what;
            EXPECT_EQ(fault, r.fault) << r.what;
            EXPECT_EQ(f.GetFrame(0).m_pBits, nullptr) << r.what;
            // This fault comes after the header was accepted, so the count is 0 and no longer the
            // -1 of a new film, and no index may remain.
            if (r.fault == FILM_NO_FRAMES) {
                EXPECT_EQ(f.m_info.nFrames, 0) << r.what;
                EXPECT_EQ(f.m_pIndex, nullptr) << r.what;
            }
            // The result is ignored. The call gives a refused film the chance to make a palette,
            // which must be gone again when the object count is checked below.
            f.m_colorTable.GetPalette();
        }
        EXPECT_EQ(watch.LiveBlocks(), std::vector<std::string>{}) << r.what;
        EXPECT_EQ(test_support::LiveGdiObjects(), palettes) << r.what;
    }

    // Just under the limit: 8192 x 8191 pixels of 8 bits make a block of
    // 67101736 bytes.
    CFilm big;
    // The block holds 40 bytes of header, 256 colours of 4 bytes and the pixels: 8192 * 8191 +
    // 1064 = 67101736. One more row of 8192 bytes would pass 64 MiB, which is 67108864, and that
    // is the film refused in the table above.
    FilmFault fault;
    EXPECT_TRUE(LoadImage(big, sized(8, 8192, 8191), &fault)) << fault;
}

TEST(FilmLoad, LoadTakesTheImageBlockAndKeepsNothingOfIt)
{
    std::vector<std::vector<uint8_t>> pixels;
    FilmDesc d = film_test::RandomFilm(8, 5, 3, 2, 9, &pixels);
    std::vector<uint8_t> image = Image(d);
    // The test frees the block itself further down, so Load must neither free it nor keep it
    // locked.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(image.size()));
    std::memcpy(GlobalLock(h), image.data(), image.size());
    GlobalUnlock(h);
    CFilm film;
    ASSERT_TRUE(film.Load(h));
    EXPECT_EQ(GlobalFlags(h), 0u) << "unlocked again";
    // Wiping and freeing the image before the first GetFrame means that the picture can come only
    // from what the film copied while loading.
    std::memset(GlobalLock(h), 0, image.size());
    GlobalUnlock(h);
    GlobalFree(h);
    EXPECT_EQ(film_test::Pixels(film.GetFrame(1)), pixels[1]);

    // On Windows, asking for 0 bytes of movable memory gives a handle to a discarded block, which
    // has no address to lock. Load must report this as a film without a header.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    CFilm none;
    FilmFault fault;
    EXPECT_FALSE(none.Load(empty, &fault));
    EXPECT_EQ(fault, FILM_NO_HEADER);
    GlobalFree(empty);
}

// Whatever the bytes, loading and decoding every frame stays inside the
// buffers: films spoiled at random, each placed before a guard page. A
// film that loads has an index inside its header copy and sizes it can use.
TEST(FilmLoad, SpoiledFilmsAreSafe)
{
    // A fixed seed makes each run spoil the films in the same way, so a failure can be repeated.
    std::mt19937 rng(2024);
    std::vector<FilmDesc> bases = {film_test::RandomFilm(4, 9, 5, 3, 4), film_test::RandomFilm(8, 6, 4, 2, 5),
                                   film_test::RandomFilm(1, 20, 3, 2, 6)};
    bases[1].rate = FilmRate{2, 1, 12};
    int loaded = 0;
    for (int round = 0; round < 3000; round++) {
        // The rounds take the three base films in turn, so 1000 rounds fall to each depth.
        std::vector<uint8_t> image = Image(bases[round % bases.size()]);
        int changes = 1 + static_cast<int>(rng() % 4);
        for (int c = 0; c < changes; c++) {
            size_t at = rng() % image.size();
            // Each change replaces a byte, flips one bit, cuts the image off at this point or
            // overwrites a 32-bit field.
            switch (rng() % 4) {
            case 0: image[at] = static_cast<uint8_t>(rng()); break;
            case 1: image[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            case 2: image.resize(at); break;
            case 3:
                // Two times in three the new field is below 256. Such small values are more likely
                // to pass as sizes and offsets, and so reach the code behind the first checks.
                if (at + 4 <= image.size()) PutU32(image, at, rng() % 3 ? rng() % 256 : static_cast<uint32_t>(rng()));
                break;
            }
            // A cut at position 0 leaves nothing, and the next change would then divide by a size
            // of zero.
            if (image.empty()) break;
        }
        CFilm film;
        // A refusal is a proper outcome for a spoiled film. LoadImage unmaps its guarded copy
        // before it returns, so a film that kept a pointer into the image would fault in GetFrame
        // below.
        if (!LoadImage(film, image)) continue;
        loaded++;
        ASSERT_GT(film.m_info.nFrames, 0);
        ASSERT_GT(film.m_info.cxSource, 0);
        ASSERT_GT(film.m_info.cySource, 0);
        for (int i = 0; i < film.m_info.nFrames; i++) {
            ASSERT_GE(film.m_pIndex[i].dwSize, 4u);
            // The sum is made in 64 bits, because a large offset plus a size could wrap around in
            // 32 bits and seem to fit.
            ASSERT_LE(uint64_t(film.m_pIndex[i].dwOffset) + film.m_pIndex[i].dwSize, film.m_dwHeaderSize);
        }
        // Some of these frames cannot be decoded, but a frame number inside the film must still
        // give a bitmap.
        for (int16_t i = 0; i < film.m_info.nFrames; i++) ASSERT_NE(film.GetFrame(i).m_pBits, nullptr);
    }
    // Without this floor of one film in ten, a loader that refused everything would pass the test
    // with no frame decoded.
    EXPECT_GT(loaded, 300) << "enough spoiled films load to exercise the decoder";
}

}  // namespace
