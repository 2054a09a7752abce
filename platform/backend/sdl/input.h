// The program's input from the SDL driver's windows (input.cpp): keys,
// buttons and the pointer's movements handed to the layer, the pointer's
// position and the first one, and the keyboard focus; on Wayland also the
// keys already down as the keyboard comes (wayland_keys.h). Full screen
// only; outside it the program gets no input and the pointer is the user's.
#pragma once

#include "platform/backend/sdl/layout.h"
#include "platform/backend/sdl/wayland_keys.h"
#include "platform/backend/sdl/x11_desktop.h"

#include <SDL.h>

#include <cstdint>

namespace sdl {

class Input {
public:
    Input(const Layout& layout, X11Desktop& desktop) : m_layout(layout), m_desktop(desktop) {}
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // At start, once the layout is read: the first position is the X
    // server's pointer (X11, full screen), else the screen's centre.
    void Start(bool fullScreen, bool x11);

    // Where the pointer is, in the program's coordinates.
    void Position(int& x, int& y);
    // Whether Position tells where the pointer really is.
    bool Known() const { return m_known; }
    // Moves the pointer (full screen on X11) or notes the position as set.
    void Warp(int x, int y);
    // The pointer may have come, gone or moved unseen (a window event, a
    // new layout): it is asked anew before its position is used.
    void Stale() { m_stale = true; }
    // The position last handed to the program, without asking anew.
    void Held(int& x, int& y) const
    {
        x = m_lastX;
        y = m_lastY;
    }
    // X11, full screen: news of the monitors were followed (the layout is
    // the new one). The program last saw the pointer at (x, y) of its
    // screen; the X server's own moves of it for the change are no input
    // (see input.cpp).
    void LayoutChanged(int x, int y);
    // A window event of one of ours (before any other handling): the pointer
    // may have come or gone, the keyboard come.
    void WindowEvent(const SDL_WindowEvent& e);

    // One event of keyboard or mouse, on a window of ours at (ox, oy) from
    // the screen's origin in SDL's coordinates (ours false: on none of
    // ours).
    void Take(const SDL_Event& e, bool ours, int ox, int oy);
    // After a batch of events: the pointer's movement, the focus.
    void AfterEvents();
    // X11: the batch moved the pointer (handed on by AfterEvents).
    bool Moved() const { return m_motion; }
    // New windows have had no focus yet; on Wayland the keys held as one of
    // them gets the keyboard are taken from then on (from the program's
    // window, its seat's keyboard).
    void WindowsMade(SDL_Window* window);
    // Before the windows go (and SDL's video with them, perhaps).
    void WindowsGone() { m_keys.Close(); }

private:
    // The last position seen from a point in SDL's coordinates, from the
    // screen's origin.
    void ToProgram(int x, int y);
    // Where an event's own position (from the screen's origin in SDL's
    // coordinates) puts the pointer; false when it tells nothing that a
    // movement may be measured from (see input.cpp).
    bool Follow(uint32_t windowId, int x, int y);
    // The keyboard is ours (a window of ours took it, or a key came to one):
    // the program hears of it before any key.
    void Focused();
    // Keys already down as the keyboard came: pressed now.
    void TakeHeldKeys();

    const Layout& m_layout;
    X11Desktop& m_desktop;
    bool m_fullScreen = true;
    bool m_x11 = false;
    int m_lastX = 0, m_lastY = 0;  // the pointer as last seen, in the program's coordinates
    bool m_known = false;          // a position of the pointer has been seen
    bool m_motion = false;         // X11: the pointer moved; it is asked once per batch
    bool m_stale = true;           // X11: the server's pointer is to be asked before it is used
    bool m_focused = false;        // a window of ours has the keyboard
    // Without the X server's pointer: the window whose positions make
    // movements (0: none yet, or no longer), the offset that keeps the
    // position where it was when the pointer came to it, and the window
    // just entered whose next motion is the entry's own position.
    uint32_t m_anchor = 0;
    int m_offX = 0, m_offY = 0;
    uint32_t m_entered = 0;
    WaylandKeys m_keys;  // Wayland: the keys held as the keyboard comes
};

}  // namespace sdl
