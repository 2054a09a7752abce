// The frame encoder: bytes into the code stream that the frame decoder
// reads. Used by the film writer, the film tool and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace film_writer {

// Bits least significant first, as the decoder reads them.
class LzwBitWriter {
public:
    void Put(uint32_t code, unsigned width);
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_bits = 0;
};

// The width of the code numbered j (from 0) in a frame's stream:
// the number of bits of 256 + j. The first 256 codes take 9 bits, the next
// 512 take 10, and so on.
unsigned LzwCodeWidth(uint32_t j);

// The code stream of the bytes: 9 bits holding 256, the codes of the data
// at the decoder's widths, then the end code 256. Dictionary entries are
// made after every code but the first, as the decoder makes them; entries
// numbered 65536 or more cannot be named, so from there on the encoder keeps
// to the entries it has (the numbering, and so the widths, still go on).
std::vector<uint8_t> LzwEncode(const uint8_t* data, size_t size);
inline std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& data) { return LzwEncode(data.data(), data.size()); }

}  // namespace film_writer
