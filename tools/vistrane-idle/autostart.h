// Turning the watcher on and off for a user: the XDG autostart entry in
// the user's autostart folder, copied from the one installed with the
// program (which, outside that folder, starts nothing by itself).
#pragma once

namespace idle {

int EnableAutostart();
int DisableAutostart();

}  // namespace idle
