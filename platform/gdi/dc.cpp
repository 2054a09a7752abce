// Device contexts (gdi).
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"
#include "platform/user/user.h"

#include <algorithm>

namespace gdi {

// The result is in screen coordinates. For a window it can come out inverted: one spanning 700 to
// 900 on a screen 640 wide gives left 700 and right 640, so callers must test for left >= right
// before drawing.
backend::Rect ClipOf(const Dc& dc)
{
    Surface& s = Screen();
    if (!dc.hwnd) return {0, 0, s.width, s.height};
    return {std::max(dc.clip.left, 0), std::max(dc.clip.top, 0), std::min(dc.clip.right, s.width), std::min(dc.clip.bottom, s.height)};
}

}  // namespace gdi

// GetDC (gdi)
// Every call makes a new context; ReleaseDC frees it.
HDC GetDC(HWND hwnd)
{
    gdi::Surface& s = gdi::Screen();
    // Without a window GetWindowRect is skipped and this whole-screen rectangle stands, with its
    // origin at 0, 0.
    RECT wr{0, 0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height)};
    if (hwnd && !GetWindowRect(hwnd, &wr)) {
        VTRACE(trace::Gdi, "GetDC").Str("warn", "no such window").Null("result");
        return nullptr;
    }
    auto* dc = new gdi::Dc();
    dc->hwnd = hwnd;
    // Origin and clip are copies of the window's rectangle as it is at this call.
    dc->originX = wr.left;
    dc->originY = wr.top;
    dc->clip = {wr.left, wr.top, wr.right, wr.bottom};
    dc->palette = gdi::DefaultPalette();
    HDC h = dc;
    gdi::AddObject(dc, static_cast<const HDC__*>(h));
    if (trace::On(trace::Gdi)) {
        trace::Event e(trace::Gdi, "GetDC");
        if (hwnd) e.UInt("hwnd", reinterpret_cast<uintptr_t>(hwnd));
        else e.Null("hwnd");
        e.UInt("result", dc->id);
    }
    return h;
}

// ReleaseDC (gdi)
int ReleaseDC(HWND hwnd, HDC dc)
{
    gdi::Dc* d = gdi::FindDc(dc);
    // The id is read first because the trace below still needs it once RemoveObject has taken the
    // object away.
    uint32_t id = d ? d->id : 0;
    bool ok = d != nullptr;
    if (ok) gdi::RemoveObject(static_cast<const HDC__*>(dc));
    if (trace::On(trace::Gdi)) {
        trace::Event e(trace::Gdi, "ReleaseDC");
        if (hwnd) e.UInt("hwnd", reinterpret_cast<uintptr_t>(hwnd));
        else e.Null("hwnd");
        e.UInt("hdc", id).Int("result", ok ? 1 : 0);
    }
    return ok ? 1 : 0;
}
