// A Wayland input device for the end-to-end tests: a virtual pointer and a
// virtual keyboard on the compositor's seat, kept open while commands come
// in, one a line, on a FIFO:
//
//   extent W H        absolute moves span W × H (the outputs' layout)
//   move X Y          the pointer to (X, Y) of the layout
//   rel DX DY         the pointer by (DX, DY)
//   click N           button N (1 left, 2 middle, 3 right) down and up
//   key CODE          the key with this evdev code down and up (30: a)
//   keydown CODE, keyup CODE
//   quit
//
// Each command is done (a round trip to the compositor) before "done
// COMMAND" goes to standard output; "ready" comes first, once the devices
// exist. Usage: wl_input FIFO
#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr uint32_t kButtonLeft = 0x110, kButtonRight = 0x111, kButtonMiddle = 0x112;
constexpr uint32_t kPressed = 1, kReleased = 0;
constexpr uint32_t kKeymapXkbV1 = 1;

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

uint32_t Now()
{
    static auto start = std::chrono::steady_clock::now();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// The default US keymap, as text in shared memory.
bool SendKeymap(zwp_virtual_keyboard_v1* keyboard)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool ok = false;
    if (text) {
        size_t size = std::strlen(text) + 1;
        int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
            zwp_virtual_keyboard_v1_keymap(keyboard, kKeymapXkbV1, fd, static_cast<uint32_t>(size));
            ok = true;
        }
        if (fd >= 0) close(fd);
        std::free(text);
    }
    if (keymap) xkb_keymap_unref(keymap);
    if (context) xkb_context_unref(context);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wl_input FIFO\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wl_input: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &g);
    wl_display_roundtrip(display);
    if (!g.seat || !g.pointers || !g.keyboards) {
        std::fprintf(stderr, "wl_input: the compositor offers no virtual pointer or keyboard\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
    if (!SendKeymap(keyboard)) {
        std::fprintf(stderr, "wl_input: no keymap\n");
        return 1;
    }
    if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "wl_input: the compositor refused the devices\n");
        return 1;
    }
    // Read and write, so that the FIFO never reports its end when a writer
    // closes it.
    FILE* in = std::fopen(argv[1], "r+");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    uint32_t extentW = 1, extentH = 1;
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command.empty()) continue;
        if (command == "quit") break;
        if (command == "extent") {
            words >> extentW >> extentH;
        } else if (command == "move") {
            uint32_t x = 0, y = 0;
            words >> x >> y;
            zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), x, y, extentW, extentH);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (command == "rel") {
            double dx = 0, dy = 0;
            words >> dx >> dy;
            zwlr_virtual_pointer_v1_motion(pointer, Now(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (command == "click") {
            int n = 1;
            words >> n;
            uint32_t button = n == 3 ? kButtonRight : n == 2 ? kButtonMiddle : kButtonLeft;
            zwlr_virtual_pointer_v1_button(pointer, Now(), button, kPressed);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, Now(), button, kReleased);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (command == "key" || command == "keydown" || command == "keyup") {
            uint32_t code = 0;
            words >> code;
            if (command != "keyup") zwp_virtual_keyboard_v1_key(keyboard, Now(), code, kPressed);
            if (command != "keydown") zwp_virtual_keyboard_v1_key(keyboard, Now(), code, kReleased);
        } else {
            std::fprintf(stderr, "wl_input: unknown command %s\n", command.c_str());
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "wl_input: the connection broke\n");
            return 1;
        }
        line[std::strcspn(line, "\n")] = 0;
        std::printf("done %s\n", line);
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
