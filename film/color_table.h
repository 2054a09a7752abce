// A film's colours: the colour table and its logical palette.
#pragma once

#include "platform/win.h"

// One colour, the same four bytes in the film's colour list and in the
// table. Read as a little-endian 32-bit value: index in bits 0-7, red 8-15,
// green 16-23, blue 24-31.
struct ColorEntry {
    BYTE index;  // ignored in the film's list; 0 in a built table
    BYTE red;
    BYTE green;
    BYTE blue;
};
static_assert(sizeof(ColorEntry) == 4);

// The film's 2, 16 or 256 colours, in one movable block locked for as long
// as the table holds it, and the logical palette made from them.
class CColorTable {
public:
    CColorTable();
    ~CColorTable();
    CColorTable(const CColorTable&) = delete;
    CColorTable& operator=(const CColorTable&) = delete;

    // Room for n entries (not cleared). A table of exactly n entries keeps
    // them. When the block cannot be allocated the table is left empty.
    void SetSize(WORD n);
    // Gives the entries back; the palette stays.
    void Free();
    // Fills the table from the film's list: 2^depth entries for depth 1, 4
    // or 8, derived from 16 base colours when expand is set. Any other depth
    // leaves the table as it was.
    void Build(const ColorEntry* colors, WORD depth, WORD expand);
    // Turns the 16 base colours in entries 0-15 into all 256 entries.
    void ExpandFromBase();
    // Widens 4-bit components to 8 bits when no entry uses a low nibble.
    void WidenNibbles();
    // Entry i as a 32-bit value with its index byte set to the low 8 bits of
    // i; 0 for an entry number the table does not hold.
    DWORD GetColor(WORD i) const;
    // The logical palette (the table's colours in reverse order), created at
    // the first call; 0 while it cannot be created.
    HPALETTE GetPalette();

    ColorEntry* m_pEntries;
    WORD m_nEntries;
    HPALETTE m_hPalette;
    HGLOBAL m_hEntries;
};
