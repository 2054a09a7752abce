// What the desktop holds the screen saver back for (desktop_inhibitors.h).
#include "tools/vistrane-idle/desktop_inhibitors.h"

#include <cstring>

namespace idle {

namespace {

// org.gnome.SessionManager's inhibitor flag for idleness.
constexpr uint32_t kGnomeInhibitIdle = 8;
// org.kde.Solid.PowerManagement.PolicyAgent's ChangeScreenSettings, which
// Plasma's org.freedesktop.ScreenSaver.Inhibit takes.
constexpr uint32_t kKdeChangeScreenSettings = 4;

bool CallBool(sd_bus* bus, const char* service, const char* path, const char* interface, const char* method,
              uint32_t argument)
{
    if (!bus) return false;
    sd_bus_message* reply = nullptr;
    int value = 0;
    int r = sd_bus_call_method(bus, service, path, interface, method, nullptr, &reply, "u", argument);
    if (r >= 0) r = sd_bus_message_read(reply, "b", &value);
    sd_bus_message_unref(reply);
    return r >= 0 && value;
}

}  // namespace

std::string DesktopInhibitors::Gnome() const
{
    if (!NameHasOwner(session_, "org.gnome.SessionManager")) return {};
    return CallBool(session_, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                    "IsInhibited", kGnomeInhibitIdle)
               ? "an idle inhibitor of GNOME's session manager"
               : "";
}

std::string DesktopInhibitors::Kde() const
{
    if (!NameHasOwner(session_, "org.kde.Solid.PowerManagement.PolicyAgent")) return {};
    return CallBool(session_, "org.kde.Solid.PowerManagement.PolicyAgent",
                    "/org/kde/Solid/PowerManagement/PolicyAgent", "org.kde.Solid.PowerManagement.PolicyAgent",
                    "HasInhibition", kKdeChangeScreenSettings)
               ? "an inhibition of KDE's power management (org.freedesktop.ScreenSaver)"
               : "";
}

std::string DesktopInhibitors::Logind() const
{
    if (!NameHasOwner(system_, "org.freedesktop.login1")) return {};
    char* what = nullptr;
    int r = sd_bus_get_property_string(system_, "org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "BlockInhibited", nullptr, &what);
    std::string found;
    if (r >= 0 && what) {
        // A list such as "shutdown:sleep:idle".
        std::string list = std::string(":") + what + ":";
        if (list.find(":idle:") != std::string::npos) found = "an idle inhibitor of logind (systemd-inhibit --what=idle)";
    }
    free(what);
    return found;
}

std::string DesktopInhibitors::Inhibited() const
{
    for (const std::string& why : {Gnome(), Kde(), Logind()})
        if (!why.empty()) return why;
    return {};
}

}  // namespace idle
