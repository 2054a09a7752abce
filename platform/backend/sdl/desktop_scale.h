// The scale the program's screen is drawn at (desktop_scale.cpp), chosen
// when SDL's video starts: Options::scale (vistrane-hack's --scale), else
// $VISTRANE_SCALE (1 to 8), else the desktop's. On Wayland the desktop's
// is the scale of the output the program's screen lies on, and SDL's
// coordinates are logical pixels of that many device pixels each; on X11
// it is Xft.dpi's (96 = 1, 192 = 2, rounded), else $GDK_SCALE's, else 1.
//
// Where the monitors' scales differ (Wayland), the program's screen has
// the scale of its own monitor, and the same factor turns every position
// into the program's coordinates, over the other monitors too: a movement
// is measured in the program's pixels wherever the pointer is. The covers
// are black at any scale.
#pragma once

#include "platform/backend/sdl/layout.h"
#include "platform/backend/sdl/video_start.h"

namespace sdl {

// outputScale: Wayland's scale of the program's output (unused on X11).
Scale ChooseScale(const Video& video, int outputScale);

}  // namespace sdl
