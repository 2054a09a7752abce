// What the desktop holds the screen saver back for, asked when the user
// has become idle: GNOME's session manager (an inhibitor with the idle
// flag), KDE's power management (which takes org.freedesktop.ScreenSaver's
// inhibitions on Plasma) and logind (systemd-inhibit --what=idle).
#pragma once

#include "tools/vistrane-idle/session_bus.h"

#include <string>

namespace idle {

class DesktopInhibitors {
public:
    DesktopInhibitors(sd_bus* session, sd_bus* system) : session_(session), system_(system) {}

    // The first that holds, as a phrase for the log, or empty.
    std::string Inhibited() const;

    // Asked one by one (empty when that one does not hold or is absent).
    std::string Gnome() const;
    std::string Kde() const;
    std::string Logind() const;

private:
    sd_bus* session_;
    sd_bus* system_;
};

}  // namespace idle
