// vistrane-idle: runs the screen saver after a time without input, on
// Wayland (ext-idle-notify-v1, org_kde_kwin_idle), on GNOME
// (org.gnome.Mutter.IdleMonitor) and on X11 (MIT-SCREEN-SAVER), holding
// back while something inhibits the screen saver.
#include "tools/vistrane-idle/autostart.h"
#include "tools/vistrane-idle/desktop_inhibitors.h"
#include "tools/vistrane-idle/idle_options.h"
#include "tools/vistrane-idle/mutter_idle.h"
#include "tools/vistrane-idle/saver_process.h"
#include "tools/vistrane-idle/screensaver_service.h"
#include "tools/vistrane-idle/session_checks.h"
#include "tools/vistrane-idle/watcher.h"
#include "tools/vistrane-idle/wayland_idle.h"
#include "tools/vistrane-idle/x11_idle.h"

#include <cstdio>

using namespace idle;

int main(int argc, char** argv)
{
    Parsed parsed = ParseOptions(argc, argv);
    if (!parsed.options) return parsed.status;
    const Options& options = *parsed.options;
    if (options.enable) return EnableAutostart();
    if (options.disable) return DisableAutostart();

    std::string why;
    if (!CanRun(options.command[0], &why)) {
        std::fprintf(stderr, "vistrane-idle: cannot run the saver: %s\n", why.c_str());
        return 1;
    }
    // Before any connection: a SIGTERM from now on waits for the loop.
    if (!Watcher::BlockSignals()) {
        std::perror("vistrane-idle: sigprocmask");
        return 1;
    }

    std::string busWhy;
    // Declared before everything that keeps slots on it, so that it goes
    // last.
    BusPtr sessionBus(OpenSessionBus(&busWhy));
    sd_bus* session = sessionBus.get();
    std::string other = OtherScreenSaverDaemon(session);
    if (!other.empty()) {
        std::fprintf(stderr, "vistrane-idle: %s runs this session's screen saver; not watching\n", other.c_str());
        return 0;
    }
    if (!TakeWatcherLock(&other)) {
        std::fprintf(stderr, "vistrane-idle: %s; not watching\n", other.c_str());
        return 0;
    }

    // The session's sources, in this order.
    std::string whyWayland, whyMutter, whyX11;
    std::unique_ptr<IdleSource> source = ConnectWaylandIdle(options.timeout, &whyWayland);
    if (!source) source = ConnectMutterIdle(session, options.timeout, session ? &whyMutter : &busWhy);
    if (!source) source = ConnectX11Idle(options.timeout, &whyX11);
    if (!source) {
        std::fprintf(stderr,
                     "vistrane-idle: nothing in this session tells when the user is idle:\n"
                     "  Wayland: %s\n  GNOME: %s\n  X11: %s\n",
                     whyWayland.c_str(), session ? whyMutter.c_str() : busWhy.c_str(), whyX11.c_str());
        return 1;
    }

    // On a desktop whose workspace serves org.freedesktop.ScreenSaver
    // itself, the name is left to it even before it has taken it (the
    // workspace would not queue for it), and its inhibitions are read
    // where it keeps them.
    std::string desktopName = DesktopServingScreenSaver();
    bool ownedElsewhere = false;
    std::unique_ptr<ScreenSaverService> service;
    if (desktopName.empty()) service = ScreenSaverService::Serve(session, &ownedElsewhere);
    BusPtr systemBus(OpenSystemBus());
    sd_bus* system = systemBus.get();
    DesktopInhibitors desktop(session, system);
    std::fprintf(stderr, "vistrane-idle: watching %s, %d s\n", source->Name(), options.timeout);
    if (!desktopName.empty())
        std::fprintf(stderr, "vistrane-idle: org.freedesktop.ScreenSaver is left to %s; its inhibitions are read there\n",
                     desktopName.c_str());
    else if (ownedElsewhere)
        std::fprintf(stderr,
                     "vistrane-idle: org.freedesktop.ScreenSaver belongs to another program; the desktop's "
                     "inhibitions are read instead\n");
    else if (service)
        std::fprintf(stderr, "vistrane-idle: serving org.freedesktop.ScreenSaver\n");

    Watcher watcher(options, *source, session, system, service.get(), desktop);
    return watcher.Run();
}
