// Arithmetic on monitor layouts.
#include "platform/backend/monitors.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace backend {

// Answers questions about rectangles whose right and bottom edges lie outside them, so {0, 0, 640,
// 480} holds x = 639 but not 640. The other functions build on this rule and on Empty, which also
// counts inverted rectangles as empty.
bool Contains(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect Bounds(const std::vector<Rect>& rects)
{
    Rect b{0, 0, 0, 0};
    bool first = true;
    for (const Rect& r : rects) {
        // An empty rectangle must not stretch the result towards its position.
        if (Empty(r)) continue;
        if (first) {
            b = r;
            first = false;
            continue;
        }
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void NearestOnMonitors(const std::vector<Rect>& monitors, int& x, int& y)
{
    int64_t best = INT64_MAX;
    int bestX = x, bestY = y;
    for (const Rect& m : monitors) {
        if (Empty(m)) continue;
        if (Contains(m, x, y)) return;
        // The last pixel inside is right - 1; skipping empty monitors above keeps the clamp's
        // limits in order.
        int cx = std::clamp(x, m.left, m.right - 1), cy = std::clamp(y, m.top, m.bottom - 1);
        int64_t dx = static_cast<int64_t>(cx) - x, dy = static_cast<int64_t>(cy) - y;
        int64_t d = dx * dx + dy * dy;
        // On equal distances the earlier monitor wins.
        if (d < best) {
            best = d;
            bestX = cx;
            bestY = cy;
        }
    }
    x = bestX;
    y = bestY;
}

Rect Intersection(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Disjoint inputs give inverted edges, which are normalized to zeros here.
    if (Empty(r)) return {0, 0, 0, 0};
    return r;
}

}  // namespace backend
