// DisplayValues, FrameColours, PlayOrder.
#include "tools/kfm/frame_pictures.h"

namespace kfm {

std::vector<uint8_t> DisplayValues(const CDib& dib, int cx, int cy)
{
    const BITMAPINFOHEADER& h = *dib.m_pInfo;
    int depth = h.biBitCount;
    LONG width = h.biWidth, height = h.biHeight;
    LONG stride = ((depth * width + 31) & ~31) / 8;
    std::vector<uint8_t> out(static_cast<size_t>(cx) * cy);
    for (int y = 0; y < cy; y++) {
        LONG sy = static_cast<LONG>(static_cast<int64_t>(y) * height / cy);
        const BYTE* row = dib.m_pBits + static_cast<size_t>(height - 1 - sy) * stride;  // bottom-up
        for (int x = 0; x < cx; x++) {
            LONG bit = static_cast<LONG>(static_cast<int64_t>(x) * width / cx) * depth;
            out[static_cast<size_t>(y) * cx + x] =
                static_cast<uint8_t>((row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1));
        }
    }
    return out;
}

std::vector<Rgb> FrameColours(const CDib& dib)
{
    const auto* slots = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(dib.m_pInfo) + dib.m_pInfo->biSize);
    std::vector<Rgb> colours;
    for (int i = 0; i < (1 << dib.m_pInfo->biBitCount); i++)
        colours.push_back({slots[i].rgbRed, slots[i].rgbGreen, slots[i].rgbBlue});
    return colours;
}

std::vector<int> PlayOrder(int frames, bool pingPong)
{
    std::vector<int> order;
    for (int n = 0; n < frames; n++) order.push_back(n);
    if (pingPong)
        for (int n = frames - 2; n >= 1; n--) order.push_back(n);
    return order;
}

}  // namespace kfm
