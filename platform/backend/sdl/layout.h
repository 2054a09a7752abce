// Where the program's screen lies on the desktop, and the other monitors:
// what the SDL driver's parts share of the monitors (read in
// monitor_windows.cpp).
#pragma once

#include "platform/backend/backend.h"

#include <vector>

namespace sdl {

struct Layout {
    // The program's screen: where it lies on the desktop (full screen; 0, 0
    // otherwise) and its size.
    int x = 0, y = 0;
    int w = 0, h = 0;
    int refresh = 0;  // pictures a second
    // The other monitors, in the program's coordinates.
    std::vector<backend::Rect> others;
};

}  // namespace sdl
