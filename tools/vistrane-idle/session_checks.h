// What vistrane-idle makes sure of before it watches: no other
// screen-saver daemon in the session, and no other watcher.
#pragma once

#include "tools/vistrane-idle/session_bus.h"

#include <string>

namespace idle {

// Another screen-saver daemon of this session (found by its bus name or
// its mark on the X root window), as a phrase, or empty.
std::string OtherScreenSaverDaemon(sd_bus* session);

// The desktop whose own workspace serves org.freedesktop.ScreenSaver
// (KDE Plasma, GNOME), from XDG_CURRENT_DESKTOP, as a phrase ("the KDE
// desktop"), or empty.
std::string DesktopServingScreenSaver();

// Holds this session's watcher lock (in XDG_RUNTIME_DIR, named after the
// display) for the life of the process. False when another watcher holds
// it (its PID in *other), or the lock cannot be made (why in *other).
bool TakeWatcherLock(std::string* other);

}  // namespace idle
