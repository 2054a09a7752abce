// GNOME Shell's Activities overview: org.gnome.Shell's OverviewActive
// property on the session bus, which the shell lets any client read and
// write. The bus is asked without starting anything that is not running,
// and not for long: the saver's start waits on it.
#include "platform/backend/sdl/gnome_shell.h"
#include "platform/trace/trace.h"

#include <systemd/sd-bus.h>

namespace sdl {

namespace {

constexpr const char* kShell = "org.gnome.Shell";
constexpr const char* kPath = "/org/gnome/Shell";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr uint64_t kTimeoutUs = 250000;

// A call to the shell's properties that starts nobody, and waits kTimeoutUs
// at most; its reply, or NULL.
sd_bus_message* Call(sd_bus* bus, const char* method, const char* signature, const char* a, const char* b, bool value)
{
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, kShell, kPath, kProperties, method) < 0) return nullptr;
    bool ok = sd_bus_message_set_auto_start(call, 0) >= 0 && sd_bus_message_append(call, "ss", a, b) >= 0;
    if (ok && signature) ok = sd_bus_message_append(call, "v", signature, static_cast<int>(value)) >= 0;
    if (ok && sd_bus_call(bus, call, kTimeoutUs, nullptr, &reply) < 0) reply = nullptr;
    sd_bus_message_unref(call);
    return reply;
}

}  // namespace

bool LeaveGnomeOverview()
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return false;
    bool open = false;
    if (sd_bus_message* reply = Call(bus, "Get", nullptr, kShell, "OverviewActive", false)) {
        int active = 0;
        open = sd_bus_message_read(reply, "v", "b", &active) >= 0 && active;
        sd_bus_message_unref(reply);
    }
    if (open) {
        sd_bus_message* reply = Call(bus, "Set", "b", kShell, "OverviewActive", false);
        VTRACE(trace::Window, "LeaveGnomeOverview").Bool("result", reply != nullptr);
        if (reply) sd_bus_message_unref(reply);
    }
    sd_bus_flush_close_unref(bus);
    return open;
}

}  // namespace sdl
