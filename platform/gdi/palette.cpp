// Logical palettes (gdi).
#include "platform/gdi/gdi_object.h"
#include "platform/trace/trace.h"

// CreatePalette (gdi)
HPALETTE CreatePalette(const LOGPALETTE* logPalette)
{
    // The null test must come first, as the count is read through the pointer. A count of 256 is
    // accepted, 257 is refused.
    if (!logPalette || logPalette->palNumEntries > 256) {
        VTRACE(trace::Gdi, "CreatePalette").Str("warn", "bad LOGPALETTE").Null("result");
        return nullptr;
    }
    auto* p = new gdi::Palette();
    // The array is declared with one element but runs on past the struct, so the caller must
    // supply palNumEntries entries in memory.
    p->entries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
    HPALETTE h = p;
    gdi::AddObject(p, static_cast<const HPALETTE__*>(h));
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
    // The subtraction cannot wrap, since start is below n by now. With 256 entries, start 250 and
    // count 10, count becomes 6.
    if (count > n - start) count = n - start;
    for (UINT i = 0; i < count; i++) entries[i] = p->entries[start + i];
    return count;
}

// SelectPalette (gdi)
// forceBackground changes nothing on a true-colour screen; it is traced.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground)
{
    gdi::Dc* d = gdi::FindDc(dc);
    gdi::Palette* p = gdi::FindPalette(palette);
    HPALETTE old = d && p ? d->palette : nullptr;
    gdi::Palette* oldp = gdi::FindPalette(old);
    VTRACE(trace::Gdi, "SelectPalette")
        .UInt("hdc", d ? d->id : 0)
        .UInt("palette", p ? p->id : 0)
        .Bool("background", forceBackground != FALSE)
        .UInt("result", oldp ? oldp->id : 0);
    // Tested after the trace so that failed calls are recorded too; the context then keeps its
    // palette.
    if (!d || !p) return nullptr;
    d->palette = palette;
    return old;
}

// RealizePalette (gdi)
UINT RealizePalette(HDC dc)
{
    gdi::Dc* d = gdi::FindDc(dc);
    UINT result = d ? 0 : GDI_ERROR;
    // The context holds only a handle, so the palette is looked up again; one deleted since it was
    // selected is not followed blindly.
    gdi::Palette* p = d ? gdi::FindPalette(d->palette) : nullptr;
    VTRACE(trace::Gdi, "RealizePalette").UInt("hdc", d ? d->id : 0).UInt("palette", p ? p->id : 0).Int("result", d ? 0 : -1);
    return result;
}
