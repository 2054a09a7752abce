// The table of live GDI objects; DeleteObject (gdi).
#include "platform/gdi/gdi_object.h"
#include "platform/trace/trace.h"

#include <unordered_map>

namespace gdi {

namespace {

std::unordered_map<HGDIOBJ, GdiObject*>& Table()
{
    static std::unordered_map<HGDIOBJ, GdiObject*> table;
    return table;
}

}  // namespace

void AddObject(GdiObject* object, HGDIOBJ handle) { Table()[handle] = object; }

GdiObject* FindObject(HGDIOBJ handle)
{
    auto it = Table().find(handle);
    return it == Table().end() ? nullptr : it->second;
}

Palette* FindPalette(HPALETTE handle)
{
    GdiObject* o = FindObject(handle);
    return o && o->kind == ObjectKind::Palette ? static_cast<Palette*>(o) : nullptr;
}

size_t LiveObjects() { return Table().size(); }

bool RemoveObject(HGDIOBJ handle)
{
    auto it = Table().find(handle);
    if (it == Table().end()) return false;
    GdiObject* o = it->second;
    Table().erase(it);
    delete o;
    return true;
}

}  // namespace gdi

// DeleteObject (gdi)
BOOL DeleteObject(HGDIOBJ object)
{
    bool ok = gdi::RemoveObject(object);
    VTRACE(trace::Gdi, "DeleteObject").Bool("result", ok);
    return ok ? TRUE : FALSE;
}
