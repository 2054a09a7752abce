// The SDL driver: one borderless full-screen window on a display, its
// keyboard and mouse, the cursor, waiting for events. What it does not do
// itself it leaves to the headless driver it derives from; when SDL cannot
// start, that is everything, and the run ends at the first turn of the
// message loop.
#pragma once

#include "platform/backend/headless/headless_driver.h"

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
    void Handle(const SDL_Event& e);
    SDL_Cursor* CursorFor(const backend::CursorShape* shape);

    bool m_failed = false;
    bool m_endSent = false;
    bool m_globalMouse = false;  // the system reports the pointer's global position (X11)
    SDL_Window* m_window = nullptr;
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0, m_refresh = 0;
    int m_lastX = 0, m_lastY = 0;      // the pointer as last seen: motion, warps, the global position
    int m_globalX = 0, m_globalY = 0;  // the global position as last reported
    std::chrono::steady_clock::time_point m_start;
    std::map<const backend::CursorShape*, SDL_Cursor*> m_cursors;
    const backend::CursorShape* m_shape = nullptr;
    bool m_cursorHidden = false;
};

}  // namespace sdl
