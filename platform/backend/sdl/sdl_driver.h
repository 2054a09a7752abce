// The SDL driver: the program's window as a borderless full-screen window
// on a display (its keyboard and mouse, the cursor), as an ordinary window
// of its own, or inside another program's X window; waiting for events.
// What it does not do itself it leaves to the headless driver it derives
// from; when SDL cannot start, that is everything, and the run ends at the
// first turn of the message loop.
#pragma once

#include "platform/backend/headless/headless_driver.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/x11_window.h"

#include <SDL.h>

#include <chrono>
#include <map>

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
    void WarpCursor(int x, int y) override;
    void ShowCursorShape(const backend::CursorShape* shape) override;

private:
    bool Fail(const std::string& problem);
    void Handle(const SDL_Event& e);
    void HandleForeign();
    // Waits at most ms for an event, a signal or the foreign window; false
    // when a signal woke it.
    bool Wait(int ms);
    void ScreenChanged(int width, int height);
    void SetIcon(const backend::WindowInfo& info);
    SDL_Cursor* CursorFor(const backend::CursorShape* shape);

    Target m_target = Target::FullScreen;
    bool m_failed = false;
    bool m_endSent = false;
    bool m_x11 = false;          // SDL draws through X11
    bool m_globalMouse = false;  // the system reports the pointer's global position (X11, full screen)
    SDL_Window* m_window = nullptr;
    SdlConnection m_connection;  // SDL's X connection, once it has a window
    ForeignWindow m_foreign;
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0, m_refresh = 0;
    int m_lastX = 0, m_lastY = 0;      // the pointer as last seen: motion, warps, the global position
    int m_globalX = 0, m_globalY = 0;  // the global position as last reported
    std::chrono::steady_clock::time_point m_start;
    std::map<const backend::CursorShape*, SDL_Cursor*> m_cursors;
};

}  // namespace sdl
