// A guard against a crash in SDL's Wayland keyboard.
//
// SDL 2.26 (Debian 12's) hands a keyboard's modifiers and layout group to
// libxkbcommon even while it holds no keymap for it. On Wayland a keyboard
// can be there before its keymap is: a virtual keyboard (as wtype, on-screen
// keyboards and remote desktops make) is the seat's keyboard for a moment
// before it sends its keymap, and SDL then calls xkb_state_update_mask and
// xkb_keymap_key_for_each with NULL, which ends the process. These two
// definitions, the executable's own, come before libxkbcommon's for every
// caller: with NULL they do nothing, as later SDL versions do themselves;
// otherwise they call libxkbcommon's.
#include <xkbcommon/xkbcommon.h>

#include <dlfcn.h>

namespace {

template <typename F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

enum xkb_state_component xkb_state_update_mask(struct xkb_state* state, xkb_mod_mask_t depressedMods, xkb_mod_mask_t latchedMods,
                                               xkb_mod_mask_t lockedMods, xkb_layout_index_t depressedLayout,
                                               xkb_layout_index_t latchedLayout, xkb_layout_index_t lockedLayout)
{
    using Fn = decltype(&xkb_state_update_mask);
    static Fn next = Next<Fn>("xkb_state_update_mask");
    if (!state || !next) return static_cast<enum xkb_state_component>(0);
    return next(state, depressedMods, latchedMods, lockedMods, depressedLayout, latchedLayout, lockedLayout);
}

void xkb_keymap_key_for_each(struct xkb_keymap* keymap, xkb_keymap_key_iter_t iter, void* data)
{
    using Fn = decltype(&xkb_keymap_key_for_each);
    static Fn next = Next<Fn>("xkb_keymap_key_for_each");
    if (!keymap || !next) return;
    next(keymap, iter, data);
}

}  // extern "C"
