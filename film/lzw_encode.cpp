// LzwBitWriter, LzwCodeWidth, LzwEncode.
#include "film/lzw_encode.h"

#include <bit>
#include <unordered_map>

namespace film_writer {

namespace {

constexpr uint32_t kEndCode = 256;
constexpr uint32_t kFirstFreeCode = 257;
constexpr uint32_t kCodeLimit = 65536;  // codes must fit 16 bits
constexpr unsigned kLeadingBits = 9;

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
    LzwBitWriter out;
    out.Put(kEndCode, kLeadingBits);
    uint32_t j = 0;  // number of the next code written
    if (size > 0) {
        // (prefix code << 8 | byte) -> the code of that string
        std::unordered_map<uint32_t, uint32_t> dictionary;
        dictionary.reserve(1 << 17);
        uint32_t nextCode = kFirstFreeCode;
        uint32_t current = data[0];
        for (size_t i = 1; i < size; i++) {
            uint32_t key = (current << 8) | data[i];
            auto it = dictionary.find(key);
            if (it != dictionary.end()) {
                current = it->second;
                continue;
            }
            out.Put(current, LzwCodeWidth(j++));
            if (nextCode < kCodeLimit) dictionary.emplace(key, nextCode);
            nextCode++;
            current = data[i];
        }
        out.Put(current, LzwCodeWidth(j++));
    }
    out.Put(kEndCode, LzwCodeWidth(j));
    return out.Bytes();
}

}  // namespace film_writer
