// Waiting and pacing for the SDL driver (waiting.cpp): the clock, whether
// input is to be taken now, and the wait for input, a timer's deadline or a
// signal. On X11 the wait polls SDL's connection, ours to the X screen and
// to another program's window and the layer's signal pipe, and lasts until
// its deadline; on Wayland SDL's connection, ours that follows the outputs
// and the signal pipe, the same way; elsewhere it is SDL's own wait, in
// pieces.
#pragma once

#include "platform/backend/sdl/program_window.h"
#include "platform/backend/sdl/wayland_outputs.h"
#include "platform/backend/sdl/x11_desktop.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>

namespace sdl {

class Waiting {
public:
    Waiting(ProgramWindow& window, X11Desktop& desktop) : m_window(window), m_desktop(desktop) {}
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

    // The clock starts.
    void Start();
    // SDL draws through X11: its connection and ours are watched.
    void WatchX11(bool x11) { m_x11 = x11; }
    // Wayland: SDL's connection (that of this window of its; none with
    // NULL, before SDL's video goes) and ours to the outputs are watched.
    void WatchWayland(SDL_Window* window, WaylandOutputs* outputs);
    // Microseconds since Start.
    int64_t Now() const;

    // Milliseconds for a wait until the deadline (-1: none; the result -1:
    // no end), in pieces where a wait does not see a signal.
    int WaitMs(int64_t deadline, int64_t now) const;

    // Between waits: whether there is input to take (or SDL is due for a
    // pump), at the cost of a system call at most.
    bool InputDue();

    struct Woke {
        bool event = false;      // the first event, taken from SDL's queue
        bool input = false;      // the rest is to be taken
        bool signalled = false;  // a signal woke it
    };
    // Waits at most ms for an event, a signal or another connection.
    Woke Wait(int ms, SDL_Event& first);
    // The input was taken: SDL was pumped and the connections read.
    void Taken();

private:
    // Whether SDL is to be pumped whatever waits: always but on X11 or
    // Wayland with our window, where it is pumped for input and every so
    // often.
    bool PumpDue() const;
    // X11 and Wayland: whether input may be waiting, without taking it
    // (SDL's queue, the connections' libraries and their sockets).
    bool InputWaiting();
    // Sends what the connections buffer; whether events wait in them
    // already. The descriptors to watch go to fds (at most 3).
    bool FlushAndCheck(int* fds, int& n);

    ProgramWindow& m_window;
    X11Desktop& m_desktop;
    bool m_x11 = false;
    void* m_wayland = nullptr;  // SDL's wl_display, while it is watched
    WaylandOutputs* m_outputs = nullptr;
    std::chrono::steady_clock::time_point m_start;
    int64_t m_pumped = 0;   // when SDL's events were last pumped (Now)
    int64_t m_quietAt = 0;  // when the connections were last found with nothing to read
};

}  // namespace sdl
