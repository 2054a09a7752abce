// The table of live GDI objects; DeleteObject, GetStockObject (gdi).
#include "platform/gdi/gdi_object.h"
#include "platform/trace/trace.h"

#include <unordered_map>

namespace gdi {

namespace {

// Never destroyed, so that objects deleted by destructors at exit are
// still found.
std::unordered_map<const void*, GdiObject*>& Table()
{
    static auto* table = new std::unordered_map<const void*, GdiObject*>;
    return *table;
}

// Raised before use, so the first id is 1 and 0 stays free: the trace shows 0 where no live object
// was found.
uint32_t g_nextId = 0;
// Stock objects are numbered apart, so that the others count from 1 again
// after a reset, whichever stock objects exist by then.
constexpr uint32_t kFirstStockId = 0x10000;
uint32_t g_nextStockId = kFirstStockId;

// The kind is compared before the cast, since a static_cast to the wrong derived type would not be
// caught. A live handle of another kind gives nullptr, just as an unknown one does.
template <typename T>
T* FindKind(const void* handle, ObjectKind kind)
{
    GdiObject* o = FindObject(handle);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}

// Each colour gets one brush, made on first request, so repeated calls return the same handle. The
// cached handles stay valid only because DeleteObject and ResetObjects pass over stock objects.
HGDIOBJ StockBrush(COLORREF color)
{
    static std::unordered_map<COLORREF, HBRUSH> brushes;
    auto it = brushes.find(color);
    if (it != brushes.end()) return it->second;
    auto* b = new Brush();
    b->color = color;
    b->stock = true;
    HBRUSH h = b;
    AddObject(b, static_cast<const HBRUSH__*>(h));
    brushes[color] = h;
    return h;
}

}  // namespace

void AddObject(GdiObject* object, const void* handle)
{
    // The stock flag picks the number series here, once; setting it later would leave the object
    // with an ordinary id.
    object->id = object->stock ? g_nextStockId++ : ++g_nextId;
    // The key is the address of the handle base, which need not equal that of the GdiObject base.
    // The map therefore keeps both, and callers convert to the handle type before registering.
    Table()[handle] = object;
}

GdiObject* FindObject(const void* handle)
{
    // The handle is only compared as a key and not read through, so a pointer that is not in the
    // table gives nullptr.
    if (!handle) return nullptr;
    auto it = Table().find(handle);
    return it == Table().end() ? nullptr : it->second;
}

Palette* FindPalette(HPALETTE handle) { return FindKind<Palette>(static_cast<const HPALETTE__*>(handle), ObjectKind::Palette); }
Brush* FindBrush(HBRUSH handle) { return FindKind<Brush>(static_cast<const HBRUSH__*>(handle), ObjectKind::Brush); }
Dc* FindDc(HDC handle) { return FindKind<Dc>(static_cast<const HDC__*>(handle), ObjectKind::Dc); }

size_t LiveObjects()
{
    size_t n = 0;
    for (auto& [h, o] : Table())
        if (!o->stock) n++;
    return n;
}

size_t LiveDcs()
{
    size_t n = 0;
    for (auto& [h, o] : Table())
        if (o->kind == ObjectKind::Dc) n++;
    return n;
}

// Stock objects are not spared here; the caller has to test for them, as DeleteObject does.
bool RemoveObject(const void* handle)
{
    auto it = Table().find(handle);
    if (it == Table().end()) return false;
    GdiObject* o = it->second;
    // The object pointer is taken out first because erasing invalidates the iterator. The virtual
    // destructor then lets delete work through the base pointer.
    Table().erase(it);
    delete o;
    return true;
}

HPALETTE DefaultPalette()
{
    // The initialiser runs once, on the first call; later calls return the same handle.
    static HPALETTE palette = [] {
        static const BYTE kColors[20][3] = {
            {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00}, {0x00, 0x00, 0x80},
            {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0}, {0xC0, 0xDC, 0xC0}, {0xA6, 0xCA, 0xF0},
            {0xFF, 0xFB, 0xF0}, {0xA0, 0xA0, 0xA4}, {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00},
            {0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
        };
        auto* p = new Palette();
        for (const auto& c : kColors) p->entries.push_back({c[0], c[1], c[2], 0});
        p->stock = true;
        HPALETTE h = p;
        AddObject(p, static_cast<const HPALETTE__*>(h));
        return h;
    }();
    return palette;
}

void ResetObjects()
{
    auto& table = Table();
    for (auto it = table.begin(); it != table.end();) {
        if (it->second->stock) {
            ++it;
            continue;
        }
        delete it->second;
        // Erasing returns the next valid position, so the loop advances here or by the increment
        // above, not both.
        it = table.erase(it);
    }
    g_nextId = 0;
}

}  // namespace gdi

// DeleteObject (gdi)
// Stock objects stay (TRUE, as Windows answers); device contexts are not
// GDI objects of this kind (FALSE).
BOOL DeleteObject(HGDIOBJ object)
{
    gdi::GdiObject* o = gdi::FindObject(object);
    bool ok = o && o->kind != gdi::ObjectKind::Dc;
    // Read before the removal, because the trace below runs when the object may already be gone.
    uint32_t id = o ? o->id : 0;
    if (ok && !o->stock) gdi::RemoveObject(object);
    VTRACE(trace::Gdi, "DeleteObject").UInt("object", id).Bool("result", ok);
    return ok ? TRUE : FALSE;
}

// GetStockObject (gdi)
// The brushes WHITE_BRUSH to BLACK_BRUSH and DEFAULT_PALETTE; NULL for
// the others.
HGDIOBJ GetStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH: return gdi::StockBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return gdi::StockBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return gdi::StockBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return gdi::StockBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return gdi::StockBrush(RGB(0, 0, 0));
    case DEFAULT_PALETTE: return gdi::DefaultPalette();
    default: return nullptr;
    }
}
