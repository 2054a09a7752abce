// CDC (framework).
#include "platform/framework/cdc.h"

// CDC::~CDC (framework)
CDC::~CDC()
{
    // Detach empties the member and hands over the handle, which is released with no window named.
    if (m_hDC) ::ReleaseDC(nullptr, Detach());
}

// CDC::Attach (framework)
BOOL CDC::Attach(HDC hDC)
{
    // A held handle is never overwritten, since it would then go unreleased; Detach must come
    // first.
    if (!hDC || m_hDC) return FALSE;
    m_hDC = hDC;
    return TRUE;
}

// CDC::Detach (framework)
HDC CDC::Detach()
{
    // The caller takes over the release: the destructor then finds nothing.
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    return hdc;
}

// CDC::SelectPalette (framework)
HPALETTE CDC::SelectPalette(HPALETTE hPalette, BOOL bForceBackground) { return ::SelectPalette(m_hDC, hPalette, bForceBackground); }

// CDC::RealizePalette (framework)
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }

// CDC::FillRect (framework)
void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(*pBrush) : nullptr); }
