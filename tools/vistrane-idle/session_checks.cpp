// Before watching (session_checks.h).
#include "tools/vistrane-idle/session_checks.h"

#include "tools/vistrane-idle/x11_idle.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace idle {

namespace {

struct Daemon {
    const char* busName;
    const char* program;
};
constexpr Daemon kDaemons[] = {
    {"org.xfce.ScreenSaver", "xfce4-screensaver"},
    {"org.mate.ScreenSaver", "mate-screensaver"},
    {"org.cinnamon.ScreenSaver", "cinnamon-screensaver"},
};

// The session's own key: its Wayland display, else its X display.
std::string SessionKey()
{
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            std::string key = value;
            for (char& c : key)
                if (c == '/') c = '_';
            return key;
        }
    }
    return "none";
}

// The desktops whose workspace serves org.freedesktop.ScreenSaver: Plasma
// (ksmserver's screen locker, which passes inhibitions on to PowerDevil's
// policy agent) and GNOME (gnome-settings-daemon's screen-saver proxy,
// which passes them on to the session manager).
constexpr const char* kDesktopsServingScreenSaver[] = {"KDE", "GNOME"};

}  // namespace

std::string DesktopServingScreenSaver()
{
    // A list such as "ubuntu:GNOME" or "KDE".
    const char* list = std::getenv("XDG_CURRENT_DESKTOP");
    if (!list) return {};
    std::string desktops = std::string(":") + list + ":";
    for (const char* desktop : kDesktopsServingScreenSaver)
        if (desktops.find(std::string(":") + desktop + ":") != std::string::npos)
            return std::string("the ") + desktop + " desktop (XDG_CURRENT_DESKTOP=" + list + ")";
    return {};
}

std::string OtherScreenSaverDaemon(sd_bus* session)
{
    for (const Daemon& d : kDaemons)
        if (NameHasOwner(session, d.busName)) return std::string(d.program) + " (" + d.busName + " on the session bus)";
    return X11ScreenSaverDaemon();
}

bool TakeWatcherLock(std::string* other)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string path = runtime && *runtime ? std::string(runtime) + "/vistrane-idle-" + SessionKey() + ".lock"
                                           : "/tmp/vistrane-idle-" + std::to_string(getuid()) + "-" + SessionKey() +
                                                 ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *other = path + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char pid[32] = {};
        ssize_t n = pread(fd, pid, sizeof pid - 1, 0);
        *other = "another vistrane-idle watches this session";
        if (n > 0) *other += std::string(" (pid ") + std::to_string(std::atol(pid)) + ")";
        close(fd);
        return false;
    }
    // Kept open (and so locked) until the process ends.
    // Our PID in it, for the message of a second watcher.
    std::string self = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) {
        ssize_t written = pwrite(fd, self.data(), self.size(), 0);
        (void)written;
    }
    return true;
}

}  // namespace idle
