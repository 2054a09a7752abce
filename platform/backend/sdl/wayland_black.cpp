// Black over one of SDL's windows on Wayland, without OpenGL.
#include "platform/backend/sdl/wayland_black.h"
#include "platform/trace/trace.h"

#include <SDL_syswm.h>
#include <wayland-client.h>
// Xlib's macro (through SDL_syswm.h) would clash with the trace's Bool().
#undef Bool

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace sdl {

namespace {

// The registry lives on a queue of our own, so that binding the shared
// memory dispatches none of SDL's events.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto** shm = static_cast<wl_shm**>(data);
    if (!*shm && std::strcmp(interface, wl_shm_interface.name) == 0)
        *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

// A picture of w × h black pixels (XRGB, all zero) in shared memory.
wl_buffer* BlackBuffer(wl_shm* shm, int w, int h)
{
    size_t stride = static_cast<size_t>(w) * 4, size = stride * static_cast<size_t>(h);
    int fd = memfd_create("vistrane-black", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    wl_buffer* buffer = nullptr;
    // A new file reads as zeros: black, without writing a byte.
    if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
        buffer = wl_shm_pool_create_buffer(pool, 0, w, h, static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
    }
    close(fd);
    return buffer;
}

}  // namespace

bool WaylandBlack::Show(SDL_Window* window, int w, int h)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || w <= 0 || h <= 0 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    wl_display* display = info.info.wl.display;
    wl_surface* surface = info.info.wl.surface;
    if (!m_shm) {
        auto* queue = wl_display_create_queue(display);
        wl_registry* registry = wl_display_get_registry(display);
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry), queue);
        wl_shm* shm = nullptr;
        wl_registry_add_listener(registry, &kRegistry, &shm);
        wl_display_roundtrip_queue(display, queue);
        wl_registry_destroy(registry);
        m_queue = queue;
        m_shm = shm;
        if (!m_shm) {
            VTRACE(trace::Window, "WaylandBlack").Str("warn", "no shared memory").Bool("result", false);
            return false;
        }
    }
    if (!m_buffer || w != m_w || h != m_h) {
        if (m_buffer) wl_buffer_destroy(static_cast<wl_buffer*>(m_buffer));
        m_buffer = BlackBuffer(static_cast<wl_shm*>(m_shm), w, h);
        m_w = w;
        m_h = h;
        if (!m_buffer) return false;
    }
    wl_surface_attach(surface, static_cast<wl_buffer*>(m_buffer), 0, 0);
    wl_surface_damage(surface, 0, 0, w, h);
    wl_surface_commit(surface);
    wl_display_flush(display);
    return true;
}

void WaylandBlack::Release()
{
    if (m_buffer) wl_buffer_destroy(static_cast<wl_buffer*>(m_buffer));
    if (m_shm) wl_shm_destroy(static_cast<wl_shm*>(m_shm));
    if (m_queue) wl_event_queue_destroy(static_cast<wl_event_queue*>(m_queue));
    m_buffer = m_shm = m_queue = nullptr;
    m_w = m_h = 0;
}

}  // namespace sdl
