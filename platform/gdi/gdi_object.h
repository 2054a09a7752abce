// The layer's own view of GDI objects: every HGDIOBJ and HDC points to a
// GdiObject, which the table in objects.cpp knows while it lives.
#pragma once

#include "platform/backend/backend.h"
#include "platform/gdi/gdi.h"

#include <string>
#include <vector>

struct HDC__ {};

namespace gdi {

enum class ObjectKind { Palette, Brush, Dc };

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    ObjectKind kind;
    uint32_t id = 0;     // the number the trace shows, from 1 (stock objects from 65536)
    bool stock = false;  // DeleteObject leaves it alone (set before AddObject)
};

struct Palette : HPALETTE__, GdiObject {
    Palette() : GdiObject(ObjectKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct Brush : HBRUSH__, GdiObject {
    Brush() : GdiObject(ObjectKind::Brush) {}
    COLORREF color = 0;
};

// A device context: drawing on the screen surface, with the window's
// origin, clipped to the window and the screen.
struct Dc : HDC__, GdiObject {
    Dc() : GdiObject(ObjectKind::Dc) {}
    HWND hwnd = nullptr;     // NULL: the whole screen
    int originX = 0, originY = 0;
    backend::Rect clip{};    // the window's rectangle when the context was made
    HPALETTE palette = nullptr;
};

// Registers a new object; the table owns it from now on.
void AddObject(GdiObject* object, const void* handle);
// The live object behind a handle, or nullptr.
GdiObject* FindObject(const void* handle);
// The palette behind a handle, or nullptr when it is not a live palette.
Palette* FindPalette(HPALETTE handle);
Brush* FindBrush(HBRUSH handle);
Dc* FindDc(HDC handle);
// Unregisters and destroys an object; false for an unknown handle.
bool RemoveObject(const void* handle);
// The number of live GDI objects other than stock objects (for tests of
// leaks), and of device contexts among them.
size_t LiveObjects();
size_t LiveDcs();
// The stock palette that a new device context holds (the 20 static colours).
HPALETTE DefaultPalette();
// Destroys every object but the stock ones (tests).
void ResetObjects();

// Where a context may draw now, in screen coordinates: its window's
// rectangle (the whole screen for the screen's context) within the screen
// (dc.cpp).
backend::Rect ClipOf(const Dc& dc);

// "#rrggbb", for the trace (brush.cpp).
std::string ColorText(COLORREF color);

}  // namespace gdi
