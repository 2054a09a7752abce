// CColorTable: the film's colour table and its logical palette.
#include "film/color_table.h"

#include <cstring>

namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr WORD kBaseColors = 16;
constexpr WORD kExpandedColors = 256;

}  // namespace

// CColorTable::CColorTable
CColorTable::CColorTable() : m_pEntries(nullptr), m_nEntries(0), m_hPalette(nullptr), m_hEntries(nullptr) {}

// CColorTable::~CColorTable
// The table owns its palette: it goes with the film, after the screen's
// device context into which it was selected has been released.
CColorTable::~CColorTable()
{
    if (m_pEntries) Free();
    if (m_hPalette) DeleteObject(m_hPalette);
}

// CColorTable::SetSize
void CColorTable::SetSize(WORD n)
{
    if (m_pEntries && m_nEntries == n) return;
    Free();
    if (n == 0) return;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4u * n);
    if (!h) return;
    m_hEntries = h;
    m_pEntries = static_cast<ColorEntry*>(GlobalLock(h));
    m_nEntries = n;
}

// CColorTable::Free
void CColorTable::Free()
{
    if (m_pEntries) {
        GlobalUnlock(m_hEntries);
        GlobalFree(m_hEntries);
        m_hEntries = nullptr;
    }
    m_pEntries = nullptr;
    m_nEntries = 0;
}

// CColorTable::Build
void CColorTable::Build(const ColorEntry* colors, WORD depth, WORD expand)
{
    if (depth != 1 && depth != 4 && depth != 8) return;
    WORD n = static_cast<WORD>(1u << depth);
    SetSize(n);
    if (m_nEntries != n) return;  // no memory for the entries
    // With expansion the list holds the 16 base colours; a table smaller than
    // that (a 1-bit film) takes only as many as it has room for.
    WORD copied = (expand && n > kBaseColors) ? kBaseColors : n;
    for (WORD i = 0; i < copied; i++) {
        m_pEntries[i] = colors[i];
        m_pEntries[i].index = 0;
    }
    if (expand) ExpandFromBase();
    WidenNibbles();
}

// CColorTable::ExpandFromBase
// The low four bits of a pixel value choose a base colour, of which red and
// blue keep bits 0-2 and 4-6 and green bits 0, 1, 4 and 5; bit 4 of the
// value adds 0x88 to red, bit 5 0x44 to green, bit 6 0x88 to green and bit
// 7 0x88 to blue.
void CColorTable::ExpandFromBase()
{
    if (m_nEntries != kExpandedColors) return;
    for (WORD i = 0; i < kExpandedColors; i++) {
        ColorEntry b = m_pEntries[i & 15];
        ColorEntry& e = m_pEntries[i];
        e.index = b.index;
        e.red = static_cast<BYTE>((b.red & 0x77) + ((i & 0x10) ? 0x88 : 0));
        e.green = static_cast<BYTE>((b.green & 0x33) + ((i & 0x20) ? 0x44 : 0) + ((i & 0x40) ? 0x88 : 0));
        e.blue = static_cast<BYTE>((b.blue & 0x77) + ((i & 0x80) ? 0x88 : 0));
    }
}

// CColorTable::WidenNibbles
void CColorTable::WidenNibbles()
{
    BYTE low = 0;
    for (WORD i = 0; i < m_nEntries; i++) low |= (m_pEntries[i].red | m_pEntries[i].green | m_pEntries[i].blue) & 0x0F;
    if (low != 0) return;
    for (WORD i = 0; i < m_nEntries; i++) {
        ColorEntry& e = m_pEntries[i];
        e.red = static_cast<BYTE>(e.red | (e.red >> 4));
        e.green = static_cast<BYTE>(e.green | (e.green >> 4));
        e.blue = static_cast<BYTE>(e.blue | (e.blue >> 4));
    }
}

// CColorTable::GetColor
// A film may name any entry number for its two header colours; one beyond
// the table has no colour and gives 0.
DWORD CColorTable::GetColor(WORD i) const
{
    if (i >= m_nEntries) return 0;
    const ColorEntry& e = m_pEntries[i];
    return static_cast<DWORD>(i & 0xFF) | (static_cast<DWORD>(e.red) << 8) | (static_cast<DWORD>(e.green) << 16) |
           (static_cast<DWORD>(e.blue) << 24);
}

// CColorTable::GetPalette
// Without memory for the temporary LOGPALETTE no palette is made, and the
// next call tries again.
HPALETTE CColorTable::GetPalette()
{
    if (m_hPalette) return m_hPalette;
    HGLOBAL hBuffer = GlobalAlloc(GMEM_MOVEABLE, 4u * (m_nEntries + 1u));
    if (!hBuffer) return nullptr;
    auto* buffer = static_cast<BYTE*>(GlobalLock(hBuffer));
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(buffer);
    logPalette->palVersion = kPaletteVersion;
    logPalette->palNumEntries = m_nEntries;
    auto* pe = reinterpret_cast<PALETTEENTRY*>(buffer + offsetof(LOGPALETTE, palPalEntry));
    for (WORD i = 0; i < m_nEntries; i++) {
        PALETTEENTRY& p = pe[m_nEntries - 1 - i];
        p.peRed = m_pEntries[i].red;
        p.peGreen = m_pEntries[i].green;
        p.peBlue = m_pEntries[i].blue;
        p.peFlags = 0;
    }
    m_hPalette = CreatePalette(logPalette);
    GlobalUnlock(hBuffer);
    GlobalFree(hBuffer);
    return m_hPalette;
}
