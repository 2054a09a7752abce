// LzwDecodeReference: the frame decoder, written for clarity.
//
// Work table slot: bits 0-7 a byte (char), bits 8-15 zero, bits 16-31 a code
// (prefix; 256 means none). Slots 0-255 are the literals. After the forward
// pass, slot 256 + j holds as prefix the code read before code j and as char
// the first byte of code j's string; so slot K (K >= 257) is also the
// dictionary entry of code K, the string of its prefix followed by its char.
#include "film/lzw_decode.h"

#include "film/film_file.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr DWORD kNoPrefix = 256;
constexpr DWORD kEndCode = 256;
constexpr DWORD kFirstFreeCode = 257;
constexpr DWORD kLargestCode = 0xFFFF;  // a code fits in a slot's 16-bit prefix
constexpr unsigned kSkippedBits = 9;
constexpr unsigned kFirstWidth = 9;
constexpr DWORD kRecordHeaderBytes = 4;

DWORD MakeSlot(DWORD ch, DWORD prefix) { return (prefix << 16) | ch; }
BYTE CharOf(DWORD slot) { return static_cast<BYTE>(slot & 0xFF); }
DWORD PrefixOf(DWORD slot) { return slot >> 16; }

// Reads the code stream as little-endian 32-bit words: a code is the
// remaining high bits of the word that holds its first bit, joined with low
// bits of the next word. The stream need not be a whole number of words: the
// last word holds the bytes that remain and zeros above them, and nothing
// past the stream is ever read.
class CodeReader {
public:
    CodeReader(const BYTE* stream, DWORD bytes) : m_pStream(stream), m_nBytes(bytes), m_nBit(0) {}

    void Skip(unsigned bits) { m_nBit += bits; }

    // The next width bits; FALSE, the position unchanged, when fewer remain.
    BOOL Read(unsigned width, DWORD* code)
    {
        if (m_nBit + width > 8ull * m_nBytes) return FALSE;
        uint64_t word = m_nBit / 32;
        unsigned shift = static_cast<unsigned>(m_nBit % 32);
        uint64_t bits = Word(word) >> shift;
        if (shift + width > 32) bits |= static_cast<uint64_t>(Word(word + 1)) << (32 - shift);
        *code = static_cast<DWORD>(bits & ((1ull << width) - 1));
        m_nBit += width;
        return TRUE;
    }

private:
    DWORD Word(uint64_t index) const
    {
        uint64_t offset = index * 4;
        if (offset + 4 <= m_nBytes) return ReadDword(m_pStream + offset);
        DWORD w = 0;
        for (unsigned i = 0; offset + i < m_nBytes; i++) w |= static_cast<DWORD>(m_pStream[offset + i]) << (8 * i);
        return w;
    }

    const BYTE* m_pStream;
    DWORD m_nBytes;
    uint64_t m_nBit;
};

// A film byte in the bitmap's pixel order: the film puts the leftmost pixel
// in the least significant bits, the bitmap in the most significant ones. A
// 2-bit byte follows the same rule, so its four pixels are reversed.
BYTE ToBitmapOrder(BYTE b, WORD depth)
{
    switch (depth) {
    case 1: {
        BYTE r = 0;
        for (int i = 0; i < 8; i++) r = static_cast<BYTE>(r | (((b >> i) & 1) << (7 - i)));
        return r;
    }
    case 2: return static_cast<BYTE>(((b & 0x03) << 6) | ((b & 0x0C) << 2) | ((b & 0x30) >> 2) | ((b & 0xC0) >> 6));
    case 4: return static_cast<BYTE>((b << 4) | (b >> 4));
    default: return b;
    }
}

void StoreWord(BYTE* p, DWORD w)
{
    p[0] = static_cast<BYTE>(w);
    p[1] = static_cast<BYTE>(w >> 8);
    p[2] = static_cast<BYTE>(w >> 16);
    p[3] = static_cast<BYTE>(w >> 24);
}

}  // namespace

// LzwDecodeReference
//
// The forward pass also keeps each code's string length, so that it knows,
// before anything is written, whether the stream fills the image: a stream
// that ends early would send the backward pass past its first code. Only
// codes below 65536 can be named by a later code, so at most 65536 lengths
// are kept, each below 65536 (code K's string is at most K - 255 bytes).
WORD LzwDecodeReference(const BYTE* record, int16_t rowStep, WORD rowPad, WORD rows, BYTE* top, DWORD* table,
                        DWORD tableBytes, WORD depth)
{
    LONG rowBytes = std::abs(static_cast<LONG>(rowStep)) - rowPad;
    if (rowBytes < 0) return LZW_BAD_LAYOUT;
    uint64_t imageBytes = static_cast<uint64_t>(rows) * static_cast<uint64_t>(rowBytes);
    if (tableBytes < 4 * kFirstFreeCode) return LZW_TABLE_TOO_SMALL;

    DWORD lengthSlots = tableBytes / 4 < kLargestCode + 1 ? tableBytes / 4 : kLargestCode + 1;
    std::unique_ptr<WORD[]> length(new (std::nothrow) WORD[lengthSlots]);
    if (!length) return LZW_NO_MEMORY;

    // First pass: read the codes.
    for (DWORD i = 0; i < 256; i++) {
        table[i] = MakeSlot(i, kNoPrefix);
        length[i] = 1;
    }
    DWORD recordSize = ReadDword(record);
    DWORD streamBytes = recordSize > kRecordHeaderBytes ? recordSize - kRecordHeaderBytes : 0;
    CodeReader reader(record + kRecordHeaderBytes, streamBytes);
    reader.Skip(kSkippedBits);
    unsigned width = kFirstWidth;
    DWORD next = kFirstFreeCode;
    DWORD prev = kNoPrefix;
    uint64_t decodedBytes = 0;
    for (;;) {
        DWORD code;
        if (!reader.Read(width, &code)) return LZW_NO_END_CODE;
        if (code > kLargestCode) return LZW_CODE_TOO_WIDE;
        if (code != kEndCode && code > next - 1) return LZW_UNDEFINED_CODE;
        if (next >= (1ull << width)) width++;
        BYTE ch = code < 256 ? static_cast<BYTE>(code) : code == kEndCode ? 0 : CharOf(table[code - 1]);
        if (static_cast<uint64_t>(next) * 4 > tableBytes) return LZW_TABLE_TOO_SMALL;
        table[next - 1] = MakeSlot(ch, prev);
        if (code == kEndCode) break;
        if (prev != kNoPrefix && next - 1 < lengthSlots) length[next - 1] = static_cast<WORD>(length[prev] + 1);
        decodedBytes += length[code];
        prev = code;
        next++;
    }
    next++;  // past the end code's slot
    if (decodedBytes < imageBytes) return LZW_STREAM_TOO_SHORT;
    if (imageBytes == 0) return LZW_DECODED;

    // Second pass: produce the bytes from the last to the first and place
    // them from the bottom row's last byte up to the top row's first.
    DWORD cursor = next - 1;
    DWORD cur = MakeSlot(0, kNoPrefix);
    auto produce = [&]() -> BYTE {
        if (PrefixOf(cur) == kNoPrefix) {
            cursor--;
            cur = table[cursor];
        }
        cur = table[PrefixOf(cur)];
        return ToBitmapOrder(CharOf(cur), depth);
    };
    BYTE* row = top + static_cast<ptrdiff_t>(rows - 1) * rowStep;
    for (WORD r = 0; r < rows; r++, row -= rowStep) {
        BYTE* p = row + rowBytes;
        for (LONG k = rowBytes % 4; k > 0; k--) *--p = produce();
        for (LONG g = rowBytes / 4; g > 0; g--) {
            // The first of the four bytes produced is the group's last.
            DWORD w = static_cast<DWORD>(produce()) << 24;
            w |= static_cast<DWORD>(produce()) << 16;
            w |= static_cast<DWORD>(produce()) << 8;
            w |= produce();
            p -= 4;
            StoreWord(p, w);
        }
    }
    return LZW_DECODED;
}
