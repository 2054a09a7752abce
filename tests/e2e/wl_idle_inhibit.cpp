// A player for the idle watcher's tests on Wayland: a small window (an
// xdg_toplevel with a grey buffer) that holds the compositor's idle
// inhibitor (zwp_idle_inhibit_manager_v1) on its surface, as a video
// player does while it plays. Commands on standard input, one a line:
//
//   release     destroys the inhibitor ("released" follows)
//   inhibit     makes a new one ("inhibiting" follows)
//   (the end)   disconnects, as a player that ends or crashes
//
// "inhibiting" comes first, once the window has its first buffer and the
// inhibitor is made (each line after a round trip to the compositor). The
// window answers the compositor's pings, so that it never counts as hung.
// Usage: wl_idle_inhibit
#include "idle-inhibit-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Maps a small grey window, attaches an idle inhibitor to its surface, then serves two event
// sources in one poll loop: the Wayland socket and the commands on standard input. The setup
// follows the order xdg-shell demands: a commit without a buffer, the wait for g_configured, then
// the buffer. After that the inhibitor pointer in main is the whole state, null while released,
// and it decides which command is accepted. Leaving the loop frees the client's objects and closes
// the connection.
constexpr int kWidth = 320, kHeight = 240;
constexpr uint32_t kGrey = 0xff808080;

struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwp_idle_inhibit_manager_v1* inhibitManager = nullptr;
};

// Set by OnSurfaceConfigure and awaited by main, as xdg-shell makes it an error to attach a buffer
// before the first configure is acknowledged.
bool g_configured = false;

// Runs only when main dispatches events, which is why the command loop watches the display as well
// as standard input.
void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBase = {OnPing};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        g->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        g->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        g->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        // Added at the bind, so that no ping can be dispatched without a handler.
        xdg_wm_base_add_listener(g->wmBase, &kWmBase, nullptr);
    } else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        g->inhibitManager = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

void OnSurfaceConfigure(void*, xdg_surface* surface, uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    g_configured = true;
}
const xdg_surface_listener kXdgSurface = {OnSurfaceConfigure};

void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
// A request to close is ignored: the window stays until standard input ends.
void OnToplevelClose(void*, xdg_toplevel*) {}
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
// With xdg_wm_base bound at version 1 the last two events are not sent; their handlers just fill
// the slots.
const xdg_toplevel_listener kToplevel = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                         OnToplevelCapabilities};

// Returns a buffer backed by an anonymous memory file, or null when the file or its mapping cannot
// be made.
wl_buffer* GreyBuffer(wl_shm* shm)
{
    // 320 pixels of 4 bytes make a row of 1280 bytes, and 240 rows make 307200.
    const int stride = kWidth * 4, size = stride * kHeight;
    int fd = memfd_create("wl_idle_inhibit", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    for (int i = 0; i < kWidth * kHeight; ++i) static_cast<uint32_t*>(pixels)[i] = kGrey;
    // The pixels live in the file, not in this mapping, so the compositor still sees them through
    // the descriptor.
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland has duplicated the descriptor for
    // its message, so both can go at once.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void Say(const char* what)
{
    std::printf("%s\n", what);
    // Output to a pipe is block buffered; without the flush a test waiting for the line would
    // hang.
    std::fflush(stdout);
}

}  // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wl_idle_inhibit: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &g);
    wl_display_roundtrip(display);
    if (!g.compositor || !g.shm || !g.wmBase || !g.inhibitManager) {
        std::fprintf(stderr, "wl_idle_inhibit: the compositor lacks %s\n",
                     !g.inhibitManager ? "zwp_idle_inhibit_manager_v1" : "wl_compositor, wl_shm or xdg_wm_base");
        return 1;
    }

    wl_surface* surface = wl_compositor_create_surface(g.compositor);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(g.wmBase, surface);
    xdg_surface_add_listener(xdgSurface, &kXdgSurface, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevel, nullptr);
    xdg_toplevel_set_title(toplevel, "idle-inhibit test player");
    xdg_toplevel_set_app_id(toplevel, "wl_idle_inhibit");
    // This first commit carries no buffer; it asks the compositor for the configure event that the
    // loop below waits for.
    wl_surface_commit(surface);
    while (!g_configured)
        if (wl_display_dispatch(display) < 0) {
            std::fprintf(stderr, "wl_idle_inhibit: the connection broke before the window was configured\n");
            return 1;
        }
    wl_buffer* buffer = GreyBuffer(g.shm);
    if (!buffer) {
        std::fprintf(stderr, "wl_idle_inhibit: no shared-memory buffer: %s\n", std::strerror(errno));
        return 1;
    }
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(surface);

    zwp_idle_inhibitor_v1* inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(g.inhibitManager, surface);
    // Once this returns, the compositor has handled both the commit with the buffer and the new
    // inhibitor, so the line that follows is true.
    if (wl_display_roundtrip(display) < 0) return 1;
    Say("inhibiting");

    // Input read but not yet ended by a newline; one read may bring part of a line or several
    // lines.
    std::string pending;
    for (;;) {
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        // Sends queued requests, such as a pong, before the sleep in poll; otherwise they could
        // wait until the next command.
        wl_display_flush(display);
        pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            wl_display_cancel_read(display);
            return 1;
        }
        // A successful prepare_read must be matched by exactly one read_events or cancel_read. An
        // interrupted poll leaves no events set and so takes the cancel branch.
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(display) < 0) return 1;
        } else {
            wl_display_cancel_read(display);
        }
        // read_events only queues the events; the handlers, OnPing among them, run here.
        if (wl_display_dispatch_pending(display) < 0) {
            std::fprintf(stderr, "wl_idle_inhibit: the connection broke\n");
            return 1;
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) return 1;
        // A closed pipe may report POLLHUP without POLLIN; it must still reach the read, whose 0
        // ends the loop.
        if (!(fds[1].revents & (POLLIN | POLLHUP))) continue;
        char chunk[256];
        ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        // A last line without a newline is dropped here, not carried out.
        if (n <= 0) break;
        pending.append(chunk, static_cast<size_t>(n));
        // With "release\ninh" pending, end is 7: the line is "release", 8 characters are erased,
        // and "inh" stays for the next read.
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::string line = pending.substr(0, end);
            if (line == "release" && inhibitor) {
                zwp_idle_inhibitor_v1_destroy(inhibitor);
                // Null marks the released state: a second release then falls through to the error
                // message with no reply on standard output, and the cleanup skips it.
                inhibitor = nullptr;
                if (wl_display_roundtrip(display) < 0) return 1;
                Say("released");
            } else if (line == "inhibit" && !inhibitor) {
                inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(g.inhibitManager, surface);
                if (wl_display_roundtrip(display) < 0) return 1;
                Say("inhibiting");
            } else if (!line.empty()) {
                std::fprintf(stderr, "wl_idle_inhibit: not a command now: %s\n", line.c_str());
            }
        }
    }
    // The end: the connection goes, and with it the inhibitor, as when a
    // player ends (the objects are let go of on this side only).
    auto forget = [](void* proxy) {
        // Frees the client's proxy without sending a destroy request; the inhibitor may be null
        // after a release.
        if (proxy) wl_proxy_destroy(static_cast<wl_proxy*>(proxy));
    };
    for (void* proxy : std::initializer_list<void*>{inhibitor, toplevel, xdgSurface, surface, buffer,
                                                     g.inhibitManager, g.wmBase, g.shm, g.compositor, registry})
        forget(proxy);
    // Comes last, since the proxies belong to the display; closing the socket makes the compositor
    // drop what this client still held.
    wl_display_disconnect(display);
    return 0;
}
