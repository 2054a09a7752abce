// Device-independent bitmaps of 1, 4 or 8 bits made from rows of colour
// indexes, for the GDI tests (gdi_test.cpp, stretch_rows_test.cpp).
#pragma once

#include "platform/win.h"

#include <cstdint>
#include <vector>

namespace vistrane_test {

inline constexpr uint32_t kBackground = 0xFFFFFF;

// Index 3 gives 0x132333; up to index 207 no byte carries into the next.
inline uint32_t ColorOf(int index) { return 0x102030u + static_cast<uint32_t>(index) * 0x010101u; }

// A DIB of 1, 4 or 8 bits with colour i = ColorOf(i), from rows given top
// to bottom.
struct Dib {
    // BITMAPINFOHEADER followed directly by the colour table; Info() and Header() point into this
    // buffer, so resizing it invalidates them.
    std::vector<uint8_t> header;
    std::vector<uint8_t> bits;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
    BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(header.data()); }
};

// Width comes from the first row, so rows must not be empty and no row may be shorter. `colors`
// only fills biClrUsed; the table always has 2^depth entries.
inline Dib MakeDib(int depth, const std::vector<std::vector<int>>& rows, bool topDown = false, int colors = 0)
{
    int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    int slots = 1 << depth;
    Dib d;
    d.header.assign(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(slots), 0);
    BITMAPINFOHEADER& bh = d.Header();
    // A negative height marks the rows as stored top to bottom.
    bh = {sizeof(BITMAPINFOHEADER), w, topDown ? -h : h, 1, static_cast<WORD>(depth), BI_RGB, 0, 0, 0, static_cast<DWORD>(colors), 0};
    auto* q = reinterpret_cast<RGBQUAD*>(d.header.data() + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < slots; i++) {
        uint32_t c = ColorOf(i);
        // RGBQUAD starts with blue, so the low byte of the colour is blue.
        q[i] = {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
    }
    // Rows are padded to 4 bytes: 33 pixels of 1 bit take 8.
    size_t stride = static_cast<size_t>((w * depth + 31) / 32 * 4);
    d.bits.assign(stride * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; y++) {
        int memRow = topDown ? y : h - 1 - y;
        uint8_t* row = d.bits.data() + stride * static_cast<size_t>(memRow);
        for (int x = 0; x < w; x++) {
            int v = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // The leftmost pixel takes the highest bits; OR relies on the zeroed buffer.
            if (depth == 8) row[x] = static_cast<uint8_t>(v);
            else if (depth == 4) row[x / 2] |= static_cast<uint8_t>(v << (x % 2 ? 0 : 4));
            else row[x / 8] |= static_cast<uint8_t>(v << (7 - x % 8));
        }
    }
    return d;
}

inline const std::vector<std::vector<int>> k3x2 = {{1, 2, 3}, {4, 5, 6}};

}  // namespace vistrane_test
