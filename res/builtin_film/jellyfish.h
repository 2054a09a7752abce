// The built-in film's pictures: a moon jellyfish, seen from the side, whose
// bell pulses and whose tentacles and arms trail and sway. It has no front
// or back, so it looks right whichever way it travels, mirrored or not.
// Three parts (the bell, its four rings, the strands) in five brightness
// steps each: 16 colours.
#pragma once

#include "res/films/parts_picture.h"

namespace builtin_film {

constexpr int kJellyfishWidth = 96;
constexpr int kJellyfishHeight = 64;
constexpr int kJellyfishFrames = 6;
constexpr int kJellyfishPerSecond = 8;

// `count` frames of one pulse at kJellyfishWidth x kJellyfishHeight.
films::Frames DrawJellyfish(int count = kJellyfishFrames);

}  // namespace builtin_film
