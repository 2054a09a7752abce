// Black over one of SDL's windows on Wayland, drawn without OpenGL
// (wayland_black.cpp): one shared-memory picture of the window's size,
// attached to its surface. Nothing here includes Wayland's headers in its
// header.
#pragma once

#include <SDL.h>

namespace sdl {

class WaylandBlack {
public:
    WaylandBlack() = default;
    WaylandBlack(const WaylandBlack&) = delete;
    WaylandBlack& operator=(const WaylandBlack&) = delete;
    ~WaylandBlack() { Release(); }

    // Shows black over the whole of the window, which is w × h; false when
    // it is not a Wayland window or the picture cannot be made. The window
    // must draw nothing itself (no surface of SDL's, no OpenGL).
    bool Show(SDL_Window* window, int w, int h);
    // Lets the picture go; the window must be gone or draw something else.
    void Release();

private:
    void* m_shm = nullptr;     // wl_shm*, on its own queue
    void* m_queue = nullptr;   // wl_event_queue*
    void* m_buffer = nullptr;  // wl_buffer*
    int m_w = 0, m_h = 0;
};

}  // namespace sdl
