// The SDL driver: the program's window as a borderless full-screen window
// on the primary monitor, with a black window over every other monitor (their
// keyboard and mouse, the cursor), as an ordinary window of its own, or
// inside another program's X window; waiting for events. What it does not
// do itself it leaves to the headless driver it derives from; when SDL
// cannot start, that is everything, and the run ends at the first turn of
// the message loop.
//
// sdl_driver.cpp has the lifecycle, presenting, waiting, the cursor and the
// input; monitor_windows.cpp the monitors: the layout, the black windows
// over the other monitors and following changes of the layout.
#pragma once

#include "platform/backend/headless/headless_driver.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/wayland_outputs.h"
#include "platform/backend/sdl/wayland_surface.h"
#include "platform/backend/sdl/x11_desktop.h"
#include "platform/backend/sdl/x11_present.h"
#include "platform/backend/sdl/x11_window.h"

#include <SDL.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sdl {

class SdlDriver : public headless::HeadlessDriver {
public:
    bool Start() override;
    void Stop() override;
    void ScreenSize(int& width, int& height) override;
    int RefreshRate() override;
    void Present(const uint32_t* pixels, int stride, const backend::Rect* rects, int count) override;
    void TopLevelShown(const backend::WindowInfo& info) override;
    void TopLevelHidden() override;
    int64_t NowMicros() override;
    void PollInput() override;
    void WaitInput(int64_t deadline) override;
    void SleepUntil(int64_t deadline) override;
    void CursorPos(int& x, int& y) override;
    bool CursorKnown() override;
    void WarpCursor(int x, int y) override;
    void ShowCursorShape(const backend::CursorShape* shape) override;
    void Monitors(std::vector<backend::Rect>& monitors) override;

private:
    // A black window over a monitor other than the program's.
    struct Cover {
        SDL_Window* window = nullptr;
        uint32_t id = 0;
        backend::Rect rect{};  // the monitor, in the program's coordinates
        std::shared_ptr<WaylandSurface> picture;  // Wayland: its black
    };

    bool Fail(const std::string& problem);
    void Handle(const SDL_Event& e);
    // Takes SDL's events, then the pointer, the focus, the monitors and the
    // other program's window.
    void TakeInput();
    // X11: whether input may be waiting, without taking it; poll: whether
    // the connections can be read is asked too.
    bool InputWaiting(bool poll);
    // Whether SDL is to be pumped whatever waits: always but on X11 with our
    // window, where it is pumped for input and every so often.
    bool PumpDue();
    void HandleInput(const SDL_Event& e);
    // After a batch of events: the pointer, the focus, the monitors.
    void AfterEvents();
    void HandleForeign();
    // Foreign: the part of the window that the program's screen is
    // (monitor_windows.cpp), and the same worked out anew, the window black
    // again when the part moved.
    backend::Rect ScreenPart();
    void UpdateScreenPart();
    void ClearForeign();
    // Waits at most ms for an event, a signal or the foreign window; false
    // when a signal woke it.
    bool Wait(int ms);
    void ScreenChanged(int width, int height);
    void SetIcon(SDL_Window* window);
    SDL_Cursor* CursorFor(const backend::CursorShape* shape);
    void FreeCursors();
    // Makes the program's window (and, full screen, the covers first).
    void MakeWindows();
    void DestroyWindows();
    // Where a window of ours lies in the program's coordinates; false for a
    // window that is not (or no longer) ours.
    bool WindowOrigin(uint32_t windowId, int& x, int& y) const;

    // ---- monitors (monitor_windows.cpp) -------------------------------------
    // The program's screen and the other monitors, from SDL's displays;
    // false when the chosen display cannot be read.
    bool ReadLayout(std::string& problem);
    // The monitors as the system reports them itself (RandR on X11, the
    // outputs on Wayland), to tell a change.
    std::vector<backend::Rect> SystemMonitors();
    void MakeCovers();
    void MakeCover(const backend::Rect& rect);
    void DestroyCovers();
    void PaintCover(Cover& cover);
    Cover* CoverOf(uint32_t windowId);
    // Takes the system's news of the monitors; a new layout is covered anew.
    void CheckMonitors();
    void TraceLayout(const std::vector<backend::Rect>& seen);
    // Wayland: follows the outputs without starting SDL's video again;
    // false when that is needed.
    bool FollowOutputs();
    // SDL's video again, so that it knows the new layout, and the windows
    // made anew over it.
    void Rebuild();

    Target m_target = Target::FullScreen;
    bool m_failed = false;
    bool m_endSent = false;
    bool m_x11 = false;      // SDL draws through X11
    bool m_wayland = false;  // SDL draws through Wayland
    SDL_Window* m_window = nullptr;
    std::unique_ptr<WaylandSurface> m_picture;  // Wayland: the program's window's pictures
    SdlConnection m_connection;  // SDL's X connection, once it has a window
    ForeignWindow m_foreign;
    X11Present m_present;       // X11: the program's window, drawn without SDL's window surface
    X11Desktop m_desktop;       // X11: the monitors' changes and the pointer
    WaylandOutputs m_outputs;   // Wayland: the outputs' changes
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0, m_refresh = 0;
    int m_partX = 0, m_partY = 0;  // Foreign: where the program's screen lies in the window
    std::vector<backend::Rect> m_others;  // the other monitors, in the program's coordinates
    std::vector<Cover> m_covers;
    std::vector<backend::Rect> m_seen;  // SystemMonitors() as last read
    bool m_checkMonitors = false;       // SDL told of a display
    int64_t m_sdlCatchesUpBy = 0;       // Wayland: an output SDL has not told of yet, until then
    std::string m_title;
    const backend::IconImage* m_icon = nullptr;
    const backend::CursorShape* m_shape = nullptr;  // the cursor shown (NULL: hidden)
    bool m_shapeSet = false;
    int m_lastX = 0, m_lastY = 0;  // the pointer as last seen, in the program's coordinates
    bool m_pointerKnown = false;   // a position of the pointer has been seen
    bool m_motion = false;         // X11: the pointer moved; it is asked once per batch
    bool m_pointerStale = true;    // X11: the server's pointer is to be asked before it is used
    bool m_focused = false;        // a window of ours has the keyboard
    int64_t m_pumped = 0;   // when SDL's events were last pumped (NowMicros)
    int64_t m_quietAt = 0;  // when the connections were last found with nothing to read
    std::chrono::steady_clock::time_point m_start;
    std::map<const backend::CursorShape*, SDL_Cursor*> m_cursors;
};

}  // namespace sdl
