// The X screen as a whole: monitors, their changes, the pointer.
#include "platform/backend/sdl/x11_desktop.h"
#include "platform/backend/sdl/x11_window.h"
#include "platform/trace/trace.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
// Xlib's macro would clash with the trace's Bool().
#undef Bool

namespace sdl {

namespace {

// Keeps one Xlib connection and answers questions about the root window through it. Open must
// succeed first; without a connection the queries return an empty list, false or -1. Open also
// subscribes to RandR's change events, which pile up in Xlib's queue until TakeEvents drains them
// and tells the caller to ask Monitors again. The list itself is not cached: each call queries
// anew.
Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

}  // namespace

bool X11Desktop::Open()
{
    // A second Open would otherwise leak the first connection.
    Close();
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    m_display = d;
    m_sent = 0;
    TraceErrorsOf(d);
    int errors = 0, major = 0, minor = 0;
    // XRRGetMonitors came with RandR 1.5, so 1.4 fails this test while 1.5 and 2.0 pass.
    m_randr = XRRQueryExtension(d, &m_randrEvents, &errors) && XRRQueryVersion(d, &major, &minor) &&
              (major > 1 || (major == 1 && minor >= 5));
    if (m_randr)
        XRRSelectInput(d, DefaultRootWindow(d), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    // The selection is only buffered until now; a caller that merely waits on Fd would get no
    // events.
    XFlush(d);
    return true;
}

void X11Desktop::Close()
{
    if (!m_display) return;
    // Must come before XCloseDisplay, while the pointer still denotes a live display.
    ForgetDisplay(m_display);
    XCloseDisplay(AsDisplay(m_display));
    m_display = nullptr;
}

std::vector<backend::Rect> X11Desktop::Monitors(std::vector<unsigned long>* names)
{
    std::vector<backend::Rect> out;
    if (names) names->clear();
    if (!m_display) return out;
    Display* d = AsDisplay(m_display);
    if (m_randr) {
        int n = 0;
        XRRMonitorInfo* m = XRRGetMonitors(d, DefaultRootWindow(d), True, &n);
        for (int i = 0; m && i < n; i++) {
            // Rectangles hold edges, not sizes: a 1920 wide monitor at x 1920 gets left 1920,
            // right 3840.
            backend::Rect r{m[i].x, m[i].y, m[i].x + m[i].width, m[i].y + m[i].height};
            bool first = m[i].primary;
            out.insert(first ? out.begin() : out.end(), r);
            // Inserted at the same end as the rectangle, so that both lists share their indexes.
            if (names) names->insert(first ? names->begin() : names->end(), m[i].name);
        }
        if (m) XRRFreeMonitors(m);
    }
    if (out.empty()) {
        int events = 0, errors = 0;
        if (XineramaQueryExtension(d, &events, &errors) && XineramaIsActive(d)) {
            int n = 0;
            XineramaScreenInfo* s = XineramaQueryScreens(d, &n);
            for (int i = 0; s && i < n; i++) out.push_back({s[i].x_org, s[i].y_org, s[i].x_org + s[i].width, s[i].y_org + s[i].height});
            if (s) XFree(s);
        }
    }
    if (out.empty()) out.push_back({0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))});
    // The fallbacks add no names, so the list is padded with zeros to match.
    if (names) names->resize(out.size(), 0);
    return out;
}

bool X11Desktop::Pointer(int& x, int& y)
{
    if (!m_display) return false;
    Display* d = AsDisplay(m_display);
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    x = rx;
    y = ry;
    return true;
}

bool X11Desktop::WindowRect(unsigned long window, backend::Rect& rect)
{
    if (!m_display || !window) return false;
    Display* d = AsDisplay(m_display);
    XWindowAttributes a{};
    Window child = 0;
    int x = 0, y = 0;
    ClearLastError();
    bool ok = XGetWindowAttributes(d, window, &a) && XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    // Errors arrive asynchronously; the round trip brings them in before LastError is read.
    XSync(d, False);
    if (!ok || LastError()) return false;
    // The origin is the translated one because a.x and a.y are relative to the parent, which may
    // be a window manager's frame.
    rect = {x, y, x + a.width, y + a.height};
    return true;
}

void X11Desktop::Sync()
{
    if (m_display) XSync(AsDisplay(m_display), False);
}

int X11Desktop::Fd() const { return m_display ? ConnectionNumber(AsDisplay(m_display)) : -1; }

bool X11Desktop::FlushAndCheck()
{
    if (!m_display) return false;
    FlushNew(m_display, m_sent);
    // Events already in Xlib's queue no longer make the descriptor readable, so check this before
    // sleeping on Fd.
    return XEventsQueued(AsDisplay(m_display), QueuedAlready) > 0;
}

bool X11Desktop::EventsWaiting() const { return m_display && XEventsQueued(AsDisplay(m_display), QueuedAlready) > 0; }

bool X11Desktop::TakeEvents()
{
    if (!m_display) return false;
    Display* d = AsDisplay(m_display);
    bool changed = false;
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        // Without RandR 1.5 events are still drained, but none counts as a change.
        if (!m_randr) continue;
        if (e.type == m_randrEvents + RRScreenChangeNotify) {
            // Refreshes the screen size Xlib holds, which DisplayWidth and DisplayHeight return in
            // Monitors' last fallback.
            XRRUpdateConfiguration(&e);
            changed = true;
        } else if (e.type == m_randrEvents + RRNotify) {
            changed = true;
        }
    }
    return changed;
}

}  // namespace sdl
