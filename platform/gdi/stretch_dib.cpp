// StretchDIBits (gdi).
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Why a call draws nothing, or NULL when it can draw.
const char* Refusal(const gdi::Dc* d, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    if (!d) return "bad device context";
    if (!bits || !info) return "no bits or header";
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return "unknown header size";
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) return "depth other than 1, 4, 8";
    if (h.biCompression != BI_RGB) return "compressed DIB";
    if (usage != DIB_RGB_COLORS) return "usage other than DIB_RGB_COLORS";
    if (rop != SRCCOPY) return "raster operation other than SRCCOPY";
    if (h.biWidth <= 0 || h.biHeight == 0) return "empty DIB";
    return nullptr;
}

inline int PixelAt(const uint8_t* row, int x, int bits)
{
    switch (bits) {
    case 8: return row[x];
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    default: return (row[x >> 3] >> (7 - (x & 7))) & 0x01;
    }
}

// Source position of destination step i (0 at the destination's x or y
// side) along one axis: the source runs from its origin in the direction of
// its extent's sign.
inline int64_t SourceStep(int64_t i, int64_t count, int origin, int extent)
{
    int64_t t = i * std::llabs(extent) / count;
    return extent > 0 ? origin + t : origin - t;
}

}  // namespace

// StretchDIBits (gdi)
// Nearest neighbour: destination pixel i of n takes source pixel
// floor(i × source extent / n). Source pixels outside the DIB are left
// undrawn; pixel values beyond the colour table draw black.
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    gdi::Dc* d = gdi::FindDc(dc);
    const char* refusal = Refusal(d, bits, info, usage, rop);
    int result = refusal || wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0 ? 0 : std::abs(hSrc);
    if (trace::On(trace::Gdi)) {
        trace::Event e(trace::Gdi, "StretchDIBits");
        e.Int("x", xDest).Int("y", yDest).Int("w", wDest).Int("h", hDest);
        e.Int("sx", xSrc).Int("sy", ySrc).Int("sw", wSrc).Int("sh", hSrc);
        if (info) e.UInt("bits", info->bmiHeader.biBitCount);
        if (refusal) e.Str("warn", refusal);
        e.Int("result", result);
    }
    if (result == 0) return 0;

    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int depth = h.biBitCount;
    const int64_t width = h.biWidth;
    const int64_t height = std::llabs(h.biHeight);
    const bool topDown = h.biHeight < 0;
    const int64_t stride = (width * depth + 31) / 32 * 4;

    uint32_t lut[256] = {};
    const size_t slots = size_t{1} << depth;
    const size_t used = h.biClrUsed ? std::min<size_t>(h.biClrUsed, slots) : slots;
    const RGBQUAD* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    for (size_t i = 0; i < used; i++)
        lut[i] = (static_cast<uint32_t>(colors[i].rgbRed) << 16) | (static_cast<uint32_t>(colors[i].rgbGreen) << 8) | colors[i].rgbBlue;

    // Destination columns and rows, in screen coordinates, that lie in the
    // clip rectangle; each with the source column or row it shows.
    const int64_t nx = std::abs(wDest), ny = std::abs(hDest);
    const int64_t baseX = static_cast<int64_t>(xDest) + d->originX, baseY = static_cast<int64_t>(yDest) + d->originY;
    // The destination spans base .. base + n - 1, or base - n + 1 .. base.
    const int64_t spanLeft = wDest > 0 ? baseX : baseX - nx + 1, spanTop = hDest > 0 ? baseY : baseY - ny + 1;
    const backend::Rect clip = gdi::ClipOf(*d);
    const int64_t left = std::max<int64_t>(spanLeft, clip.left), right = std::min<int64_t>(spanLeft + nx, clip.right);
    const int64_t top = std::max<int64_t>(spanTop, clip.top), bottom = std::min<int64_t>(spanTop + ny, clip.bottom);
    if (left >= right || top >= bottom) return result;

    std::vector<int> srcX(static_cast<size_t>(right - left));
    bool allInside = true;
    for (int64_t c = left; c < right; c++) {
        int64_t i = wDest > 0 ? c - baseX : baseX - c;
        int64_t sx = SourceStep(i, nx, xSrc, wSrc);
        bool inside = sx >= 0 && sx < width;
        allInside = allInside && inside;
        srcX[static_cast<size_t>(c - left)] = inside ? static_cast<int>(sx) : -1;
    }

    gdi::Surface& s = gdi::Screen();
    const uint8_t* base = static_cast<const uint8_t*>(bits);
    int64_t lastRow = -1;
    uint32_t* lastOut = nullptr;
    const size_t n = srcX.size();
    for (int64_t r = top; r < bottom; r++) {
        int64_t j = hDest > 0 ? r - baseY : baseY - r;
        // Rows of the source rectangle counted upwards from the DIB's bottom
        // (bottom-up DIBs) or downwards from its top (top-down DIBs); the
        // destination's top row shows the source rectangle's top row.
        int64_t t = j * std::llabs(hSrc) / ny;
        int64_t memRow;
        if (topDown) memRow = hSrc > 0 ? ySrc + t : ySrc - t;
        else memRow = hSrc > 0 ? static_cast<int64_t>(ySrc) + hSrc - 1 - t : static_cast<int64_t>(ySrc) + hSrc + 1 + t;
        if (memRow < 0 || memRow >= height) continue;
        uint32_t* out = s.Row(static_cast<int>(r)) + left;
        if (memRow == lastRow && allInside) {
            std::memcpy(out, lastOut, n * sizeof(uint32_t));
            continue;
        }
        const uint8_t* row = base + memRow * stride;
        if (depth == 8 && allInside) {
            for (size_t k = 0; k < n; k++) out[k] = lut[row[srcX[k]]];
        } else {
            for (size_t k = 0; k < n; k++)
                if (srcX[k] >= 0) out[k] = lut[PixelAt(row, srcX[k], depth)];
        }
        lastRow = memRow;
        lastOut = out;
    }
    gdi::MarkDirty({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)});
    return result;
}
