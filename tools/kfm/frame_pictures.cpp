// DisplayValues, FrameColours, PlayOrder.
#include "tools/kfm/frame_pictures.h"

namespace kfm {

// Turns a packed bottom-up bitmap into one byte per displayed pixel, and lists the colours and the
// frame order that go with it. The bytes from DisplayValues are indices into the list from
// FrameColours. The shorter DisplayValues asks the longer one for every column and row. cx and cy
// must not be 0, and the columns and rows must lie inside them.
std::vector<uint8_t> DisplayValues(const CDib& dib, int cx, int cy, const std::vector<int>& xs,
                                   const std::vector<int>& ys)
{
    const BITMAPINFOHEADER& h = *dib.m_pInfo;
    int depth = h.biBitCount;
    LONG width = h.biWidth, height = h.biHeight;
    // Rows are padded to 4 bytes: 5 pixels of 4 bits are 20 bits, rounded up to 32, so 4 bytes.
    LONG stride = ((depth * width + 31) & ~31) / 8;
    std::vector<LONG> bits(xs.size());
    for (size_t i = 0; i < xs.size(); i++) bits[i] = static_cast<LONG>(static_cast<int64_t>(xs[i]) * width / cx) * depth;
    std::vector<uint8_t> out;
    out.reserve(xs.size() * ys.size());
    for (int y : ys) {
        LONG sy = static_cast<LONG>(static_cast<int64_t>(y) * height / cy);
        const BYTE* row = dib.m_pBits + static_cast<size_t>(height - 1 - sy) * stride;  // bottom-up
        // The leftmost pixel is in the high bits: at depth 4, bit 4 shifts by 0 and takes the low
        // half of byte 0.
        for (LONG bit : bits)
            out.push_back(static_cast<uint8_t>((row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)));
    }
    return out;
}

std::vector<uint8_t> DisplayValues(const CDib& dib, int cx, int cy)
{
    std::vector<int> xs(static_cast<size_t>(cx)), ys(static_cast<size_t>(cy));
    for (int x = 0; x < cx; x++) xs[x] = x;
    for (int y = 0; y < cy; y++) ys[y] = y;
    return DisplayValues(dib, cx, cy, xs, ys);
}

std::vector<Rgb> FrameColours(const CDib& dib)
{
    const auto* slots = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(dib.m_pInfo) + dib.m_pInfo->biSize);
    std::vector<Rgb> colours;
    // There are 2 to the depth slots, 16 at 4 bits.
    for (int i = 0; i < (1 << dib.m_pInfo->biBitCount); i++)
        colours.push_back({slots[i].rgbRed, slots[i].rgbGreen, slots[i].rgbBlue});
    return colours;
}

std::vector<int> PlayOrder(int frames, bool pingPong)
{
    std::vector<int> order;
    for (int n = 0; n < frames; n++) order.push_back(n);
    // Neither end is shown twice: 4 frames give 0 1 2 3 2 1, and 2 frames give just 0 1.
    if (pingPong)
        for (int n = frames - 2; n >= 1; n--) order.push_back(n);
    return order;
}

}  // namespace kfm
