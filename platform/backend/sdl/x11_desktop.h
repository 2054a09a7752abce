// The X screen as a whole, on a connection of the backend's own
// (x11_desktop.cpp): its monitors and their changes (RandR; Xinerama where
// RandR has no monitors), the pointer, and where a window lies on it.
// Nothing here includes Xlib in its header.
#pragma once

#include "platform/backend/backend.h"

#include <vector>

namespace sdl {

class X11Desktop {
public:
    X11Desktop() = default;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;
    ~X11Desktop() { Close(); }

    // Opens the connection and asks for the monitors' changes; false when
    // there is no X display.
    bool Open();
    void Close();
    bool IsOpen() const { return m_display != nullptr; }

    // The monitors in root-window coordinates, the primary first (RandR's
    // primary, else the first). RandR 1.5's monitors, else Xinerama's
    // screens, else the whole root window. names, when given, gets each
    // one's RandR name (an atom; 0 without RandR).
    std::vector<backend::Rect> Monitors(std::vector<unsigned long>* names = nullptr);
    // The pointer in root-window coordinates; false when it is on another
    // X screen.
    bool Pointer(int& x, int& y);
    // Where a window lies, in root-window coordinates; false when it is gone.
    bool WindowRect(unsigned long window, backend::Rect& rect);

    // A round trip: the events the server sent before it are in.
    void Sync();
    // The connection's descriptor for a wait (-1 when closed).
    int Fd() const;
    // Sends what is buffered; whether events wait to be taken already.
    bool FlushAndCheck();
    // Whether events (the monitors' news) wait to be taken, without asking
    // the server: those that came before the last reply are in.
    bool EventsWaiting() const;
    // Takes the events that arrived; true when the monitors may have
    // changed.
    bool TakeEvents();

private:
    void* m_display = nullptr;  // Display*
    bool m_randr = false;       // RandR 1.5 or later: monitors
    unsigned long m_sent = 0;   // for FlushNew
    int m_randrEvents = 0;      // RandR's first event number
};

}  // namespace sdl
