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
// sdl_driver.h, which names the file of each of its parts) derives from it
// and overrides what it does for real.
//
// The layer calls the hooks from these files:
//
//   lifecycle   Start, Stop                      backend/driver.cpp
//   screen      ScreenSize, RefreshRate, Present gdi/screen.cpp
//   windows     TopLevelShown, TopLevelHidden    user/window.cpp
//   time        NowMicros, PollInput, WaitInput,
//               SleepUntil                       user/message_queue.cpp
//   cursor      CursorPos, CursorKnown, WarpCursor,
//               ShowCursorShape                  user/cursor.cpp,
//                                                user/input.cpp
//   monitors    Monitors                         user/metrics.cpp
//
// Drivers hand input to the layer through platform/user/input.h, from
// PollInput, WaitInput and SleepUntil only.
//
// Dialogs: the dialog backend registers its own hooks (a DialogDriver,
// below) beside this one; the message loop does not depend on them. The
// layer calls them from these files:
//
//   font        FontUnits                        user/dialog.cpp
//   dialogs     ShowDialog, ControlChanged,
//               FocusChanged, WaitDialogInput,
//               HideDialog                       user/dialog.cpp
//   chooser     ChooseFile                       user/common_dialogs.cpp
//
// Dialog drivers hand the user's actions to the layer through
// platform/user/dialog_input.h, from WaitDialogInput and ChooseFile only;
// a chooser asks the layer about the user's choice through its request's
// accept before it closes.
// The headless backend's dialog driver (backend/headless/
// headless_dialogs.cpp) plays a script; the FLTK one (backend/fltk/
// fltk_dialog_driver.cpp) shows real windows.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <functional>
#include <string>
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
    // Whether CursorPos tells where the pointer really is. Where the system
    // has no global pointer (Wayland), it is known only once the pointer
    // has been seen moving over a window of the backend's (where it entered
    // one tells nothing sure); until then a window that appears makes no
    // mouse move, and the first one seen is the program's first.
    virtual bool CursorKnown() = 0;
    // Moves the cursor (already clamped to the screen).
    virtual void WarpCursor(int x, int y) = 0;
    // Shows this cursor; NULL hides it.
    virtual void ShowCursorShape(const CursorShape* shape) = 0;

    // ---- monitors -----------------------------------------------------------
    // Every monitor of the desktop, in the program's coordinates: the first
    // is the program's screen, at (0, 0) with ScreenSize's size; each other
    // one the backend covers with black while the program's window shows,
    // and input over it is the program's. A backend whose screen is one
    // window reports that window alone.
    virtual void Monitors(std::vector<Rect>& monitors) = 0;
};

// Defined by the backend that the executable links.
Driver* CreateDriver();

// The process's driver, started on first use.
Driver& Get();
// Whether the driver exists (the layer has started).
bool Started();
// Stops and deletes the driver; the next Get() starts a new one (tests).
void Shutdown();

// There is no display to show anything on: says so in one line on standard
// error ("vistrane: cannot open a display: REASON", with the name the
// process was started by) and ends the process with status 1. The program
// itself stays quiet about its failures; this one is the layer's, which
// otherwise would end the program as if it had run. Called by a backend at
// its start (the SDL driver for a full-screen window, the FLTK dialogs).
[[noreturn]] void CannotOpenDisplay(const std::string& reason);
// The display went away under the running program (its server or
// compositor ended): says so in one line on standard error ("vistrane:
// lost the display: REASON") and ends the process with status 1, as
// nothing can be shown any more and the run did not end as the program
// ends it.
[[noreturn]] void LostDisplay(const std::string& reason);

// ---- the program's identity on the desktop (backend/driver.cpp) ---------------

// The class that the desktop knows every window of the program by (X11's
// WM_CLASS, both its parts; Wayland's app_id): the program's title in lower
// case ("vistrane"), else the executable's name.
std::string ProgramClass();
// The program's icon (icon 128, its largest image), NULL when it has none.
const IconImage* ProgramIcon();

// ---- dialogs ------------------------------------------------------------------

// A control of a dialog as the dialog backend shows it. The control is a
// child window of the layer, which keeps its state; the backend draws it
// and reports what the user does with it.
struct DialogControl {
    enum class Kind { PushButton, DefaultButton, CheckBox, RadioButton, GroupBox, Edit, Text, Icon, Other };
    HWND hwnd = nullptr;
    int id = 0;
    Kind kind = Kind::Other;
    DWORD style = 0;  // the window's styles (WS_TABSTOP, WS_GROUP, ...)
    Rect rect{};      // pixels in the dialog's client area
    std::string text;
    int align = 0;  // text: 0 left, 1 centred, 2 right
    bool visible = false;
    bool enabled = false;
    bool tabStop = false;  // WS_TABSTOP, visible and enabled: the keyboard reaches it
    int check = 0;         // check boxes and radio buttons: 0, 1, or 2 for a 3-state box
    const IconImage* icon = nullptr;
};

// A dialog as the backend shows it: its client area on the screen and its
// controls in template order, which is the order of the tab stops.
struct DialogView {
    HWND hwnd = nullptr;
    std::string caption;
    Rect rect{};  // the client area, screen pixels
    std::string fontName;
    int pointSize = 0;
    std::vector<DialogControl> controls;
    int focus = -1;  // index of the control that has the focus first; -1 none
};

// What the file-open chooser starts from.
struct FileChooserRequest {
    HWND owner = nullptr;
    std::string title;  // "" for the backend's own
    std::string initialDir;
    std::string fileName;  // the initial name, "" for none (may hold folders)
    struct Filter {
        std::string name;      // as the program gives it: "Animation files (*.kfm)"
        std::string patterns;  // separated by ';': "*.kfm"
    };
    std::vector<Filter> filters;
    int filterIndex = 0;     // from 0
    bool mustExist = false;  // only an existing file may be chosen
    // The layer's word on a choice, before the chooser closes: given what
    // the user chose (as the chooser gives it), the full path that the
    // chooser is to return, or "" with `problem` set to a message for the
    // user when the choice cannot be taken (a path too long for the
    // program's buffer, a file that must exist and does not). The chooser
    // then shows the message and stays open. Not set: every choice is taken
    // as it is.
    std::function<std::string(const std::string& chosen, std::string& problem)> accept;
};

class DialogDriver {
public:
    virtual ~DialogDriver() = default;

    // The dialog font's average character width and height in pixels (its
    // base units): a dialog unit is cx / 4 pixels across, cy / 8 down.
    virtual void FontUnits(const std::string& face, int pointSize, int& cx, int& cy) = 0;
    // Shows a modal dialog that the layer has made; false: it cannot be
    // shown (DialogBox then fails).
    virtual bool ShowDialog(const DialogView& view) = 0;
    // A control of a shown dialog changed: check state, text, visibility,
    // enabled state or tab stop.
    virtual void ControlChanged(HWND dialog, const DialogControl& control) = 0;
    // The keyboard focus of a shown dialog went to this control (NULL:
    // none). The layer keeps the focus and moves it (Tab, the arrows,
    // clicks: user::DialogKey); the backend shows it.
    virtual void FocusChanged(HWND dialog, HWND control) = 0;
    // Waits for the user's next action on the dialog, or until the deadline
    // (microseconds on Driver::NowMicros's clock, -1 none), and hands what
    // the user did to the layer (dialog_input.h). May return early.
    virtual void WaitDialogInput(HWND dialog, int64_t deadline) = 0;
    virtual void HideDialog(HWND dialog) = 0;
    // Runs the file-open chooser modally; true with the path the user chose
    // (as the chooser gives it), false when the user cancelled.
    virtual bool ChooseFile(const FileChooserRequest& request, std::string& path) = 0;
};

// The dialog backend of the process: the one that the executable links
// registers itself (NULL: none, and dialogs cannot be shown).
void SetDialogDriver(DialogDriver* driver);
DialogDriver* GetDialogDriver();

}  // namespace backend
