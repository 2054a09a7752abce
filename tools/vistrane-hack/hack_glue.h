// What vistrane-hack adds to the saver without changing it, through the
// sprite window's animate hook (hack_glue.cpp):
//   - --speed: at the first tick, the sprite window's timer (which
//     StartSaver has just set with the film's frame period) is set again
//     with the period divided by the speed;
//   - the sprite window follows the screen's size (the window the saver
//     draws into): on WM_DISPLAYCHANGE its bounds are worked out again as
//     StartSaver does, the sprite is kept inside them and the screen is
//     painted black (follow_screen.cpp);
//   - the frames per second, counted from the ticks, in the lower left
//     corner (fps_counter.cpp).
#pragma once

#include "display/sprite_wnd.h"

#include <cstdint>
#include <string>

namespace hack {

// Sets the animate hook; the first tick subclasses the sprite window.
void InstallHackGlue(bool showFps, double speed = 1.0);

// The timer's period for a film of this frame period played `speed` times
// as fast: rounded to the millisecond, at least 1 (0, no film, stays 0).
unsigned ScaledPeriod(unsigned periodMs, double speed);
// The hook gone and the glue's state back to its start (tests).
void RemoveHackGlue();

// ---- following the screen (follow_screen.cpp) -----------------------------

// Subclasses the window's procedure for WM_DISPLAYCHANGE.
void FollowScreen(CSpriteWnd* pWnd);
// The sprite's range for a screen of this size, as StartSaver makes it,
// and its position kept inside the range, as the motion's edges would keep
// it; with the screen still held, the screen painted black (the next tick
// draws the sprite where it now is).
void FitSpriteToScreen(CSpriteWnd& wnd, int cxScreen, int cyScreen);

// ---- frames per second (fps_counter.cpp) -----------------------------------

// Ticks counted over whole seconds: each second's count, in tenths of a
// frame per second, once a second has passed.
class FpsCounter {
public:
    void Tick(uint32_t nowMs);
    bool HasValue() const { return m_tenths >= 0; }
    int Tenths() const { return m_tenths; }

private:
    bool m_started = false;
    uint32_t m_since = 0;
    int m_ticks = 0;
    int m_tenths = -1;
};

// "8.0 FPS", "12.5 FPS", ...
std::string FpsText(int tenths);
// The text in the lower left corner of the screen, white dots on a black
// box as wide as the widest text; dots of 1 to 3 pixels by the screen's
// height.
void DrawFps(const std::string& text);
// The box DrawFps paints on a screen of this height.
RECT FpsBox(int cyScreen);

}  // namespace hack
