// The monitors and their covers.
#include "platform/backend/sdl/monitor_windows.h"
#include "platform/backend/monitors.h"
#include "platform/trace/trace.h"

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

void TraceLayout(const std::vector<backend::Rect>& seen)
{
    if (!trace::On(trace::Window)) return;
    trace::Event e(trace::Window, "MonitorsChanged");
    std::string text = "[";
    for (const backend::Rect& r : seen) {
        text += text.size() > 1 ? ",[" : "[";
        text += std::to_string(r.left);
        text += ",";
        text += std::to_string(r.top);
        text += ",";
        text += std::to_string(r.right - r.left);
        text += ",";
        text += std::to_string(r.bottom - r.top);
        text += "]";
    }
    e.Raw("monitors", text + "]");
}

}  // namespace

// Displays that repeat another's place (mirrored outputs) or show nothing
// get no window.
bool MonitorWindows::ReadLayout(int display, Layout& layout, std::string& problem)
{
    int displays = SDL_GetNumVideoDisplays();
    display = std::clamp(display, 0, std::max(displays - 1, 0));
    SDL_DisplayMode mode{};
    SDL_Rect bounds{};
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        VTRACE(trace::Window, "SDL_GetDesktopDisplayMode").Str("warn", SDL_GetError()).Bool("result", false);
        problem = std::string("the display cannot be read: ") + SDL_GetError();
        return false;
    }
    layout.refresh = mode.refresh_rate > 0 ? mode.refresh_rate : kDefaultRefreshHz;
    layout.x = bounds.x;
    layout.y = bounds.y;
    layout.Resize(mode.w, mode.h);
    layout.others.clear();
    std::vector<backend::Rect> taken = {{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h}};
    for (int i = 0; i < displays; i++) {
        SDL_Rect b{};
        if (i == display || SDL_GetDisplayBounds(i, &b) != 0 || b.w <= 0 || b.h <= 0) continue;
        backend::Rect r{b.x, b.y, b.x + b.w, b.y + b.h};
        if (std::any_of(taken.begin(), taken.end(), [&](const backend::Rect& t) { return Same(t, r); })) continue;
        taken.push_back(r);
        layout.others.push_back({r.left - layout.x, r.top - layout.y, r.right - layout.x, r.bottom - layout.y});
    }
    return true;
}

void MonitorWindows::Open(const Video& video, X11Desktop& desktop)
{
    m_video = video;
    m_desktop = &desktop;
    if (video.wayland) m_outputs.Open();
    m_seen = SystemMonitors();
}

bool MonitorWindows::ReadX11Layout(Layout& layout)
{
    if (!m_desktop || !m_desktop->IsOpen()) return false;
    std::vector<unsigned long> names;
    m_seen = m_desktop->Monitors(&names);
    m_screenName = 0;
    LayoutOver(m_seen, names, layout);
    return true;
}

// The program's screen stays on its monitor while that one is there, even
// when another becomes the primary: the program's coordinates, and the
// pointer's place in them, then stay as they were. Monitors that repeat
// another's place (mirrored outputs) or show nothing get no cover.
void MonitorWindows::LayoutOver(const std::vector<backend::Rect>& monitors, const std::vector<unsigned long>& names,
                                Layout& layout)
{
    size_t screen = 0;
    for (size_t i = 0; i < monitors.size() && i < names.size(); i++)
        if (m_screenName && names[i] == m_screenName) screen = i;
    if (screen < names.size()) m_screenName = names[screen];
    const backend::Rect& s = monitors[screen];
    layout.x = s.left;
    layout.y = s.top;
    layout.Resize(s.right - s.left, s.bottom - s.top);
    layout.others.clear();
    std::vector<backend::Rect> taken{s};
    for (size_t i = 0; i < monitors.size(); i++) {
        const backend::Rect& r = monitors[i];
        if (i == screen || backend::Empty(r) ||
            std::any_of(taken.begin(), taken.end(), [&](const backend::Rect& t) { return Same(t, r); }))
            continue;
        taken.push_back(r);
        layout.others.push_back({r.left - layout.x, r.top - layout.y, r.right - layout.x, r.bottom - layout.y});
    }
}

void MonitorWindows::Close()
{
    m_outputs.Close();
    m_desktop = nullptr;
}

std::vector<backend::Rect> MonitorWindows::SystemMonitors()
{
    if (m_desktop && m_desktop->IsOpen()) return m_desktop->Monitors();
    return m_outputs.Outputs();
}

void MonitorWindows::MakeCovers(const Layout& layout, const WindowLook& look)
{
    DestroyCovers();
    for (const backend::Rect& r : layout.others) MakeCover(layout, r, look);
}

void MonitorWindows::MakeCover(const Layout& layout, const backend::Rect& r, const WindowLook& look)
{
    Cover c;
    c.rect = r;
    c.window = MakeFullScreenWindow(look.title, {r.left + layout.x, r.top + layout.y, r.right + layout.x, r.bottom + layout.y}, true);
    if (!c.window) {
        VTRACE(trace::Window, "SDL_CreateWindow").Str("warn", SDL_GetError()).Bool("result", false).Bool("cover", true);
        return;
    }
    c.id = SDL_GetWindowID(c.window);
    SetIcon(c.window, look.icon);
    c.picture.Paint(c.window, m_video);
    m_covers.push_back(c);
    VTRACE(trace::Window, "SDL_CreateWindow")
        .Int("x", r.left)
        .Int("y", r.top)
        .Int("w", r.right - r.left)
        .Int("h", r.bottom - r.top)
        .Bool("cover", true);
}

// Each window goes before its picture.
void MonitorWindows::DestroyCovers()
{
    for (Cover& c : m_covers) DestroySdlWindow(c.window);
    m_covers.clear();
}

bool MonitorWindows::CoverOrigin(uint32_t windowId, int& x, int& y) const
{
    for (const Cover& c : m_covers)
        if (c.id == windowId) {
            x = c.rect.left;
            y = c.rect.top;
            return true;
        }
    return false;
}

// A cover that moved or took another size (a window manager's doing) is
// checked against its monitor with the monitors' news.
bool MonitorWindows::TakeWindowEvent(const SDL_WindowEvent& e)
{
    for (Cover& c : m_covers)
        if (c.id == e.windowID) {
            if (e.event == SDL_WINDOWEVENT_EXPOSED || e.event == SDL_WINDOWEVENT_SHOWN || e.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                c.picture.Paint(c.window, m_video);
            if (e.event == SDL_WINDOWEVENT_MOVED || e.event == SDL_WINDOWEVENT_SIZE_CHANGED) m_check = true;
            return true;
        }
    return false;
}

// The system reports a change in several events (the screen, each output
// and controller); the layout read after the first is already the new one,
// and the rest find it unchanged.
bool MonitorWindows::Check(Layout& layout, bool shown, const WindowLook& look, int64_t now, bool* systemNews)
{
    bool news = m_check;
    m_check = false;
    bool randr = m_desktop && m_desktop->TakeEvents();
    if (systemNews) *systemNews = randr;
    news = randr || news;
    if (m_video.x11 && m_desktop && m_desktop->IsOpen()) return news && FollowRandR(layout, shown, look);
    news = m_outputs.TakeEvents() || news;
    bool waiting = m_sdlCatchesUpBy != 0;
    if (!news && !waiting) return false;
    std::vector<backend::Rect> seen = SystemMonitors();
    bool changed = !Same(seen, m_seen);
    if (!changed && !waiting) return false;
    if (changed) {
        m_seen = seen;
        TraceLayout(seen);
    }
    if (m_video.wayland && FollowOutputs(layout, shown, look, now)) return false;
    return true;
}

// X11: what the monitors are is read after their news, every time, and
// compared with what our windows cover, not with an earlier reading: a
// reading taken in the middle of a change is followed by the change's own
// news. Covers whose monitor is there and which lie over it stay; the others
// go, and the monitors without one get one. The program's screen that
// moved or took another size needs its window made anew (true).
bool MonitorWindows::FollowRandR(Layout& layout, bool shown, const WindowLook& look)
{
    std::vector<unsigned long> names;
    std::vector<backend::Rect> seen = m_desktop->Monitors(&names);
    if (seen.empty()) return false;
    bool changed = !Same(seen, m_seen);
    if (changed) {
        m_seen = seen;
        TraceLayout(seen);
    }
    Layout next = layout;
    LayoutOver(seen, names, next);
    if (next.x != layout.x || next.y != layout.y || next.sdlW != layout.sdlW || next.sdlH != layout.sdlH) {
        layout = next;
        return true;
    }
    std::vector<Cover> kept;
    for (Cover& c : m_covers) {
        bool wanted = std::any_of(next.others.begin(), next.others.end(), [&](const backend::Rect& r) { return Same(r, c.rect); });
        if (wanted && InPlace(c, layout)) {
            kept.push_back(c);
            continue;
        }
        VTRACE(trace::Window, "SDL_DestroyWindow")
            .Int("x", c.rect.left)
            .Int("y", c.rect.top)
            .Int("w", c.rect.right - c.rect.left)
            .Int("h", c.rect.bottom - c.rect.top)
            .Bool("cover", true)
            .Str("why", wanted ? "moved" : "gone");
        DestroySdlWindow(c.window);
    }
    m_covers = kept;
    layout.others = next.others;
    if (!shown) return false;
    for (const backend::Rect& r : layout.others)
        if (std::none_of(m_covers.begin(), m_covers.end(), [&](const Cover& c) { return Same(c.rect, r); }))
            MakeCover(layout, r, look);
    return false;
}

bool MonitorWindows::InPlace(const Cover& c, const Layout& layout)
{
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(c.window, &x, &y);
    SDL_GetWindowSize(c.window, &w, &h);
    return x == c.rect.left + layout.x && y == c.rect.top + layout.y && w == c.rect.right - c.rect.left &&
           h == c.rect.bottom - c.rect.top;
}

// Wayland: SDL learns of outputs that come (it tells of each), and the
// compositor itself sizes the full-screen windows of outputs whose size
// changes; only a new first output, or one that SDL does not learn of
// within kSdlCatchUpUs, needs SDL's video started again. Outputs keep their
// windows, matched by where they lie; a window whose output went goes.
bool MonitorWindows::FollowOutputs(Layout& layout, bool shown, const WindowLook& look, int64_t now)
{
    const std::vector<backend::Rect>& seen = m_seen;
    if (seen.empty() || seen[0].left != layout.x || seen[0].top != layout.y) return false;
    std::vector<backend::Rect> others;
    for (size_t i = 1; i < seen.size(); i++) {
        backend::Rect r{seen[i].left - layout.x, seen[i].top - layout.y, seen[i].right - layout.x, seen[i].bottom - layout.y};
        if (!backend::Empty(r) && !Same(seen[i], seen[0])) others.push_back(r);
    }
    std::vector<Cover> kept;
    for (Cover& c : m_covers) {
        auto it = std::find_if(others.begin(), others.end(), [&](const backend::Rect& r) { return r.left == c.rect.left && r.top == c.rect.top; });
        if (it == others.end()) {
            DestroySdlWindow(c.window);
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
            known = SDL_GetDisplayBounds(i, &b) == 0 && b.x == r.left + layout.x && b.y == r.top + layout.y;
        }
        if (!known) {
            missing = true;
            continue;
        }
        if (shown) MakeCover(layout, r, look);
    }
    layout.others = others;
    if (!missing) {
        m_sdlCatchesUpBy = 0;
        return true;
    }
    if (!m_sdlCatchesUpBy) m_sdlCatchesUpBy = now + kSdlCatchUpUs;
    return now < m_sdlCatchesUpBy;
}

}  // namespace sdl
