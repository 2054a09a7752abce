// Idleness from the X server (x11_idle.h).
//
// The extension reports the time since the last input but sends no event
// when it passes a time of ours (its own event follows the server's screen
// saver, which `xset s off` may have turned off), so the source wakes once,
// when the timeout would be reached, and asks again: while the user is
// active that is one wake-up per timeout. After an idle time has been
// reported it looks once a second for the user's return (a smaller idle
// time), until then.
#include "tools/vistrane-idle/x11_idle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>

namespace idle {

namespace {

constexpr int kReturnCheckMs = 1000;

class X11Idle final : public IdleSource {
public:
    X11Idle(Display* display, unsigned long timeoutMs) : display_(display), timeoutMs_(timeoutMs)
    {
        info_ = XScreenSaverAllocInfo();
    }

    ~X11Idle() override
    {
        XFree(info_);
        XCloseDisplay(display_);
    }

    const char* Name() const override { return "MIT-SCREEN-SAVER"; }
    int Fd() const override { return ConnectionNumber(display_); }

    int Prepare() override
    {
        XFlush(display_);
        if (idle_) return kReturnCheckMs;
        unsigned long now = IdleMs();
        return now >= timeoutMs_ ? 0 : static_cast<int>(timeoutMs_ - now);
    }

    bool Dispatch(bool) override
    {
        // The connection's own traffic; nothing of it is wanted.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
        unsigned long now = IdleMs();
        if (!idle_ && now >= timeoutMs_) {
            idle_ = true;
            if (onChange) onChange(true);
        } else if (idle_ && now < last_) {
            idle_ = false;
            if (onChange) onChange(false);
        }
        last_ = now;
        return true;
    }

    std::string Inhibited() override
    {
        int timeout = 0, interval = 0, blanking = 0, exposures = 0;
        XGetScreenSaver(display_, &timeout, &interval, &blanking, &exposures);
        if (timeout == 0) return "the X server's screen saver is off (xset s off)";
        // A player's XScreenSaverSuspend shows as the disabled state.
        if (XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_) && info_->state == ScreenSaverDisabled)
            return "the X server's screen saver is suspended (XScreenSaverSuspend)";
        return {};
    }

private:
    unsigned long IdleMs()
    {
        if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_)) return 0;
        return info_->idle;
    }

    Display* display_;
    unsigned long timeoutMs_;
    XScreenSaverInfo* info_;
    bool idle_ = false;
    unsigned long last_ = 0;
};

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::unique_ptr<IdleSource> ConnectX11Idle(int timeoutSeconds, std::string* why)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        *why = "no X display (DISPLAY is not set)";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        *why = std::string("cannot open the X display ") + name;
        return nullptr;
    }
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(display, &event, &error)) {
        *why = std::string("the X display ") + name + " has no MIT-SCREEN-SAVER extension";
        XCloseDisplay(display);
        return nullptr;
    }
    XSetErrorHandler(IgnoreErrors);
    return std::make_unique<X11Idle>(display, static_cast<unsigned long>(timeoutSeconds) * 1000ul);
}

std::string X11ScreenSaverDaemon()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return {};
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    std::string found;
    Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", True);
    if (version != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), version, 0, 64, False, XA_STRING, &type, &format,
                               &count, &after, &data) == Success &&
            type != None)
            found = "XScreenSaver (_SCREENSAVER_VERSION on the root window)";
        if (data) XFree(data);
    }
    XCloseDisplay(display);
    return found;
}

}  // namespace idle
