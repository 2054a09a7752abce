// GDI-side calls of the layer: device contexts, brushes, filling,
// device-independent bitmaps, logical palettes, GDI objects, the screen.
//
//   objects.cpp      DeleteObject, GetStockObject, the table of live objects
//   palette.cpp      CreatePalette, GetPaletteEntries, SelectPalette,
//                    RealizePalette
//   dc.cpp           GetDC, ReleaseDC
//   brush.cpp        CreateSolidBrush
//   fill_rect.cpp    FillRect
//   stretch_dib.cpp  StretchDIBits
//   dib_rows.cpp     DIB rows as screen colours, for StretchDIBits
//   screen.cpp       the screen surface, dirty rectangles, presenting
#pragma once

#include "platform/wintypes.h"

VISTRANE_LAYER_BEGIN

// ---- device-independent bitmaps ------------------------------------------

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;  // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
using LPBITMAPINFO = BITMAPINFO*;

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD SRCCOPY = 0x00CC0020;

// ---- logical palettes (palette.cpp) --------------------------------------

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);

using LPLOGPALETTE = LOGPALETTE*;

// A palette object that keeps its entries (0 to 256 of them; a palette of
// 0 entries is an object too). NULL for a null pointer or more than 256
// entries.
HPALETTE CreatePalette(const LOGPALETTE* logPalette);
// Copies up to count entries from start; returns the number copied. With a
// null entries pointer, returns the palette's number of entries.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// Selects a palette into a device context; returns the one it held (a new
// context holds DEFAULT_PALETTE), NULL for a bad context or palette.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// The screen has true colour: realising maps no entries into a system
// palette and returns 0 (GDI_ERROR for a bad context).
UINT RealizePalette(HDC dc);
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// ---- device contexts (dc.cpp) --------------------------------------------

// NULL: the whole screen. A window's context has the window's origin and
// is clipped to it. NULL for a window that does not exist.
HDC GetDC(HWND hwnd);
// 1 when released, 0 for a context that is not one.
int ReleaseDC(HWND hwnd, HDC dc);

// ---- brushes and filling (brush.cpp, fill_rect.cpp) ------------------------

HBRUSH CreateSolidBrush(COLORREF color);
// Fills left..right-1, top..bottom-1 (clipped to the context); an empty
// rectangle fills nothing. FALSE for a bad context or brush.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// ---- GDI objects (objects.cpp) -------------------------------------------

// Deletes a palette, brush or other GDI object; FALSE for a handle that is
// not a live object.
BOOL DeleteObject(HGDIOBJ object);

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int DEFAULT_PALETTE = 15;
HGDIOBJ GetStockObject(int index);

// ---- StretchDIBits (stretch_dib.cpp) ---------------------------------------

// Copies the source rectangle of a 1-, 4- or 8-bit DIB (bottom-up, or
// top-down with a negative height; BI_RGB; DIB_RGB_COLORS; SRCCOPY) onto
// the destination rectangle, nearest neighbour. A negative destination
// width draws mirrored into the columns x + w + 1 .. x (a negative height
// likewise upside down). Everything is clipped to the context. Returns the
// number of source rows, 0 when nothing could be drawn.
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

VISTRANE_LAYER_END
