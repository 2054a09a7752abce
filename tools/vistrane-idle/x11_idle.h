// Idleness from the X server: the MIT-SCREEN-SAVER extension's idle time
// (libXss), under any window manager or none.
#pragma once

#include "tools/vistrane-idle/idle_source.h"

namespace idle {

// The source, or null (why in *why) when no X display opens or it lacks
// the extension.
std::unique_ptr<IdleSource> ConnectX11Idle(int timeoutSeconds, std::string* why);

// Another screen-saver daemon that marks the X root window as its own
// (XScreenSaver's _SCREENSAVER_VERSION), or empty.
std::string X11ScreenSaverDaemon();

}  // namespace idle
