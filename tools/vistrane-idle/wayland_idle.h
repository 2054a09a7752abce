// Idleness from the Wayland compositor: ext_idle_notifier_v1, else KDE's
// org_kde_kwin_idle. Both hold back the idle event while a client holds
// the compositor's idle inhibitor (zwp_idle_inhibit_manager_v1) on a
// visible surface, and count the timeout anew from its end (sway 1.7,
// kwin 5.27); the watcher hears nothing meanwhile, and waits without
// waking. mutter 43 offers neither protocol, nor the idle inhibitor.
//
// The timeout is asked for in milliseconds, as given; when the event comes
// is the compositor's timer's business: wlroots' fires within a
// millisecond, KWin 5.27's is a coarse Qt timer, up to 5 % of the timeout
// early or late below 20 s and to the nearest second above (for every
// client alike: bench/idle_event_timing.sh).
#pragma once

#include "tools/vistrane-idle/idle_source.h"

namespace idle {

// The source, or null (why in *why) when there is no Wayland display or it
// offers neither protocol.
std::unique_ptr<IdleSource> ConnectWaylandIdle(int timeoutSeconds, std::string* why);

}  // namespace idle
