// The program's window on X11 drawn by the backend itself
// (x11_present.cpp), in place of SDL's window surface: SDL's waits for the
// X server to answer after every update, a round trip and a second wake-up
// each tick. Here the changed rectangles go through shared memory (MIT-SHM,
// an anonymous memory file passed to the server) to the window, on a connection of our own, and nothing waits for the
// server: each rectangle is copied, its rows packed, into the next free
// part of one shared segment of the screen's size, used as a ring, and sent
// from there. The server has read a part once it has handled the request
// that names it, so the ring is used again from its start only after one
// round trip that makes sure of that: once per ring, not once per present
// (at 10 ticks a second, one every 20 s or so for a sprite of 80 x 48 on a
// screen of 1024 x 768). Packed rows also touch few pages of memory, which
// on a virtual machine is much of a small copy's cost. The requests of a
// present go out in one write on the socket, which the connection lends
// for it (each write through Xlib is four system calls). Without MIT-SHM 1.2
// (a server on another machine, or an old one) the rectangles go in the
// requests themselves, again without waiting. Nothing
// here includes Xlib in its header.
#pragma once

#include "platform/backend/backend.h"

#include <SDL.h>
#include <xcb/shm.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sdl {

class X11Present {
public:
    X11Present() = default;
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;
    ~X11Present() { Close(); }

    // Takes over SDL's window; false, with the reason, when it cannot be
    // drawn this way (not an X11 window, or pixels that are not true colour
    // of 16 or 32 bits), and SDL's window surface is left to draw it.
    // Pixels other than 32-bit xRGB (a server of depth 16) are converted
    // and go in the requests.
    bool Open(SDL_Window* window, std::string& problem);
    void Close();
    bool IsOpen() const { return m_display != nullptr; }
    bool Shared() const { return m_shared; }

    // Shows the rectangles of the screen's pixels (w × h, stride pixels a
    // row), each pixel as scale × scale of the window's, the screen at
    // (x, y) of the window; the number of rectangles shown. The server
    // clips what lies outside the window.
    int Present(const uint32_t* pixels, int stride, int w, int h, int x, int y, const backend::Rect* rects, int count,
                int scale = 1);
    // All of the window black.
    void Clear();

    // How many round trips the shared ring has taken so far.
    int64_t Syncs() const { return m_syncs; }

private:
    // The shared segment for a screen of w × h at this scale (plain images
    // without it).
    void MakeImage(int w, int h, int scale);
    void FreeImage();
    // False when the requests could not be sent; PutShared sends them then.
    bool PresentShared(const uint32_t* pixels, int stride, int x, int y, const backend::Rect* rects, int count);
    void PutShared();
    // Writes count requests on the connection's socket, taken from xcb for
    // it until xcb wants it back; false when it cannot be taken.
    bool SendRaw(const void* requests, size_t bytes, int count);
    static void GiveBack(void* self);
    void PresentPlain(const uint32_t* pixels, int stride, int x, int y, const backend::Rect* rects, int count);

    void* m_display = nullptr;  // Display*, our own connection
    unsigned long m_window = 0;
    void* m_visual = nullptr;  // Visual*
    int m_depth = 0;
    void* m_gc = nullptr;     // GC
    void* m_image = nullptr;    // XImage*: the segment as one image of the window's size
    void* m_segment = nullptr;  // XShmSegmentInfo*, while the image is shared
    bool m_shared = false;      // MIT-SHM images
    bool m_noShm = false;       // MIT-SHM failed once: plain images from then on
    int m_w = 0, m_h = 0;   // the screen's size, as the segment was made for it
    int m_scale = 1;        // and its scale
    uint32_t m_format = 0;  // SDL's name for the window's pixels when they are not the layer's own
    int m_bits = 32;        // and their bits a pixel
    size_t m_capacity = 0;  // the segment's bytes
    size_t m_head = 0;      // where the ring's next free part starts
    int64_t m_syncs = 0;
    int m_fd = -1;               // the connection's socket
    bool m_owned = false;        // and whether it is lent to us now
    uint8_t m_shmOpcode = 0;     // MIT-SHM's requests' major opcode
    int64_t m_unsynced = 0;      // requests sent since the last round trip
    std::vector<backend::Rect> m_shown;                // this present's rectangles, clipped
    std::vector<xcb_shm_put_image_request_t> m_puts;  // and their requests
};

}  // namespace sdl
