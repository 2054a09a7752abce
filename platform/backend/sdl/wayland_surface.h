// Pictures for one of SDL's windows on Wayland, in shared memory of our own
// (wayland_surface.cpp), instead of SDL's window surface: on Wayland that
// one is drawn through OpenGL, an upload of the whole window and a
// composition for every picture (some 10 ms a tick with software
// rendering), where a tick changes a few thousand pixels. Nothing here
// includes Wayland's headers in its header.
#pragma once

#include "platform/backend/backend.h"

#include <SDL.h>

#include <memory>

namespace sdl {

class WaylandSurface {
public:
    WaylandSurface();
    WaylandSurface(const WaylandSurface&) = delete;
    WaylandSurface& operator=(const WaylandSurface&) = delete;
    ~WaylandSurface();

    // Takes the window's surface; false when it is no Wayland window. The
    // window must draw nothing itself (no window surface of SDL's, no
    // OpenGL). One that SDL has hidden is one of our full-screen windows
    // (MakeFullScreenWindow): it is taken before the compositor first sees
    // it, then shown full screen and black (whether or not the surface could
    // be taken). pictures: the program's window, whose pictures Present
    // shows; otherwise the window is black and nothing else (a cover).
    bool Attach(SDL_Window* window, bool pictures);

    // How a picture lies in the buffers: each of its pixels as factor ×
    // factor pixels of buffers of w × h, which the compositor shows at
    // bufferScale (wl_surface.set_buffer_scale: the output's scale, so that
    // it enlarges nothing). What no pixel of the picture reaches is black.
    struct Scaled {
        int factor = 1;
        int bufferScale = 1;
        int w = 0, h = 0;
    };

    // Shows black over the whole window, w × h.
    bool ShowBlack(int w, int h);
    // Shows a picture of w × h (rows of 0x00RRGGBB pixels, stride in
    // pixels) where these rectangles of it changed; the rest is as the last
    // picture shown. The first picture of a size is copied whole.
    bool Present(const uint32_t* pixels, int stride, int w, int h, const backend::Rect* rects, int count, const Scaled& scaled);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace sdl
