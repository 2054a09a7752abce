// Idleness from the Wayland compositor: ext_idle_notifier_v1, else KDE's
// org_kde_kwin_idle. Both hold back the idle event while a client holds
// the compositor's idle inhibitor (zwp_idle_inhibit_manager_v1).
#pragma once

#include "tools/vistrane-idle/idle_source.h"

namespace idle {

// The source, or null (why in *why) when there is no Wayland display or it
// offers neither protocol.
std::unique_ptr<IdleSource> ConnectWaylandIdle(int timeoutSeconds, std::string* why);

}  // namespace idle
