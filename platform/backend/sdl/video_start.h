// SDL's start for the SDL driver (video_start.cpp): the hints the saver
// needs, the choice of SDL's video driver (X11 at $DISPLAY, Wayland at
// $WAYLAND_DISPLAY, or the one $SDL_VIDEODRIVER names), why no display
// could be used, and SDL's video started again over a new layout.
#pragma once

#include "platform/backend/sdl/sdl_backend.h"

#include <SDL.h>

#include <string>

namespace sdl {

// What SDL draws through.
struct Video {
    std::string driver;    // SDL's name for it
    bool x11 = false;      // SDL draws through X11
    bool wayland = false;  // SDL draws through Wayland
};

// Starts SDL's video for the target; false, with the reason, when no driver
// that shows anything could start (SDL is then stopped again).
bool StartVideo(Target target, Video& video, std::string& problem);
// SDL's video again, so that it reads the displays anew; false when it
// cannot start.
bool RestartVideo(const Video& video);
// SDL tells of its end (SDL_QUIT): whether that is the compositor's
// connection lost under a window of SDL's (SDL's Wayland driver says so
// that way), with the words that name the display. On X11 a lost
// connection ends the process before SDL can tell of it (x11_window.h).
bool DisplayLost(const Video& video, SDL_Window* window, std::string& reason);

}  // namespace sdl
