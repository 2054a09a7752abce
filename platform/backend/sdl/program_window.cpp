// The program's window.
#include "platform/backend/sdl/program_window.h"
#include "platform/backend/monitors.h"
#include "platform/trace/trace.h"

#include <cstring>

namespace sdl {

namespace {

bool IsWayland()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "wayland") == 0;
}

}  // namespace

// Full screen: a borderless window over the program's monitor, at its pixel
// size; it is made after the covers, so that it has the keyboard where the
// newest window gets it. Window: an ordinary one. Foreign: SDL takes our
// child inside the other program's window, and SDL's own connection then
// takes nothing of the child's input, whatever SDL chose.
bool ProgramWindow::Make(Target target, const Layout& layout, const WindowLook& look)
{
    unsigned long child = 0;
    switch (target) {
    case Target::FullScreen:
        m_window = MakeFullScreenWindow(look.title, {layout.x, layout.y, layout.x + layout.sdlW, layout.y + layout.sdlH}, false);
        break;
    case Target::Window: {
        const std::string& title = GetOptions().title.empty() ? look.title : GetOptions().title;
        m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, layout.sdlW, layout.sdlH,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        break;
    }
    case Target::Foreign:
        child = m_foreign.MakeChild();
        if (child) m_window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(child));
        break;
    }
    if (!m_window) {
        VTRACE(trace::Window, "SDL_CreateWindow").Str("warn", SDL_GetError()).Bool("result", false);
        return false;
    }
    m_connection = SdlConnectionOf(m_window);
    if (target == Target::Foreign) SelectStructureOnly(m_connection, child);
    else SetIcon(m_window, look.icon);
    // On Wayland a raise asks for an activation that the compositor grants
    // to nobody who has no input event to show for it (kwin refuses it;
    // mutter lets the window ask for attention, or, with a window not yet
    // shown, fails an assertion); the newest window gets the keyboard there
    // anyway.
    if (target == Target::FullScreen && !IsWayland()) SDL_RaiseWindow(m_window);
    return true;
}

void ProgramWindow::Destroy()
{
    if (m_window) DestroySdlWindow(m_window);
    m_window = nullptr;
    m_connection = {};
    m_foreign.DestroyChild();
}

void ProgramWindow::Lost()
{
    if (m_window) DestroySdlWindow(m_window);
    m_window = nullptr;
    m_connection = {};
}

bool ProgramWindow::OpenForeign(unsigned long window, std::string& problem) { return m_foreign.Open(window, problem); }

backend::Rect ProgramWindow::StartForeign(X11Desktop& desktop)
{
    backend::Rect part = ScreenPart(desktop);
    m_partX = part.left;
    m_partY = part.top;
    return part;
}

backend::Rect ProgramWindow::ScreenPart(X11Desktop& desktop)
{
    int w = m_foreign.Width(), h = m_foreign.Height();
    backend::Rect whole{0, 0, w, h}, part = whole;
    backend::Rect window{};
    if (GetOptions().screenPart && desktop.WindowRect(m_foreign.Parent(), window)) {
        part = backend::Intersection(GetOptions().screenPart(window, desktop.Monitors()), whole);
        if (backend::Empty(part)) part = whole;
    }
    VTRACE(trace::Window, "ScreenPart")
        .Int("x", part.left)
        .Int("y", part.top)
        .Int("w", part.right - part.left)
        .Int("h", part.bottom - part.top)
        .Int("windowX", window.left)
        .Int("windowY", window.top)
        .Int("windowW", w)
        .Int("windowH", h);
    return part;
}

// A new size is the screen's new size (WM_DISPLAYCHANGE); a new place makes
// the whole window black again, and the screen is drawn anew there.
ProgramWindow::ForeignNews ProgramWindow::TakeForeignEvents(X11Desktop& desktop, int w, int h)
{
    ForeignNews news;
    ForeignWindow::Changes c = m_foreign.TakeEvents();
    if (c.gone) {
        news.gone = true;
        return news;
    }
    bool monitors = desktop.TakeEvents();
    if (GetOptions().screenPart && desktop.IsOpen() && (c.moved || c.resized || monitors)) {
        backend::Rect part = ScreenPart(desktop);
        bool moved = part.left != m_partX || part.top != m_partY;
        bool resized = part.right - part.left != w || part.bottom - part.top != h;
        if (!moved && !resized) return news;
        m_partX = part.left;
        m_partY = part.top;
        news.resized = resized;
        news.w = part.right - part.left;
        news.h = part.bottom - part.top;
        news.clear = true;
    } else if (c.resized) {
        news.resized = true;
        news.w = m_foreign.Width();
        news.h = m_foreign.Height();
    }
    return news;
}

void SetIcon(SDL_Window* window, const backend::IconImage* icon)
{
    if (!icon || icon->width <= 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->argb.data()), icon->width, icon->height,
                                                        32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
}

// SDL places a full-screen window on the display that holds it. On X11 the
// window is made at the monitor's place and size and shown full screen in
// the window manager's terms alone (AddFullScreenState): SDL's own
// full-screen mode would cost about 100 ms at each window's creation and
// again at its destruction. On Wayland it is made hidden and not yet full
// screen: its pictures take its surface before the compositor first sees
// it, make it full screen and show it (wayland_surface.h).
SDL_Window* MakeFullScreenWindow(const std::string& title, const backend::Rect& r, bool cover)
{
    Uint32 flags = SDL_WINDOW_BORDERLESS;
    if (cover) flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool x11 = driver && std::strcmp(driver, "x11") == 0;
    flags |= x11 || IsWayland() ? SDL_WINDOW_HIDDEN : SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SHOWN;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    if (window && x11) {
        AddFullScreenState(window);
        SDL_ShowWindow(window);
    }
    return window;
}

void DestroySdlWindow(SDL_Window* window) { SDL_DestroyWindow(window); }

}  // namespace sdl
