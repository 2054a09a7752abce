// Pixel rows of DIBs as screen colours (gdi).
#include "platform/gdi/dib_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VISTRANE_VECTOR_ROWS 1
#endif

namespace gdi {

namespace {

// p points at the first pixel wanted, not at the start of the row, because at 8 bits a pixel is a
// whole byte.
void Row8(const uint32_t* one, const uint8_t* p, int64_t n, uint32_t* out)
{
    int64_t k = 0;
    // One 8-byte load replaces eight byte loads. On a little-endian processor the lowest byte of v
    // is pixel k and the highest is pixel k + 7.
    for (; k + 8 <= n; k += 8) {
        uint64_t v;
        std::memcpy(&v, p + k, 8);
        out[k] = one[v & 0xFF];
        out[k + 1] = one[(v >> 8) & 0xFF];
        out[k + 2] = one[(v >> 16) & 0xFF];
        out[k + 3] = one[(v >> 24) & 0xFF];
        out[k + 4] = one[(v >> 32) & 0xFF];
        out[k + 5] = one[(v >> 40) & 0xFF];
        out[k + 6] = one[(v >> 48) & 0xFF];
        out[k + 7] = one[v >> 56];
    }
    // The up to seven pixels left over, or the whole row when n is below 8.
    for (; k < n; k++) out[k] = one[p[k]];
}

void Row4(const RowColors& c, const uint8_t* row, int64_t x, int64_t n, uint32_t* out)
{
    const int64_t end = x + n;
    // An odd x starts in the low nibble of its byte: pixel 5 is the low nibble of byte 2. Taking
    // it alone makes x even, so that the loop below can turn whole bytes into pairs. The test
    // against end keeps n = 0 from reading or writing anything.
    if ((x & 1) && x < end) {
        *out++ = c.one[row[x >> 1] & 15];
        x++;
    }
    for (; x + 2 <= end; x += 2, out += 2) std::memcpy(out, c.pairs[row[x >> 1]], 8);
    // A single pixel left here has an even x, so it is the high nibble.
    if (x < end) *out = c.one[row[x >> 1] >> 4];
}

void Row1(const RowColors& c, const uint8_t* row, int64_t x, int64_t n, uint32_t* out)
{
    const int64_t end = x + n;
    // The leftmost pixel is the top bit: pixel 10 lies in byte 1 and is shifted down by 7 - 2 = 5.
    // Pixels are taken singly until x is a multiple of 8 or the row ends.
    for (; (x & 7) && x < end; x++) *out++ = c.one[(row[x >> 3] >> (7 - (x & 7))) & 1];
    for (; x + 8 <= end; x += 8, out += 8) {
        uint8_t b = row[x >> 3];
        // The high nibble holds the four pixels on the left, so it goes out first.
        std::memcpy(out, c.quads[b >> 4], 16);
        std::memcpy(out + 4, c.quads[b & 15], 16);
    }
    for (; x < end; x++) *out++ = c.one[(row[x >> 3] >> (7 - (x & 7))) & 1];
}

#ifdef VISTRANE_VECTOR_ROWS

#define VECTOR_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// 64 pixel values at a time to colours: each colour byte is a look-up in a
// 256-byte table, done as two 128-byte permutes chosen by the value's top
// bit; the blue, green and red bytes are then interleaved into pixels. The
// interleaving works within 128-bit lanes, so lane L's sixteen pixels come
// out as four groups of four spread over q0..q3, which the last two rounds
// of permutes put back in order.
struct VectorColors {
    __m512i b0, b1, b2, b3, g0, g1, g2, g3, r0, r1, r2, r3;
    __m512i lanes01, lanes23, lanesEven, lanesOdd;

    VECTOR_TARGET explicit VectorColors(const RowColors& c)
    {
        // These loads need 64-byte alignment, which RowColors gives its planes. Each plane's 256
        // bytes fill four vectors, for the values 0, 64, 128 and 192 onwards.
        b0 = _mm512_load_si512(c.planes[0]), b1 = _mm512_load_si512(c.planes[0] + 64);
        b2 = _mm512_load_si512(c.planes[0] + 128), b3 = _mm512_load_si512(c.planes[0] + 192);
        g0 = _mm512_load_si512(c.planes[1]), g1 = _mm512_load_si512(c.planes[1] + 64);
        g2 = _mm512_load_si512(c.planes[1] + 128), g3 = _mm512_load_si512(c.planes[1] + 192);
        r0 = _mm512_load_si512(c.planes[2]), r1 = _mm512_load_si512(c.planes[2] + 64);
        r2 = _mm512_load_si512(c.planes[2] + 128), r3 = _mm512_load_si512(c.planes[2] + 192);
        // 128-bit lanes (pairs of 64-bit elements) of two vectors: 0 and 1
        // of each, 2 and 3 of each, the even ones of each, the odd ones.
        lanes01 = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
        lanes23 = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
        lanesEven = _mm512_set_epi64(13, 12, 9, 8, 5, 4, 1, 0);
        lanesOdd = _mm512_set_epi64(15, 14, 11, 10, 7, 6, 3, 2);
    }

    VECTOR_TARGET inline void Store64(__m512i i, uint32_t* out) const
    {
        // A two-vector permute uses only the low 7 bits of each index, so both halves of a table
        // are looked up and the top bit picks the result: value 200 reads entry 72 of b2 and b3,
        // which is 128 + 72.
        const __mmask64 high = _mm512_movepi8_mask(i);
        const __m512i B = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(b0, i, b1), _mm512_permutex2var_epi8(b2, i, b3));
        const __m512i G = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(g0, i, g1), _mm512_permutex2var_epi8(g2, i, g3));
        const __m512i R = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(r0, i, r1), _mm512_permutex2var_epi8(r2, i, r3));
        const __m512i zero = _mm512_setzero_si512();
        const __m512i bgLow = _mm512_unpacklo_epi8(B, G), bgHigh = _mm512_unpackhi_epi8(B, G);
        // The zero bytes become the top byte of each pixel, so that B, G, R, 0 in memory reads as
        // 0x00RRGGBB.
        const __m512i rLow = _mm512_unpacklo_epi8(R, zero), rHigh = _mm512_unpackhi_epi8(R, zero);
        // In lane L: q0 holds pixels 16L .. 16L+3, q1 the next four, and so on.
        const __m512i q0 = _mm512_unpacklo_epi16(bgLow, rLow), q1 = _mm512_unpackhi_epi16(bgLow, rLow);
        const __m512i q2 = _mm512_unpacklo_epi16(bgHigh, rHigh), q3 = _mm512_unpackhi_epi16(bgHigh, rHigh);
        // o0 gets pixels 0-3, 16-19, 4-7 and 20-23, and o1 gets 8-11, 24-27, 12-15 and 28-31. The
        // even lanes of both are then pixels 0-15 in order and the odd lanes 16-31; o2 and o3 do
        // the same for 32-63.
        const __m512i o0 = _mm512_permutex2var_epi64(q0, lanes01, q1), o1 = _mm512_permutex2var_epi64(q2, lanes01, q3);
        const __m512i o2 = _mm512_permutex2var_epi64(q0, lanes23, q1), o3 = _mm512_permutex2var_epi64(q2, lanes23, q3);
        _mm512_storeu_si512(out, _mm512_permutex2var_epi64(o0, lanesEven, o1));
        _mm512_storeu_si512(out + 16, _mm512_permutex2var_epi64(o0, lanesOdd, o1));
        _mm512_storeu_si512(out + 32, _mm512_permutex2var_epi64(o2, lanesEven, o3));
        _mm512_storeu_si512(out + 48, _mm512_permutex2var_epi64(o2, lanesOdd, o3));
    }
};

VECTOR_TARGET void Row8Vector(const RowColors& c, const uint8_t* p, int64_t n, uint32_t* out)
{
    const VectorColors v(c);
    int64_t k = 0;
    for (; k + 64 <= n; k += 64) v.Store64(_mm512_loadu_si512(p + k), out + k);
    // The last 0 to 63 pixels go the portable way, so no load reaches past the row.
    Row8(c.one, p + k, n - k, out + k);
}

// 4 bits: 32 bytes spread to 64 bytes, each twice, of which the even ones
// keep their high nibble and the odd ones their low nibble.
VECTOR_TARGET void Row4Vector(const RowColors& c, const uint8_t* row, int64_t x, int64_t n, uint32_t* out)
{
    const int64_t end = x + n;
    // Unlike Row4, this does not test for an empty row: RowToColors comes here only with n of at
    // least 64.
    if (x & 1) {
        *out++ = c.one[row[x >> 1] & 15];
        x++;
    }
    const VectorColors v(c);
    const __m512i twice = _mm512_set_epi8(31, 31, 30, 30, 29, 29, 28, 28, 27, 27, 26, 26, 25, 25, 24, 24, 23, 23, 22, 22, 21, 21, 20, 20,
                                          19, 19, 18, 18, 17, 17, 16, 16, 15, 15, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10, 9, 9, 8, 8, 7, 7,
                                          6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0);
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    for (; x + 64 <= end; x += 64, out += 64) {
        // The mask limits the load to the 32 bytes that hold these 64 pixels, so it cannot fault
        // on memory after the row.
        const __m512i half = _mm512_maskz_loadu_epi8(0xFFFFFFFFull, row + (x >> 1));
        const __m512i bytes = _mm512_permutex2var_epi8(half, twice, half);
        // The shift works on 16-bit units and lets bits of the neighbouring byte in; the mask
        // removes them. A source byte 0x3C gives 3 in its even copy and 12 in its odd one.
        const __m512i high = _mm512_and_si512(_mm512_srli_epi16(bytes, 4), nibble), low = _mm512_and_si512(bytes, nibble);
        v.Store64(_mm512_mask_blend_epi8(0xAAAAAAAAAAAAAAAAull, high, low), out);
    }
    Row4(c, row, x, end - x, out);
}

// 1 bit: 8 bytes spread to 64, each eight times, of which byte k keeps bit
// 7 - k % 8 as a value of 0 or 1.
VECTOR_TARGET void Row1Vector(const RowColors& c, const uint8_t* row, int64_t x, int64_t n, uint32_t* out)
{
    const int64_t end = x + n;
    for (; (x & 7) && x < end; x++) *out++ = c.one[(row[x >> 3] >> (7 - (x & 7))) & 1];
    const VectorColors v(c);
    const __m512i eightTimes = _mm512_set_epi64(0x0707070707070707, 0x0606060606060606, 0x0505050505050505, 0x0404040404040404,
                                                0x0303030303030303, 0x0202020202020202, 0x0101010101010101, 0);
    // In memory order the bytes are 0x80, 0x40, down to 0x01, so the first of each eight copies
    // tests the leftmost pixel.
    const __m512i bit = _mm512_set1_epi64(0x0102040810204080);
    const __m512i one = _mm512_set1_epi8(1);
    for (; x + 64 <= end; x += 64, out += 64) {
        const __m512i eight = _mm512_maskz_loadu_epi8(0xFF, row + (x >> 3));
        const __mmask64 set = _mm512_test_epi8_mask(_mm512_permutex2var_epi8(eight, eightTimes, eight), bit);
        v.Store64(_mm512_maskz_mov_epi8(set, one), out);
    }
    Row1(c, row, x, end - x, out);
}

bool ProcessorHasVectorRows()
{
    // g_vector's initialiser can lead here before main, so the processor data is set up before it
    // is asked. The three features are those VECTOR_TARGET compiles for; running that code without
    // them would be an illegal instruction.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
}

#else

bool ProcessorHasVectorRows() { return false; }

#endif

// Initialised through the function's local static, so it does not depend on the order in which
// other globals are set up.
bool g_vector = VectorRowsAvailable();

}  // namespace

// The depth must be at most 8, or the key and the tables would overflow; StretchDIBits refuses
// depths other than 1, 4 and 8 beforehand. The result is a shared static, so calls must not
// overlap between threads.
const RowColors& MakeRowColors(const BITMAPINFO* info)
{
    static RowColors c;
    // What the colours were made from: depth, colours used, the way, then
    // the colour table itself.
    static uint32_t made[3 + 256];
    static size_t madeWords = 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const size_t slots = size_t{1} << h.biBitCount;
    // A count of 0 means a full table, 16 colours at 4 bits; a larger count than the depth can
    // address is cut to that.
    const size_t used = h.biClrUsed ? std::min<size_t>(h.biClrUsed, slots) : slots;
    // The table is found by biSize rather than by bmiColors, so a header longer than 40 bytes
    // works too.
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    const uint32_t key[3] = {h.biBitCount, static_cast<uint32_t>(used), g_vector ? 1u : 0u};
    // madeWords starts at 0 and never matches on the first call, as used is at least 1. The length
    // is compared first, so that only words already stored are compared.
    if (madeWords == 3 + used && std::memcmp(made, key, sizeof key) == 0 && std::memcmp(made + 3, table, used * 4) == 0)
        return c;
    std::memcpy(made, key, sizeof key);
    std::memcpy(made + 3, table, used * 4);
    madeWords = 3 + used;

    // Clearing everything makes the values past the colour table black and leaves no pairs or
    // quads from another depth.
    c = RowColors{};
    c.depth = h.biBitCount;
    for (size_t i = 0; i < used; i++)
        c.one[i] = (static_cast<uint32_t>(table[i].rgbRed) << 16) | (static_cast<uint32_t>(table[i].rgbGreen) << 8) | table[i].rgbBlue;
    if (c.depth == 4) {
        for (int b = 0; b < 256; b++) {
            c.pairs[b][0] = c.one[b >> 4];
            c.pairs[b][1] = c.one[b & 15];
        }
    } else if (c.depth == 1) {
        // The top bit of the nibble is the first pixel: v = 6, binary 0110, gives colours 0, 1, 1,
        // 0.
        for (int v = 0; v < 16; v++)
            for (int k = 0; k < 4; k++) c.quads[v][k] = c.one[(v >> (3 - k)) & 1];
    }
    c.wide = g_vector;
    // The planes are filled at each depth, since the 4-bit and 1-bit vector rows look up through
    // them too. Colours made while g_vector was off have empty planes and must be made again after
    // it is turned on.
    if (c.wide) {
        for (int i = 0; i < 256; i++) {
            c.planes[0][i] = static_cast<uint8_t>(c.one[i]);
            c.planes[1][i] = static_cast<uint8_t>(c.one[i] >> 8);
            c.planes[2][i] = static_cast<uint8_t>(c.one[i] >> 16);
        }
    }
    return c;
}

void RowToColors(const RowColors& c, const uint8_t* row, int64_t x0, int64_t n, uint32_t* out)
{
    switch (c.depth) {
    case 8:
#ifdef VISTRANE_VECTOR_ROWS
        // Below 64 pixels not one full vector could be stored, so the portable way does the whole
        // row.
        if (g_vector && n >= 64) return Row8Vector(c, row + x0, n, out);
#endif
        return Row8(c.one, row + x0, n, out);
    case 4:
#ifdef VISTRANE_VECTOR_ROWS
        if (g_vector && n >= 64) return Row4Vector(c, row, x0, n, out);
#endif
        // At 4 bits and 1 bit x0 is passed on, because the first pixel may lie inside a byte.
        return Row4(c, row, x0, n, out);
    default:
#ifdef VISTRANE_VECTOR_ROWS
        if (g_vector && n >= 64) return Row1Vector(c, row, x0, n, out);
#endif
        return Row1(c, row, x0, n, out);
    }
}

bool VectorRowsAvailable()
{
    static const bool available = ProcessorHasVectorRows();
    return available;
}

// Asking for the vector rows has no effect on a processor that lacks them.
void UseVectorRows(bool on) { g_vector = on && VectorRowsAvailable(); }

}  // namespace gdi
