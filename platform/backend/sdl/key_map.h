// SDL keys to Windows virtual-key codes (key_map.cpp).
#pragma once

#include <SDL.h>

namespace sdl {

// The key's virtual-key code; 0xFF for a key without one (it still makes
// key messages).
int VirtualKeyOf(SDL_Keycode key);

}  // namespace sdl
