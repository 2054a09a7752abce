// Arithmetic on monitor layouts (monitors.cpp), shared by the layer and the
// backends: rectangles in screen pixels, right and bottom excluded.
#pragma once

#include "platform/backend/backend.h"

#include <vector>

namespace backend {

bool Contains(const Rect& r, int x, int y);
bool Empty(const Rect& r);
// The smallest rectangle that holds all of them ({0, 0, 0, 0} for none).
Rect Bounds(const std::vector<Rect>& rects);
// The point of the monitors nearest to (x, y), as a pointer that cannot
// leave them: (x, y) itself on a monitor; with no monitor, unchanged.
void NearestOnMonitors(const std::vector<Rect>& monitors, int& x, int& y);
// The part that two rectangles share (empty when none).
Rect Intersection(const Rect& a, const Rect& b);

}  // namespace backend
