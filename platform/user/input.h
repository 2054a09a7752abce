// Input from the backends into the layer (input.cpp), and the layer's
// ways to end a run (signals, the backend's own close request).
//
// Backends call these from their PollInput, WaitInput and SleepUntil hooks.
// Each event is queued in arrival order; GetMessage turns it into messages
// in Windows order when it reaches it.
#pragma once

#include <cstdint>

namespace user {

enum class Button { Left, Right, Middle };

// The cursor moved to (x, y) (clamped to the monitors). A move to where
// the layer already has the cursor makes nothing, unless inPlace says it
// does (SetCursorPos's move).
void InputMouseMove(int x, int y, bool inPlace = false);
// The pointer came over the backend's windows, and where on them is not
// known yet (Wayland tells it, but not always rightly): WM_SETCURSOR alone
// (HTCLIENT, WM_MOUSEMOVE) to the top-level window, which sets the cursor's
// shape there as Windows has a window set it when it appears under the
// cursor; no mouse message, and no position.
void InputCursorOver();
// A key went down (repeat: it was down already) or up; vk is a Windows
// virtual-key code, scan the hardware scan code (0 when unknown).
void InputKey(int vk, bool down, bool repeat = false, int scan = 0);
void InputButton(Button button, bool down);
// Another program took the focus (false) or gave it back (true).
void InputFocus(bool gained);
// The backend's screen is now this size (the window it draws into was
// resized). When the queue reaches it, the screen surface takes the size
// (gdi::ResizeScreen) and every top-level window is sent WM_DISPLAYCHANGE
// (wParam: bits per pixel, 32; lParam: width and height), as Windows does
// when the display's resolution changes. Successive changes make one; a
// change to the size the screen has makes nothing.
void InputScreenSize(int width, int height);
// The system moved the pointer by (dx, dy) by itself, for a change of the
// monitors (the monitor under it went, or the X server kept it on one):
// no input. The cursor as the program reads it (GetCursorPos) stays where
// it was; from then on the positions the program reads and sets
// (SetCursorPos) are offset by the sum of such moves, so that only real
// movements move its cursor from there (cursor.cpp). Mouse messages and
// the windows under the cursor keep the desktop's own positions.
void InputCursorMovedBySystem(int dx, int dy);

// As a signal does: WM_CLOSE to the top-level window, or the end of the
// loop (WM_QUIT 0) when there is none.
void RequestEnd();
// The loop would wait with nothing to wait for (headless): the first time,
// RequestEnd; after that, WM_QUIT 0 whatever the windows did.
void NothingToWaitFor();

// SIGTERM, SIGINT and SIGHUP end the run through RequestEnd (at the next
// turn of the message loop).
void InstallSignalHandlers();
// A descriptor that becomes readable when one of those signals arrives, for
// a backend's wait to watch, so that the loop turns at once; -1 before the
// handlers are installed. The layer empties it when it handles the signal;
// a wait that found it readable empties it too (DrainSignalPipe), since the
// signal it tells of may have been handled already.
int SignalFd();
void DrainSignalPipe();
// A signal has arrived that the message loop has not handled yet. A loop of
// a backend's own, which keeps the message loop from turning (a file
// chooser, a message over it), ends then as a cancel would, so that the
// message loop handles the signal at its next turn.
bool SignalPending();

}  // namespace user
