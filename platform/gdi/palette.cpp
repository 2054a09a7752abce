// Logical palettes (gdi).
#include "platform/gdi/gdi_object.h"
#include "platform/trace/trace.h"

// CreatePalette (gdi)
HPALETTE CreatePalette(const LOGPALETTE* logPalette)
{
    if (!logPalette || logPalette->palNumEntries > 256) {
        VTRACE(trace::Gdi, "CreatePalette").Str("warn", "bad LOGPALETTE").Null("result");
        return nullptr;
    }
    auto* p = new gdi::Palette();
    p->entries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
    HPALETTE h = p;
    gdi::AddObject(p, h);
    VTRACE(trace::Gdi, "CreatePalette").UInt("version", logPalette->palVersion).UInt("entries", logPalette->palNumEntries);
    return h;
}

// GetPaletteEntries (gdi)
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    gdi::Palette* p = gdi::FindPalette(palette);
    if (!p) return 0;
    UINT n = static_cast<UINT>(p->entries.size());
    if (!entries) return n;
    if (start >= n) return 0;
    if (count > n - start) count = n - start;
    for (UINT i = 0; i < count; i++) entries[i] = p->entries[start + i];
    return count;
}
