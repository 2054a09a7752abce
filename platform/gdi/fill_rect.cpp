// FillRect (gdi).
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"

#include <algorithm>

// FillRect (gdi)
// The rectangle is in the context's coordinates and may reach past the
// screen; only what lies on it is filled.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    gdi::Dc* d = gdi::FindDc(dc);
    gdi::Brush* b = gdi::FindBrush(brush);
    if (trace::On(trace::Gdi)) {
        trace::Event e(trace::Gdi, "FillRect");
        if (rect) e.Ints("rect", {rect->left, rect->top, rect->right, rect->bottom});
        else e.Null("rect");
        if (b) e.Str("color", gdi::ColorText(b->color));
        else e.Null("color");
        if (!d || !b || !rect) e.Str("warn", !rect ? "no rectangle" : !d ? "bad device context" : "bad brush");
    }
    // Checked after the trace, so that a refused call is recorded with its reason.
    if (!d || !b || !rect) return FALSE;
    const backend::Rect clip = gdi::ClipOf(*d);
    // Move to screen coordinates, then cut: 10 to 90 in a window at 600 becomes 610 to 690, and
    // 610 to 640 on a screen 640 wide.
    int left = std::max(rect->left + d->originX, clip.left);
    int top = std::max(rect->top + d->originY, clip.top);
    int right = std::min(rect->right + d->originX, clip.right);
    int bottom = std::min(rect->bottom + d->originY, clip.bottom);
    // Nothing visible still counts as success. Returning here also keeps inverted ranges away from
    // std::fill.
    if (left >= right || top >= bottom) return TRUE;
    // A COLORREF has red in its low byte, the screen has blue there: pure red 0x0000FF becomes
    // 0xFF0000.
    uint32_t pixel = (static_cast<uint32_t>(GetRValue(b->color)) << 16) | (static_cast<uint32_t>(GetGValue(b->color)) << 8) |
                     GetBValue(b->color);
    gdi::Surface& s = gdi::Screen();
    // Right and bottom are exclusive.
    for (int y = top; y < bottom; y++) std::fill(s.Row(y) + left, s.Row(y) + right, pixel);
    gdi::MarkDirty({left, top, right, bottom});
    return TRUE;
}
