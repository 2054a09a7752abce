// CDC (framework): a device-context object.
#pragma once

#include "platform/framework/cbrush.h"
#include "platform/gdi/gdi.h"

class CDC {
public:
    CDC() = default;
    // Releases a context that is still attached.
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    // FALSE when a context is attached already or hDC is NULL.
    BOOL Attach(HDC hDC);
    HDC Detach();

    HPALETTE SelectPalette(HPALETTE hPalette, BOOL bForceBackground);
    UINT RealizePalette();
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
};
