// The driver interface between the layer and the outside world.
//
// One driver serves the process. The layer asks for it with backend::Get(),
// which creates it on first use with backend::CreateDriver(); each backend
// defines that function, so an executable chooses its backend by the one
// backend target it links (vistrane_backend_sdl or vistrane_backend_headless).
//
// The headless driver (backend/headless/headless_driver.cpp) implements
// every hook: it is the complete null driver, with a screen in memory, a
// virtual clock and scripted input. The SDL driver (backend/sdl/
// sdl_driver.cpp) derives from it and overrides what it does for real.
//
// The layer calls the hooks from these files:
//
//   lifecycle   Start, Stop                      backend/driver.cpp
//   screen      ScreenSize, RefreshRate, Present gdi/screen.cpp
//   windows     TopLevelShown, TopLevelHidden    user/window.cpp
//   time        NowMicros, PollInput, WaitInput,
//               SleepUntil                       user/message_queue.cpp
//   cursor      CursorPos, WarpCursor,
//               ShowCursorShape                  user/cursor.cpp
//
// Drivers hand input to the layer through platform/user/input.h, from
// PollInput, WaitInput and SleepUntil only.
//
// Dialogs: the dialog backend registers its own hooks (a DialogDriver)
// beside this one; the message loop does not depend on them.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <vector>

namespace backend {

// A rectangle in screen pixels, right and bottom excluded.
struct Rect {
    int left;
    int top;
    int right;
    int bottom;
};

// A cursor's picture, for the backend to show. Masks as in CursorResource;
// a system cursor has no masks and a systemId (32512 for the arrow, ...).
struct CursorShape {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint8_t> andMask;
    std::vector<uint8_t> xorMask;
    int systemId = 0;
};

// An icon image: width × height pixels 0xAARRGGBB, rows top to bottom.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// What the backend's window shows while the program has a visible
// top-level window.
struct WindowInfo {
    const char* title;
    const IconImage* icon;  // NULL: none
};

class Driver {
public:
    virtual ~Driver() = default;

    // ---- lifecycle ----------------------------------------------------------
    // Called once, before any other hook. False: the backend could not start;
    // the layer goes on without it (the driver then behaves as the null
    // driver and ends the run at the first wait).
    virtual bool Start() = 0;
    virtual void Stop() = 0;

    // ---- screen -------------------------------------------------------------
    virtual void ScreenSize(int& width, int& height) = 0;
    // Pictures per second that the display shows; 60 when it does not say.
    virtual int RefreshRate() = 0;
    // Shows these rectangles of the screen surface (pixels 0x00RRGGBB, stride
    // in pixels). Called only with rectangles inside the screen.
    virtual void Present(const uint32_t* pixels, int stride, const Rect* rects, int count) = 0;

    // ---- windows ------------------------------------------------------------
    // The first visible top-level window appeared, or the last one went.
    virtual void TopLevelShown(const WindowInfo& info) = 0;
    virtual void TopLevelHidden() = 0;

    // ---- time and input -----------------------------------------------------
    virtual int64_t NowMicros() = 0;
    // Hands pending input to the layer; never waits.
    virtual void PollInput() = 0;
    // Waits for input or until the deadline (microseconds on NowMicros's
    // clock; -1: no deadline). May return early.
    virtual void WaitInput(int64_t deadline) = 0;
    // Returns at the deadline, taking in input meanwhile (the pacing of a
    // loop that never waits).
    virtual void SleepUntil(int64_t deadline) = 0;

    // ---- cursor -------------------------------------------------------------
    // The cursor's position on the screen (not yet clamped).
    virtual void CursorPos(int& x, int& y) = 0;
    // Moves the cursor (already clamped to the screen).
    virtual void WarpCursor(int x, int y) = 0;
    // Shows this cursor; NULL hides it.
    virtual void ShowCursorShape(const CursorShape* shape) = 0;
};

// Defined by the backend that the executable links.
Driver* CreateDriver();

// The process's driver, started on first use.
Driver& Get();
// Whether the driver exists (the layer has started).
bool Started();
// Stops and deletes the driver; the next Get() starts a new one (tests).
void Shutdown();

// Hooks of the dialog backend (modal dialogs, the file chooser). The
// dialog layer declares the operations; this is where it registers.
class DialogDriver {
public:
    virtual ~DialogDriver() = default;
};
void SetDialogDriver(DialogDriver* driver);
DialogDriver* GetDialogDriver();

}  // namespace backend
