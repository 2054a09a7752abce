// CDib: the film's current frame as a device-independent bitmap.
#pragma once

#include "platform/win.h"

class CColorTable;

// One movable block, locked while the bitmap exists: a BITMAPINFOHEADER, 2^depth
// RGBQUAD colour slots (3, unfilled, for a depth above 8) and the pixel rows,
// bottom-up, each padded to a multiple of 4 bytes, the leftmost pixel in the
// most significant bits of its byte.
class CDib {
public:
    CDib();
    ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // Builds the block; any block held before is released first. A source
    // width or height of 0 is taken as 1. The rows start as all zero bits
    // (colour index 0). When the block cannot be allocated the bitmap stays
    // empty (m_pBits null).
    void Create(int16_t cxSource, int16_t cySource, int16_t cxDisplay, int16_t cyDisplay, WORD depth,
                CColorTable* colorTable);
    // Frees the block; m_nWidth and m_nHeight keep their values.
    void Release();
    // Copies the colour table's colours into the colour slots, in the
    // table's order.
    void UpdateColors();

    HGLOBAL m_hDib;
    BITMAPINFOHEADER* m_pInfo;
    BYTE* m_pBits;
    CColorTable* m_pColorTable;
    int16_t m_nWidth;
    int16_t m_nHeight;
};
