// StretchDIBits (gdi).
#include "platform/gdi/dib_rows.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// floor(i × extent / count) for i = first, first + 1, ..., without a
// division per step: the quotient and remainder move on by those of
// extent / count.
class Steps {
public:
    Steps(int64_t first, int64_t extent, int64_t count)
        : m_count(count), m_q(extent / count), m_r(extent % count), m_t(first * extent / count), m_rem(first * extent % count)
    {
    }
    int64_t Value() const { return m_t; }
    void Next()
    {
        m_t += m_q;
        m_rem += m_r;
        if (m_rem >= m_count) {
            m_rem -= m_count;
            m_t++;
        }
    }

private:
    int64_t m_count, m_q, m_r, m_t, m_rem;
};

// How the drawn destination columns take their source columns.
enum class Columns {
    Same,             // one each, left to right: the row's colours straight onto the screen
    Reversed,         // one each, right to left
    Doubled,          // two each, left to right, from the first of a pair
    DoubledReversed,  // two each, right to left, from the first of a pair
    Any,              // through the table of source columns
};

// Each colour twice, first to last or last to first.
void Double(const uint32_t* line, size_t n, bool reversed, uint32_t* out)
{
    size_t k = 0;
#ifdef __SSE2__
    // Four colours at a time, into eight pixels with two wide stores.
    for (; k + 4 <= n; k += 4) {
        __m128i v = reversed ? _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + n - 4 - k)), 0x1B)
                             : _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k + 4), _mm_unpackhi_epi32(v, v));
    }
#endif
    for (; k < n; k++) out[2 * k] = out[2 * k + 1] = line[reversed ? n - 1 - k : k];
}

// The drawn columns of one row from the colours of source columns lo ..
// lo + span - 1; srcX holds the source column of each drawn column.
void Lay(Columns how, const uint32_t* line, int64_t span, const int32_t* srcX, size_t drawn, uint32_t* out)
{
    const size_t n = static_cast<size_t>(span);
    switch (how) {
    case Columns::Same: break;
    case Columns::Reversed: std::reverse_copy(line, line + n, out); break;
    case Columns::Doubled: Double(line, n, false, out); break;
    case Columns::DoubledReversed: Double(line, n, true, out); break;
    case Columns::Any: {
        const int32_t lo = std::min(srcX[0], srcX[drawn - 1]);
        for (size_t k = 0; k < drawn; k++) out[k] = line[srcX[k] - lo];
        break;
    }
    }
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

    // Destination columns and rows, in screen coordinates, that lie in the
    // clip rectangle.
    const int64_t nx = std::llabs(int64_t{wDest}), ny = std::llabs(int64_t{hDest});
    const int64_t baseX = static_cast<int64_t>(xDest) + d->originX, baseY = static_cast<int64_t>(yDest) + d->originY;
    // The destination spans base .. base + n - 1, or base - n + 1 .. base.
    const int64_t spanLeft = wDest > 0 ? baseX : baseX - nx + 1, spanTop = hDest > 0 ? baseY : baseY - ny + 1;
    const backend::Rect clip = gdi::ClipOf(*d);
    const int64_t left = std::max<int64_t>(spanLeft, clip.left), right = std::min<int64_t>(spanLeft + nx, clip.right);
    const int64_t top = std::max<int64_t>(spanTop, clip.top), bottom = std::min<int64_t>(spanTop + ny, clip.bottom);
    if (left >= right || top >= bottom) return result;

    // The source column of each clipped destination column, -1 outside the
    // DIB. Step i counts from the destination's x side, so it runs down
    // across the screen when the destination is mirrored.
    const size_t n = static_cast<size_t>(right - left);
    // The buffers outlive the call, so that a tick allocates nothing.
    static std::vector<int32_t> srcX;
    static std::vector<uint32_t> line, laid;
    srcX.resize(n);
    {
        const int64_t iFirst = wDest > 0 ? left - baseX : baseX - (right - 1);
        Steps t(iFirst, std::llabs(wSrc), nx);
        for (size_t s = 0; s < n; s++, t.Next()) {
            int64_t sx = wSrc > 0 ? xSrc + t.Value() : xSrc - t.Value();
            size_t k = wDest > 0 ? s : n - 1 - s;
            srcX[k] = sx >= 0 && sx < width ? static_cast<int32_t>(sx) : -1;
        }
    }
    // The columns that show the DIB are one run, since the source column
    // moves one way across the destination.
    size_t k0 = 0, k1 = n;
    while (k0 < n && srcX[k0] < 0) k0++;
    while (k1 > k0 && srcX[k1 - 1] < 0) k1--;
    const backend::Rect dirty{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
    if (k0 == k1) {
        gdi::MarkDirty(dirty);
        return result;
    }
    const size_t drawn = k1 - k0;
    const int32_t first = srcX[k0], last = srcX[k1 - 1];
    const int64_t lo = std::min(first, last), span = std::abs(last - first) + 1;
    Columns how = Columns::Any;
    if (static_cast<size_t>(span) == drawn) {
        how = first <= last ? Columns::Same : Columns::Reversed;
    } else if (static_cast<size_t>(span) * 2 == drawn) {
        const int32_t dir = first <= last ? 1 : -1;
        how = first <= last ? Columns::Doubled : Columns::DoubledReversed;
        for (size_t k = k0; k < k1 && how != Columns::Any; k++)
            if (srcX[k] != first + dir * static_cast<int32_t>((k - k0) / 2)) how = Columns::Any;
    }

    const gdi::RowColors& colors = gdi::MakeRowColors(info);
    line.resize(static_cast<size_t>(span));
    laid.resize(how == Columns::Same ? 0 : drawn);

    gdi::Surface& s = gdi::Screen();
    const uint8_t* base = static_cast<const uint8_t*>(bits);
    int64_t lastRow = -1;
    const int64_t jFirst = hDest > 0 ? top - baseY : baseY - top;
    // Rows run down the screen: step j counts up, or down when the
    // destination is upside down.
    const int64_t jStep = hDest > 0 ? 1 : -1;
    for (int64_t r = top, j = jFirst; r < bottom; r++, j += jStep) {
        // Rows of the source rectangle counted upwards from the DIB's bottom
        // (bottom-up DIBs) or downwards from its top (top-down DIBs); the
        // destination's top row shows the source rectangle's top row.
        int64_t t = j * std::llabs(hSrc) / ny;
        int64_t memRow;
        if (topDown) memRow = hSrc > 0 ? ySrc + t : ySrc - t;
        else memRow = hSrc > 0 ? static_cast<int64_t>(ySrc) + hSrc - 1 - t : static_cast<int64_t>(ySrc) + hSrc + 1 + t;
        if (memRow < 0 || memRow >= height) continue;
        uint32_t* out = s.Row(static_cast<int>(r)) + left + k0;
        // Each row is laid out in a buffer and copied onto the screen in
        // one go: the copy's wide stores reach a screen row much faster
        // than a store per pixel, once the rows drawn are more than the
        // cache holds (unless the colours come in whole cache lines
        // already). A source row shown again (a taller destination) keeps
        // its colours and its layout.
        const uint8_t* row = base + memRow * stride;
        if (how == Columns::Same && colors.wide) {
            gdi::RowToColors(colors, row, lo, span, out);
            continue;
        }
        if (memRow != lastRow) {
            if (how == Columns::Any && depth == 8) {
                // Straight from the pixel values: a shrunk row converts
                // fewer pixels than it has, and a stretched one no more.
                for (size_t k = 0; k < drawn; k++) laid[k] = colors.one[row[srcX[k0 + k]]];
            } else {
                gdi::RowToColors(colors, row, lo, span, line.data());
                Lay(how, line.data(), span, srcX.data() + k0, drawn, laid.data());
            }
            lastRow = memRow;
        }
        std::memcpy(out, how == Columns::Same ? line.data() : laid.data(), drawn * sizeof(uint32_t));
    }
    gdi::MarkDirty(dirty);
    return result;
}
