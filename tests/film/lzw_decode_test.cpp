// The frame decoder: code widths, the dictionary, placement and pixel
// order, malformed streams, on LzwDecode, on its second way taken alone and
// on the reference decoder; then LzwDecode and each of its two ways against
// the reference on many streams. Records and work tables are placed before
// a guard page.
#include "film/lzw_decode.h"
#include "film/lzw_encode.h"
#include "tests/film/film_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using film_test::GuardedBytes;
using film_writer::LzwBitWriter;
using film_writer::LzwCodeWidth;
using film_writer::RecordFromStream;

using Decoder = WORD (*)(const BYTE*, int16_t, WORD, WORD, BYTE*, DWORD*, DWORD, WORD);

constexpr uint8_t kPoison = 0xA5;

WORD FirstWay(const BYTE* record, int16_t rowStep, WORD rowPad, WORD rows, BYTE* top, DWORD* table, DWORD tableBytes,
              WORD depth)
{
    return LzwDecodeTakingWay(LzwWay::First, record, rowStep, rowPad, rows, top, table, tableBytes, depth);
}
WORD SecondWay(const BYTE* record, int16_t rowStep, WORD rowPad, WORD rows, BYTE* top, DWORD* table, DWORD tableBytes,
               WORD depth)
{
    return LzwDecodeTakingWay(LzwWay::Second, record, rowStep, rowPad, rows, top, table, tableBytes, depth);
}

// LzwDecode and its ways, each against the reference decoder.
const struct {
    const char* name;
    Decoder decoder;
} kDecoders[] = {{"LzwDecode", &LzwDecode}, {"first way", &FirstWay}, {"second way", &SecondWay}};

// The leading 9 bits, then the codes at the decoder's widths (or at the
// widths given).
std::vector<uint8_t> Stream(const std::vector<uint32_t>& codes, const std::vector<unsigned>& widths = {})
{
    LzwBitWriter w;
    w.Put(256, 9);
    for (size_t j = 0; j < codes.size(); j++) w.Put(codes[j], j < widths.size() ? widths[j] : LzwCodeWidth(static_cast<uint32_t>(j)));
    return w.Bytes();
}

// A destination laid out as the frame bitmap lays out its rows: bottom-up,
// each padded to a multiple of 4 bytes. Filled with a poison byte.
struct Target {
    Target(int depth_, int width_, int rows_) : depth(depth_), width(width_), rows(rows_)
    {
        rowBytes = (depth * width + 7) / 8;
        stride = (rowBytes + 3) & ~3;
        bits.assign(static_cast<size_t>(stride) * (rows > 0 ? rows : 1), kPoison);
    }
    // The bytes of image row y (from the top).
    std::vector<uint8_t> Row(int y) const
    {
        auto first = bits.begin() + static_cast<ptrdiff_t>(rows - 1 - y) * stride;
        return std::vector<uint8_t>(first, first + rowBytes);
    }
    bool Untouched() const
    {
        for (uint8_t b : bits)
            if (b != kPoison) return false;
        return true;
    }
    int depth, width, rows, rowBytes, stride;
    std::vector<uint8_t> bits;
};

class LzwDecoder : public ::testing::TestWithParam<Decoder> {
protected:
    // Decodes the record into the target with a work table of tableBytes
    // (by default LzwTableSize of the record's size).
    WORD Run(const std::vector<uint8_t>& record, Target& t, long tableBytes = -1)
    {
        DWORD bytes = tableBytes < 0 ? LzwTableSize(static_cast<LONG>(record.size())) : static_cast<DWORD>(tableBytes);
        GuardedBytes guardedRecord(record);
        // Aligned for its 32-bit slots: up to 3 bytes beyond tableBytes may
        // lie before the guard page.
        GuardedBytes table(std::vector<uint8_t>((bytes + 3) & ~3u, 0x5A));
        BYTE* top = t.bits.data() + static_cast<ptrdiff_t>(t.rows > 0 ? t.rows - 1 : 0) * t.stride;
        return GetParam()(guardedRecord.data(), static_cast<int16_t>(-t.stride), static_cast<WORD>(t.stride - t.rowBytes),
                          static_cast<WORD>(t.rows), top, reinterpret_cast<DWORD*>(table.data()), bytes,
                          static_cast<WORD>(t.depth));
    }
};

TEST(LzwTableSize, FollowsTheRecordSize)
{
    struct Row {
        LONG size;
        DWORD bytes;
    } rows[] = {
        {0, 1028}, {-5, 1028}, {1, 3076}, {4, 3076}, {576, 3076}, {577, 5124},
        {1000, 5124}, {1152, 5124}, {1153, 7172}, {0x7FFFFFFF, 0xFFFFFFFFu},
    };
    for (const Row& r : rows) EXPECT_EQ(LzwTableSize(r.size), r.bytes) << r.size;
}

TEST_P(LzwDecoder, DictionaryEntriesIncludingTheOneBeingDefined)
{
    struct Row {
        std::vector<uint32_t> codes;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {{65, 66, 257, 256}, {65, 66, 65, 66}},            // 257 = 65 66
        {{65, 257, 256}, {65, 65, 65}},                    // 257 read while it is being defined
        {{65, 66, 257, 259, 256}, {65, 66, 65, 66, 65, 66, 65}},  // 259 = 257 + first byte of itself
        {{7, 256}, {7}},
    };
    for (const Row& r : rows) {
        Target t(8, static_cast<int>(r.bytes.size()), 1);
        ASSERT_EQ(Run(RecordFromStream(Stream(r.codes)), t), LZW_DECODED);
        EXPECT_EQ(t.Row(0), r.bytes);
    }
}

// 1000 literals cross the widths 9, 10 and 11. Writing any of the codes
// around a width change with the width of its neighbour spoils the frame.
TEST_P(LzwDecoder, CodeWidthsGrowAfterThe256thAnd768thCodes)
{
    std::vector<uint32_t> codes;
    for (uint32_t j = 0; j < 1000; j++) codes.push_back((j * 37 + 11) & 0xFF);
    std::vector<uint8_t> want(codes.begin(), codes.end());
    codes.push_back(256);
    EXPECT_EQ(LzwCodeWidth(255), 9u);
    EXPECT_EQ(LzwCodeWidth(256), 10u);
    EXPECT_EQ(LzwCodeWidth(767), 10u);
    EXPECT_EQ(LzwCodeWidth(768), 11u);

    Target good(8, 1000, 1);
    ASSERT_EQ(Run(RecordFromStream(Stream(codes)), good), LZW_DECODED);
    EXPECT_EQ(good.Row(0), want);

    for (uint32_t j : {255u, 256u, 767u, 768u}) {
        std::vector<unsigned> widths;
        for (uint32_t k = 0; k < codes.size(); k++) widths.push_back(LzwCodeWidth(k));
        widths[j] += (j == 255 || j == 767) ? 1 : -1;
        Target t(8, 1000, 1);
        WORD result = Run(RecordFromStream(Stream(codes, widths)), t);
        EXPECT_TRUE(result != LZW_DECODED || t.Row(0) != want) << "code " << j << " at width " << widths[j];
    }
}

TEST_P(LzwDecoder, RowsAreWrittenBottomUpAndTheirPaddingIsLeftAlone)
{
    // 8 bits, 3 pixels wide: rowbytes 3, stride 4.
    Target t(8, 3, 2);
    ASSERT_EQ(Run(RecordFromStream(Stream({1, 2, 3, 4, 5, 6, 256})), t), LZW_DECODED);
    EXPECT_EQ(t.bits, (std::vector<uint8_t>{4, 5, 6, kPoison, 1, 2, 3, kPoison}));
}

TEST_P(LzwDecoder, FilmPixelOrderBecomesTheBitmapOrder)
{
    struct Row {
        int depth, width;
        uint8_t film, bitmap;
    } rows[] = {
        {8, 1, 0x21, 0x21}, {4, 2, 0x21, 0x12}, {1, 8, 0x01, 0x80}, {1, 8, 0x06, 0x60},
        {1, 8, 0xF0, 0x0F}, {2, 4, 0x1B, 0xE4},  // four 2-bit pixels 3, 2, 1, 0 from the left
    };
    for (const Row& r : rows) {
        Target t(r.depth, r.width, 1);
        ASSERT_EQ(Run(RecordFromStream(Stream({r.film, 256})), t), LZW_DECODED);
        EXPECT_EQ(t.Row(0)[0], r.bitmap) << "depth " << r.depth << " byte " << int(r.film);
    }
}

// 1 bit, 72 pixels: rowbytes 9 (the last byte written singly, the others in
// two groups of four), stride 12.
TEST_P(LzwDecoder, EveryByteOfARowLandsInItsOwnPlace)
{
    std::vector<uint32_t> codes;
    std::vector<uint8_t> film;
    for (int i = 0; i < 27; i++) {
        film.push_back(static_cast<uint8_t>(1u << (i % 8) | (i << 4)));
        codes.push_back(film.back());
    }
    codes.push_back(256);
    Target t(1, 72, 3);
    ASSERT_EQ(Run(RecordFromStream(Stream(codes)), t), LZW_DECODED);
    for (int y = 0; y < 3; y++) {
        std::vector<uint8_t> row = t.Row(y);
        for (int i = 0; i < 9; i++) {
            uint8_t f = film[y * 9 + i], reversed = 0;
            for (int b = 0; b < 8; b++)
                if (f & (1 << b)) reversed = static_cast<uint8_t>(reversed | (0x80 >> b));
            EXPECT_EQ(row[i], reversed) << "row " << y << " byte " << i;
        }
        for (int i = 9; i < 12; i++) EXPECT_EQ(t.bits[static_cast<size_t>(2 - y) * 12 + i], kPoison);
    }
}

TEST_P(LzwDecoder, StreamLongerThanTheImageLeavesItsLastBytes)
{
    std::vector<uint32_t> codes;
    for (uint32_t i = 0; i < 11; i++) codes.push_back(i + 100);
    codes.push_back(256);
    Target t(8, 4, 2);
    ASSERT_EQ(Run(RecordFromStream(Stream(codes)), t), LZW_DECODED);
    EXPECT_EQ(t.Row(0), (std::vector<uint8_t>{103, 104, 105, 106}));
    EXPECT_EQ(t.Row(1), (std::vector<uint8_t>{107, 108, 109, 110}));
}

TEST_P(LzwDecoder, NoRowsReadsTheCodesAndWritesNothing)
{
    Target t(8, 4, 0);
    EXPECT_EQ(Run(RecordFromStream(Stream({1, 2, 256})), t), LZW_DECODED);
    EXPECT_TRUE(t.Untouched());
    Target u(8, 4, 0);
    EXPECT_EQ(Run(RecordFromStream(Stream({1, 2})), u), LZW_NO_END_CODE) << "the codes are still read";
}

TEST_P(LzwDecoder, TableTooSmallReturns1BeforeWritingAnything)
{
    std::vector<uint8_t> record = RecordFromStream(Stream({65, 66, 257, 256}));
    struct Row {
        long tableBytes;
        WORD result;
    } rows[] = {
        {0, LZW_TABLE_TOO_SMALL},
        {1023, LZW_TABLE_TOO_SMALL},  // not even the literals fit
        {1028, LZW_TABLE_TOO_SMALL},  // room for slot 256 only
        {1039, LZW_TABLE_TOO_SMALL},  // slots up to 258; the end code needs 259
        {1040, LZW_DECODED},
    };
    for (const Row& r : rows) {
        Target t(8, 4, 1);
        EXPECT_EQ(Run(record, t, r.tableBytes), r.result) << r.tableBytes;
        if (r.result != LZW_DECODED) {
            EXPECT_TRUE(t.Untouched()) << r.tableBytes;
        }
    }
}

// Each malformed stream stops the decoder with its own result, nothing
// written.
TEST_P(LzwDecoder, MalformedStreamsWriteNothing)
{
    std::vector<uint32_t> wide;  // 65280 literals take the width to 17 bits
    for (uint32_t j = 0; j < 65280; j++) wide.push_back(j & 0xFF);
    std::vector<uint32_t> tooWide = wide;
    tooWide.push_back(65536);
    tooWide.push_back(256);
    std::vector<uint32_t> wideButFine = wide;
    wideButFine.push_back(65535);
    wideButFine.push_back(256);

    std::vector<uint8_t> truncated = Stream({65, 66, 67, 256});
    truncated.pop_back();  // the end code loses its last bits

    struct Row {
        const char* what;
        std::vector<uint8_t> record;
        int width;
        WORD result;
    } rows[] = {
        {"first code 257, not yet defined", RecordFromStream(Stream({257, 256})), 2, LZW_UNDEFINED_CODE},
        {"code 259 when 258 is the next", RecordFromStream(Stream({65, 66, 259, 256})), 4, LZW_UNDEFINED_CODE},
        {"code 65536", RecordFromStream(Stream(tooWide)), 4, LZW_CODE_TOO_WIDE},
        {"end before the image is full", RecordFromStream(Stream({65, 66, 256})), 4, LZW_STREAM_TOO_SHORT},
        {"nothing but the end code", RecordFromStream(Stream({256})), 1, LZW_STREAM_TOO_SHORT},
        {"no end code", RecordFromStream(Stream({65, 66, 67, 68})), 4, LZW_NO_END_CODE},
        {"end code cut short", RecordFromStream(truncated), 3, LZW_NO_END_CODE},
        {"empty stream", {4, 0, 0, 0}, 1, LZW_NO_END_CODE},
        {"record size 0", {0, 0, 0, 0, 0xFF, 0xFF}, 1, LZW_NO_END_CODE},
        {"only the leading bits", {5, 0, 0, 0, 0x00}, 1, LZW_NO_END_CODE},
    };
    for (const Row& r : rows) {
        Target t(8, r.width, 1);
        EXPECT_EQ(Run(r.record, t), r.result) << r.what;
        EXPECT_TRUE(t.Untouched()) << r.what;
    }

    Target fine(8, 4, 1);
    EXPECT_EQ(Run(RecordFromStream(Stream(wideButFine)), fine), LZW_DECODED) << "code 65535 at 17 bits";
}

TEST_P(LzwDecoder, RowPadWiderThanTheRowIsRefused)
{
    std::vector<uint8_t> record = RecordFromStream(Stream({1, 256}));
    std::vector<DWORD> table(LzwTableSize(static_cast<LONG>(record.size())) / 4);
    BYTE dest[8] = {};
    EXPECT_EQ(GetParam()(record.data(), -4, 5, 1, dest, table.data(), static_cast<DWORD>(table.size() * 4), 8),
              LZW_BAD_LAYOUT);
}

// The word-wise reader meets streams of every length modulo 4 placed right
// before a guard page, well-formed or cut anywhere.
TEST_P(LzwDecoder, ReaderNeverReadsPastTheRecord)
{
    std::mt19937 rng(7);
    for (int n = 1; n <= 40; n++) {
        std::vector<uint8_t> bytes = film_test::RandomPixels(rng, static_cast<size_t>(n), 8);
        std::vector<uint8_t> stream = film_writer::LzwEncode(bytes);
        for (int extra = 0; extra < 4; extra++) {
            Target t(8, n, 1);
            ASSERT_EQ(Run(RecordFromStream(stream), t), LZW_DECODED) << n << " " << extra;
            EXPECT_EQ(t.Row(0), bytes);
            stream.push_back(0);
        }
        stream.resize(stream.size() - 4);
        for (size_t cut = 0; cut < stream.size(); cut++) {
            std::vector<uint8_t> part(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(cut));
            Target t(8, n, 1);
            EXPECT_NE(Run(RecordFromStream(part), t), LZW_DECODED) << n << " cut at " << cut;
            EXPECT_TRUE(t.Untouched());
        }
    }
}

// Encoder and decoder agree on every depth, and past 65536 codes, where the
// dictionary can take no more entries but the widths still grow.
TEST_P(LzwDecoder, RoundTripsThroughTheEncoder)
{
    struct Row {
        int depth, width, rows;
    } rows[] = {{1, 13, 9}, {4, 9, 11}, {8, 3, 5}, {8, 61, 47}, {8, 640, 480}};
    std::mt19937 rng(3);
    for (const Row& r : rows) {
        Target t(r.depth, r.width, r.rows);
        std::vector<uint8_t> image = film_test::RandomPixels(rng, static_cast<size_t>(t.rowBytes) * r.rows, 8);
        ASSERT_EQ(Run(RecordFromStream(film_writer::LzwEncode(image)), t), LZW_DECODED) << r.width;
        for (int y = 0; y < r.rows; y++) {
            // The rows as the film gave them, after the depth's conversion.
            std::vector<uint8_t> want(image.begin() + static_cast<ptrdiff_t>(y) * t.rowBytes,
                                      image.begin() + static_cast<ptrdiff_t>(y + 1) * t.rowBytes);
            for (auto& b : want) {
                if (r.depth == 4) b = static_cast<uint8_t>((b << 4) | (b >> 4));
                if (r.depth == 1) {
                    uint8_t v = 0;
                    for (int i = 0; i < 8; i++) v = static_cast<uint8_t>(v | (((b >> i) & 1) << (7 - i)));
                    b = v;
                }
            }
            ASSERT_EQ(t.Row(y), want) << r.depth << " " << r.width << " row " << y;
        }
    }
}

// LzwDecode takes the first way for these small frames but where it gives up.
const char* const kDecoderNames[] = {"LzwDecode", "SecondWay", "Reference"};
INSTANTIATE_TEST_SUITE_P(Decoders, LzwDecoder, ::testing::Values(&LzwDecode, &SecondWay, &LzwDecodeReference),
                         [](const auto& info) { return std::string(kDecoderNames[info.index]); });


// ---- LzwDecode against the reference decoder ---------------------------------
//
// Each case decodes the same record with both decoders into destinations
// filled with the same random bytes, with a margin before and after the rows,
// and compares the results and every byte of the destinations. Records and
// work tables end right before a guard page.

struct Layout {
    int depth = 8;
    int width = 1;        // pixels
    int rows = 1;
    int extraPad = 0;     // bytes of padding beyond the 4-byte rounding
    bool bottomUp = true; // rowStep = -stride, as the frame bitmap has it

    int RowBytes() const { return (depth * width + 7) / 8; }
    int Stride() const { return ((RowBytes() + 3) & ~3) + extraPad; }
};

struct Outcome {
    WORD result;
    std::vector<uint8_t> bytes;
};

constexpr size_t kMargin = 64;

Outcome Decode(Decoder decoder, const GuardedBytes& record, const Layout& l, DWORD tableBytes, uint32_t poison)
{
    size_t stride = static_cast<size_t>(l.Stride());
    std::vector<uint8_t> bytes(2 * kMargin + stride * static_cast<size_t>(l.rows > 0 ? l.rows : 1));
    std::mt19937 fill(poison);
    for (auto& b : bytes) b = static_cast<uint8_t>(fill());
    GuardedBytes table(std::vector<uint8_t>((tableBytes + 3) & ~3u, 0x5A));
    BYTE* top = bytes.data() + kMargin + (l.bottomUp && l.rows > 0 ? (l.rows - 1) * stride : 0);
    WORD result = decoder(record.data(), static_cast<int16_t>(l.bottomUp ? -l.Stride() : l.Stride()),
                          static_cast<WORD>(l.Stride() - l.RowBytes()), static_cast<WORD>(l.rows), top,
                          reinterpret_cast<DWORD*>(table.data()), tableBytes, static_cast<WORD>(l.depth));
    return {result, bytes};
}

// Whether the stream is known to fill the image exactly, so that the first
// way must decode it itself.
enum class Fill { Any, Exact };

// An empty string when LzwDecode and each of its ways agree with the
// reference decoder, else what differs. The first way taken alone may give
// up instead, having written nothing, when the stream may be longer than
// the image (the reference then decodes it or finds a fault further on).
std::string CompareWithReference(const std::vector<uint8_t>& record, const Layout& l, long tableBytes = -1,
                                 Fill fill = Fill::Any)
{
    DWORD bytes = tableBytes < 0 ? LzwTableSize(static_cast<LONG>(record.size())) : static_cast<DWORD>(tableBytes);
    GuardedBytes guarded(record);
    uint32_t poison = static_cast<uint32_t>(record.size() * 31 + l.width);
    Outcome reference = Decode(&LzwDecodeReference, guarded, l, bytes, poison);
    std::string where = " (depth " + std::to_string(l.depth) + ", " + std::to_string(l.width) + " x " +
                        std::to_string(l.rows) + ", pad " + std::to_string(l.extraPad) +
                        (l.bottomUp ? ", bottom-up" : ", top-down") + ", table " + std::to_string(bytes) + ")";
    for (const auto& d : kDecoders) {
        Outcome fast = Decode(d.decoder, guarded, l, bytes, poison);
        Outcome want = reference;
        if (d.decoder == &FirstWay && fast.result == LZW_FIRST_WAY_GAVE_UP && fill == Fill::Any) {
            want = Decode([](const BYTE*, int16_t, WORD, WORD, BYTE*, DWORD*, DWORD, WORD) -> WORD { return LZW_FIRST_WAY_GAVE_UP; },
                          guarded, l, bytes, poison);
        }
        if (fast.result != want.result)
            return std::string(d.name) + ": result " + std::to_string(fast.result) + ", reference " +
                   std::to_string(reference.result) + where;
        for (size_t i = 0; i < fast.bytes.size(); i++)
            if (fast.bytes[i] != want.bytes[i])
                return std::string(d.name) + ": byte " + std::to_string(static_cast<long>(i) - static_cast<long>(kMargin)) +
                       " of the rows differs" + where;
    }
    return "";
}

// Random valid codes: literals, entries already made and now and then the
// entry being made, no string longer than maxLength. Keeps the lengths, so
// that the decoded size is known.
class CodeGen {
public:
    CodeGen(unsigned seed, uint64_t maxLength) : m_rng(seed), m_maxLength(maxLength) {}

    // Percentages of literals and of codes naming the entry being made.
    void Add(size_t count, int literals, int selfNamed)
    {
        for (size_t k = 0; k < count; k++) {
            uint32_t j = static_cast<uint32_t>(m_codes.size());
            int roll = static_cast<int>(m_rng() % 100);
            uint32_t code = m_rng() % 256;
            if (j > 0 && roll < selfNamed && j + 256 < 65536) code = 256 + j;
            else if (j > 1 && roll >= selfNamed + literals) code = 257 + m_rng() % std::min<uint32_t>(j - 1, 65536 - 257);
            Push(code);
        }
    }
    // Literals until the decoded size is a multiple of n.
    void PadTo(uint64_t n)
    {
        while (m_decoded % n != 0) Push(m_rng() % 256);
    }
    void Push(uint32_t code)
    {
        uint32_t j = static_cast<uint32_t>(m_codes.size());
        if (j > 0) m_length.push_back(LengthOf(m_codes.back()) + 1);  // entry 256 + j
        else m_length.push_back(0);
        if (LengthOf(code) > m_maxLength) code = m_rng() % 256;
        m_codes.push_back(code);
        m_decoded += LengthOf(code);
    }
    const std::vector<uint32_t>& Codes() const { return m_codes; }
    uint64_t Decoded() const { return m_decoded; }
    std::mt19937& Rng() { return m_rng; }

private:
    uint64_t LengthOf(uint32_t code) const { return code < 256 ? 1 : m_length[code - 256]; }

    std::mt19937 m_rng;
    uint64_t m_maxLength;
    std::vector<uint32_t> m_codes;
    std::vector<uint64_t> m_length;  // of entry 256 + i
    uint64_t m_decoded = 0;
};

std::vector<uint8_t> RecordOf(std::vector<uint32_t> codes)
{
    codes.push_back(256);
    return RecordFromStream(Stream(codes));
}

// A layout of the depth whose rows hold about rowBytes bytes; rows to fill
// `decoded` bytes (rounded down).
Layout LayoutFor(std::mt19937& rng, int depth, int rowBytes, uint64_t decoded)
{
    Layout l;
    l.depth = depth;
    l.width = std::max(1, rowBytes * 8 / depth - static_cast<int>(rng() % (depth < 8 ? 8 / depth : 1)));
    l.rows = static_cast<int>(std::min<uint64_t>(decoded / l.RowBytes(), 2000));
    l.extraPad = rng() % 4 == 0 ? static_cast<int>(rng() % 9) : 0;
    l.bottomUp = rng() % 3 != 0;
    return l;
}

constexpr int kDepths[] = {1, 2, 4, 8, 16, 24, 32, 3};

TEST(LzwDecodeMatchesReference, EncodedFramesOfEveryDepthAndLayout)
{
    std::mt19937 rng(11);
    for (int depth : kDepths) {
        for (int width : {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 100, 257}) {
            for (int rows : {0, 1, 2, 7, 40}) {
                // noise (which compresses little), a few values in runs, one
                // value (a chain of codes each naming the entry being made)
                for (int content = 0; content < 3; content++) {
                    size_t n = static_cast<size_t>((depth * width + 7) / 8) * static_cast<size_t>(rows);
                    std::vector<uint8_t> image(n);
                    for (size_t i = 0; i < n; i++)
                        image[i] = content == 0 ? static_cast<uint8_t>(rng()) : content == 1 ? static_cast<uint8_t>((i / 37) % 3) : 0x5C;
                    std::vector<uint8_t> record = RecordFromStream(film_writer::LzwEncode(image));
                    for (int layout = 0; layout < 3; layout++) {
                        Layout l;
                        l.depth = depth;
                        l.width = width;
                        l.rows = rows;
                        l.extraPad = layout == 2 ? 5 : 0;
                        l.bottomUp = layout != 1;
                        ASSERT_EQ(CompareWithReference(record, l, -1, Fill::Exact), "") << "content " << content;
                    }
                }
            }
        }
    }
}

TEST(LzwDecodeMatchesReference, RandomCodeStreams)
{
    struct Mix {
        int literals, selfNamed;
        uint64_t maxLength;
    } mixes[] = {{90, 0, 1000}, {40, 2, 1000}, {5, 5, 5000}, {0, 30, 300}, {50, 0, 3}};
    for (unsigned seed = 1; seed <= 60; seed++) {
        const Mix& m = mixes[seed % 5];
        CodeGen gen(seed, m.maxLength);
        gen.Add(1 + gen.Rng()() % 3000, m.literals, m.selfNamed);
        int depth = kDepths[seed % std::size(kDepths)];
        int rowBytes = 1 + static_cast<int>(gen.Rng()() % 200);
        Layout l = LayoutFor(gen.Rng(), depth, rowBytes, gen.Decoded());
        gen.PadTo(static_cast<uint64_t>(l.RowBytes()));
        l.rows = static_cast<int>(std::min<uint64_t>(gen.Decoded() / l.RowBytes(), 30000));
        std::vector<uint8_t> record = RecordOf(gen.Codes());
        ASSERT_EQ(CompareWithReference(record, l, -1, Fill::Exact), "") << "seed " << seed << " filled exactly";
        // Bytes after the end code are never read.
        std::vector<uint32_t> ended = gen.Codes();
        ended.push_back(256);
        std::vector<uint8_t> stream = Stream(ended);
        stream.resize(stream.size() + 1 + seed % 12, static_cast<uint8_t>(seed));
        std::vector<uint8_t> trailing = RecordFromStream(stream);
        ASSERT_EQ(CompareWithReference(trailing, l, -1, Fill::Exact), "") << "seed " << seed << " bytes after the end code";
        // Fewer rows: the stream is longer than the image, whose bytes are
        // the stream's last ones.
        for (int rows : {l.rows - 1, l.rows / 2, 1}) {
            Layout shorter = l;
            shorter.rows = std::max(rows, 0);
            ASSERT_EQ(CompareWithReference(record, shorter), "") << "seed " << seed << " rows " << rows;
        }
        Layout longer = l;
        longer.rows++;
        ASSERT_EQ(CompareWithReference(record, longer), "") << "seed " << seed << " one row too many";
    }
}

// The longest strings: a chain of codes each naming the entry being made
// (lengths 1, 2, 3, ...), then the longest entry again and again, into rows
// of every width from one byte up, whole or only the last rows.
TEST(LzwDecodeMatchesReference, LongStringsAcrossManyRows)
{
    std::vector<uint32_t> codes = {77};
    for (uint32_t j = 1; j < 1200; j++) codes.push_back(256 + j);
    for (int k = 0; k < 40; k++) codes.push_back(256 + 1199 - k);
    std::vector<uint8_t> record = RecordOf(codes);
    uint64_t decoded = 1200ull * 1201 / 2;
    for (int k = 0; k < 40; k++) decoded += 1200 - k;
    std::mt19937 rng(5);
    for (int rowBytes : {1, 3, 16, 17, 100, 1000, 4097}) {
        for (int depth : {1, 4, 8}) {
            Layout l = LayoutFor(rng, depth, rowBytes, decoded);
            l.rows = static_cast<int>(std::min<uint64_t>(decoded / l.RowBytes(), 60000));
            ASSERT_EQ(CompareWithReference(record, l), "") << rowBytes;
            l.rows = std::max(1, l.rows / 7);
            ASSERT_EQ(CompareWithReference(record, l), "") << rowBytes << " last rows";
        }
    }
}

// Spoilt streams: a code beyond the next free one, the end code too early,
// no end code, bytes cut off the end, bytes after the end code, and work
// tables too small by any amount.
TEST(LzwDecodeMatchesReference, MalformedStreamsAndSmallTables)
{
    for (unsigned seed = 1; seed <= 40; seed++) {
        CodeGen gen(seed * 7919, 400);
        gen.Add(1 + gen.Rng()() % 1500, seed % 2 ? 80 : 20, 3);
        std::mt19937& rng = gen.Rng();
        std::vector<uint32_t> codes = gen.Codes();
        Layout l = LayoutFor(rng, kDepths[seed % std::size(kDepths)], 1 + static_cast<int>(rng() % 64), gen.Decoded());
        size_t at = rng() % codes.size();

        std::vector<uint32_t> undefined = codes;
        undefined[at] = 257 + static_cast<uint32_t>(at) + static_cast<uint32_t>(rng() % 3);
        ASSERT_EQ(CompareWithReference(RecordOf(undefined), l), "") << seed << " undefined code at " << at;

        std::vector<uint32_t> early(codes.begin(), codes.begin() + static_cast<ptrdiff_t>(at));
        ASSERT_EQ(CompareWithReference(RecordOf(early), l), "") << seed << " end code at " << at;

        std::vector<uint8_t> noEnd = RecordFromStream(Stream(codes));
        ASSERT_EQ(CompareWithReference(noEnd, l), "") << seed << " no end code";

        std::vector<uint8_t> stream = Stream(codes);
        stream.resize(stream.size() - rng() % std::min<size_t>(stream.size(), 5));
        ASSERT_EQ(CompareWithReference(RecordFromStream(stream), l), "") << seed << " cut";

        std::vector<uint8_t> randomEnd = Stream(codes);
        for (int k = 0; k < 9; k++) randomEnd.push_back(static_cast<uint8_t>(rng()));
        ASSERT_EQ(CompareWithReference(RecordFromStream(randomEnd), l), "") << seed << " random bytes for the end code";

        std::vector<uint8_t> full = RecordOf(codes);

        DWORD needed = 4 * (257 + static_cast<DWORD>(codes.size()));
        for (long table : {0L, 1027L, 1028L, static_cast<long>(rng() % needed), static_cast<long>(needed) - 1,
                           static_cast<long>(needed)}) {
            ASSERT_EQ(CompareWithReference(full, l, table), "") << seed << " table of " << table;
        }
    }
}

// Codes are read many to a load, at each width, and a code out of the
// ordinary goes to the full checks wherever it stands: the end code, a code
// beyond the next free one and one naming the entry being made, at each of
// the codes around every change of width from 9 to 16 bits.
TEST(LzwDecodeMatchesReference, AroundEveryWidthChange)
{
    for (unsigned width = 9; width <= 16; width++) {
        const size_t lastOfWidth = (size_t{1} << width) - 257;  // the number of the last code read at this width
        CodeGen gen(width, 40);
        gen.Add(lastOfWidth + 8, 40, 2);
        const std::vector<uint32_t>& codes = gen.Codes();
        Layout l = LayoutFor(gen.Rng(), 8, 100 + static_cast<int>(width), gen.Decoded());
        const size_t around = 60 / width;  // more than a load's codes
        for (size_t at = lastOfWidth - around; at <= lastOfWidth + around; at++) {
            std::vector<uint32_t> early(codes.begin(), codes.begin() + static_cast<ptrdiff_t>(at));
            ASSERT_EQ(CompareWithReference(RecordOf(early), l), "") << width << " bits, end code at " << at;
            std::vector<uint32_t> spoilt = codes;
            spoilt[at] = 257 + static_cast<uint32_t>(at);
            ASSERT_EQ(CompareWithReference(RecordOf(spoilt), l), "") << width << " bits, undefined code at " << at;
            spoilt[at] = 256 + static_cast<uint32_t>(at);
            ASSERT_EQ(CompareWithReference(RecordOf(spoilt), l), "") << width << " bits, the entry being made at " << at;
        }
    }
}

// Past 65536 codes: the widths go on growing, entries beyond 65535 cannot be
// named, and a code of 65536 or more is refused wherever it comes.
TEST(LzwDecodeMatchesReference, BeyondTheNamedEntries)
{
    CodeGen gen(99, 50);
    gen.Add(70000, 60, 0);
    std::vector<uint32_t> codes = gen.Codes();
    Layout l = LayoutFor(gen.Rng(), 8, 640, gen.Decoded());
    ASSERT_EQ(CompareWithReference(RecordOf(codes), l), "");
    Layout last = l;
    last.rows = 3;
    ASSERT_EQ(CompareWithReference(RecordOf(codes), last), "") << "the last rows";
    for (size_t at : {65300u, 69000u}) {
        std::vector<uint32_t> wide = codes;
        wide[at] = 65536 + static_cast<uint32_t>(at % 7);
        ASSERT_EQ(CompareWithReference(RecordOf(wide), l), "") << at;
    }
}

}  // namespace
