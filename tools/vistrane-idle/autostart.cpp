// The user's autostart entry (autostart.h).
#include "tools/vistrane-idle/autostart.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace idle {

namespace {

namespace fs = std::filesystem;

// Turns the user's login entry on by copying the installed desktop file into the autostart folder,
// and off by deleting that copy. Both functions find the copy through UserEntry, so they act on
// the same path as long as the environment is the same. They report to the terminal and return 0
// or 1.
constexpr const char* kEntryName = "vistrane-idle.desktop";

fs::path UserEntry()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset.
    fs::path base = config && *config ? fs::path(config) : fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/") / ".config";
    return base / "autostart" / kEntryName;
}

// The installed entry: the data folder's, relative to this program's
// folder, as the build put it.
fs::path InstalledEntry()
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink does not terminate its result, hence the byte kept free above and the zero written
    // below.
    if (n <= 0) return {};
    self[n] = 0;
    return (fs::path(self).parent_path() / VISTRANE_IDLE_AUTOSTART_FROM_BIN).lexically_normal();
}

}  // namespace

int EnableAutostart()
{
    fs::path from = InstalledEntry();
    std::ifstream in(from);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || text.str().empty()) {
        std::fprintf(stderr, "vistrane-idle: no autostart entry at %s (is vistrane installed?)\n", from.c_str());
        return 1;
    }
    fs::path to = UserEntry();
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    // Written beside the target and then renamed over it, so a failed write leaves an existing
    // entry as it was. The inner block closes the stream before the rename.
    fs::path temporary = to;
    temporary += ".new";
    {
        std::ofstream out(temporary);
        out << text.str();
        if (!out.flush()) {
            std::fprintf(stderr, "vistrane-idle: cannot write %s: %s\n", temporary.c_str(), std::strerror(errno));
            return 1;
        }
    }
    fs::rename(temporary, to, error);
    if (error) {
        std::fprintf(stderr, "vistrane-idle: cannot write %s: %s\n", to.c_str(), error.message().c_str());
        return 1;
    }
    std::printf("vistrane-idle: on from the next login (%s); vistrane-idle --disable turns it off\n", to.c_str());
    return 0;
}

int DisableAutostart()
{
    fs::path entry = UserEntry();
    std::error_code error;
    // A missing file gives false without an error, so turning off twice still succeeds.
    bool removed = fs::remove(entry, error);
    if (error) {
        std::fprintf(stderr, "vistrane-idle: cannot remove %s: %s\n", entry.c_str(), error.message().c_str());
        return 1;
    }
    std::printf(removed ? "vistrane-idle: off from the next login (%s removed)\n"
                        : "vistrane-idle: already off (no %s)\n",
                entry.c_str());
    return 0;
}

}  // namespace idle
