// Idleness from GNOME's compositor on the session bus:
// org.gnome.Mutter.IdleMonitor (on Wayland and on X11).
#pragma once

#include "tools/vistrane-idle/idle_source.h"
#include "tools/vistrane-idle/session_bus.h"

namespace idle {

// The source, or null (why in *why) when nobody offers the idle monitor.
// The watches belong to this connection, which must stay open.
std::unique_ptr<IdleSource> ConnectMutterIdle(sd_bus* bus, int timeoutSeconds, std::string* why);

}  // namespace idle
