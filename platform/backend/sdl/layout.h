// Where the program's screen lies on the desktop, the other monitors, and
// the scale it is drawn at: what the SDL driver's parts share of the
// monitors (read in monitor_windows.cpp; the scale chosen in
// desktop_scale.cpp).
#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/display_scale.h"

#include <algorithm>
#include <vector>

namespace sdl {

// How the program's pixels lie on the device. Each is `factor` × `factor`
// device pixels; SDL's coordinates (the desktop's, a window's, the
// pointer's) are `unit` device pixels each: the output's scale on Wayland,
// where they are logical pixels, and 1 on X11.
struct Scale {
    int factor = 1;
    int unit = 1;

    // A length or an offset from the screen's origin, in SDL's coordinates,
    // in the program's pixels (rounded down).
    int ToProgram(int sdl) const { return backend::FloorDiv(sdl * unit, factor); }
    // The other way: where a program's pixel starts.
    int ToSdl(int program) const { return backend::FloorDiv(program * factor, unit); }
    backend::Rect ToProgram(const backend::Rect& r) const
    {
        return {ToProgram(r.left), ToProgram(r.top), ToProgram(r.right), ToProgram(r.bottom)};
    }
};

struct Layout {
    // The program's screen: where it lies on the desktop (full screen; 0, 0
    // otherwise) and its size, in SDL's coordinates, and its size in the
    // program's pixels.
    int x = 0, y = 0;
    int sdlW = 0, sdlH = 0;
    int w = 0, h = 0;
    int refresh = 0;  // pictures a second
    // The other monitors, in SDL's coordinates from the screen's origin
    // (the program's coordinates at scale 1).
    std::vector<backend::Rect> others;
    Scale scale;

    // A new size in SDL's coordinates, and the program's from it.
    void Resize(int sdlWidth, int sdlHeight)
    {
        sdlW = sdlWidth;
        sdlH = sdlHeight;
        w = std::max(scale.ToProgram(sdlW), 1);
        h = std::max(scale.ToProgram(sdlH), 1);
    }
};

}  // namespace sdl
