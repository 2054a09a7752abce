// The keys already down as the keyboard comes to one of our windows on
// Wayland (wayland_keys.cpp). The compositor names them as it gives a
// window the keyboard, and SDL passes on only the modifiers among them: a
// key pressed a moment before the saver's windows had the keyboard, and let
// go after, would otherwise make nothing but its release. Nothing here
// includes Wayland's headers in its header.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

namespace sdl {

class WaylandKeys {
public:
    WaylandKeys();
    WaylandKeys(const WaylandKeys&) = delete;
    WaylandKeys& operator=(const WaylandKeys&) = delete;
    ~WaylandKeys();

    // Takes a keyboard of its own on the seat of the window's connection,
    // beside SDL's (the compositor tells every keyboard of a client the
    // same); false where there is none (no Wayland window, no keyboard).
    bool Open(SDL_Window* window);
    // Before SDL's video goes.
    void Close();

    // The virtual-key codes of the keys that were down as the keyboard came
    // to one of our windows, since the last call; modifiers left out (SDL
    // tells of those itself).
    std::vector<int> TakeHeld();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace sdl
