// Another program's X window as the SDL backend's screen.
#include "platform/backend/sdl/x11_window.h"
#include "platform/backend/backend.h"
#include "platform/trace/trace.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib's macro would clash with the trace's Bool().
#undef Bool

#include <algorithm>
#include <cstdio>
#include <vector>

namespace sdl {

namespace {

// Places a child window inside another program's X window, keeps it at that window's size, and
// makes a few raw Xlib calls on SDL's own connection. Xlib's error handlers serve the whole
// process, so what they consult is kept in globals here rather than in ForeignWindow. Steps that
// can fail clear g_lastError, send their requests, call XSync so that the server's errors arrive,
// and then read g_lastError. Open comes first, then MakeChild; after that FlushAndCheck goes
// before a wait on Fd() and TakeEvents after it.
XErrorHandler g_previousHandler = nullptr;
bool g_handlerInstalled = false;
// What the handler forgives: every error on our own connections, and errors
// on SDL's that name the other program's window or our child, which go
// when that program destroys its window.
constexpr int kOwnDisplays = 4;
Display* g_ownDisplays[kOwnDisplays] = {};
unsigned long g_parentId = 0;
unsigned long g_childId = 0;
int g_lastError = 0;  // the last error code on our own connections

bool Own(Display* display)
{
    for (Display* d : g_ownDisplays)
        if (d && d == display) return true;
    return false;
}

int OnXError(Display* display, XErrorEvent* e)
{
    bool ours = Own(display);
    // The test for 0 keeps an error that names no resource from matching g_parentId or g_childId
    // while those are still 0.
    bool aboutOurWindows = e->resourceid != 0 && (e->resourceid == g_parentId || e->resourceid == g_childId);
    if (!ours && !aboutOurWindows) return g_previousHandler ? g_previousHandler(display, e) : 0;
    // Only errors on our own connections are kept, so one on SDL's connection between a clear and
    // its XSync can't make our request look failed.
    if (ours) g_lastError = e->error_code;
    char text[128];
    XGetErrorText(display, e->error_code, text, sizeof text);
    VTRACE(trace::Window, "XError")
        .Str("error", text)
        .Int("request", e->request_code)
        .UInt("resource", e->resourceid)
        .Bool("own", ours);
    return 0;
}

// The connection to the X server broke (the server ended): on any of our
// connections and SDL's alike, nothing more can be shown. Xlib would print
// its own words and end the process after this returns.
int OnXIOError(Display* display)
{
    backend::LostDisplay(std::string("the connection to the X server \"") + DisplayString(display) + "\" broke");
}

void InstallErrorHandler()
{
    // A second installation would get OnXError back as the previous handler, and an error passed
    // on would then call itself without end.
    if (g_handlerInstalled) return;
    g_previousHandler = XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);
    g_handlerInstalled = true;
}

Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

}  // namespace

void TraceErrorsOf(void* display)
{
    InstallErrorHandler();
    if (Own(AsDisplay(display))) return;
    // A null entry is a free slot, so at most kOwnDisplays connections are known at one time.
    for (Display*& d : g_ownDisplays)
        if (!d) {
            d = AsDisplay(display);
            return;
        }
}

void ForgetDisplay(void* display)
{
    for (Display*& d : g_ownDisplays)
        if (d == display) d = nullptr;
}

void FlushNew(void* display, unsigned long& sent)
{
    Display* d = AsDisplay(display);
    // NextRequest is the serial the next request will get. If sent is 57 and one request is
    // buffered, next is 58: it is flushed and 58 stored, and a further call with nothing new
    // returns early. Serials start at 1, so a sent of 0 leads to a flush the first time.
    unsigned long next = NextRequest(d);
    if (next == sent) return;
    XFlush(d);
    sent = next;
}

void ClearLastError() { g_lastError = 0; }
int LastError() { return g_lastError; }

namespace {

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

}  // namespace

bool ForeignWindow::Open(unsigned long window, std::string& problem)
{
    Close();
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        problem = "the X display cannot be opened";
        return false;
    }
    m_display = d;
    // Serials start again on a new connection, so the count from an earlier one must not be
    // compared with them.
    m_sent = 0;
    TraceErrorsOf(d);

    Window w = window ? window : DefaultRootWindow(d);
    m_root = false;
    // The root is recognised by its id on every screen, so a root window passed explicitly is
    // treated like the default of 0.
    for (int s = 0; s < ScreenCount(d); s++)
        if (w == RootWindow(d, s)) m_root = true;
    g_lastError = 0;
    XWindowAttributes a{};
    Status got = XGetWindowAttributes(d, w, &a);
    XSync(d, False);
    if (!got || g_lastError) {
        problem = "there is no window " + Hex(w);
        Close();
        return false;
    }
    // X refuses an InputOutput child inside an InputOnly parent, so MakeChild could not succeed
    // here.
    if (a.c_class == InputOnly) {
        problem = "window " + Hex(w) + " is an input-only window, which shows nothing";
        Close();
        return false;
    }
    // Structure events only (its size, its end). No other client can be
    // refused these, unlike button presses, which only one may take.
    XSelectInput(d, w, StructureNotifyMask);
    XSync(d, False);
    if (g_lastError) {
        problem = "window " + Hex(w) + " refuses its structure events";
        Close();
        return false;
    }
    m_parent = w;
    g_parentId = w;
    // X rejects a width or height of 0 when a window is created or resized.
    m_width = std::max(a.width, 1);
    m_height = std::max(a.height, 1);
    m_gone = false;
    VTRACE(trace::Window, "ForeignWindow").UInt("window", w).Bool("root", m_root).Int("w", m_width).Int("h", m_height);
    return true;
}

void ForeignWindow::Close()
{
    if (!m_display) return;
    DestroyChild();
    ForgetDisplay(m_display);
    XCloseDisplay(AsDisplay(m_display));
    m_display = nullptr;
    m_parent = 0;
}

unsigned long ForeignWindow::MakeChild()
{
    // Returns 0 when closed, when the parent is gone or when the server refuses; a repeated call
    // returns the child already made.
    if (!m_display || m_gone) return 0;
    if (m_child) return m_child;
    Display* d = AsDisplay(m_display);
    XSetWindowAttributes sa{};
    sa.background_pixel = 0;  // black on a true-colour visual
    sa.border_pixel = 0;
    sa.override_redirect = True;
    g_lastError = 0;
    Window child = XCreateWindow(d, m_parent, 0, 0, static_cast<unsigned>(m_width), static_cast<unsigned>(m_height), 0,
                                 CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWBorderPixel | CWOverrideRedirect, &sa);
    XStoreName(d, child, "vistrane");
    XMapWindow(d, child);
    // A new window starts on top of its siblings, so on the root it has to be lowered explicitly.
    if (m_root) XLowerWindow(d, child);
    XSync(d, False);
    if (g_lastError) {
        VTRACE(trace::Window, "XCreateWindow").UInt("parent", m_parent).Bool("result", false);
        // The error may come from a request after the creation, so the window may exist. If it
        // doesn't, this only causes another error, which the handler notes.
        XDestroyWindow(d, child);
        XSync(d, False);
        return 0;
    }
    m_child = child;
    g_childId = child;
    VTRACE(trace::Window, "XCreateWindow").UInt("parent", m_parent).UInt("result", child).Int("w", m_width).Int("h", m_height);
    return m_child;
}

void ForeignWindow::DestroyChild()
{
    if (!m_display || !m_child) return;
    // The parent may have been destroyed without its DestroyNotify having been taken yet; the
    // error this then causes is noted in the trace.
    if (!m_gone) XDestroyWindow(AsDisplay(m_display), m_child);
    // Brings in the errors of the destruction while Close still has the display registered as
    // ours.
    XSync(AsDisplay(m_display), False);
    m_child = 0;
}

int ForeignWindow::Fd() const { return m_display ? ConnectionNumber(AsDisplay(m_display)) : -1; }

bool ForeignWindow::FlushAndCheck()
{
    if (!m_display) return false;
    FlushNew(m_display, m_sent);
    // QueuedAlready looks only at Xlib's own queue. An event already read into it no longer makes
    // the socket readable, so a wait on Fd() alone could sleep past it.
    return XEventsQueued(AsDisplay(m_display), QueuedAlready) > 0;
}

ForeignWindow::Changes ForeignWindow::TakeEvents()
{
    Changes c;
    if (!m_display) return c;
    Display* d = AsDisplay(m_display);
    // The queue is emptied before anything is resized: going from 640 x 480 through 700 x 500 to
    // 800 x 600 costs one XResizeWindow, to 800 x 600.
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ConfigureNotify && e.xconfigure.window == m_parent) {
            c.moved = true;
            int w = std::max(e.xconfigure.width, 1), h = std::max(e.xconfigure.height, 1);
            if (w != m_width || h != m_height) {
                m_width = w;
                m_height = h;
                c.resized = true;
            }
        } else if (e.type == DestroyNotify && e.xdestroywindow.window == m_parent) {
            m_gone = true;
            c.gone = true;
        }
    }
    if (c.gone) {
        VTRACE(trace::Window, "ForeignWindowGone").UInt("window", m_parent);
        // With the id cleared, DestroyChild does nothing for a window the server has already
        // destroyed.
        m_child = 0;  // it went with its parent
    } else if (c.resized && m_child) {
        XResizeWindow(d, m_child, static_cast<unsigned>(m_width), static_cast<unsigned>(m_height));
        XFlush(d);
        VTRACE(trace::Window, "ForeignWindowResized").Int("w", m_width).Int("h", m_height);
    }
    return c;
}

SdlConnection SdlConnectionOf(SDL_Window* window)
{
    SdlConnection c;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the structure, so it must be set first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return c;
    c.display = info.info.x11.display;
    c.fd = ConnectionNumber(info.info.x11.display);
    return c;
}

void SelectStructureOnly(const SdlConnection& connection, unsigned long xwindow)
{
    if (!connection.display || !xwindow) return;
    // XSelectInput replaces this connection's whole mask for the window; what other clients
    // selected stays.
    XSelectInput(AsDisplay(connection.display), xwindow, StructureNotifyMask | ExposureMask);
    XFlush(AsDisplay(connection.display));
}

unsigned long XWindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

void AddFullScreenState(SDL_Window* window)
{
    SdlConnection c = SdlConnectionOf(window);
    Window w = XWindowOf(window);
    if (!c.display || !w) return;
    Display* d = AsDisplay(c.display);
    Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    // Full screen goes first and is skipped in the copy below, so it appears once: {above, full
    // screen} becomes {full screen, above}.
    std::vector<Atom> states{fullScreen};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success && data) {
        // A missing property also returns Success, but with type None and format 0.
        if (type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const long*>(data);  // format 32 comes as longs
            for (unsigned long i = 0; i < count; i++)
                if (static_cast<Atom>(atoms[i]) != fullScreen) states.push_back(static_cast<Atom>(atoms[i]));
        }
        XFree(data);
    }
    XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
}

void PaintBlackByServer(SDL_Window* window)
{
    SdlConnection c = SdlConnectionOf(window);
    Window w = XWindowOf(window);
    if (!c.display || !w) return;
    Display* d = AsDisplay(c.display);
    XSetWindowBackground(d, w, BlackPixel(d, DefaultScreen(d)));
    // Changing the background repaints nothing by itself; this paints it now.
    XClearWindow(d, w);
    XFlush(d);
}

bool FlushAndCheck(SdlConnection& connection)
{
    if (!connection.display) return false;
    FlushNew(connection.display, connection.sent);
    return XEventsQueued(AsDisplay(connection.display), QueuedAlready) > 0;
}

}  // namespace sdl
