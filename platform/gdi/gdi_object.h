// The layer's own view of GDI objects: every HGDIOBJ points to a GdiObject,
// which the table in objects.cpp knows while it lives.
#pragma once

#include "platform/gdi/gdi.h"

#include <vector>

namespace gdi {

enum class ObjectKind { Palette, Brush };

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    ObjectKind kind;
};

struct Palette : HPALETTE__, GdiObject {
    Palette() : GdiObject(ObjectKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

// Registers a new object; the table owns it from now on.
void AddObject(GdiObject* object, HGDIOBJ handle);
// The live object behind a handle, or nullptr.
GdiObject* FindObject(HGDIOBJ handle);
// The palette behind a handle, or nullptr when it is not a live palette.
Palette* FindPalette(HPALETTE handle);
// Unregisters and destroys an object; false for an unknown handle.
bool RemoveObject(HGDIOBJ handle);
// The number of live GDI objects (for tests of leaks).
size_t LiveObjects();

}  // namespace gdi
