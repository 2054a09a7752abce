// Pictures in the SDL driver's windows (presenter.cpp): the program's
// screen shown in its window (Presenter) and a cover's black
// (CoverPicture). Only the rectangles given are copied and shown: on X11 by
// the backend itself, without waiting for the server (x11_present.h); on
// Wayland into a picture of our own (wayland_surface.h); elsewhere, and
// where those cannot be used, into SDL's window surface.
#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/sdl/layout.h"
#include "platform/backend/sdl/video_start.h"
#include "platform/backend/sdl/wayland_surface.h"
#include "platform/backend/sdl/x11_present.h"

#include <SDL.h>

#include <memory>

namespace sdl {

class Presenter {
public:
    Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Takes the program's window, just made, for a screen at this scale (on
    // Wayland hidden: it shows once its pictures have taken it).
    void Open(SDL_Window* window, const Video& video, const Scale& scale);
    // Before the window goes: nothing more is drawn into it.
    void Stop();
    // After it went: what it was drawn with goes too (a Wayland picture
    // goes after its window).
    void Close();

    // Shows these rectangles of the screen's pixels (w × h, stride pixels a
    // row), each pixel as a block of the scale's factor, the screen at
    // (x, y) of the window's pixels; the number of rectangles shown, or -1
    // when nothing could be shown.
    int Present(const uint32_t* pixels, int stride, int w, int h, int x, int y, const backend::Rect* rects, int count);
    // All of the window black.
    void Clear();

private:
    int PresentSurface(const uint32_t* pixels, int stride, int x, int y, const backend::Rect* rects, int count);

    SDL_Window* m_window = nullptr;
    Scale m_scale;
    X11Present m_x11;                          // X11: drawn without SDL's window surface
    std::unique_ptr<WaylandSurface> m_picture;  // Wayland: the window's pictures
};

// A cover's black: on X11 the window's own background, which the X server
// paints (no memory is shared with it for that); on Wayland a picture of
// our own in shared memory; elsewhere SDL's window surface. Copies share
// the picture.
class CoverPicture {
public:
    // Paints the window black, all of it (again after an exposure or a new
    // size). On Wayland the first paint takes the window while SDL has it
    // hidden, and shows it.
    void Paint(SDL_Window* window, const Video& video);

private:
    std::shared_ptr<WaylandSurface> m_wayland;
    bool m_tried = false;
};

}  // namespace sdl
