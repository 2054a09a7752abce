// Which part of the window vistrane-hack draws into is its screen, when
// the window spans several monitors (monitor_part.cpp).
#pragma once

#include "platform/backend/backend.h"

#include <vector>

namespace hack {

// The part of the window (in root-window coordinates, as the monitors are)
// that its screen is, in the window's own coordinates: the part that the
// monitor showing the largest area of it shows (on a tie the first of them
// in the order given: RandR's primary comes first). A window that one
// monitor shows alone, wholly or in part, is its screen whole, as is one
// that no monitor shows.
backend::Rect LargestMonitorPart(const backend::Rect& window, const std::vector<backend::Rect>& monitors);

}  // namespace hack
