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

#include "platform/backend/backend.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

// Back to a fresh layer and the defaults below (tests start with this).
void Reset();

// Before the layer starts (its first call, or after Reset): the screen's
// size (default 640 × 480) and refresh rate (default 60 Hz). False once
// the layer has started.
bool SetScreenSize(int width, int height);
bool SetRefreshRate(int hz);
// The monitors beside the screen, in the program's coordinates (the screen
// is the first monitor, at 0, 0); none by default. At any time: the layer
// sees the new layout at once, as after a hot-plug.
void SetOtherMonitors(const std::vector<backend::Rect>& monitors);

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
// positions stop at the edges of the monitors, as a real pointer does.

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

// ---- scripted dialogs ---------------------------------------------------------
// Every modal dialog takes the user's actions from the dialog script, in
// order; the script goes on from one dialog to the next. One action a line:
//
//   click ID        a click on control ID: check boxes and radio buttons change
//                   as auto buttons do, push buttons send BN_CLICKED; a hidden
//                   or disabled control (or none) does nothing, which is reported
//   ok, cancel      a click on the OK (1) or the Cancel (2) button
//   escape, enter   the Escape key (Cancel) or the Return key (the default button)
//   tab, shift-tab  the Tab key, alone or with Shift: the focus to the next
//                   (previous) tab stop
//   up, down, left, right
//                   an arrow key: the focus to the previous or next control
//                   of its group, checking a radio button it reaches
//   space           the space bar: a click on the button that has the focus
//   close           the window's close button (Cancel)
//   choose PATH     the file chooser that the last action opened returns PATH
//                   (the rest of the line, blanks included)
//   cancel-chooser  that chooser is cancelled
//
// Blank lines and lines that start with '#' are skipped. Errors end the
// dialog as Cancel (and a chooser that is open as cancelled): a chooser
// action when no chooser is open, another action while one is, and a
// dialog or chooser that finds the script empty. Errors and clicks that
// did nothing are reported on standard error and kept (DialogReports), and
// so is a "choose PATH" that the layer refuses (a path too long for the
// program): the chooser then stays open, and the next line answers it.

// Replaces the dialog script. False, with the line and what is wrong in
// *error, for a line that is no action; the script is then left as it was.
bool SetDialogScript(const std::vector<std::string>& lines, std::string* error = nullptr);
// The same from a file (vistrane-sim --dialog FILE); false also when the
// file cannot be read.
bool LoadDialogScript(const std::string& path, std::string* error = nullptr);
// Actions not yet taken.
size_t PendingDialogActions();
// What was reported, in order, each as "dialog script: ...".
const std::vector<std::string>& DialogReports();
// Every dialog shown so far as it was when it appeared, and every file
// chooser request, in order.
const std::vector<backend::DialogView>& DialogsShown();
const std::vector<backend::FileChooserRequest>& ChooserRequests();

// ---- what the backend was told ----------------------------------------------

// Whether the backend's window would show (a visible top-level window).
bool WindowShown();
// Whether the cursor shows (false: hidden, or nothing shows of it).
bool CursorVisible();
// The virtual cursor's position (it starts at the screen's centre).
int CursorX();
int CursorY();

}  // namespace headless
