// The USER side's own state, shared between its files (not for the
// program).
#pragma once

#include "platform/backend/backend.h"
#include "platform/user/dialogs.h"
#include "platform/user/user.h"

#include <string>
#include <vector>

namespace user {

// ---- classes (window_class.cpp) -------------------------------------------

struct WindowClass {
    std::string name;
    WNDCLASS wc;
};
// The program's classes first, then the system's (controls.cpp).
const WindowClass* FindClass(LPCSTR name);
void ResetClasses();

// ---- windows (window.cpp) -------------------------------------------------

struct Window {
    HWND hwnd = nullptr;
    uint32_t id = 0;  // the number the trace shows
    const WindowClass* cls = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;  // screen coordinates
    HWND parent = nullptr;
    WNDPROC proc = nullptr;
    std::string title;
    bool visible = false;
    bool destroying = false;
    int controlId = 0;    // a child: the id it was made with (hMenu)
    int check = 0;        // a button control: its check state
    bool dialog = false;  // a dialog box: the dialog backend shows it, not the screen
};

Window* FindWindow(HWND hwnd);
// The number of a window for the trace (0 for NULL or a dead handle).
uint32_t WindowId(HWND hwnd);
// The window that takes a signal's WM_CLOSE: the active window, else the
// newest top-level window; NULL when there is none.
HWND TopLevelWindow();
// The visible top-level window under a screen point, topmost windows first.
HWND WindowFromScreenPoint(int x, int y);
// Makes hwnd the active window, with the messages Windows sends; NULL
// leaves the program without an active window (it loses the focus).
void Activate(HWND hwnd);
// The window that was active when the program lost the focus.
HWND LastActiveWindow();
// Another program took the focus, or gave it back (input from the backend,
// when the queue reaches it).
void ApplyFocusChange(bool gained);
// The children of a window, oldest first (the order they were made in).
std::vector<HWND> Children(HWND parent);
// Every top-level window that is not being destroyed, oldest first.
std::vector<HWND> TopLevelWindows();
void ResetWindows();

// ---- monitors (metrics.cpp) -------------------------------------------------

// The monitors in the program's coordinates: the screen first, at (0, 0)
// with the screen surface's size, then the backend's others.
const std::vector<backend::Rect>& MonitorRects();
// A position as the cursor can take it: the nearest point of a monitor,
// then within 16 bits (-32768 to 32767), so that a POINT holds it.
void ClampToDesktop(int& x, int& y);
// Whether (x, y) lies on a monitor other than the screen: one that the
// backend covers, whose input is the program's.
bool OnOtherMonitor(int x, int y);

// ---- hooks (hook.cpp) -------------------------------------------------------

// Calls the hooks about a window just made; nonzero: it is not to be.
LRESULT CallCbtCreateHooks(HWND hwnd, CBT_CREATEWND* create);
void ResetHooks();

// ---- the queue (message_queue.cpp) ------------------------------------------

// Drops the posted messages of a window that is going.
void PurgeWindowMessages(HWND hwnd);
// Called by the framework's loop after an idle pass that asked for more:
// waits for the display's next picture time, then presents.
void PaceIdlePass();
// Microseconds on the layer's clock.
int64_t Now();
// WM_QUIT with this code comes once the queue is empty (PostQuitMessage
// without the trace).
void ThreadQuit(int code);
void ResetQueue();

// ---- timers (timer.cpp) -----------------------------------------------------

// Marks due timers; takes one pending WM_TIMER that passes the filter.
bool TakeTimer(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
// When the next timer falls due; -1 for none.
int64_t NextTimerDue();
void KillWindowTimers(HWND hwnd);
void ResetTimers();

// ---- input (input.cpp) ----------------------------------------------------

// Takes the next input message that passes the filter, sending what goes
// before it (WM_NCHITTEST, WM_SETCURSOR, activation messages).
bool TakeInput(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
// A window appeared or went under the cursor: Windows then makes a mouse
// move at the cursor's position (none while the backend does not know it).
void CursorOverChanged();
// The layer's idea of where the cursor is (what the last mouse message
// reported).
void SetLastCursorPos(int x, int y);
// Handles signals that arrived: RequestEnd for each.
void CheckSignals();
void ResetInput();

// ---- cursor (cursor.cpp) ----------------------------------------------------

// The position clamped to the screen.
void CursorPosition(int& x, int& y);
void ResetCursor();

// ---- resources (resources.cpp) ----------------------------------------------

// An icon image (the largest of the icon's images) ready for the backend.
const backend::IconImage* IconImageOf(HICON icon);
// The program's own icon, icon 128, as the backend shows it; NULL when it
// has none.
const backend::IconImage* ProgramIconImage();
// The cursor resource behind a number or name, NULL when none.
const CursorResource* FindCursorResource(LPCSTR name);
// Parses XPM text (its quoted strings) into pixels; false when malformed.
bool ParseXpm(const char* text, backend::IconImage& out);
void ResetResources();

// The dialog template behind a number or name, NULL when none.
const DialogTemplate* FindDialogTemplate(LPCSTR name);
// The program's version resource, NULL when it has none.
const VersionResource* ModuleVersion();

// ---- controls (controls.cpp) --------------------------------------------------

// The system's classes: "BUTTON", "EDIT", "STATIC" and the dialog class;
// NULL for another name.
const WindowClass* SystemClass(LPCSTR name);
extern const char* const kDialogClass;
// What the backend shows of a control.
backend::DialogControl DescribeControl(HWND control);

// ---- dialogs (dialog.cpp) -----------------------------------------------------

// A control's state changed: the dialog backend hears of it while the
// dialog shows.
void ControlChanged(HWND control);
// Gives the keyboard focus of the dialog to one of its controls (NULL:
// none); the dialog backend hears of it while the dialog shows. The focus
// itself: DialogFocus (dialog_input.h).
void SetDialogFocus(HWND dialog, HWND control);
// Tab or an arrow gave a control the focus (WM_NEXTDLGCTL): a push button
// becomes the default one while it has it.
void DefaultFollowsFocus(HWND dialog, HWND to);
void ResetDialogs();

// ---- the keyboard's order (dialog_items.cpp) ----------------------------------

// The group of a control: from the nearest sibling at or before it that
// has WS_GROUP (else the first sibling) up to the next one that has it.
std::vector<HWND> DialogGroup(HWND control);
// The next tab stop (WS_TABSTOP, visible and enabled) of the dialog after
// `from`, or before it, round the end; from NULL, the first (or the last).
// `from` itself when it is the only one; NULL when there is none.
HWND NextTabItem(HWND dialog, HWND from, bool previous);
// The next visible, enabled control of from's group after it, or before
// it, round the group's ends; `from` itself when there is no other.
HWND NextGroupItem(HWND from, bool previous);

// ---- names (message_names.cpp) ----------------------------------------------

// "WM_TIMER", or "0x1234" for a message without a name.
std::string MessageName(UINT msg);

}  // namespace user
