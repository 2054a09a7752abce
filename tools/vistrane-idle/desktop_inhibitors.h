// What the desktop holds the screen saver back for, asked when the user
// has become idle: GNOME's session manager (an inhibitor with the idle
// flag), KDE's power management (which takes org.freedesktop.ScreenSaver's
// inhibitions on Plasma) and logind (systemd-inhibit --what=idle).
//
// Each of the three says when its inhibitors change (GNOME's
// InhibitorAdded and InhibitorRemoved, KDE's InhibitionsChanged, logind's
// PropertiesChanged for BlockInhibited): the watcher asks again then, and
// only then. One whose signal cannot be watched is asked again every few
// seconds instead (Hold::notifies false).
#pragma once

#include "tools/vistrane-idle/session_bus.h"

#include <functional>
#include <string>

namespace idle {

// Why the saver is held back, and whether the holder says when it lets go
// (otherwise it is asked again every few seconds).
struct Hold {
    std::string why;  // a phrase for the log; empty: nothing holds
    bool notifies = true;
};

class DesktopInhibitors {
public:
    DesktopInhibitors(sd_bus* session, sd_bus* system);
    ~DesktopInhibitors();
    DesktopInhibitors(const DesktopInhibitors&) = delete;
    DesktopInhibitors& operator=(const DesktopInhibitors&) = delete;

    // The first that holds, or an empty Hold.
    Hold Inhibited() const;

    // Asked one by one (empty when that one does not hold or is absent).
    std::string Gnome() const;
    std::string Kde() const;
    std::string Logind() const;

    // A bus that has gone is asked no more.
    void Forget(sd_bus* bus);

    // Called when one of them may have changed.
    std::function<void()> onChanged;

private:
    static int Changed(sd_bus_message* m, void* data, sd_bus_error* error);
    static int LogindChanged(sd_bus_message* m, void* data, sd_bus_error* error);

    sd_bus* session_;
    sd_bus* system_;
    sd_bus_slot* gnomeAdded_ = nullptr;
    sd_bus_slot* gnomeRemoved_ = nullptr;
    sd_bus_slot* kdeChanged_ = nullptr;
    sd_bus_slot* logindChanged_ = nullptr;
};

}  // namespace idle
