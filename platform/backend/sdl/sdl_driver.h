// The SDL driver: the program's window as a borderless full-screen window
// on the primary monitor, with a black window over every other monitor (their
// keyboard and mouse, the cursor), as an ordinary window of its own, or
// inside another program's X window; waiting for events. What it does not
// do itself it leaves to the headless driver it derives from; when SDL
// cannot start, that is everything, and the run ends at the first turn of
// the message loop.
//
// The driver is the hub that the layer's hooks reach (sdl_driver.cpp): it
// starts and stops the parts, routes SDL's events and rebuilds the windows
// over a new layout. The parts, each in its own files:
//
//   video_start     SDL's start, its hints and the choice of video driver
//   desktop_scale   the scale the program's screen is drawn at
//   layout.h        where the program's screen lies, the other monitors, the
//                   scale
//   monitor_windows the monitors, their covers, following their changes
//   program_window  the program's window (full screen, its own, or inside
//                   another program's), making and destroying our windows
//   presenter       the pictures: the program's screen, the covers' black
//   input           keys, buttons, the pointer and its first position, focus
//   cursor_shapes   the cursor's shape
//   waiting         the clock, waiting for input, a deadline or a signal
//   gnome_shell     GNOME Shell's overview, left before the windows are made
#pragma once

#include "platform/backend/headless/headless_driver.h"
#include "platform/backend/sdl/cursor_shapes.h"
#include "platform/backend/sdl/input.h"
#include "platform/backend/sdl/layout.h"
#include "platform/backend/sdl/monitor_windows.h"
#include "platform/backend/sdl/presenter.h"
#include "platform/backend/sdl/program_window.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/video_start.h"
#include "platform/backend/sdl/waiting.h"
#include "platform/backend/sdl/x11_desktop.h"

#include <SDL.h>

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
    bool Fail(const std::string& problem);
    // The run ends, once.
    void End();
    // Makes the program's window (and, full screen, the covers first).
    void MakeWindows();
    void DestroyWindows();
    // SDL's video again, so that it knows the new layout, and the windows
    // made anew over it (not on X11, where the layout is RandR's own).
    void Rebuild();
    // X11: the program's screen moved or took another size.
    void ScreenMoved(int oldW, int oldH);
    // The window the program draws into has a new size (SDL's coordinates):
    // the screen follows.
    void ScreenChanged(int width, int height);

    // Takes SDL's events, then the pointer, the focus, the monitors and the
    // other program's window.
    void TakeInput();
    void Handle(const SDL_Event& e);
    // After a batch of events: the pointer, the focus, the monitors.
    void AfterEvents();
    void HandleForeign();
    // Foreign: all of the window black, then all of the screen at the next
    // present.
    void ClearForeign();
    // Waits at most ms for an event, a signal or the foreign window; false
    // when a signal woke it.
    bool Wait(int ms);
    // Where a window of ours lies from the screen's origin, in SDL's
    // coordinates; false for a window that is not (or no longer) ours.
    bool WindowOrigin(uint32_t windowId, int& x, int& y) const;

    Target m_target = Target::FullScreen;
    bool m_failed = false;
    bool m_endSent = false;
    Video m_video;
    Layout m_layout;
    WindowLook m_look;        // the program's top-level window's title and icon
    X11Desktop m_desktop;     // X11: the monitors' changes and the pointer
    ProgramWindow m_window;
    MonitorWindows m_monitors;
    Presenter m_presenter;
    Input m_input{m_layout, m_desktop};
    CursorShapes m_cursor;
    Waiting m_waiting{m_window, m_desktop};
};

}  // namespace sdl
