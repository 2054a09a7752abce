// The D-Bus connections of vistrane-idle, through sd-bus (libsystemd).
//
// sd-bus rather than GDBus: the watcher is one poll() loop over the
// Wayland or X11 connection, the saver's end and the buses, and sd-bus
// hands over its descriptor, events and timeout to such a loop as they are,
// where GDBus wants a GLib main loop of its own; its bus tracking
// (sd_bus_track) tells when a caller leaves the bus, which is what
// dropping a player's inhibitions needs; and libsystemd is on every
// desktop that has logind, whose idle inhibitors the watcher reads too.
#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <string>

namespace idle {

// A connection, flushed, closed and let go at the end of its owner.
struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using BusPtr = std::unique_ptr<sd_bus, BusClose>;

// The session bus, or null (why in *why).
sd_bus* OpenSessionBus(std::string* why);
// The system bus, or null.
sd_bus* OpenSystemBus();

// Whether NAME has an owner on the bus.
bool NameHasOwner(sd_bus* bus, const char* name);

// Everything the bus has for us, dispatched.
bool ProcessBus(sd_bus* bus);

}  // namespace idle
