// SDL's start for the SDL driver: hints, and the choice of video driver.
#include "platform/backend/sdl/video_start.h"
#include "platform/backend/backend.h"
#include "platform/trace/trace.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>
// Xlib's macro (from SDL_syswm.h) would clash with the trace's Bool().
#undef Bool

#include <cstdlib>
#include <cstring>

namespace sdl {

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

std::string Quoted(const char* name) { return std::string(name) + "=\"" + std::getenv(name) + "\""; }

// Why no driver that shows anything could start, from what SDL tries: X11
// at $DISPLAY, then Wayland at $WAYLAND_DISPLAY.
std::string NoDisplayReason()
{
    bool x = IsSet("DISPLAY"), wayland = IsSet("WAYLAND_DISPLAY");
    if (!x && !wayland) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    std::string why = x ? "no X server answers at " + Quoted("DISPLAY") : "DISPLAY is not set";
    why += wayland ? ", and no Wayland compositor at " + Quoted("WAYLAND_DISPLAY") : ", and WAYLAND_DISPLAY is not set";
    return why;
}

// On X11 the window surface then goes to the X server directly, without
// OpenGL. Elsewhere the surface needs SDL's accelerated path: on Wayland,
// with the hint, there is no surface (and so no window and no input). The
// hint is read when the first surface is made.
void SetSurfaceHint(const Video& video)
{
    if (video.x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace

bool StartVideo(Target target, Video& video, std::string& problem)
{
    video = {};
    // Another program's window is an X window.
    if (target == Target::Foreign) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A screen saver must leave the system's own idle handling and display
    // power saving alone; SDL would hold them off.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Signals are the layer's (they close the top-level window).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A click that gives one of our windows the focus (a click-to-focus
    // window manager's, on a cover) is input like any other; SDL would
    // drop it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Every window's class on the desktop (WM_CLASS, app_id) is the
    // program's, whatever the executable is called; SDL reads these when
    // its video starts. One the user set stays.
    std::string cls = backend::ProgramClass();
    setenv("SDL_VIDEO_X11_WMCLASS", cls.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", cls.c_str(), 0);
    // On Wayland SDL would emulate a warp of the hidden pointer by locking
    // it: it does so itself as a full-screen window goes (to put the pointer
    // back), and the compositor then finds a lock on a surface without a
    // window (mutter warns of it). Nobody warps it there.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
    // Our windows are borderless and full screen: nothing for libdecor to
    // draw (it would be used on compositors without server-side
    // decorations, GNOME's, where its plugins are installed).
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    // Wayland finds its socket in $XDG_RUNTIME_DIR (unless $WAYLAND_DISPLAY
    // is a full path); without it SDL's Wayland driver cannot connect, and
    // libwayland would say so on standard error: only X11 is tried then.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!asked && !IsSet("XDG_RUNTIME_DIR") && !(wayland && wayland[0] == '/')) {
        if (!IsSet("DISPLAY")) {
            VTRACE(trace::Window, "SDL_Init").Str("warn", "no display").Bool("result", false);
            problem = NoDisplayReason();
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        VTRACE(trace::Window, "SDL_Init").Str("warn", SDL_GetError()).Bool("result", false);
        problem = asked ? std::string("SDL cannot start: ") + SDL_GetError() : NoDisplayReason();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // screen saver then has nothing to do (unless such a driver was asked
    // for by name).
    const char* driver = SDL_GetCurrentVideoDriver();
    bool shows = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    if (!shows && !(driver && asked && std::strcmp(asked, driver) == 0)) {
        VTRACE(trace::Window, "SDL_Init").Str("driver", driver ? driver : "").Str("warn", "no display").Bool("result", false);
        SDL_Quit();
        problem = NoDisplayReason();
        return false;
    }
    video.driver = driver ? driver : "";
    video.x11 = video.driver == "x11";
    video.wayland = video.driver == "wayland";
    SetSurfaceHint(video);
    return true;
}

bool RestartVideo(const Video& video)
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        VTRACE(trace::Window, "SDL_InitSubSystem").Str("warn", SDL_GetError()).Bool("result", false);
        return false;
    }
    SetSurfaceHint(video);
    return true;
}

bool DisplayLost(const Video& video, SDL_Window* window, std::string& reason)
{
    if (!video.wayland || !window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND || !info.info.wl.display) return false;
    if (wl_display_get_error(info.info.wl.display) == 0) return false;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    reason = std::string("the connection to the Wayland compositor \"") + (name && *name ? name : "wayland-0") + "\" broke";
    return true;
}

}  // namespace sdl
