// org.freedesktop.ScreenSaver, served by vistrane-idle where nobody else
// on the session bus serves it (sway, X11 window managers, plain
// compositors): media players and browsers call Inhibit while they play.
#pragma once

#include "tools/vistrane-idle/session_bus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace idle {

class ScreenSaverService {
public:
    // The service on the bus, or null when another program owns the name
    // (*owned_elsewhere is then true) or the bus refused.
    static std::unique_ptr<ScreenSaverService> Serve(sd_bus* bus, bool* ownedElsewhere);
    ~ScreenSaverService();

    // The first inhibition that holds ("APP: REASON"), or empty.
    std::string Inhibited() const;

    // Told by the watcher: the saver runs.
    void SetActive(bool active);

    std::function<void()> onReleased;      // the last inhibition has gone
    std::function<void()> onUserActivity;  // SimulateUserActivity

private:
    struct Inhibition {
        std::string sender, application, reason;
    };
    struct Peer;

    explicit ScreenSaverService(sd_bus* bus) : bus_(bus) {}
    static int Inhibit(sd_bus_message* m, void* data, sd_bus_error* error);
    static int UnInhibit(sd_bus_message* m, void* data, sd_bus_error* error);
    static int GetActive(sd_bus_message* m, void* data, sd_bus_error* error);
    static int SetActiveCall(sd_bus_message* m, void* data, sd_bus_error* error);
    static int GetActiveTime(sd_bus_message* m, void* data, sd_bus_error* error);
    static int SimulateUserActivity(sd_bus_message* m, void* data, sd_bus_error* error);
    static int PeerGone(sd_bus_track* track, void* data);
    static const sd_bus_vtable kVtable[];
    void Drop(uint32_t cookie);
    void DropSender(const std::string& sender);

    sd_bus* bus_;
    sd_bus_slot* slots_[2] = {nullptr, nullptr};
    std::map<uint32_t, Inhibition> inhibitions_;
    std::map<std::string, sd_bus_track*> peers_;
    uint32_t nextCookie_ = 1;
    bool active_ = false;
    uint64_t activeSince_ = 0;
};

}  // namespace idle
