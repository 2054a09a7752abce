// Pictures for one of SDL's windows on Wayland, in shared memory.
//
// The window's own surface (SDL's) is black: a buffer of zeros, which the
// compositor reads once. The program's pictures go to a surface of ours
// above it (a subsurface, committed on its own and blind to the pointer,
// whose input goes to the window below): SDL asks for a frame callback at
// each of its surface's commits and damages all of it when one comes, so
// pictures committed to that surface would each wake the saver once more
// and have the compositor draw the whole window anew.
//
// Before the window first shows, its surface takes its size from a
// viewport of ours: SDL sets the window geometry, and commits it, before
// any buffer is there (and again as the window goes), and the compositor
// must never find it larger than the surface (mutter warns of that and
// means to end such clients).
//
// A picture's buffer belongs to the compositor from its commit until it
// says it is done with it (wl_buffer.release), or, once the compositor has
// long finished drawing from it, until it is given back with the next
// picture in it: a few buffers take turns when pictures come fast.
// Each remembers what changed since it was last shown, and is brought up to
// date from the program's screen when its turn comes; each picture tells
// the compositor only the rectangles that changed.
#include "platform/backend/sdl/wayland_surface.h"
#include "platform/backend/display_scale.h"
#include "platform/backend/monitors.h"
#include "platform/trace/trace.h"

#include "viewporter-client.h"

#include <SDL_syswm.h>
#include <wayland-client.h>
// Xlib's macro (through SDL_syswm.h) would clash with the trace's Bool().
#undef Bool

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace sdl {

namespace {

// Buffers in turn at most, when pictures come at the display's pace (one is
// enough at a timer's); the third for a compositor that holds one a while.
constexpr size_t kMaxBuffers = 3;
// Rectangles a buffer remembers before it takes the whole picture anew.
constexpr size_t kMaxMissed = 32;
// A picture the compositor still holds this long after it was shown has
// been drawn from long since: the next picture is drawn into it and given
// back (see Present).
constexpr auto kReuseAfter = std::chrono::milliseconds(50);

struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;  // NULL for a black one that is never written
    size_t bytes = 0;
    int w = 0, h = 0;
    bool busy = false;                  // the compositor has it
    std::chrono::steady_clock::time_point shownAt;
    bool stale = true;                  // all of it must be copied
    std::vector<backend::Rect> missed;  // what changed since it was shown
};

void OnRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

const wl_buffer_listener kBuffer = {OnRelease};

struct Globals {
    wl_shm* shm = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wp_viewporter* viewporter = nullptr;
};

// The surfaces we make take a scale for their buffers since version 3.
constexpr uint32_t kCompositorVersion = 4;

template <typename T>
void Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, T*& out, uint32_t version = 1)
{
    if (!out) out = static_cast<T*>(wl_registry_bind(registry, name, interface, version));
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0) Bind(registry, name, &wl_shm_interface, g->shm);
    else if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        Bind(registry, name, &wl_compositor_interface, g->compositor, std::min(version, kCompositorVersion));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) Bind(registry, name, &wl_subcompositor_interface, g->subcompositor);
    else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) Bind(registry, name, &wp_viewporter_interface, g->viewporter);
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

void Destroy(Buffer& b)
{
    if (b.buffer) wl_buffer_destroy(b.buffer);
    if (b.pixels) munmap(b.pixels, b.bytes);
    b.buffer = nullptr;
    b.pixels = nullptr;
}

}  // namespace

struct WaylandSurface::State {
    ~State();

    wl_display* display = nullptr;
    SDL_Window* window = nullptr;
    wl_surface* windowSurface = nullptr;  // SDL's
    wl_event_queue* queue = nullptr;      // ours: the buffers' events, the registry's, the subsurface's
    Globals g;
    wp_viewport* viewport = nullptr;  // on SDL's surface: its size
    int viewW = 0, viewH = 0;
    std::unique_ptr<Buffer> black;     // SDL's surface's
    bool shown = false;                // SDL's surface has its black
    wl_surface* surface = nullptr;     // the pictures': ours, or SDL's where there is no other
    wl_subsurface* subsurface = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers;
    std::vector<backend::Rect> pending;  // changed, not yet shown (no buffer was free)
    // A present's rectangles, kept from one to the next so that a tick
    // allocates nothing.
    std::vector<backend::Rect> damage, toShow;

    // A buffer of w × h XRGB pixels (the screen's own layout), zero
    // (black) as a new file reads; mapped when it is to be written.
    std::unique_ptr<Buffer> Make(int w, int h, bool mapped)
    {
        auto b = std::make_unique<Buffer>();
        b->w = w;
        b->h = h;
        b->bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        int fd = memfd_create("vistrane-screen", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        bool ok = ftruncate(fd, static_cast<off_t>(b->bytes)) == 0;
        if (ok && mapped) {
            void* p = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            ok = p != MAP_FAILED;
            if (ok) b->pixels = static_cast<uint32_t*>(p);
        }
        if (ok) {
            wl_shm_pool* pool = wl_shm_create_pool(g.shm, fd, static_cast<int32_t>(b->bytes));
            b->buffer = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
            wl_shm_pool_destroy(pool);
            wl_buffer_add_listener(b->buffer, &kBuffer, b.get());
        }
        close(fd);
        if (!ok || !b->buffer) {
            Destroy(*b);
            return nullptr;
        }
        return b;
    }

    // The compositor's news of the buffers that has been read already (the
    // driver's wait reads the connection, for every queue, whenever the
    // compositor sent something), without a system call.
    void TakeReleases()
    {
        if (!wl_display_get_error(display)) wl_display_dispatch_queue_pending(display, queue);
    }

    void DropBuffers()
    {
        for (auto& b : buffers) Destroy(*b);
        buffers.clear();
    }

    // The damage is in the buffer's pixels; the surface's are bufferScale
    // times larger, rounded outwards. The buffer's scale is set with each
    // picture (SDL sets its own on its surface, where the pictures go when
    // there is no other, when the window changes size).
    void Show(Buffer& b, const std::vector<backend::Rect>& damage, int bufferScale = 1)
    {
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
            wl_surface_set_buffer_scale(surface, bufferScale);
        wl_surface_attach(surface, b.buffer, 0, 0);
        for (const backend::Rect& r : damage) {
            int l = r.left / bufferScale, t = r.top / bufferScale;
            int rr = (r.right + bufferScale - 1) / bufferScale, bb = (r.bottom + bufferScale - 1) / bufferScale;
            wl_surface_damage(surface, l, t, rr - l, bb - t);
        }
        wl_surface_commit(surface);
        wl_display_flush(display);
        b.busy = true;
        b.shownAt = std::chrono::steady_clock::now();
    }

    // The window's own surface: w × h (its viewport), all black. The
    // compositor may hold the buffer still: black it stays, shown again.
    bool ShowWindowBlack(int w, int h)
    {
        if (viewport && (w != viewW || h != viewH)) wp_viewport_set_destination(viewport, w, h);
        viewW = w;
        viewH = h;
        if (!black || black->w != w || black->h != h) {
            if (black) Destroy(*black);
            black = Make(w, h, false);
            if (!black) return false;
        }
        SetOpaque(w, h);
        wl_surface_attach(windowSurface, black->buffer, 0, 0);
        wl_surface_damage(windowSurface, 0, 0, w, h);
        wl_surface_commit(windowSurface);
        wl_display_flush(display);
        shown = true;
        return true;
    }

    // Opaque all over, w × h.
    void SetOpaque(int w, int h)
    {
        if (!g.compositor) return;
        wl_region* region = wl_compositor_create_region(g.compositor);
        wl_region_add(region, 0, 0, w, h);
        wl_surface_set_opaque_region(windowSurface, region);
        wl_region_destroy(region);
    }
};

WaylandSurface::WaylandSurface() = default;
WaylandSurface::~WaylandSurface() = default;

WaylandSurface::State::~State()
{
    DropBuffers();
    if (black) Destroy(*black);
    if (subsurface) wl_subsurface_destroy(subsurface);
    if (surface && surface != windowSurface) wl_surface_destroy(surface);
    if (viewport) wp_viewport_destroy(viewport);
    if (g.viewporter) wp_viewporter_destroy(g.viewporter);
    if (g.subcompositor) wl_subcompositor_destroy(g.subcompositor);
    if (g.compositor) wl_compositor_destroy(g.compositor);
    if (g.shm) wl_shm_destroy(g.shm);
    if (queue) wl_event_queue_destroy(queue);
}

// The registry and all of ours live on a queue of our own, so that none of
// this dispatches SDL's events, nor SDL ours. SDL makes no viewport of its
// own for a full-screen window of the desktop's size (only to emulate
// another video mode, or for a fractional scale with high DPI asked for),
// so ours is the surface's only one.
bool WaylandSurface::Attach(SDL_Window* window, bool pictures)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    bool wayland = window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND;
    auto s = std::make_unique<State>();
    if (wayland) {
        s->display = info.info.wl.display;
        s->window = window;
        s->windowSurface = s->surface = info.info.wl.surface;
        s->queue = wl_display_create_queue(s->display);
        wl_registry* registry = wl_display_get_registry(s->display);
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry), s->queue);
        wl_registry_add_listener(registry, &kRegistry, &s->g);
        wl_display_roundtrip_queue(s->display, s->queue);
        wl_registry_destroy(registry);
    }
    if (wayland && s->g.shm) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (s->g.viewporter) {
            s->viewport = wp_viewporter_get_viewport(s->g.viewporter, s->windowSurface);
            wp_viewport_set_destination(s->viewport, w, h);
            s->viewW = w;
            s->viewH = h;
        }
        if (pictures && s->g.compositor && s->g.subcompositor) {
            s->surface = wl_compositor_create_surface(s->g.compositor);
            s->subsurface = wl_subcompositor_get_subsurface(s->g.subcompositor, s->surface, s->windowSurface);
            wl_subsurface_set_position(s->subsurface, 0, 0);
            wl_subsurface_set_desync(s->subsurface);
            wl_region* none = wl_compositor_create_region(s->g.compositor);
            wl_surface_set_input_region(s->surface, none);
            wl_region_destroy(none);
            wl_surface_commit(s->surface);
        }
        wl_display_flush(s->display);
        m_state = std::move(s);
    } else if (wayland) {
        VTRACE(trace::Window, "WaylandSurface").Str("warn", "no shared memory").Bool("result", false);
    }
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN)) return m_state != nullptr;
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(window);
    if (m_state) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        m_state->ShowWindowBlack(std::max(w, 1), std::max(h, 1));
    }
    return m_state != nullptr;
}

bool WaylandSurface::ShowBlack(int w, int h)
{
    if (!m_state || w <= 0 || h <= 0) return false;
    return m_state->ShowWindowBlack(w, h);
}

// The buffers hold the device's pixels; what changed is remembered in the
// picture's, and enlarged as it is copied.
bool WaylandSurface::Present(const uint32_t* pixels, int stride, int w, int h, const backend::Rect* rects, int count,
                             const Scaled& scaled)
{
    const int f = std::max(scaled.factor, 1);
    const int bw = scaled.w > 0 ? scaled.w : w * f, bh = scaled.h > 0 ? scaled.h : h * f;
    if (!m_state || w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return false;
    State& s = *m_state;
    s.TakeReleases();
    // The window shows once its own surface has a buffer, and has the
    // window's size.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(s.window, &ww, &wh);
    if (!s.shown || ww != s.viewW || wh != s.viewH) s.ShowWindowBlack(std::max(ww, 1), std::max(wh, 1));
    if (!s.buffers.empty() && (s.buffers[0]->w != bw || s.buffers[0]->h != bh)) {
        s.DropBuffers();
        s.pending.clear();
    }
    std::vector<backend::Rect>& damage = s.damage;
    damage.assign(s.pending.begin(), s.pending.end());
    damage.insert(damage.end(), rects, rects + count);
    // A buffer that the compositor gave back, else the one it shows, once
    // it has drawn from it: a compositor that keeps a buffer until another
    // replaces it (mutter, kwin, sway with its software renderer) sends
    // nothing for the same buffer given back, where a new one would wake
    // the saver once more with the old one's release. At a timer's pace
    // the one shown is always that old; at the display's pace (fast mode)
    // the buffers take turns.
    auto free = std::find_if(s.buffers.begin(), s.buffers.end(), [](const auto& b) { return !b->busy; });
    Buffer* b = free != s.buffers.end() ? free->get() : nullptr;
    if (!b) {
        auto shown = std::max_element(s.buffers.begin(), s.buffers.end(), [](const auto& x, const auto& y) { return x->shownAt < y->shownAt; });
        if (shown != s.buffers.end() && std::chrono::steady_clock::now() - (*shown)->shownAt >= kReuseAfter) b = shown->get();
    }
    if (!b && s.buffers.size() < kMaxBuffers) {
        auto made = s.Make(bw, bh, true);
        if (made) {
            s.buffers.push_back(std::move(made));
            b = s.buffers.back().get();
        }
    }
    // The part of the picture that the buffers hold.
    const backend::Rect picture{0, 0, std::min(w, bw / f), std::min(h, bh / f)};
    if (!b) {
        // All of them are the compositor's: these changes go with the next.
        s.pending = damage;
        if (s.pending.size() > kMaxMissed) s.pending.assign(1, picture);
        return false;
    }
    if (b->stale) {
        b->missed.assign(1, picture);
        b->stale = false;
    }
    b->missed.insert(b->missed.end(), damage.begin(), damage.end());
    for (const backend::Rect& r : b->missed) {
        backend::Rect c = backend::Intersection(r, picture);
        if (backend::Empty(c)) continue;
        backend::ScalePixels(pixels + static_cast<size_t>(c.top) * static_cast<size_t>(stride) + c.left, static_cast<size_t>(stride),
                             c.right - c.left, c.bottom - c.top, f,
                             b->pixels + static_cast<size_t>(c.top) * static_cast<size_t>(f) * static_cast<size_t>(bw) +
                                 static_cast<size_t>(c.left) * static_cast<size_t>(f),
                             static_cast<size_t>(bw));
    }
    b->missed.clear();
    for (auto& other : s.buffers) {
        if (other.get() == b || other->stale) continue;
        other->missed.insert(other->missed.end(), damage.begin(), damage.end());
        if (other->missed.size() > kMaxMissed) {
            other->missed.clear();
            other->stale = true;
        }
    }
    s.pending.clear();
    std::vector<backend::Rect>& shown = s.toShow;
    shown.clear();
    for (const backend::Rect& r : damage) {
        backend::Rect c = backend::Intersection(r, picture);
        if (!backend::Empty(c)) shown.push_back(backend::ScaleRect(c, f));
    }
    s.Show(*b, shown, std::max(scaled.bufferScale, 1));
    return true;
}

}  // namespace sdl
