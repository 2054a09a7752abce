// An input device for the end-to-end tests on kwin: KWin's fake input
// (org_kde_kwin_fake_input), kept open while commands come in on standard
// input (or the FIFO named as the argument), one a line:
//
//   move X Y            the pointer to (X, Y) of the outputs' layout
//   rel DX DY           the pointer by (DX, DY)
//   button N down|up    button N (1 left, 2 middle, 3 right) pressed or released
//   click N             button N down and up
//   key CODE            the key with this evdev code down and up (30: a)
//   keydown CODE, keyup CODE
//   quit
//
// Each command is done (a round trip to kwin) before "done COMMAND" goes to
// standard output; "ready" comes first, once kwin has taken the device. kwin
// offers the device only to clients of its own user (run_kwin.sh's
// AS_COMPOSITOR runs this program so). Usage: kwin_input [FIFO]
#include "fake-input-client.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

constexpr uint32_t kButtonLeft = 0x110, kButtonRight = 0x111, kButtonMiddle = 0x112;
constexpr uint32_t kPressed = 1, kReleased = 0;
constexpr uint32_t kFakeInputVersion = 4;  // keyboard_key came with 4

org_kde_kwin_fake_input* g_fake = nullptr;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= kFakeInputVersion)
        g_fake = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, kFakeInputVersion));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

uint32_t ButtonCode(int n) { return n == 3 ? kButtonRight : n == 2 ? kButtonMiddle : kButtonLeft; }

// One command line; false when it is not one.
bool Do(const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "move") {
        double x = 0, y = 0;
        if (!(words >> x >> y)) return false;
        org_kde_kwin_fake_input_pointer_motion_absolute(g_fake, wl_fixed_from_double(x), wl_fixed_from_double(y));
    } else if (command == "rel") {
        double dx = 0, dy = 0;
        if (!(words >> dx >> dy)) return false;
        org_kde_kwin_fake_input_pointer_motion(g_fake, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    } else if (command == "button") {
        int n = 0;
        std::string state;
        if (!(words >> n >> state) || (state != "down" && state != "up")) return false;
        org_kde_kwin_fake_input_button(g_fake, ButtonCode(n), state == "down" ? kPressed : kReleased);
    } else if (command == "click") {
        int n = 1;
        words >> n;
        org_kde_kwin_fake_input_button(g_fake, ButtonCode(n), kPressed);
        org_kde_kwin_fake_input_button(g_fake, ButtonCode(n), kReleased);
    } else if (command == "key" || command == "keydown" || command == "keyup") {
        uint32_t code = 0;
        if (!(words >> code)) return false;
        if (command != "keyup") org_kde_kwin_fake_input_keyboard_key(g_fake, code, kPressed);
        if (command != "keydown") org_kde_kwin_fake_input_keyboard_key(g_fake, code, kReleased);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: kwin_input [FIFO]\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "kwin_input: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!g_fake) {
        std::fprintf(stderr, "kwin_input: the compositor offers no fake input to this client (another user's?)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(g_fake, "kwin_input", "end-to-end tests");
    if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "kwin_input: the compositor refused the device\n");
        return 1;
    }
    // A FIFO opened to read and write never reports its end when a writer
    // closes it.
    FILE* in = argc == 2 ? std::fopen(argv[1], "r+") : stdin;
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, in)) {
        std::string line(buffer, std::strcspn(buffer, "\n"));
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (line == "quit") break;
        if (!Do(line)) {
            std::fprintf(stderr, "kwin_input: not a command: %s\n", line.c_str());
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "kwin_input: the connection broke\n");
            return 1;
        }
        std::printf("done %s\n", line.c_str());
        std::fflush(stdout);
    }
    org_kde_kwin_fake_input_destroy(g_fake);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
