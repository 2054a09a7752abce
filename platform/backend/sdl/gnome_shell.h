// GNOME Shell's Activities overview (gnome_shell.cpp). While it is open
// (as it is when gnome-shell starts), a new window shows only as a
// thumbnail in it and the overview takes all input: the saver would neither
// cover the screen nor end. The overview is left over the session bus
// before the saver's windows are made; elsewhere (no GNOME Shell on the
// bus) nothing happens.
#pragma once

namespace sdl {

// Leaves the overview when it is open; true when it was.
bool LeaveGnomeOverview();

}  // namespace sdl
