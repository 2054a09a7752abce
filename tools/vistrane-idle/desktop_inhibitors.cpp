// What the desktop holds the screen saver back for (desktop_inhibitors.h).
#include "tools/vistrane-idle/desktop_inhibitors.h"

#include <cstdlib>
#include <cstring>

namespace idle {

namespace {

// Asks GNOME's session manager, KDE's power management and logind over D-Bus whether something
// holds back idleness, and says who. The constructor subscribes to their change signals, whose
// handlers only call onChanged; the state is not cached, so Inhibited() puts its questions afresh
// on each call. The caller gives the two bus connections and must call Forget for one that goes
// away, which drops the slots tied to it.
constexpr const char* kGnomeName = "org.gnome.SessionManager";
constexpr const char* kGnomePath = "/org/gnome/SessionManager";
// org.gnome.SessionManager's inhibitor flag for idleness.
constexpr uint32_t kGnomeInhibitIdle = 8;

constexpr const char* kKdeName = "org.kde.Solid.PowerManagement.PolicyAgent";
constexpr const char* kKdePath = "/org/kde/Solid/PowerManagement/PolicyAgent";
// The policy agent's ChangeScreenSettings, which Plasma's
// org.freedesktop.ScreenSaver.Inhibit takes.
constexpr uint32_t kKdeChangeScreenSettings = 4;

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";

// A missing bus, a failed call and an unexpected reply all come out as false, so a desktop that
// cannot answer does not hold the saver back.
bool CallBool(sd_bus* bus, const char* service, const char* path, const char* interface, const char* method,
              uint32_t argument)
{
    if (!bus) return false;
    sd_bus_message* reply = nullptr;
    // sd-bus writes a D-Bus boolean into an int, so a C++ bool here would be overrun.
    int value = 0;
    int r = sd_bus_call_method(bus, service, path, interface, method, nullptr, &reply, "u", argument);
    if (r >= 0) r = sd_bus_message_read(reply, "b", &value);
    sd_bus_message_unref(reply);
    return r >= 0 && value;
}

// Whether PropertiesChanged names the property, changed or invalidated.
bool NamesProperty(sd_bus_message* m, const char* property)
{
    // The message is read strictly in the order of its signature: interface name, dictionary of
    // changed properties, then the names of the invalidated ones.
    const char* interface = nullptr;
    if (sd_bus_message_read(m, "s", &interface) < 0 || std::strcmp(interface, kLogindManager) != 0) return false;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}") < 0) return false;
    while (sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(m, "s", &name) < 0) return false;
        if (std::strcmp(name, property) == 0) return true;
        // The value has to be skipped and the entry left before the next entry can be entered.
        if (sd_bus_message_skip(m, "v") < 0 || sd_bus_message_exit_container(m) < 0) return false;
    }
    if (sd_bus_message_exit_container(m) < 0) return false;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "s") < 0) return false;
    const char* name = nullptr;
    while (sd_bus_message_read(m, "s", &name) > 0)
        if (std::strcmp(name, property) == 0) return true;
    return false;
}

}  // namespace

DesktopInhibitors::DesktopInhibitors(sd_bus* session, sd_bus* system) : session_(session), system_(system)
{
    // A failed match leaves its slot empty: that holder is then asked
    // again every few seconds.
    if (session_) {
        // The object is handed over as the callbacks' data pointer, so it must stay at its address
        // while the slots live.
        sd_bus_match_signal(session_, &gnomeAdded_, kGnomeName, kGnomePath, kGnomeName, "InhibitorAdded", Changed,
                            this);
        sd_bus_match_signal(session_, &gnomeRemoved_, kGnomeName, kGnomePath, kGnomeName, "InhibitorRemoved", Changed,
                            this);
        sd_bus_match_signal(session_, &kdeChanged_, kKdeName, kKdePath, kKdeName, "InhibitionsChanged", Changed, this);
    }
    if (system_)
        sd_bus_match_signal(system_, &logindChanged_, kLogindName, kLogindPath, "org.freedesktop.DBus.Properties",
                            "PropertiesChanged", LogindChanged, this);
}

DesktopInhibitors::~DesktopInhibitors()
{
    for (sd_bus_slot* slot : {gnomeAdded_, gnomeRemoved_, kdeChanged_, logindChanged_}) sd_bus_slot_unref(slot);
}

void DesktopInhibitors::Forget(sd_bus* bus)
{
    if (bus == session_) {
        // Unref returns null, so the same assignment clears the member, and the destructor's later
        // unref of it does nothing.
        for (sd_bus_slot** slot : {&gnomeAdded_, &gnomeRemoved_, &kdeChanged_}) *slot = sd_bus_slot_unref(*slot);
        session_ = nullptr;
    }
    if (bus == system_) {
        logindChanged_ = sd_bus_slot_unref(logindChanged_);
        system_ = nullptr;
    }
}

int DesktopInhibitors::Changed(sd_bus_message*, void* data, sd_bus_error*)
{
    auto* self = static_cast<DesktopInhibitors*>(data);
    // onChanged may be unset. Returning 0 lets sd-bus pass the message on to other handlers.
    if (self->onChanged) self->onChanged();
    return 0;
}

int DesktopInhibitors::LogindChanged(sd_bus_message* m, void* data, sd_bus_error* error)
{
    // logind's manager says much else this way (IdleHint, sessions, ...).
    return NamesProperty(m, "BlockInhibited") ? Changed(m, data, error) : 0;
}

std::string DesktopInhibitors::Gnome() const
{
    // Asked first because a call to a name that nobody owns can make the bus start that service.
    if (!NameHasOwner(session_, kGnomeName)) return {};
    return CallBool(session_, kGnomeName, kGnomePath, kGnomeName, "IsInhibited", kGnomeInhibitIdle)
               ? "an idle inhibitor of GNOME's session manager"
               : "";
}

std::string DesktopInhibitors::Kde() const
{
    if (!NameHasOwner(session_, kKdeName)) return {};
    return CallBool(session_, kKdeName, kKdePath, kKdeName, "HasInhibition", kKdeChangeScreenSettings)
               ? "an inhibition of KDE's power management (org.freedesktop.ScreenSaver)"
               : "";
}

std::string DesktopInhibitors::Logind() const
{
    if (!NameHasOwner(system_, kLogindName)) return {};
    char* what = nullptr;
    int r = sd_bus_get_property_string(system_, kLogindName, kLogindPath, kLogindManager, "BlockInhibited", nullptr,
                                       &what);
    std::string found;
    if (r >= 0 && what) {
        // A list such as "shutdown:sleep:idle".
        std::string list = std::string(":") + what + ":";
        if (list.find(":idle:") != std::string::npos) found = "an idle inhibitor of logind (systemd-inhibit --what=idle)";
    }
    // sd-bus allocates the string for the caller; on failure it is still null, which free accepts.
    free(what);
    return found;
}

Hold DesktopInhibitors::Inhibited() const
{
    // The first holder found wins, in the order GNOME, KDE, logind, and later ones are not asked.
    // The second value is true only if that holder's signals were subscribed to. GNOME needs both
    // slots: with InhibitorAdded alone, the end of an inhibition would go unheard.
    std::string why = Gnome();
    if (!why.empty()) return {why, gnomeAdded_ && gnomeRemoved_};
    why = Kde();
    if (!why.empty()) return {why, kdeChanged_ != nullptr};
    why = Logind();
    if (!why.empty()) return {why, logindChanged_ != nullptr};
    return {};
}

}  // namespace idle
