// Idleness from the Wayland compositor (wayland_idle.h).
#include "tools/vistrane-idle/wayland_idle.h"

#include "ext-idle-notify-v1-client.h"
#include "idle-client.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace idle {

namespace {

// Filled by OnGlobal during the first roundtrip, then copied into WaylandIdle, which destroys the
// objects.
struct Globals {
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* g = static_cast<Globals*>(data);
    // The first seat announced is kept; a second one would otherwise replace it and leave its
    // proxy behind.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        g->notifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        g->kdeIdle = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}

// It does nothing, yet must be there: libwayland aborts on an event whose listener entry is null.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

class WaylandIdle final : public IdleSource {
public:
    // Needs a seat and one of the two idle objects, and takes over the display and all in g. The
    // listeners are given this, so the object must stay at its address.
    WaylandIdle(wl_display* display, Globals g, uint32_t timeoutMs) : display_(display), g_(g)
    {
        if (g_.notifier) {
            notification_ = ext_idle_notifier_v1_get_idle_notification(g_.notifier, timeoutMs, g_.seat);
            ext_idle_notification_v1_add_listener(notification_, &kExtListener, this);
        } else {
            kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(g_.kdeIdle, g_.seat, timeoutMs);
            org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &kKdeListener, this);
        }
    }

    ~WaylandIdle() override
    {
        // The notification goes before the object that made it, and the connection last, since
        // destroying a proxy still uses it. The flush sends the requests queued by these calls.
        if (notification_) ext_idle_notification_v1_destroy(notification_);
        if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
        if (g_.notifier) ext_idle_notifier_v1_destroy(g_.notifier);
        if (g_.kdeIdle) org_kde_kwin_idle_destroy(g_.kdeIdle);
        wl_seat_destroy(g_.seat);
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }

    const char* Name() const override { return g_.notifier ? "ext-idle-notify-v1" : "org_kde_kwin_idle"; }
    int Fd() const override { return wl_display_get_fd(display_); }

    // wl_display_prepare_read refuses while events are queued, so those are dispatched first.
    // Success announces a read, which Dispatch() must finish or cancel. -1 means that this source
    // needs no wake-up of its own.
    int Prepare() override
    {
        while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
        reading_ = true;
        wl_display_flush(display_);
        return -1;
    }

    bool Dispatch(bool readable) override
    {
        if (reading_) {
            reading_ = false;
            if (readable) {
                // This just moves events from the socket to the queue; the listeners, and so
                // onChange, run in wl_display_dispatch_pending below.
                if (wl_display_read_events(display_) < 0) return false;
            } else {
                wl_display_cancel_read(display_);
            }
        }
        return wl_display_dispatch_pending(display_) >= 0 && wl_display_get_error(display_) == 0;
    }

private:
    static void Changed(void* data, bool idle)
    {
        auto* self = static_cast<WaylandIdle*>(data);
        // onChange is still unset while ConnectWaylandIdle makes its second roundtrip, which may
        // dispatch events already.
        if (self->onChange) self->onChange(idle);
    }
    static void ExtIdled(void* data, ext_idle_notification_v1*) { Changed(data, true); }
    static void ExtResumed(void* data, ext_idle_notification_v1*) { Changed(data, false); }
    static void KdeIdle(void* data, org_kde_kwin_idle_timeout*) { Changed(data, true); }
    static void KdeResumed(void* data, org_kde_kwin_idle_timeout*) { Changed(data, false); }
    // The entries stand in the protocol's order of events. libwayland keeps the pointer and not a
    // copy, hence static storage.
    static constexpr ext_idle_notification_v1_listener kExtListener = {ExtIdled, ExtResumed};
    static constexpr org_kde_kwin_idle_timeout_listener kKdeListener = {KdeIdle, KdeResumed};

    wl_display* display_;
    Globals g_;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    bool reading_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> ConnectWaylandIdle(int timeoutSeconds, std::string* why)
{
    // Without WAYLAND_DISPLAY the library would try "wayland-0", which on
    // an X11 session may be another session's compositor.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* socket = std::getenv("WAYLAND_SOCKET");
    // WAYLAND_SOCKET, a connected descriptor inherited from the parent, is enough by itself:
    // wl_display_connect takes it before any display name.
    if ((!name || !*name) && (!socket || !*socket)) {
        *why = "no Wayland display (WAYLAND_DISPLAY is not set)";
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        *why = std::string("cannot connect to the Wayland display: ") + std::strerror(errno);
        return nullptr;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &g);
    // When this returns, the compositor's globals have been announced and OnGlobal has run for
    // each. The registry goes right after, as its listener points at the local g.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    if (!g.seat || (!g.notifier && !g.kdeIdle)) {
        *why = !g.seat ? "the Wayland compositor has no seat"
                       : "the Wayland compositor offers neither ext-idle-notify-v1 nor org_kde_kwin_idle";
        if (g.seat) wl_seat_destroy(g.seat);
        wl_display_disconnect(display);
        return nullptr;
    }
    // With both on offer ext-idle-notify-v1 wins. The constructor and Name() choose by g.notifier,
    // so the other would stay bound without use.
    if (g.notifier && g.kdeIdle) {
        org_kde_kwin_idle_destroy(g.kdeIdle);
        g.kdeIdle = nullptr;
    }
    auto source = std::make_unique<WaylandIdle>(display, g, static_cast<uint32_t>(timeoutSeconds) * 1000u);
    // Waits until the compositor has taken the request, so the timeout is known to it before the
    // caller goes on.
    wl_display_roundtrip(display);
    return source;
}

}  // namespace idle
