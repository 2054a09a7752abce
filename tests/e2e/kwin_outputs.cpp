// Switches one of kwin's outputs off or on, as a monitor unplugged or
// plugged in, for the end-to-end tests (run under run_kwin.sh, which lets
// any client manage the outputs):
//
//   kwin_outputs disable NAME     NAME: Virtual-0, Virtual-1, ...
//   kwin_outputs enable NAME
//
// Through KDE's output management (kde_output_management_v2 and the
// output devices); exits 0 once kwin has applied the change, 1 when it
// failed or there is no such output.
#include "kde-output-device-v2-client.h"
#include "kde-output-management-v2-client.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Connects to the Wayland display, collects the output devices and their names through listener
// callbacks, then sends one configuration that turns the output named on the command line on or
// off. The callbacks run only inside main's round trips and dispatch calls; they fill the Globals
// on main's stack and, at the end, g_result, which becomes the exit code. The order matters: the
// globals, then the devices' own events, then the lookup by name, then the apply and the wait for
// its answer.
constexpr uint32_t kDeviceVersion = 2;  // name came with 2

struct Device {
    kde_output_device_v2* device = nullptr;
    std::string name;
};

struct Globals {
    kde_output_management_v2* management = nullptr;
    // Held by pointer, because each listener keeps the raw address of its Device: a plain vector
    // would move its elements as it grows and leave OnName writing to a stale one.
    std::vector<std::unique_ptr<Device>> devices;
};

// Only the name matters; every other event is taken and left.
void OnGeometry(void*, kde_output_device_v2*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}
void OnCurrentMode(void*, kde_output_device_v2*, kde_output_device_mode_v2*) {}
void OnMode(void*, kde_output_device_v2*, kde_output_device_mode_v2*) {}
void OnDone(void*, kde_output_device_v2*) {}
void OnScale(void*, kde_output_device_v2*, wl_fixed_t) {}
void OnEdid(void*, kde_output_device_v2*, const char*) {}
void OnEnabled(void*, kde_output_device_v2*, int32_t) {}
void OnUuid(void*, kde_output_device_v2*, const char*) {}
void OnSerial(void*, kde_output_device_v2*, const char*) {}
void OnEisa(void*, kde_output_device_v2*, const char*) {}
void OnCapabilities(void*, kde_output_device_v2*, uint32_t) {}
void OnOverscan(void*, kde_output_device_v2*, uint32_t) {}
void OnVrr(void*, kde_output_device_v2*, uint32_t) {}
void OnRgbRange(void*, kde_output_device_v2*, uint32_t) {}
// The Device comes back as the user data given in OnGlobal. The assignment copies the text, which
// libwayland owns only for the length of the call.
void OnName(void* data, kde_output_device_v2*, const char* name) { static_cast<Device*>(data)->name = name; }

// libwayland picks the handler by the event's position, so the order here must be the protocol's,
// and it aborts when an event meets a null handler, hence the empty ones. Binding at
// kDeviceVersion keeps events newer than the name from being sent.
const kde_output_device_v2_listener kDevice = {OnGeometry, OnCurrentMode, OnMode, OnDone, OnScale,  OnEdid,    OnEnabled, OnUuid,
                                               OnSerial,   OnEisa,        OnCapabilities, OnOverscan, OnVrr, OnRgbRange, OnName};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, kde_output_management_v2_interface.name) == 0) {
        g->management = static_cast<kde_output_management_v2*>(wl_registry_bind(registry, name, &kde_output_management_v2_interface, 1));
    } else if (std::strcmp(interface, kde_output_device_v2_interface.name) == 0 && version >= kDeviceVersion) {
        auto d = std::make_unique<Device>();
        d->device = static_cast<kde_output_device_v2*>(wl_registry_bind(registry, name, &kde_output_device_v2_interface, kDeviceVersion));
        // Added in the same callback as the bind, before any event of the new device can be
        // dispatched, so its name cannot be missed.
        kde_output_device_v2_add_listener(d->device, &kDevice, d.get());
        g->devices.push_back(std::move(d));
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

int g_result = -1;  // 0 applied, 1 failed, -1 not yet

void OnApplied(void*, kde_output_configuration_v2*) { g_result = 0; }
void OnFailed(void*, kde_output_configuration_v2*) { g_result = 1; }

const kde_output_configuration_v2_listener kConfiguration = {OnApplied, OnFailed};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "enable") != 0 && std::strcmp(argv[1], "disable") != 0)) {
        std::fprintf(stderr, "usage: kwin_outputs enable|disable NAME\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "kwin_outputs: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &g);
    // The globals, then the devices' first events.
    wl_display_roundtrip(display);
    // The first round trip only sends the bind requests from OnGlobal; the names are sure to be
    // here after a second one.
    wl_display_roundtrip(display);
    if (!g.management) {
        std::fprintf(stderr, "kwin_outputs: the compositor offers no output management to this client\n");
        return 1;
    }
    Device* device = nullptr;
    for (auto& d : g.devices)
        if (d->name == argv[2]) device = d.get();
    if (!device) {
        std::fprintf(stderr, "kwin_outputs: no output %s\n", argv[2]);
        return 1;
    }
    // The listener goes on before the apply, and the enable is only part of the configuration
    // until the apply submits it.
    kde_output_configuration_v2* configuration = kde_output_management_v2_create_configuration(g.management);
    kde_output_configuration_v2_add_listener(configuration, &kConfiguration, nullptr);
    kde_output_configuration_v2_enable(configuration, device->device, std::strcmp(argv[1], "enable") == 0 ? 1 : 0);
    kde_output_configuration_v2_apply(configuration);
    // Each dispatch sends what is still buffered and then blocks for events, until OnApplied or
    // OnFailed replaces the -1.
    while (g_result < 0)
        if (wl_display_dispatch(display) < 0) {
            std::fprintf(stderr, "kwin_outputs: the connection broke\n");
            return 1;
        }
    if (g_result != 0) std::fprintf(stderr, "kwin_outputs: kwin did not apply it\n");
    kde_output_configuration_v2_destroy(configuration);
    // The destroy request is only buffered, so this round trip gets it to kwin before the
    // disconnect.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return g_result;
}
