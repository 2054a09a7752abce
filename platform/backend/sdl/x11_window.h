// Another program's X window as the SDL backend's screen (x11_window.cpp):
// a child window of our own inside it, of its size and following it, that
// SDL draws into. The only events taken on the other program's window are
// its structure events (its size, its end): input stays with whoever holds
// it, and clicks and keys over the child go on to that window, since the
// child selects none of them. Nothing here includes Xlib in its header, so
// that the driver stays free of Xlib's names.
#pragma once

#include <SDL.h>

#include <string>

namespace sdl {

class ForeignWindow {
public:
    ForeignWindow() = default;
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;
    ~ForeignWindow() { Close(); }

    // Opens a connection of its own to the X server and checks the window
    // (0: the root window). False, with the reason, when it cannot be used.
    // From then on, X errors that concern the window or the child (which go
    // whenever the other program destroys its window) are noted in the
    // trace instead of ending the process; others go to the handler that
    // was there before. Called once SDL has started.
    bool Open(unsigned long window, std::string& problem);
    // Destroys the child and closes the connection.
    void Close();

    unsigned long Parent() const { return m_parent; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Makes, maps and returns the child: the parent's size, its visual,
    // black, no events. On the root window it is an override-redirect
    // window below every other one, as a picture on the root would be.
    unsigned long MakeChild();
    void DestroyChild();
    unsigned long Child() const { return m_child; }

    // The connection's descriptor for a wait (-1 when closed).
    int Fd() const;
    // Sends what is buffered; whether events wait to be taken already.
    bool FlushAndCheck();

    struct Changes {
        bool resized = false;  // Width() and Height() are the new size
        bool moved = false;    // it was configured (it may lie elsewhere now)
        bool gone = false;     // the window was destroyed
    };
    // Takes the events that arrived: the child follows the parent's size.
    Changes TakeEvents();

private:
    void* m_display = nullptr;  // Display*
    unsigned long m_parent = 0;
    unsigned long m_child = 0;
    bool m_root = false;
    bool m_gone = false;
    unsigned long m_sent = 0;  // for FlushNew
    int m_width = 0;
    int m_height = 0;
};

// Sends what a connection buffers, when it took a request since the serial
// in sent (which it then updates): Xlib's flush also reads the connection,
// two system calls even with nothing to send or read. With no request
// since the last flush, no answer was awaited either, so nothing was read
// that the event queue does not show.
void FlushNew(void* display, unsigned long& sent);  // Display*

// X errors on a connection of the backend's own are noted in the trace
// instead of ending the process (a window may go at any time); the last
// one's code can be asked for after an XSync. From the first call on, a
// broken connection to the server, ours or SDL's, ends the process through
// backend::LostDisplay.
void TraceErrorsOf(void* display);  // Display*
void ForgetDisplay(void* display);
void ClearLastError();
int LastError();

// SDL's own connection to the X server, as a window of SDL's shows it;
// display is NULL when SDL does not draw through X11.
struct SdlConnection {
    void* display = nullptr;  // Display*
    int fd = -1;
    unsigned long sent = 0;  // for FlushNew
};
SdlConnection SdlConnectionOf(SDL_Window* window);
// SDL's connection takes only the structure and exposure events of the
// child (so that SDL follows its size and repaints it), whatever SDL chose
// when it took the window.
void SelectStructureOnly(const SdlConnection& connection, unsigned long xwindow);
// Sends what SDL's connection buffers; whether events wait in it already.
bool FlushAndCheck(SdlConnection& connection);

// SDL's X window of an SDL window (0 when it has none).
unsigned long XWindowOf(SDL_Window* window);
// Before SDL first shows the window: full screen in the window manager's
// own terms (_NET_WM_STATE_FULLSCREEN beside the states SDL set), not in
// SDL's, which waits for the window manager at each change of mode (about
// 100 ms when there is nothing to change, at every creation and
// destruction). Without a window manager the window keeps the place and
// size it was made with.
void AddFullScreenState(SDL_Window* window);
// The X server paints the window black itself, now and at every exposure:
// no picture of ours is shared with it.
void PaintBlackByServer(SDL_Window* window);

}  // namespace sdl
