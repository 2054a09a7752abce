// Which part of the window is vistrane-hack's screen.
#include "tools/vistrane-hack/monitor_part.h"
#include "platform/backend/monitors.h"

#include <cstdint>

namespace hack {

namespace {

// Each monitor is intersected with the window, and when at least two show some of it, the largest
// share becomes the screen. A window from 1000 to 3000 across monitors meeting at 1920 has shares
// 920 and 1080 wide; the second wins and is returned as 920 to 2000.
int64_t Area(const backend::Rect& r)
{
    return backend::Empty(r) ? 0 : static_cast<int64_t>(r.right - r.left) * static_cast<int64_t>(r.bottom - r.top);
}

}  // namespace

backend::Rect LargestMonitorPart(const backend::Rect& window, const std::vector<backend::Rect>& monitors)
{
    backend::Rect whole{0, 0, window.right - window.left, window.bottom - window.top};
    int showing = 0;
    backend::Rect best{};
    int64_t bestArea = 0;
    for (const backend::Rect& m : monitors) {
        backend::Rect part = backend::Intersection(window, m);
        int64_t area = Area(part);
        if (area == 0) continue;
        showing++;
        // Strictly larger, so the first monitor keeps a tie.
        if (area > bestArea) {
            bestArea = area;
            best = part;
        }
    }
    if (showing < 2) return whole;
    return {best.left - window.left, best.top - window.top, best.right - window.left, best.bottom - window.top};
}

}  // namespace hack
