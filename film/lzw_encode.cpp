// LzwBitWriter, LzwCodeWidth, LzwEncode.
#include "film/lzw_encode.h"

#include <algorithm>
#include <bit>

namespace film_writer {

namespace {

constexpr uint32_t kEndCode = 256;
constexpr uint32_t kFirstFreeCode = 257;
constexpr uint32_t kCodeLimit = 65536;  // codes must fit 16 bits
constexpr unsigned kLeadingBits = 9;

// The strings made so far, as (prefix code << 8 | byte) -> code: an open
// table with linear probing, at least twice as large as the most entries
// the stream can make. A slot holds the key (24 bits) above the code (16
// bits); an empty slot is 0, which no entry is, as its code is 257 or more.
class Dictionary {
public:
    explicit Dictionary(size_t bytes)
    {
        size_t most = std::min<size_t>(bytes, kCodeLimit);
        while ((size_t(1) << m_bits) < 2 * most) m_bits++;
        m_slots.assign(size_t(1) << m_bits, 0);
        m_mask = m_slots.size() - 1;
    }

    // The slot of the key, or the empty slot where it belongs.
    uint64_t* Find(uint32_t key)
    {
        size_t i = static_cast<uint32_t>(key * 0x9E3779B1u) >> (32 - m_bits);
        for (;; i = (i + 1) & m_mask) {
            uint64_t slot = m_slots[i];
            if (slot == 0 || slot >> 16 == key) return &m_slots[i];
        }
    }

private:
    unsigned m_bits = 4;
    size_t m_mask = 0;
    std::vector<uint64_t> m_slots;
};

}  // namespace

void LzwBitWriter::Put(uint32_t code, unsigned width)
{
    for (unsigned i = 0; i < width; i++, m_bits++) {
        if (m_bits % 8 == 0) m_bytes.push_back(0);
        if ((code >> i) & 1) m_bytes.back() = static_cast<uint8_t>(m_bytes.back() | (1u << (m_bits % 8)));
    }
}

unsigned LzwCodeWidth(uint32_t j) { return static_cast<unsigned>(std::bit_width(256ull + j)); }

std::vector<uint8_t> LzwEncode(const uint8_t* data, size_t size)
{
    // Bits gather in a 64-bit word and leave it a byte at a time; a code is
    // at most 32 bits wide (the widths grow with the count of codes).
    std::vector<uint8_t> out;
    out.reserve(size / 2 + 16);
    uint64_t bits = 0;
    unsigned count = 0;
    auto put = [&](uint32_t code, unsigned width) {
        bits |= static_cast<uint64_t>(code) << count;
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    put(kEndCode, kLeadingBits);
    uint32_t j = 0;                   // number of the next code written
    unsigned width = kLeadingBits;    // LzwCodeWidth(j)
    uint64_t widerAt = 256;           // the j from which codes take one bit more
    auto putNext = [&](uint32_t code) {
        if (j == widerAt) {
            width++;
            widerAt = (widerAt + 256) * 2 - 256;
        }
        put(code, width);
        j++;
    };
    if (size > 0) {
        Dictionary dictionary(size);
        uint32_t nextCode = kFirstFreeCode;
        uint32_t current = data[0];
        for (size_t i = 1; i < size; i++) {
            uint32_t key = (current << 8) | data[i];
            uint64_t* slot = dictionary.Find(key);
            if (*slot) {
                current = static_cast<uint32_t>(*slot & 0xFFFF);
                continue;
            }
            putNext(current);
            if (nextCode < kCodeLimit) *slot = static_cast<uint64_t>(key) << 16 | nextCode;
            nextCode++;
            current = data[i];
        }
        putNext(current);
    }
    if (j == widerAt) width++;
    put(kEndCode, width);
    if (count) out.push_back(static_cast<uint8_t>(bits));
    return out;
}

}  // namespace film_writer
