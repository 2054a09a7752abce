// The headless backend's own interface, for tests and the simulator: a
// screen in memory of any size, a virtual clock, scripted input, the
// presented picture, and ways to end a run.
//
// The virtual clock starts at 0 and moves only when the message loop would
// wait (it jumps to the next due timer, scripted event or end time) or when
// a loop that never waits is paced (one refresh interval per idle pass).
// When the loop would wait with nothing to wait for (no timer, no scripted
// input, no end time), the run ends as on SIGTERM: WM_CLOSE to the
// top-level window; if the loop would still wait after that, WM_QUIT 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace headless {

// Back to a fresh layer and the defaults below (tests start with this).
void Reset();

// Before the layer starts (its first call, or after Reset): the screen's
// size (default 640 × 480) and refresh rate (default 60 Hz). False once
// the layer has started.
bool SetScreenSize(int width, int height);
bool SetRefreshRate(int hz);

// The virtual clock; once the backend has stopped (the end of AfxWinMain),
// where it stopped, until Reset.
uint32_t NowMs();
int64_t NowMicros();
// The program's own work takes this long: the clock moves on without
// delivering anything (input due meanwhile arrives at the next turn of the
// loop).
void Spend(uint32_t ms);

// ---- scripted input, at virtual times (milliseconds) ------------------------
// Events at the same time arrive in the order they were queued. Mouse
// positions are clamped to the screen, as a real pointer is.

enum class Button { Left, Right, Middle };

void MouseMoveTo(uint32_t atMs, int x, int y);
void MouseMoveBy(uint32_t atMs, int dx, int dy);
void Key(uint32_t atMs, int vk, bool down);
// Names as X key names: "a".."z", "0".."9", "F1".."F12", "Escape", "Return",
// "space", "Tab", "BackSpace", "Shift", "Control", "Alt", "Left", "Up",
// "Right", "Down", "Home", "End", "Prior", "Next", "Insert", "Delete";
// letters regardless of case. False for an unknown name.
bool Key(uint32_t atMs, const std::string& name, bool down);
// The virtual-key code of a name, 0 when unknown.
int KeyByName(const std::string& name);
void MouseButton(uint32_t atMs, Button button, bool down);
// Another program takes the focus: WM_NCACTIVATE, WM_ACTIVATE and
// WM_ACTIVATEAPP with wParam 0 to the active window.
void Deactivate(uint32_t atMs);
// It gives the focus back.
void Activate(uint32_t atMs);
// The screen (the window the backend draws into) takes this size: the
// program sees it through WM_DISPLAYCHANGE and GetSystemMetrics.
void ResizeScreen(uint32_t atMs, int width, int height);
// Scripted events not yet delivered.
size_t PendingEvents();

// ---- ending a run -----------------------------------------------------------

// At this virtual time the run ends as on SIGTERM (WM_CLOSE to the
// top-level window).
void EndAt(uint32_t atMs);
// The same, now.
void RequestEnd();

// ---- the presented picture --------------------------------------------------

// Called after each present, when the presented picture has changed.
void SetPresentHook(std::function<void()> hook);
int ScreenWidth();
int ScreenHeight();
// A pixel of what was presented last, 0xRRGGBB (0 outside the screen).
uint32_t Pixel(int x, int y);
// All of it: ScreenHeight() rows of ScreenWidth() pixels 0x00RRGGBB.
const uint32_t* Pixels();
// Writes what was presented as an RGB PNG; false on failure.
bool SaveScreenPng(const std::string& path);
// What has been drawn so far, presented or not: the layer's screen surface,
// rows of *width pixels 0x00RRGGBB. It stays after the run has ended and
// the backend has stopped, until Reset.
const uint32_t* DrawnPixels(int* width, int* height);
bool SaveDrawnPng(const std::string& path);
// How many presents there were, and the rectangles of the last one.
int PresentCount();
int LastPresentRects();

// ---- what the backend was told ----------------------------------------------

// Whether the backend's window would show (a visible top-level window).
bool WindowShown();
// Whether the cursor shows (false: hidden, or nothing shows of it).
bool CursorVisible();
// The virtual cursor's position (it starts at the screen's centre).
int CursorX();
int CursorY();

}  // namespace headless
