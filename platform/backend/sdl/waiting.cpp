// Waiting and pacing for the SDL driver.
#include "platform/backend/sdl/waiting.h"
#include "platform/user/input.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <poll.h>

namespace sdl {

namespace {

// On X11 and Wayland a wait lasts until its deadline (the next timer), or
// for ever without one: a signal wakes it at once, as the layer's self-pipe
// is watched beside the connections, so the saver wakes only for its timer.
// Elsewhere SDL's own wait does not see a signal, and waits are cut into
// pieces of at most this.
constexpr int kMaxWaitMs = 100;
// SDL does some of its work as time passes (focus changes held back after a
// change of video mode, for one), in its pump: it is pumped at least this
// often while the loop turns, whether or not input came.
constexpr int64_t kPumpEveryUs = 1000000;
// The loop asks for input several times a turn; connections found quiet
// this recently are not asked again, neither their sockets (a system call
// each) nor what their libraries have read already (a lock and some cold
// memory each, at every tick): only SDL's queue is. Input waits at most
// this long longer to be seen, and never across a wait, which asks the
// connections itself.
constexpr int64_t kQuietUs = 1000;

}  // namespace

void Waiting::Start()
{
    m_start = std::chrono::steady_clock::now();
    m_pumped = m_quietAt = 0;
}

int64_t Waiting::Now() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start).count();
}

void Waiting::WatchWayland(SDL_Window* window, WaylandOutputs* outputs)
{
    m_wayland = nullptr;
    m_outputs = outputs;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND) m_wayland = info.info.wl.display;
}

int Waiting::WaitMs(int64_t deadline, int64_t now) const
{
    bool bounded = !m_x11 && !m_wayland;
    if (deadline < 0) return bounded ? kMaxWaitMs : -1;
    int64_t ms = (deadline - now + 999) / 1000;
    return static_cast<int>(std::clamp<int64_t>(ms, 0, bounded ? kMaxWaitMs : INT32_MAX));
}

// On X11 SDL's events are pumped only when something is there to take
// (each pump reads every connection, several system calls); the wait
// itself pumps before it sleeps.
bool Waiting::InputDue()
{
    if (PumpDue()) return true;
    if (Now() - m_quietAt < kQuietUs) return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return InputWaiting();
}

bool Waiting::PumpDue() const
{
    bool watched = m_x11 ? m_window.Connection().display != nullptr : m_wayland != nullptr;
    return !watched || Now() - m_pumped >= kPumpEveryUs;
}

void Waiting::Taken() { m_pumped = m_quietAt = Now(); }

// What the connections hold already, read but not taken (on Wayland, events
// on SDL's queue stop a read from being prepared), after sending what they
// buffer.
bool Waiting::FlushAndCheck(int* fds, int& n)
{
    n = 0;
    bool queued = false;
    if (m_x11) {
        SdlConnection& sdl = m_window.Connection();
        ForeignWindow& foreign = m_window.Foreign();
        queued = sdl::FlushAndCheck(sdl);
        queued = foreign.FlushAndCheck() || queued;
        queued = m_desktop.FlushAndCheck() || queued;
        for (int fd : {sdl.fd, foreign.Fd(), m_desktop.Fd()})
            if (fd >= 0) fds[n++] = fd;
    } else if (m_wayland) {
        auto* d = static_cast<wl_display*>(m_wayland);
        if (!wl_display_get_error(d)) {
            wl_display_flush(d);
            if (wl_display_prepare_read(d) != 0) queued = true;
            else wl_display_cancel_read(d);
        }
        fds[n++] = wl_display_get_fd(d);
        if (m_outputs) {
            queued = m_outputs->FlushAndCheck() || queued;
            if (m_outputs->Fd() >= 0) fds[n++] = m_outputs->Fd();
        }
    }
    return queued;
}

// SDL's queue and what the connections hold already, then whether any of
// them can be read: one system call.
bool Waiting::InputWaiting()
{
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    int fds[3], n = 0;
    if (FlushAndCheck(fds, n)) return true;
    if (n == 0) return false;
    pollfd p[3];
    for (int i = 0; i < n; i++) p[i] = {fds[i], POLLIN, 0};
    if (::poll(p, static_cast<nfds_t>(n), 0) != 0) return true;
    m_quietAt = Now();
    return false;
}

// On X11 and Wayland: poll on SDL's connection, ours (the other program's
// window, the X screen, the outputs) and the layer's signal pipe, after
// taking what is there already (there is nothing when SDL's queue is empty
// and the connections hold nothing and cannot be read); the input is taken
// after the poll only when it found something. Elsewhere SDL's own wait,
// which a signal does not cut short.
Waiting::Woke Waiting::Wait(int ms, SDL_Event& first)
{
    Woke woke;
    // What can be read wakes the poll below at once.
    int fds[3], n = 0;
    bool queued = FlushAndCheck(fds, n);
    if (PumpDue() || queued || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        if (SDL_PollEvent(&first)) {
            woke.event = woke.input = true;
            return woke;
        }
        // The pump read the connections: what they hold now.
        queued = FlushAndCheck(fds, n);
    }
    if (!m_x11 && !m_wayland) {
        woke.event = woke.input = SDL_WaitEventTimeout(&first, ms) != 0;
        return woke;
    }
    pollfd p[4];
    nfds_t count = 0;
    int signalFd = user::SignalFd();
    if (signalFd >= 0) p[count++] = {signalFd, POLLIN, 0};
    for (int i = 0; i < n; i++) p[count++] = {fds[i], POLLIN, 0};
    int ready = poll(p, count, queued ? 0 : ms);
    woke.signalled = ready > 0 && signalFd >= 0 && (p[0].revents & POLLIN);
    if (woke.signalled) user::DrainSignalPipe();
    woke.input = ready != 0 || queued;
    if (!woke.input) m_quietAt = Now();
    return woke;
}

}  // namespace sdl
