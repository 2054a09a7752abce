// Solid brushes (gdi).
#include "platform/gdi/gdi_object.h"
#include "platform/trace/trace.h"

#include <cstdio>

namespace gdi {

std::string ColorText(COLORREF c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

}  // namespace gdi

// CreateSolidBrush (gdi)
// The colour's top byte is ignored.
HBRUSH CreateSolidBrush(COLORREF color)
{
    auto* b = new gdi::Brush();
    b->color = color & 0x00FFFFFF;
    HBRUSH h = b;
    gdi::AddObject(b, static_cast<const HBRUSH__*>(h));
    VTRACE(trace::Gdi, "CreateSolidBrush").Str("color", gdi::ColorText(b->color)).UInt("result", b->id);
    return h;
}
