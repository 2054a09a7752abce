// The D-Bus connections of vistrane-idle (session_bus.h).
#include "tools/vistrane-idle/session_bus.h"

#include <cstring>

namespace idle {

namespace {

// A desktop service that does not answer must not hold the watcher.
constexpr uint64_t kCallTimeoutUs = 3'000'000;

}  // namespace

sd_bus* OpenSessionBus(std::string* why)
{
    sd_bus* bus = nullptr;
    int r = sd_bus_open_user(&bus);
    if (r < 0) {
        *why = std::string("no session bus: ") + std::strerror(-r);
        return nullptr;
    }
    // The limit belongs to the connection, so NameHasOwner and other blocking calls on it need
    // pass no timeout of their own.
    sd_bus_set_method_call_timeout(bus, kCallTimeoutUs);
    return bus;
}

sd_bus* OpenSystemBus()
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) return nullptr;
    sd_bus_set_method_call_timeout(bus, kCallTimeoutUs);
    return bus;
}

bool NameHasOwner(sd_bus* bus, const char* name)
{
    if (!bus) return false;
    sd_bus_message* reply = nullptr;
    int has = 0;
    int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", nullptr, &reply, "s", name);
    // has stays 0 unless the call succeeded and its boolean was read, so a failed call counts as
    // "no owner".
    if (r >= 0) sd_bus_message_read(reply, "b", &has);
    sd_bus_message_unref(reply);
    return r >= 0 && has;
}

bool ProcessBus(sd_bus* bus)
{
    for (;;) {
        // sd_bus_process handles at most one message a call and returns a positive number while it
        // made progress, so it is called until 0; the loop's poll() would not report messages
        // already read into sd-bus's own queue.
        int r = sd_bus_process(bus, nullptr);
        if (r < 0) return false;
        if (r == 0) return true;
    }
}

}  // namespace idle
