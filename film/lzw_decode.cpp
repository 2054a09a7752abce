// LzwTableSize, LzwDecode.
//
// LzwDecode produces the image front to back with block copies. Every
// dictionary entry's string already stands in the output: entry K (K >= 257)
// is made after the code numbered K - 257 and before the one numbered
// K - 256, and its string is the first code's string followed by the first
// byte of the second one's, which is exactly the len(K) bytes that start
// where code K - 257 starts. So each code is one copy from an earlier place
// of the output (a literal, one byte), once the place where each code starts
// is known.
//
// A copy never overlaps its source but in one case: a code naming the entry
// being made (K = 256 + its own number). Then the source ends at the copy's
// first byte, which is also the copy's last byte.
//
// Nothing may be written before the whole stream has been read and found
// good, so there are two ways:
// - the first decodes as the codes are read, into a private buffer of the
//   image's size, and copies it into the rows at the end. It is taken when
//   that buffer is at most 64 times the code stream, which holds for any
//   frame but the most compressed ones;
// - the second reads first, noting each code and each entry's length; a
//   second pass then copies straight into the rows, piece by piece where a
//   string crosses a row's end, and from the chain of codes where it starts
//   before the image (whose first bytes are not kept anywhere when the
//   stream is longer than the image).
// The first way gives up, for the second, on a stream longer than the image,
// and when there is no memory for its buffer.
//
// Reading is the larger part of the work. Codes of one width go through a
// lean loop made for that width, which takes as many codes from one 8-byte
// load as fit in its 57 bits, each with constant shifts, and leaves
// anything out of the ordinary (the end code, a bad code, the table's end,
// the stream's last bytes) to a path that checks everything, one code at a
// time. The first way keeps each entry's place (offset and length) as soon
// as the code before it has been copied, so that no code waits for another,
// and copies short strings without looking for the image's end, which it
// checks once per load instead.
//
// The film's pixel order within a byte becomes the bitmap's on the
// literals alone: every string is made of them, so both ways copy bytes
// already turned.
//
// The memory each way takes is in lzw_decode.h.
#include "film/lzw_decode.h"

#include "film/film_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace {

constexpr DWORD kLiteralSlots = 257;
constexpr DWORD kSlotsPerStep = 512;
constexpr DWORD kBytesPerStep = 576;

constexpr DWORD kEndCode = 256;
constexpr DWORD kFirstFreeCode = 257;
constexpr DWORD kNamedCodes = 0x10000;  // a code must fit 16 bits
constexpr unsigned kSkippedBits = 9;
constexpr unsigned kFirstWidth = 9;
constexpr unsigned kWidestLean = 24;       // wider codes go one at a time
constexpr unsigned kLoadBits = 57;         // bits of an 8-byte load past any bit offset
constexpr DWORD kRecordHeaderBytes = 4;
constexpr DWORD kChunk = 16;               // bytes moved at a time by a copy
constexpr DWORD kWideRow = 64;             // rows put in place by the library's copy
constexpr uint64_t kBufferPerStreamByte = 64;  // the first way's buffer, at most
constexpr WORD kGaveUp = LZW_FIRST_WAY_GAVE_UP;  // not a result of LzwDecode

DWORD RoundedUp(DWORD length) { return (length + kChunk - 1) & ~(kChunk - 1); }

void Copy16(BYTE* d, const BYTE* s)
{
    BYTE t[kChunk];
    std::memcpy(t, s, kChunk);
    std::memcpy(d, t, kChunk);
}

// Copies length bytes from s to d in whole chunks, so up to 15 bytes more.
// The bytes that matter never overlap: the source's first length bytes end
// at or before d, but for a code naming the entry being made, whose last
// byte, the source's first, is put in afterwards.
void CopyChunks(BYTE* d, const BYTE* s, size_t length, bool selfNamed)
{
    Copy16(d, s);
    for (size_t i = kChunk; i < length; i += kChunk) Copy16(d + i, s + i);
    if (selfNamed) d[length - 1] = *s;
}

// Copies n bytes, sizeof(T) <= n <= 2 sizeof(T), as two words that may
// overlap, both read before either is written.
template <class T>
void CopyEnds(BYTE* d, const BYTE* s, DWORD n)
{
    T a, b;
    std::memcpy(&a, s, sizeof a);
    std::memcpy(&b, s + n - sizeof b, sizeof b);
    std::memcpy(d, &a, sizeof a);
    std::memcpy(d + n - sizeof b, &b, sizeof b);
}

// Copies exactly n bytes; s and d do not overlap. Inlined: it runs once or
// more for a good part of the codes.
[[gnu::always_inline]] inline void CopyExact(BYTE* d, const BYTE* s, DWORD n)
{
    if (n >= kChunk) {
        for (DWORD i = 0; i + kChunk < n; i += kChunk) Copy16(d + i, s + i);
        Copy16(d + n - kChunk, s + n - kChunk);
    } else if (n >= 8) {
        CopyEnds<uint64_t>(d, s, n);
    } else if (n >= 4) {
        CopyEnds<uint32_t>(d, s, n);
    } else {
        for (DWORD i = 0; i < n; i++) d[i] = s[i];
    }
}

// ---- pixel order ---------------------------------------------------------

// A film byte in the bitmap's pixel order (the film's leftmost pixel is in
// the least significant bits, the bitmap's in the most significant ones); a
// 2-bit byte follows the same rule. Other depths keep their bytes.
using OrderTable = std::array<BYTE, 256>;

constexpr OrderTable MakeOrderTable(unsigned depth)
{
    OrderTable t{};
    for (unsigned b = 0; b < 256; b++) {
        unsigned r = 0;
        for (unsigned i = 0; i < 8; i += depth) r |= ((b >> i) & ((1u << depth) - 1)) << (8 - depth - i);
        t[b] = static_cast<BYTE>(r);
    }
    return t;
}

constexpr OrderTable kOrder1 = MakeOrderTable(1);
constexpr OrderTable kOrder2 = MakeOrderTable(2);
constexpr OrderTable kOrder4 = MakeOrderTable(4);
constexpr OrderTable kOrder8 = MakeOrderTable(8);

const OrderTable& OrderFor(WORD depth)
{
    switch (depth) {
    case 1: return kOrder1;
    case 2: return kOrder2;
    case 4: return kOrder4;
    default: return kOrder8;
    }
}

// ---- reading the codes ---------------------------------------------------

uint64_t Load64(const BYTE* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// The code stream, read least significant bit first. Codes are fetched
// with one 8-byte load while 8 bytes remain from the code's first byte, and
// byte by byte near the end; nothing past the stream is read.
struct CodeStream {
    CodeStream(const BYTE* p, DWORD n) : bytes(p), size(n), bits(8ull * n), fastEnd(n >= 8 ? 8ull * (n - 7) : 0) {}

    const BYTE* bytes;
    DWORD size;
    uint64_t bits;
    uint64_t fastEnd;  // a code that starts before this bit is one load away
    uint64_t bit = kSkippedBits;

    DWORD Fetch(uint64_t at, DWORD mask) const { return static_cast<DWORD>(Load64(bytes + (at >> 3)) >> (at & 7)) & mask; }
    DWORD FetchNearEnd(uint64_t at, DWORD mask) const
    {
        uint64_t v = 0;
        for (uint64_t i = at >> 3, k = 0; i < size && k < 8; i++, k++) v |= static_cast<uint64_t>(bytes[i]) << (8 * k);
        return static_cast<DWORD>(v >> (at & 7)) & mask;
    }
};

// Reads the codes and hands each data code to the step. Returns
// LZW_DECODED after the end code, a failure, or kGaveUp when the step gives
// up; codesRead, the number of data codes. maxNext: the table has room for
// codes below it.
//
// A step offers the lean loop, Run<kWidth> (9 to kWidestLean bits), and
// Take for one code at a time:
//   DWORD Run<kWidth>(CodeStream& in, DWORD next, DWORD count, bool& gaveUp)
// takes up to count codes of kWidth bits (next: 257 + the first one's
// number), reading in.bit on while a code starts before in.fastEnd, and
// returns the next code's next. It stops at any code that needs more than
// it checks (the end code among them), or sets gaveUp.
//   bool Take<kNamed>(DWORD code, DWORD next, bool selfNamed)
// takes a code that has passed every check: code < next, selfNamed when
// code = next - 1, the code completes entry next - 1; kNamed, whether next
// is still a 16-bit code. False: the step gives up.
template <class Step>
DWORD ReadRun(CodeStream& in, unsigned width, DWORD next, DWORD count, Step& step, bool& gaveUp)
{
    static_assert(kWidestLean == 24);
    switch (width) {
    case 9: return step.template Run<9>(in, next, count, gaveUp);
    case 10: return step.template Run<10>(in, next, count, gaveUp);
    case 11: return step.template Run<11>(in, next, count, gaveUp);
    case 12: return step.template Run<12>(in, next, count, gaveUp);
    case 13: return step.template Run<13>(in, next, count, gaveUp);
    case 14: return step.template Run<14>(in, next, count, gaveUp);
    case 15: return step.template Run<15>(in, next, count, gaveUp);
    case 16: return step.template Run<16>(in, next, count, gaveUp);
    case 17: return step.template Run<17>(in, next, count, gaveUp);
    case 18: return step.template Run<18>(in, next, count, gaveUp);
    case 19: return step.template Run<19>(in, next, count, gaveUp);
    case 20: return step.template Run<20>(in, next, count, gaveUp);
    case 21: return step.template Run<21>(in, next, count, gaveUp);
    case 22: return step.template Run<22>(in, next, count, gaveUp);
    case 23: return step.template Run<23>(in, next, count, gaveUp);
    case 24: return step.template Run<24>(in, next, count, gaveUp);
    default: return next;
    }
}

template <class Step>
WORD ReadCodes(CodeStream& in, DWORD maxNext, Step& step, DWORD* codesRead)
{
    DWORD next = kFirstFreeCode;
    for (;;) {
        // width = bit length of next - 1; it grows once next - 1 reaches 2^width.
        unsigned width = static_cast<unsigned>(std::bit_width(next - 1));
        uint64_t last = std::min<uint64_t>(1ull << width, maxNext);
        DWORD count = next <= last ? static_cast<DWORD>(last - next + 1) : 0;
        bool gaveUp = false;
        next = ReadRun(in, width, next, count, step, gaveUp);
        if (gaveUp) return kGaveUp;
        *codesRead = next - kFirstFreeCode;

        // One code with every check, in this order.
        width = static_cast<unsigned>(std::bit_width(next - 1));
        DWORD mask = (1u << width) - 1;
        if (in.bit + width > in.bits) return LZW_NO_END_CODE;
        DWORD code = in.bit < in.fastEnd ? in.Fetch(in.bit, mask) : in.FetchNearEnd(in.bit, mask);
        in.bit += width;
        if (code >= kNamedCodes) return LZW_CODE_TOO_WIDE;
        if (code != kEndCode && code >= next) return LZW_UNDEFINED_CODE;
        if (next > maxNext) return LZW_TABLE_TOO_SMALL;
        if (code == kEndCode) return LZW_DECODED;
        bool selfNamed = code == next - 1;
        bool taken = next <= kNamedCodes ? step.template Take<true>(code, next, selfNamed)
                                         : step.template Take<false>(code, next, selfNamed);
        if (!taken) return kGaveUp;
        next++;
    }
}

// The second way's lean loop (the first way has its own, in DecodeStep):
// whole loads of kLoadBits / kWidth codes while they last, then single
// codes; take(code, next) takes a code, or says no. Codes up to 16 bits
// can name the entries not yet made, which take turns away; wider codes
// cannot name an entry, and those of 65536 and up are turned away here.
// Returns the next code's next; code, the code turned away (kEndCode when
// none was).
template <unsigned kWidth, class TakeCode, class AfterLoad>
[[gnu::always_inline]] inline DWORD LeanRun(CodeStream& in, DWORD first, DWORD count, size_t& code, TakeCode take,
                                            AfterLoad afterLoad)
{
    constexpr unsigned kPerLoad = kLoadBits / kWidth;
    constexpr size_t kMask = (size_t{1} << kWidth) - 1;
    const BYTE* const bytes = in.bytes;
    const uint64_t fastEnd = in.fastEnd;
    uint64_t bit = in.bit;
    size_t next = first;
    const size_t stop = next + count;
    code = kEndCode;
    while (stop - next >= kPerLoad && bit < fastEnd) {
        uint64_t v = Load64(bytes + (bit >> 3)) >> (bit & 7);
#pragma GCC unroll 8
        for (unsigned k = 0; k < kPerLoad; k++) {
            code = static_cast<size_t>(v >> (k * kWidth)) & kMask;
            if ((kWidth > 16 && code >= kNamedCodes) || !take(code, next)) [[unlikely]] {
                bit += k * kWidth;
                goto leave;
            }
            next++;
        }
        bit += kPerLoad * kWidth;
        if (!afterLoad()) [[unlikely]] goto leave;
    }
    while (next != stop && bit < fastEnd) {
        code = static_cast<size_t>(Load64(bytes + (bit >> 3)) >> (bit & 7)) & kMask;
        if ((kWidth > 16 && code >= kNamedCodes) || !take(code, next)) goto leave;
        next++;
        bit += kWidth;
        if (!afterLoad()) goto leave;
    }
    code = kEndCode;
leave:
    in.bit = bit;
    return static_cast<DWORD>(next);
}

// ---- the first way: decoding as the codes are read -----------------------

// The output is a private buffer: the 256 byte values, a chunk of zeros,
// the image and some slack, so that a literal is a copy like any other code
// and a copy may move whole chunks. Offsets count from the buffer's start.
//
// Each entry's string stands in the output: Span::from is the offset of its
// first byte and Span::length its length. Entry K (K >= 257) starts where
// the code numbered K - 257 started and is one byte longer, whichever code
// comes after: it is noted as soon as that code has been copied.
constexpr DWORD kImageAt = 256 + kChunk;

// A string of up to a chunk is copied without a look at the image's end:
// the lean loop looks once per load and the single codes once each, so that
// the output runs at most this far past the image.
constexpr size_t kSlack = 128;
static_assert(kSlack >= kChunk * (kLoadBits / kFirstWidth + 1));

struct Span {
    uint32_t from;
    uint32_t length;
};

// A place read with one 8-byte load, as the first way's lean loop does for
// most codes (a few per cent faster than two on frames of short strings).
void Read(const Span* p, size_t& from, size_t& length)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) {
        from = static_cast<uint32_t>(v);
        length = v >> 32;
    } else {
        from = v >> 32;
        length = static_cast<uint32_t>(v);
    }
}
static_assert(sizeof(Span) == 8);

// The literals' places. The end code's length is longer than any image, so
// that the look for the image's end catches the end code as well; no entry
// 256 is ever made.
constexpr uint32_t kEndCodeLength = 0x80000000u;

constexpr std::array<Span, 257> MakeLiteralPlaces()
{
    std::array<Span, 257> places{};
    for (unsigned i = 0; i < 256; i++) places[i] = {i, 1};
    places[256] = {0, kEndCodeLength};
    return places;
}
constexpr std::array<Span, 257> kLiteralPlaces = MakeLiteralPlaces();

struct DecodeStep {
    BYTE* out;
    Span* places;
    size_t at;   // where the next code's string goes
    size_t end;  // the image's end

    bool Fits() const { return at <= end; }

    // A code that has passed every check, one at a time.
    template <bool kNamed>
    bool Take(DWORD code, DWORD next, bool selfNamed)
    {
        size_t from = places[code].from, n = places[code].length;
        if (at + n > end) return false;
        CopyChunks(out + at, out + from, n, selfNamed);
        if constexpr (kNamed) places[next] = {static_cast<uint32_t>(at), static_cast<uint32_t>(n + 1)};
        at += n;
        return true;
    }

    // The lean loop of the first way: whole loads of kPerLoad codes while
    // the count and the stream allow (one counter for both), the image's
    // end looked at after each load, then single codes.
    template <unsigned kWidth>
    [[gnu::noinline]] DWORD Run(CodeStream& in, DWORD first, DWORD count, bool& gaveUp)
    {
        constexpr unsigned kPerLoad = kLoadBits / kWidth;
        constexpr unsigned kBitsPerLoad = kPerLoad * kWidth;
        constexpr size_t kMask = (size_t{1} << kWidth) - 1;
        constexpr bool kNamed = kWidth <= 16;  // wider codes make no entry that can be named
        BYTE* const o = out;
        Span* const pl = places;
        const size_t e = end;
        const BYTE* const bytes = in.bytes;
        const uint64_t fastEnd = in.fastEnd;
        size_t a = at;
        size_t n = first;
        uint64_t bit = in.bit;
        const size_t stop = n + count;
        size_t code = kEndCode;

        // Takes code c as the one whose next is nk; false leaves it to the
        // full checks. Short strings are copied without a look at the
        // image's end (the output's slack takes a load's worth). The
        // attribute is GNU's own: a standard one in its place would name the
        // lambda's type and be ignored, and the loop depends on the inlining.
        auto take = [&](size_t c, size_t nk) __attribute__((always_inline)) {
            size_t from, len;
            if (kNamed ? c >= nk - 1 : c >= kNamedCodes) [[unlikely]] {
                // The entry being made is taken here, apart, so that the
                // other codes do not wait for it; any later one, undefined,
                // is left to the full checks, as are wide codes of 16 bits
                // and more.
                if (!kNamed || c != nk - 1) return false;
                from = pl[c].from;
                len = pl[c].length;
                if (a + len > e) return false;
                CopyChunks(o + a, o + from, len, true);
            } else {
                Read(pl + c, from, len);
                if (len > kChunk) [[unlikely]] {
                    if (a + len > e) return false;
                    CopyChunks(o + a, o + from, len, false);
                } else {
                    Copy16(o + a, o + from);
                }
            }
            if constexpr (kNamed) pl[nk] = {static_cast<uint32_t>(a), static_cast<uint32_t>(len + 1)};
            a += len;
            return true;
        };

        size_t loads = (stop - n) / kPerLoad;
        uint64_t byStream = bit < fastEnd ? (fastEnd - bit + kBitsPerLoad - 1) / kBitsPerLoad : 0;
        if (byStream < loads) loads = static_cast<size_t>(byStream);
        for (; loads != 0; loads--) {
            uint64_t v = Load64(bytes + (bit >> 3)) >> (bit & 7);
#pragma GCC unroll 8
            for (unsigned k = 0; k < kPerLoad; k++) {
                code = static_cast<size_t>(v >> (k * kWidth)) & kMask;
                if (!take(code, n + k)) [[unlikely]] {
                    bit += k * kWidth;
                    n += k;
                    goto leave;
                }
            }
            bit += kBitsPerLoad;
            n += kPerLoad;
            if (a > e) [[unlikely]] {
                code = kEndCode;
                goto leave;
            }
        }
        while (n != stop && bit < fastEnd) {
            code = static_cast<size_t>(Load64(bytes + (bit >> 3)) >> (bit & 7)) & kMask;
            if (!take(code, n)) goto leave;
            n++;
            bit += kWidth;
            if (a > e) {
                code = kEndCode;
                goto leave;
            }
        }
        code = kEndCode;
    leave:
        in.bit = bit;
        at = a;
        // The end code, codes beyond the entry being made and wide ones are
        // read again with every check; any other code turned away is a
        // string past the image's end.
        if (!Fits() || (code != kEndCode && code < n && code < kNamedCodes)) gaveUp = true;
        return static_cast<DWORD>(n);
    }
};

// The rows from the decoded image: wide ones by the library's copy, narrow
// ones, where a call would cost more than the copy, in chunks. Kept out of
// line: inlined, the branch slowed the decoding of small frames by a fifth.
[[gnu::noinline]] void PutWideRows(const BYTE* image, BYTE* top, ptrdiff_t step, DWORD rowBytes, WORD rows)
{
    for (WORD r = 0; r < rows; r++) std::memcpy(top + r * step, image + static_cast<size_t>(r) * rowBytes, rowBytes);
}

[[gnu::noinline]] void PutRows(const BYTE* image, BYTE* top, ptrdiff_t step, DWORD rowBytes, WORD rows)
{
    if (rowBytes >= kWideRow) return PutWideRows(image, top, step, rowBytes, rows);
    for (WORD r = 0; r < rows; r++) CopyExact(top + r * step, image + static_cast<size_t>(r) * rowBytes, rowBytes);
}

WORD DecodeInOnePass(CodeStream in, DWORD maxNext, DWORD entryCount, DWORD imageBytes, BYTE* top, ptrdiff_t step,
                     DWORD rowBytes, WORD rows, WORD depth)
{
    // One block: the output, then the places, one more than the entries
    // (the entry after the last code is noted too).
    size_t placesAt = (kImageAt + size_t{imageBytes} + kSlack + alignof(Span) - 1) & ~(alignof(Span) - 1);
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[placesAt + sizeof(Span) * (size_t{entryCount} + 1)]);
    if (!block) return kGaveUp;  // the second way needs no copy of the image
    Span* places = reinterpret_cast<Span*>(block.get() + placesAt);
    std::memcpy(places, kLiteralPlaces.data(), sizeof kLiteralPlaces);
    // Every string is made of literals: with the literals in the bitmap's
    // pixel order, so is the whole image.
    std::memcpy(block.get(), OrderFor(depth).data(), 256);
    std::memset(block.get() + 256, 0, kChunk);

    DecodeStep s{block.get(), places, kImageAt, kImageAt + size_t{imageBytes}};
    DWORD codes;
    WORD result = ReadCodes(in, maxNext, s, &codes);
    if (result != LZW_DECODED) return result;  // kGaveUp among them
    if (s.at < s.end) return LZW_STREAM_TOO_SHORT;
    PutRows(block.get() + kImageAt, top, step, rowBytes, rows);
    return LZW_DECODED;
}

// ---- the second way: read first, then copy within the rows ---------------

// Per entry of the reading pass: its string's length in bits 0-15 and its
// first byte in bits 16-23. The entry made after a code is that code's
// entry + 1.
struct IndexStep {
    DWORD* entries;
    BYTE* codes;  // 2 bytes per code, in order
    uint64_t decoded;
    DWORD before;  // the previous code's entry

    template <bool kNamed>
    [[gnu::always_inline]] bool Take(DWORD code, DWORD next, bool)
    {
        if constexpr (kNamed) entries[next - 1] = before + 1;
        DWORD e = entries[code];
        WORD c = static_cast<WORD>(code);
        std::memcpy(codes + 2 * (next - kFirstFreeCode), &c, 2);
        decoded += e & 0xFFFF;
        before = e;
        return true;
    }

    template <unsigned kWidth>
    [[gnu::noinline]] DWORD Run(CodeStream& in, DWORD next, DWORD count, bool&)
    {
        IndexStep s = *this;  // kept in registers
        size_t code;
        next = LeanRun<kWidth>(
            in, next, count, code,
            [&s](size_t c, size_t n) __attribute__((always_inline)) {
                if (c >= n || c == kEndCode) return false;
                return s.template Take<(kWidth <= 16)>(static_cast<DWORD>(c), static_cast<DWORD>(n), false);
            },
            [] { return true; });
        *this = s;
        return next;
    }
};

WORD CodeAt(const BYTE* codes, DWORD j)
{
    WORD c;
    std::memcpy(&c, codes + 2 * j, 2);
    return c;
}

// A place in the image: the offset of its row from the lowest destination
// row, and its column.
struct Place {
    ptrdiff_t row;
    DWORD col;
};

// The image's rows, for the copies that do not fit within one row.
struct Rows {
    BYTE* base;      // the lowest destination row
    ptrdiff_t step;  // from an image row to the next lower one
    DWORD bytes;     // pixel bytes of a row

    BYTE* At(Place p) const { return base + p.row + p.col; }
    void Forward(Place& p, DWORD n) const
    {
        p.col += n;
        while (p.col >= bytes) {
            p.col -= bytes;
            p.row += step;
        }
    }
    void Back(Place& p) const
    {
        if (p.col == 0) {
            p.col = bytes;
            p.row -= step;
        }
        p.col--;
    }
};

// Writes the last n bytes of code's string (n at most its length) so that
// they end just before `end`, from the last byte back: entry K ends with the
// first byte of code K - 256 and starts with the string of code K - 257.
void WriteFromCodes(const Rows& rows, const BYTE* codes, const DWORD* entries, const OrderTable& order, DWORD code,
                    DWORD n, Place end)
{
    for (DWORD i = 0; i < n; i++) {
        rows.Back(end);
        BYTE b;
        if (code < 256) {
            b = static_cast<BYTE>(code);
        } else {
            b = static_cast<BYTE>(entries[CodeAt(codes, code - 256)] >> 16);
            code = CodeAt(codes, code - kFirstFreeCode);
        }
        *rows.At(end) = order[b];
    }
}

// Per entry of the copying pass: where its string stands in the image.
// Bits 0-31: offset of its first byte from the lowest destination row;
// bits 32-63: its room, the bytes from its first one to the end of its row,
// 0 when the string starts before the image. A literal stands where one of
// its kind was last written singly (room 0 before the first).
uint64_t MakeRun(uint64_t offset, uint64_t room) { return offset | (room << 32); }
DWORD RunOffset(uint64_t r) { return static_cast<DWORD>(r); }
DWORD RunRoom(uint64_t r) { return static_cast<DWORD>(r >> 32); }

WORD DecodeInTwoPasses(CodeStream in, DWORD maxNext, DWORD entryCount, uint64_t imageBytes, BYTE* top,
                       ptrdiff_t step, DWORD rb, WORD rows, DWORD* table, const OrderTable& order)
{
    // Reading: every code, and each entry's length and first byte.
    std::unique_ptr<DWORD[]> entries(new (std::nothrow) DWORD[entryCount]);
    if (!entries) return LZW_NO_MEMORY;
    for (DWORD i = 0; i < 256; i++) entries[i] = (i << 16) | 1;
    BYTE* codeList = reinterpret_cast<BYTE*>(table);
    IndexStep index{entries.get(), codeList, 0, 0xFFFFFFFF};  // the first code makes an empty entry
    DWORD codes;
    WORD result = ReadCodes(in, maxNext, index, &codes);
    if (result != LZW_DECODED) return result;
    if (index.decoded < imageBytes) return LZW_STREAM_TOO_SHORT;
    if (imageBytes == 0) return LZW_DECODED;

    // Copying, front to back.
    DWORD runSlots = std::min<DWORD>(kFirstFreeCode + codes, kNamedCodes);
    std::unique_ptr<uint64_t[]> runs(new (std::nothrow) uint64_t[runSlots]);
    if (!runs) return LZW_NO_MEMORY;
    ptrdiff_t lowest = step < 0 ? static_cast<ptrdiff_t>(rows - 1) * step : 0;  // from the top row
    const Rows img{top + lowest, step, rb};
    BYTE* const base = img.base;
    for (DWORD i = 0; i < 256; i++) runs[i] = MakeRun(0, 0);
    auto note = [&](DWORD j, uint64_t run) {
        if (kFirstFreeCode + j < kNamedCodes) runs[kFirstFreeCode + j] = run;
    };

    // The codes wholly before the image, and the one that the image's first
    // byte cuts, leave nothing to copy from.
    Place at{-lowest, 0};
    uint64_t skip = index.decoded - imageBytes;
    DWORD j = 0;
    uint64_t pos = 0;
    for (; j < codes; j++) {
        DWORD code = CodeAt(codeList, j);
        DWORD length = entries[code] & 0xFFFF;
        if (pos + length > skip) {
            if (pos < skip) {
                DWORD n = static_cast<DWORD>(pos + length - skip);
                img.Forward(at, n);
                WriteFromCodes(img, codeList, entries.get(), order, code, n, at);
                note(j, MakeRun(0, 0));
                j++;
            }
            break;
        }
        note(j, MakeRun(0, 0));
        pos += length;
    }

    if (j == codes) return LZW_DECODED;
    ptrdiff_t row = at.row;  // the current row's first byte, from base
    BYTE* d = base + row + at.col;
    BYTE* rowEnd = base + row + rb;
    // Entries from 65536 on cannot be named: their runs are not noted.
    auto copy = [&]<bool kNote>(DWORD end) {
        for (; j < end; j++) {
            DWORD code = CodeAt(codeList, j);
            uint64_t src = runs[code];
            DWORD length = entries[code] & 0xFFFF;
            DWORD room = static_cast<DWORD>(rowEnd - d);
            if constexpr (kNote) runs[kFirstFreeCode + j] = MakeRun(static_cast<uint64_t>(d - base), room);
            DWORD fit = std::min(room, RunRoom(src));  // no longer string stays within both rows
            bool selfNamed = code == kFirstFreeCode - 1 + j;
            const BYTE* s = base + RunOffset(src);
            if (length <= fit) {
                // Within a row, source and destination. With room for whole
                // chunks, the bytes past the string are rewritten by the
                // codes that follow.
                if (RoundedUp(length) <= fit) {
                    CopyChunks(d, s, length, selfNamed);
                } else {
                    CopyExact(d, s, selfNamed ? length - 1 : length);
                    if (selfNamed) d[length - 1] = *s;
                    if (code < 256 && room > RunRoom(src)) runs[code] = MakeRun(static_cast<uint64_t>(d - base), room);
                }
                d += length;
            } else if (code < 256) {
                // The first of its kind.
                *d = order[code];
                runs[code] = MakeRun(static_cast<uint64_t>(d - base), room);
                d++;
            } else if (RunRoom(src) != 0) {
                // Across a row's end: piece by piece, each within a row of
                // the source and of the destination.
                DWORD srcRoom = RunRoom(src);
                ptrdiff_t srcRow = static_cast<ptrdiff_t>(RunOffset(src)) - (rb - srcRoom);
                BYTE first = *s;
                for (DWORD n = selfNamed ? length - 1 : length; n > 0;) {
                    if (d == rowEnd) {
                        row += step;
                        d = base + row;
                        rowEnd = d + rb;
                    }
                    if (srcRoom == 0) {
                        srcRow += step;
                        s = base + srcRow;
                        srcRoom = rb;
                    }
                    DWORD k = std::min({n, static_cast<DWORD>(rowEnd - d), srcRoom});
                    CopyExact(d, s, k);
                    d += k;
                    s += k;
                    srcRoom -= k;
                    n -= k;
                }
                if (selfNamed) {
                    if (d == rowEnd) {
                        row += step;
                        d = base + row;
                        rowEnd = d + rb;
                    }
                    *d++ = first;
                }
            } else {
                // From before the image: the string from its chain.
                Place p{row, rb - room};
                img.Forward(p, length);
                WriteFromCodes(img, codeList, entries.get(), order, code, length, p);
                if (j + 1 == codes) break;
                row = p.row;
                d = base + row + p.col;
                rowEnd = base + row + rb;
                continue;
            }
            if (d == rowEnd && j + 1 < codes) {
                row += step;
                d = base + row;
                rowEnd = d + rb;
            }
        }
    };
    copy.template operator()<true>(std::min(codes, kNamedCodes - kFirstFreeCode));
    copy.template operator()<false>(codes);
    return LZW_DECODED;
}

}  // namespace

// LzwTableSize
// A record of s bytes holds at most 8s / 9 codes of 9 bits or more, which is
// 512 slots for every 576 bytes.
DWORD LzwTableSize(LONG recordSize)
{
    uint64_t slots = kLiteralSlots;
    if (recordSize > 0) slots += kSlotsPerStep * ((static_cast<uint64_t>(recordSize) + kBytesPerStep - 1) / kBytesPerStep);
    uint64_t bytes = slots * 4;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}

// LzwDecodeTakingWay
WORD LzwDecodeTakingWay(LzwWay way, const BYTE* record, int16_t rowStep, WORD rowPad, WORD rows, BYTE* top, DWORD* table,
                        DWORD tableBytes, WORD depth)
{
    LONG rowBytes = std::abs(static_cast<LONG>(rowStep)) - rowPad;
    if (rowBytes < 0) return LZW_BAD_LAYOUT;
    uint64_t imageBytes = static_cast<uint64_t>(rows) * static_cast<uint64_t>(rowBytes);
    if (tableBytes < 4 * kFirstFreeCode) return LZW_TABLE_TOO_SMALL;

    DWORD recordSize = ReadDword(record);
    DWORD streamBytes = recordSize > kRecordHeaderBytes ? recordSize - kRecordHeaderBytes : 0;
    CodeStream in(record + kRecordHeaderBytes, streamBytes);

    // Entries the codes can make and name: no more than the table holds, the
    // stream's codes of 9 bits or more can make, or a 16-bit code can name.
    DWORD maxNext = tableBytes / 4;
    uint64_t streamCodes = in.bits > kSkippedBits ? (in.bits - kSkippedBits) / kFirstWidth : 0;
    DWORD entryCount = static_cast<DWORD>(std::min<uint64_t>({maxNext, kFirstFreeCode + streamCodes, kNamedCodes}));

    bool first = way == LzwWay::First || (way == LzwWay::Chosen && imageBytes <= kBufferPerStreamByte * streamBytes);
    if (imageBytes == 0) first = false;  // nothing to copy: the second way only reads
    if (first) {
        WORD result = DecodeInOnePass(in, maxNext, entryCount, static_cast<DWORD>(imageBytes), top, rowStep,
                                      static_cast<DWORD>(rowBytes), rows, depth);
        if (result != kGaveUp || way == LzwWay::First) return result;
    }
    return DecodeInTwoPasses(in, maxNext, entryCount, imageBytes, top, rowStep, static_cast<DWORD>(rowBytes), rows,
                             table, OrderFor(depth));
}

// LzwDecode
WORD LzwDecode(const BYTE* record, int16_t rowStep, WORD rowPad, WORD rows, BYTE* top, DWORD* table,
               DWORD tableBytes, WORD depth)
{
    return LzwDecodeTakingWay(LzwWay::Chosen, record, rowStep, rowPad, rows, top, table, tableBytes, depth);
}
