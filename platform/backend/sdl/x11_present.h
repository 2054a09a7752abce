// The program's window on X11 drawn by the backend itself
// (x11_present.cpp), in place of SDL's window surface: SDL's waits for the
// X server to answer after every update, a round trip and a second wake-up
// each tick. Here the changed rectangles go from a shared-memory image
// (MIT-SHM) to the window on a connection of our own, and nothing waits for
// the server: its note that it has read an image arrives on that
// connection, which no wait watches, and is taken at the next present. An
// image is written again only once the server has read it. Without MIT-SHM
// (a server on another machine) the rectangles go in the requests
// themselves, again without waiting. Nothing here includes Xlib in its
// header.
#pragma once

#include "platform/backend/backend.h"

#include <SDL.h>

#include <cstdint>
#include <string>

namespace sdl {

class X11Present {
public:
    X11Present() = default;
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;
    ~X11Present() { Close(); }

    // Takes over SDL's window; false, with the reason, when it cannot be
    // drawn this way (not an X11 window, or pixels that are not 32-bit
    // xRGB), and SDL's window surface is left to draw it.
    bool Open(SDL_Window* window, std::string& problem);
    void Close();
    bool IsOpen() const { return m_display != nullptr; }
    bool Shared() const { return m_shared; }

    // Shows the rectangles of pixels (stride pixels a row) that lie within
    // the window's w × h; the number of rectangles shown.
    int Present(const uint32_t* pixels, int stride, int w, int h, const backend::Rect* rects, int count);

    // How often a present had to wait for the server to finish with the
    // image (the server fell behind by a whole present), for the trace.
    int64_t Waits() const { return m_waits; }

private:
    // An image of w × h; false when none can be made.
    bool MakeImage(int w, int h);
    void FreeImage();
    // Until the server has read the shared image (the last put's serial).
    void AwaitRead();

    void* m_display = nullptr;  // Display*, our own connection
    unsigned long m_window = 0;
    void* m_visual = nullptr;  // Visual*
    int m_depth = 0;
    void* m_gc = nullptr;     // GC
    void* m_image = nullptr;  // XImage*
    void* m_segment = nullptr;  // XShmSegmentInfo*, while the image is shared
    bool m_shared = false;      // MIT-SHM images
    bool m_noShm = false;       // MIT-SHM failed once: plain images from then on
    int m_w = 0, m_h = 0;
    unsigned long m_lastPut = 0;  // the serial of the last shared put
    int64_t m_waits = 0;
};

}  // namespace sdl
