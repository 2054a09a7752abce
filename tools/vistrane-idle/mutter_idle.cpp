// Idleness from org.gnome.Mutter.IdleMonitor (mutter_idle.h).
//
// An idle watch (AddIdleWatch) fires each time the idle time passes the
// timeout; a user-active watch (AddUserActiveWatch) fires once, at the
// next input, and is made anew after each idle time.
#include "tools/vistrane-idle/mutter_idle.h"

#include <cstdint>
#include <cstring>

namespace idle {

namespace {

// Turns the idle monitor's WatchFired signals into onChange calls. Start subscribes to the signals
// and then adds the idle watch; when that fires, OnFired adds a user-active watch and reports
// idle, and when the second fires it reports the user back. The signals arrive while the session
// bus is processed, so Dispatch only passes on lost_, which is set when the service leaves the bus
// or a new watch is refused. The callbacks hold a plain pointer to the object, so it must not move
// while its slots exist.
constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";

class MutterIdle final : public IdleSource {
public:
    explicit MutterIdle(sd_bus* bus) : bus_(bus) {}

    ~MutterIdle() override
    {
        // Dropping the slots removes the matches, so no later signal calls back into a destroyed
        // object. A slot that was never made is null, which unref accepts.
        sd_bus_slot_unref(fired_);
        sd_bus_slot_unref(gone_);
    }

    const char* Name() const override { return kService; }
    bool Dispatch(bool) override { return !lost_; }

    bool Start(uint64_t timeoutMs, std::string* why)
    {
        // The match comes before AddIdleWatch, so that a watch that fires at once is not missed.
        int r = sd_bus_match_signal(bus_, &fired_, kService, kPath, kInterface, "WatchFired", OnFired, this);
        if (r >= 0)
            r = sd_bus_match_signal(bus_, &gone_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "NameOwnerChanged", OnOwnerChanged, this);
        if (r < 0) {
            *why = std::string("cannot watch the idle monitor's signals: ") + std::strerror(-r);
            return false;
        }
        return Call("AddIdleWatch", timeoutMs, &idleWatch_, why);
    }

private:
    bool Call(const char* method, uint64_t timeoutMs, uint32_t* id, std::string* why)
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        // The argument signature follows the method: AddIdleWatch sends the time as "t", while any
        // other name sends nothing and timeoutMs is ignored.
        int r = std::strcmp(method, "AddIdleWatch") == 0
                    ? sd_bus_call_method(bus_, kService, kPath, kInterface, method, &error, &reply, "t", timeoutMs)
                    : sd_bus_call_method(bus_, kService, kPath, kInterface, method, &error, &reply, "");
        if (r >= 0) r = sd_bus_message_read(reply, "u", id);
        // The service's own error text is preferred; error.message is null when the failure arose
        // on this side, as with a reply of the wrong type, and then the errno in r is used.
        if (r < 0 && why)
            *why = std::string(kService) + "." + method + ": " + (error.message ? error.message : std::strerror(-r));
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        return r >= 0;
    }

    static int OnFired(sd_bus_message* m, void* data, sd_bus_error*)
    {
        auto* self = static_cast<MutterIdle*>(data);
        uint32_t id = 0;
        if (sd_bus_message_read(m, "u", &id) < 0) return 0;
        if (id == self->idleWatch_) {
            // Back at the next input: a user-active watch fires once.
            std::string why;
            // The new id is stored before onChange(true) runs. Without this watch the user's
            // return would go unseen, so a failure marks the source as lost, and the next Dispatch
            // returns false.
            if (!self->Call("AddUserActiveWatch", 0, &self->activeWatch_, &why)) self->lost_ = true;
            if (self->onChange) self->onChange(true);
        } else if (id == self->activeWatch_ && id != 0) {
            // Zero means that no user-active watch is pending. Clearing the id after its single
            // firing keeps an old id from matching again; idleWatch_ stays, since that watch fires
            // repeatedly.
            self->activeWatch_ = 0;
            if (self->onChange) self->onChange(false);
        }
        return 0;
    }

    static int OnOwnerChanged(sd_bus_message* m, void* data, sd_bus_error*)
    {
        // The match takes in owner changes of every name on the bus, so the name is compared here.
        // An empty new owner means that the service has gone; a direct handover to another owner
        // does not count as lost.
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        if (sd_bus_message_read(m, "sss", &name, &before, &after) >= 0 && std::strcmp(name, kService) == 0 &&
            (!after || !*after))
            static_cast<MutterIdle*>(data)->lost_ = true;
        return 0;
    }

    sd_bus* bus_;
    sd_bus_slot* fired_ = nullptr;
    sd_bus_slot* gone_ = nullptr;
    uint32_t idleWatch_ = 0, activeWatch_ = 0;
    bool lost_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> ConnectMutterIdle(sd_bus* bus, int timeoutSeconds, std::string* why)
{
    if (!bus || !NameHasOwner(bus, kService)) {
        *why = "nobody offers org.gnome.Mutter.IdleMonitor on the session bus";
        return nullptr;
    }
    auto source = std::make_unique<MutterIdle>(bus);
    // Seconds become milliseconds: 600 is sent as 600000. If Start fails, source is destroyed on
    // return, along with any match already made.
    if (!source->Start(static_cast<uint64_t>(timeoutSeconds) * 1000u, why)) return nullptr;
    return source;
}

}  // namespace idle
