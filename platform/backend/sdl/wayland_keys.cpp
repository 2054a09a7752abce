// The keys already down as the keyboard comes to one of our windows on
// Wayland.
//
// Our keyboard lives on a queue of its own on SDL's connection: SDL reads
// the compositor's messages for both, and we take ours as SDL's events are
// taken. The keys come as the compositor's key codes, which the seat's
// keymap turns into symbols, and those into virtual-key codes as SDL's own
// keys are.
#include "platform/backend/sdl/wayland_keys.h"
#include "platform/backend/sdl/key_map.h"
#include "platform/trace/trace.h"

#include <SDL_syswm.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>
// Xlib's macro (through SDL_syswm.h) would clash with the trace's Bool().
#undef Bool

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace sdl {

namespace {

// xkb's key codes are the compositor's (evdev's) plus 8.
constexpr uint32_t kXkbOffset = 8;
constexpr uint32_t kSeatVersion = 5;
constexpr int kNoVirtualKey = 0xFF;

// Shift, Control, Alt, the Windows keys and the locks among them, and the
// level shifts: SDL tells of these itself as its window takes the keyboard.
bool IsModifier(xkb_keysym_t sym)
{
    return (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) || (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Last_Group_Lock);
}

// A symbol as SDL names its key: the character of a printable one, else the
// key of the same name (SDL's names are xkb's for most others); a key SDL
// has no code for still makes key messages.
int VirtualKeyOfSymbol(xkb_keysym_t sym)
{
    uint32_t c = xkb_keysym_to_utf32(sym);
    if (c >= 0x20 && c < 0x7F) return VirtualKeyOf(static_cast<SDL_Keycode>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    char name[64];
    if (xkb_keysym_get_name(sym, name, sizeof name) <= 0) return kNoVirtualKey;
    SDL_Keycode key = SDL_GetKeyFromName(name);
    return key == SDLK_UNKNOWN ? kNoVirtualKey : VirtualKeyOf(key);
}

}  // namespace

struct WaylandKeys::State {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* xkb = nullptr;
    std::vector<int> held;

    void Entered(wl_array* keys)
    {
        if (!xkb) return;
        for (auto* code = static_cast<uint32_t*>(keys->data);
             reinterpret_cast<char*>(code) < static_cast<char*>(keys->data) + keys->size; code++) {
            xkb_keysym_t sym = xkb_state_key_get_one_sym(xkb, *code + kXkbOffset);
            if (sym == XKB_KEY_NoSymbol || IsModifier(sym)) continue;
            held.push_back(VirtualKeyOfSymbol(sym));
        }
        VTRACE(trace::Window, "WaylandKeysHeld").Int("keys", static_cast<int>(keys->size / sizeof(uint32_t))).Int("taken", static_cast<int>(held.size()));
    }

    void Keymap(int fd, uint32_t size)
    {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (text == MAP_FAILED) return;
        xkb_keymap* map = xkb_keymap_new_from_buffer(context, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
                                                     XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(text, size);
        if (!map) return;
        if (xkb) xkb_state_unref(xkb);
        if (keymap) xkb_keymap_unref(keymap);
        keymap = map;
        xkb = xkb_state_new(keymap);
    }
};

namespace {

using State = WaylandKeys::State;

void OnKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) static_cast<State*>(data)->Keymap(fd, size);
    else close(fd);
}

void OnEnter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys) { static_cast<State*>(data)->Entered(keys); }
void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboard = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

void OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    auto* s = static_cast<State*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !s->keyboard) {
        s->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s->keyboard, &kKeyboard, s);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && s->keyboard) {
        wl_keyboard_destroy(s->keyboard);
        s->keyboard = nullptr;
    }
}

void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeat = {OnCapabilities, OnSeatName};

// The first seat, as SDL takes it.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* s = static_cast<State*>(data);
    if (s->seat || std::strcmp(interface, wl_seat_interface.name) != 0) return;
    s->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
    wl_seat_add_listener(s->seat, &kSeat, s);
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

}  // namespace

WaylandKeys::WaylandKeys() = default;
WaylandKeys::~WaylandKeys() { Close(); }

bool WaylandKeys::Open(SDL_Window* window)
{
    Close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    auto s = std::make_unique<State>();
    s->display = info.info.wl.display;
    s->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    s->queue = wl_display_create_queue(s->display);
    wl_registry* registry = wl_display_get_registry(s->display);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry), s->queue);
    wl_registry_add_listener(registry, &kRegistry, s.get());
    // The globals, the seat's capabilities, the keyboard's keymap.
    for (int i = 0; i < 3; i++) wl_display_roundtrip_queue(s->display, s->queue);
    wl_registry_destroy(registry);
    m_state = std::move(s);
    return m_state->keyboard != nullptr;
}

void WaylandKeys::Close()
{
    if (!m_state) return;
    State& s = *m_state;
    if (s.keyboard) wl_keyboard_destroy(s.keyboard);
    if (s.seat) wl_seat_destroy(s.seat);
    if (s.queue) wl_event_queue_destroy(s.queue);
    if (s.xkb) xkb_state_unref(s.xkb);
    if (s.keymap) xkb_keymap_unref(s.keymap);
    if (s.context) xkb_context_unref(s.context);
    m_state.reset();
}

// What SDL has read for us already: the compositor tells SDL's keyboard the
// same at the same time, and SDL reads the connection for every queue.
std::vector<int> WaylandKeys::TakeHeld()
{
    std::vector<int> held;
    if (!m_state || wl_display_get_error(m_state->display)) return held;
    wl_display_dispatch_queue_pending(m_state->display, m_state->queue);
    held.swap(m_state->held);
    return held;
}

}  // namespace sdl
