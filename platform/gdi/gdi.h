// GDI-side calls of the layer: device-independent bitmaps, logical
// palettes, GDI objects.
//
//   objects.cpp    DeleteObject and the table of live GDI objects
//   palette.cpp    CreatePalette, GetPaletteEntries
#pragma once

#include "platform/wintypes.h"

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

// ---- GDI objects (objects.cpp) -------------------------------------------

// Deletes a palette, brush or other GDI object; FALSE for a handle that is
// not a live object.
BOOL DeleteObject(HGDIOBJ object);
