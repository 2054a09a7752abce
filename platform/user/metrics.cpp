// System metrics and the monitors (user).
#include "platform/backend/monitors.h"
#include "platform/gdi/screen.h"
#include "platform/user/internal.h"

#include <algorithm>
#include <cstdint>

namespace user {

// The screen's size is the surface's, which follows the backend's when the
// queue reaches a change; the other monitors are the backend's as they are.
// Asked for on every timer message (its cursor position): one list, filled
// again each time, so that asking allocates nothing.
const std::vector<backend::Rect>& MonitorRects()
{
    static std::vector<backend::Rect> monitors;
    monitors.clear();
    backend::Get().Monitors(monitors);
    backend::Rect screen{0, 0, gdi::Screen().width, gdi::Screen().height};
    if (monitors.empty()) monitors.push_back(screen);
    else monitors[0] = screen;
    return monitors;
}

void ClampToDesktop(int& x, int& y)
{
    backend::NearestOnMonitors(MonitorRects(), x, y);
    x = std::clamp(x, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX));
    y = std::clamp(y, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX));
}

bool OnOtherMonitor(int x, int y)
{
    const std::vector<backend::Rect>& monitors = MonitorRects();
    if (backend::Contains(monitors[0], x, y)) return false;
    return std::any_of(monitors.begin() + 1, monitors.end(), [&](const backend::Rect& m) { return backend::Contains(m, x, y); });
}

}  // namespace user

// GetSystemMetrics (user)
// The screen is the layer's screen surface, as large as the backend's: the
// primary monitor. The virtual screen holds every monitor, in the same
// coordinates, so its origin is negative when a monitor lies left of or
// above the primary one.
int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return gdi::Screen().width;
    case SM_CYSCREEN: return gdi::Screen().height;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_XVIRTUALSCREEN: return backend::Bounds(user::MonitorRects()).left;
    case SM_YVIRTUALSCREEN: return backend::Bounds(user::MonitorRects()).top;
    case SM_CXVIRTUALSCREEN: {
        backend::Rect b = backend::Bounds(user::MonitorRects());
        return b.right - b.left;
    }
    case SM_CYVIRTUALSCREEN: {
        backend::Rect b = backend::Bounds(user::MonitorRects());
        return b.bottom - b.top;
    }
    case SM_CMONITORS: return static_cast<int>(user::MonitorRects().size());
    default: return 0;
    }
}
