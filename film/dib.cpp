// CDib: the frame bitmap.
#include "film/dib.h"
#include "film/color_table.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr double kPelsPerMeter = 3782.4;

// Colour slots of a bitmap of this depth.
DWORD ColorSlots(WORD depth) { return depth <= 8 ? (1u << depth) : 3u; }

// One dimension's resolution: 0 when the bitmap is drawn at its own size;
// otherwise source / display x 3782.4, truncated and cut to 16 bits. A
// display size of 0 has no ratio and also gives 0.
LONG PelsPerMeter(int16_t source, int16_t display)
{
    if (display == 0) return 0;
    double v = static_cast<double>(source) / static_cast<double>(display) * kPelsPerMeter;
    return static_cast<int16_t>(static_cast<int64_t>(v));
}

}  // namespace

// CDib::CDib
CDib::CDib() : m_hDib(nullptr), m_pInfo(nullptr), m_pBits(nullptr), m_pColorTable(nullptr), m_nWidth(0), m_nHeight(0)
{
}

// CDib::~CDib
CDib::~CDib() { Release(); }

// CDib::Create
void CDib::Create(int16_t cxSource, int16_t cySource, int16_t cxDisplay, int16_t cyDisplay, WORD depth,
                  CColorTable* colorTable)
{
    if (cxSource == 0) cxSource = 1;
    if (cySource == 0) cySource = 1;
    Release();
    m_pColorTable = colorTable;
    DWORD slots = ColorSlots(depth);
    m_nWidth = cxSource;
    m_nHeight = cySource;

    BITMAPINFOHEADER bi;
    bi.biSize = kHeaderBytes;
    bi.biWidth = cxSource;
    bi.biHeight = std::abs(static_cast<LONG>(cySource));
    bi.biPlanes = 1;
    bi.biBitCount = depth;
    bi.biCompression = BI_RGB;
    LONG stride = ((static_cast<LONG>(depth) * bi.biWidth + 31) & ~31) / 8;
    bi.biSizeImage = static_cast<DWORD>(stride) * static_cast<DWORD>(bi.biHeight);
    if (cxSource == cxDisplay && cySource == cyDisplay) {
        bi.biXPelsPerMeter = 0;
        bi.biYPelsPerMeter = 0;
    } else {
        bi.biXPelsPerMeter = PelsPerMeter(cxSource, cxDisplay);
        bi.biYPelsPerMeter = PelsPerMeter(cySource, cyDisplay);
    }
    bi.biClrUsed = 0;
    bi.biClrImportant = 0;

    // A block that does not fit in 32 bits (a negative width, an absurd
    // depth) cannot be allocated.
    if (stride < 0) return;
    uint64_t blockBytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(bi.biHeight) + kHeaderBytes + 4ull * slots;
    if (blockBytes > 0xFFFFFFFFull) return;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(blockBytes));
    if (!h) return;
    m_hDib = h;
    m_pInfo = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
    std::memcpy(m_pInfo, &bi, kHeaderBytes);
    UpdateColors();
    m_pBits = reinterpret_cast<BYTE*>(m_pInfo) + kHeaderBytes + 4 * slots;
    // The rows start as all zero bits: colour index 0 in a palette bitmap
    // (the film's first colour), black in a deeper one. A frame that cannot
    // be decoded then shows that, never what the memory held before.
    std::memset(m_pBits, 0, bi.biSizeImage);
}

// CDib::Release
void CDib::Release()
{
    if (m_pInfo) {
        GlobalUnlock(m_hDib);
        GlobalFree(m_hDib);
    }
    m_hDib = nullptr;
    m_pInfo = nullptr;
    m_pBits = nullptr;
    m_pColorTable = nullptr;
}

// CDib::UpdateColors
void CDib::UpdateColors()
{
    if (!m_pInfo || !m_pColorTable) return;
    if (m_pInfo->biBitCount > 8 || m_pInfo->biSize != kHeaderBytes) return;
    auto* slots = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(m_pInfo) + kHeaderBytes);
    DWORD n = m_pColorTable->m_nEntries;
    if (n > ColorSlots(m_pInfo->biBitCount)) n = ColorSlots(m_pInfo->biBitCount);
    for (DWORD i = 0; i < n; i++) {
        const ColorEntry& e = m_pColorTable->m_pEntries[i];
        slots[i].rgbBlue = e.blue;
        slots[i].rgbGreen = e.green;
        slots[i].rgbRed = e.red;
        slots[i].rgbReserved = 0;
    }
}
