// vistrane-idle's loop: waits for the source's idle time, asks what holds
// the screen saver back, runs the saver, waits for its end, and watches
// again, until a signal ends it.
#pragma once

#include "tools/vistrane-idle/desktop_inhibitors.h"
#include "tools/vistrane-idle/idle_options.h"
#include "tools/vistrane-idle/idle_source.h"
#include "tools/vistrane-idle/saver_process.h"
#include "tools/vistrane-idle/screensaver_service.h"

#include <cstdint>

namespace idle {

class Watcher {
public:
    // The signals that the loop takes (SIGTERM, SIGINT, SIGHUP, SIGCHLD)
    // are blocked first, before anything else starts, and read from a
    // signalfd.
    static bool BlockSignals();

    Watcher(const Options& options, IdleSource& source, sd_bus* session, sd_bus* system, ScreenSaverService* service,
            DesktopInhibitors& desktop);
    // The exit status: 0 after a signal (or, with --once, the saver's end),
    // 1 when the source is lost or, with --once, the saver cannot start.
    int Run();

private:
    enum class Outcome { Continue, End, Fail };
    Outcome Decide(int64_t now);
    Outcome SaverEnded();
    Hold HeldBy();
    int PollTimeout(int64_t now, int sourceMs) const;
    bool BusGone(sd_bus* bus);

    const Options& options_;
    IdleSource& source_;
    sd_bus* session_;
    sd_bus* system_;
    ScreenSaverService* service_;
    DesktopInhibitors& desktop_;
    SaverProcess saver_;
    bool idle_ = false;       // the source says the user is idle
    bool pending_ = false;    // and the saver has not run for this idle time
    bool held_ = false;       // something holds it back (said once)
    std::string heldWhy_;     // what, as said
    int64_t recheckAt_ = -1;  // when to ask again what holds it back (kNever: when it says)
    int64_t activityAt_ = -1; // the last SimulateUserActivity
    bool lost_ = false;
};

}  // namespace idle
