// The SDL driver's monitors: the program's screen is the primary monitor
// (SDL's first display: RandR's primary on X11, the first output on
// Wayland), at (0, 0) for the program; every other monitor gets a black,
// top-most, borderless full-screen window of ours while the program's window
// shows, and the driver follows the monitors as they come, go and change.
#include "platform/backend/monitors.h"
#include "platform/backend/sdl/sdl_driver.h"
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"
#include "platform/user/input.h"

#include <algorithm>

namespace sdl {

namespace {

constexpr int kDefaultRefreshHz = 60;
// How long SDL may take to tell of an output that the compositor has
// announced.
constexpr int64_t kSdlCatchUpUs = 500000;

bool Same(const backend::Rect& a, const backend::Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Same(const std::vector<backend::Rect>& a, const std::vector<backend::Rect>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) { return Same(x, y); });
}

void TraceRects(trace::Event& e, const std::vector<backend::Rect>& rects)
{
    std::string text = "[";
    for (const backend::Rect& r : rects) {
        if (text.size() > 1) text += ",";
        text += "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
                std::to_string(r.bottom - r.top) + "]";
    }
    e.Raw("monitors", text + "]");
}

}  // namespace

// Displays that repeat another's place (mirrored outputs) or show nothing
// get no window.
bool SdlDriver::ReadLayout(std::string& problem)
{
    int displays = SDL_GetNumVideoDisplays();
    int display = m_target == Target::FullScreen ? std::clamp(GetOptions().display, 0, std::max(displays - 1, 0)) : 0;
    SDL_DisplayMode mode{};
    SDL_Rect bounds{};
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        VTRACE(trace::Window, "SDL_GetDesktopDisplayMode").Str("warn", SDL_GetError()).Bool("result", false);
        problem = std::string("the display cannot be read: ") + SDL_GetError();
        return false;
    }
    m_refresh = mode.refresh_rate > 0 ? mode.refresh_rate : kDefaultRefreshHz;
    m_x = bounds.x;
    m_y = bounds.y;
    m_w = mode.w;
    m_h = mode.h;
    m_others.clear();
    std::vector<backend::Rect> taken = {{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h}};
    for (int i = 0; i < displays; i++) {
        SDL_Rect b{};
        if (i == display || SDL_GetDisplayBounds(i, &b) != 0 || b.w <= 0 || b.h <= 0) continue;
        backend::Rect r{b.x, b.y, b.x + b.w, b.y + b.h};
        if (std::any_of(taken.begin(), taken.end(), [&](const backend::Rect& t) { return Same(t, r); })) continue;
        taken.push_back(r);
        m_others.push_back({r.left - m_x, r.top - m_y, r.right - m_x, r.bottom - m_y});
    }
    return true;
}

std::vector<backend::Rect> SdlDriver::SystemMonitors()
{
    if (m_desktop.IsOpen()) return m_desktop.Monitors();
    return m_outputs.Outputs();
}

void SdlDriver::Monitors(std::vector<backend::Rect>& monitors)
{
    if (m_failed) return HeadlessDriver::Monitors(monitors);
    monitors.assign(1, backend::Rect{0, 0, m_w, m_h});
    monitors.insert(monitors.end(), m_others.begin(), m_others.end());
}

void SdlDriver::MakeCovers()
{
    DestroyCovers();
    for (const backend::Rect& r : m_others) MakeCover(r);
}

// SDL places a full-screen window on the display that holds it; above
// others, and out of the task bar.
void SdlDriver::MakeCover(const backend::Rect& r)
{
    Cover c;
    c.rect = r;
    c.window = SDL_CreateWindow(m_title.c_str(), r.left + m_x, r.top + m_y, r.right - r.left, r.bottom - r.top,
                                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP |
                                    SDL_WINDOW_SKIP_TASKBAR);
    if (!c.window) {
        VTRACE(trace::Window, "SDL_CreateWindow").Str("warn", SDL_GetError()).Bool("result", false).Bool("cover", true);
        return;
    }
    c.id = SDL_GetWindowID(c.window);
    SetIcon(c.window);
    PaintCover(c);
    m_covers.push_back(c);
    VTRACE(trace::Window, "SDL_CreateWindow")
        .Int("x", r.left)
        .Int("y", r.top)
        .Int("w", r.right - r.left)
        .Int("h", r.bottom - r.top)
        .Bool("cover", true);
}

// Each window goes before its picture.
void SdlDriver::DestroyCovers()
{
    for (Cover& c : m_covers) SDL_DestroyWindow(c.window);
    m_covers.clear();
}

// On Wayland a picture of our own in shared memory (wayland_surface.h), not
// SDL's window surface.
void SdlDriver::PaintCover(Cover& cover)
{
    if (m_wayland) {
        if (!cover.picture) {
            cover.picture = std::make_shared<WaylandSurface>();
            if (!cover.picture->Attach(cover.window)) cover.picture.reset();
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(cover.window, &w, &h);
        if (cover.picture && cover.picture->ShowBlack(w, h)) return;
    }
    SDL_Surface* s = SDL_GetWindowSurface(cover.window);
    if (!s) return;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_UpdateWindowSurface(cover.window);
}

SdlDriver::Cover* SdlDriver::CoverOf(uint32_t windowId)
{
    for (Cover& c : m_covers)
        if (c.id == windowId) return &c;
    return nullptr;
}

// The system reports a change in several events (the screen, each output
// and controller); the layout read after the first is already the new one,
// and the rest find it unchanged.
void SdlDriver::CheckMonitors()
{
    bool news = m_checkMonitors;
    m_checkMonitors = false;
    news = m_desktop.TakeEvents() || news;
    news = m_outputs.TakeEvents() || news;
    bool waiting = m_sdlCatchesUpBy != 0;
    if (!news && !waiting) return;
    std::vector<backend::Rect> seen = SystemMonitors();
    bool changed = !Same(seen, m_seen);
    if (!changed && !waiting) return;
    if (changed) {
        m_seen = seen;
        TraceLayout(seen);
    }
    if (m_wayland && FollowOutputs()) return;
    Rebuild();
}

void SdlDriver::TraceLayout(const std::vector<backend::Rect>& seen)
{
    if (!trace::On(trace::Window)) return;
    trace::Event e(trace::Window, "MonitorsChanged");
    TraceRects(e, seen);
}

// Wayland: SDL learns of outputs that come (it tells of each), and the
// compositor itself sizes the full-screen windows of outputs whose size
// changes; only a new first output, or one that SDL does not learn of
// within kSdlCatchUpUs, needs SDL's video started again. Outputs keep their
// windows, matched by where they lie; a window whose output went goes.
bool SdlDriver::FollowOutputs()
{
    const std::vector<backend::Rect>& seen = m_seen;
    if (seen.empty() || seen[0].left != m_x || seen[0].top != m_y) return false;
    std::vector<backend::Rect> others;
    for (size_t i = 1; i < seen.size(); i++) {
        backend::Rect r{seen[i].left - m_x, seen[i].top - m_y, seen[i].right - m_x, seen[i].bottom - m_y};
        if (!backend::Empty(r) && !Same(seen[i], seen[0])) others.push_back(r);
    }
    bool shown = m_window != nullptr;
    std::vector<Cover> kept;
    for (Cover& c : m_covers) {
        auto it = std::find_if(others.begin(), others.end(), [&](const backend::Rect& r) { return r.left == c.rect.left && r.top == c.rect.top; });
        if (it == others.end()) {
            SDL_DestroyWindow(c.window);
            continue;
        }
        c.rect = *it;
        kept.push_back(c);
    }
    m_covers = kept;
    bool missing = false;
    for (const backend::Rect& r : others) {
        if (std::any_of(m_covers.begin(), m_covers.end(), [&](const Cover& c) { return c.rect.left == r.left && c.rect.top == r.top; }))
            continue;
        // SDL must know the output, or the window would go elsewhere.
        bool known = false;
        for (int i = 0; i < SDL_GetNumVideoDisplays() && !known; i++) {
            SDL_Rect b{};
            known = SDL_GetDisplayBounds(i, &b) == 0 && b.x == r.left + m_x && b.y == r.top + m_y;
        }
        if (!known) {
            missing = true;
            continue;
        }
        if (shown) MakeCover(r);
    }
    m_others = others;
    if (!missing) {
        m_sdlCatchesUpBy = 0;
        return true;
    }
    if (!m_sdlCatchesUpBy) m_sdlCatchesUpBy = NowMicros() + kSdlCatchUpUs;
    return NowMicros() < m_sdlCatchesUpBy;
}

// SDL reads the displays once, when its video starts: it is started again.
// The windows go first and come back over the new layout; the program's
// screen takes the primary monitor's new size, if it changed, as after any
// change of the window it draws into (WM_DISPLAYCHANGE). The pointer is
// where it was: only a layout that moves it relative to the primary monitor
// makes a movement of it.
void SdlDriver::Rebuild()
{
    bool shown = m_window != nullptr;
    DestroyWindows();
    FreeCursors();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        VTRACE(trace::Window, "SDL_InitSubSystem").Str("warn", SDL_GetError()).Bool("result", false);
        m_others.clear();
        user::RequestEnd();
        return;
    }
    if (m_x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int oldW = m_w, oldH = m_h;
    std::string problem;
    if (!ReadLayout(problem)) {
        m_others.clear();
        user::RequestEnd();
        return;
    }
    m_sdlCatchesUpBy = 0;
    VTRACE(trace::Window, "SDL_VideoRestarted").Int("w", m_w).Int("h", m_h).Int("monitors", static_cast<int>(m_others.size()) + 1);
    if (m_w != oldW || m_h != oldH) ScreenChanged(m_w, m_h);
    if (shown) MakeWindows();
    m_pointerStale = true;
    if (m_shapeSet) {
        const backend::CursorShape* shape = m_shape;
        m_shape = nullptr;
        ShowCursorShape(shape);
    }
}

// The part is clamped to the window; an empty one is the whole window. A
// new size is the screen's new size (WM_DISPLAYCHANGE); a new place makes
// the whole window black again, and the screen is drawn anew there.
backend::Rect SdlDriver::ScreenPart()
{
    int w = m_foreign.Width(), h = m_foreign.Height();
    backend::Rect whole{0, 0, w, h}, part = whole;
    backend::Rect window{};
    if (GetOptions().screenPart && m_desktop.WindowRect(m_foreign.Parent(), window)) {
        part = backend::Intersection(GetOptions().screenPart(window, m_desktop.Monitors()), whole);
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

void SdlDriver::UpdateScreenPart()
{
    backend::Rect part = ScreenPart();
    bool moved = part.left != m_partX || part.top != m_partY;
    bool resized = part.right - part.left != m_w || part.bottom - part.top != m_h;
    if (!moved && !resized) return;
    m_partX = part.left;
    m_partY = part.top;
    if (resized) ScreenChanged(part.right - part.left, part.bottom - part.top);
    ClearForeign();
}

// All of the window black, then all of the screen at the next present.
void SdlDriver::ClearForeign()
{
    if (!m_window) return;
    if (m_present.IsOpen()) {
        m_present.Clear();
    } else if (SDL_Surface* s = SDL_GetWindowSurface(m_window)) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        SDL_UpdateWindowSurface(m_window);
    }
    gdi::MarkDirty({0, 0, m_w, m_h});
}

}  // namespace sdl
