// A hot-air balloon drifting on the spot: its envelope of red and yellow
// gores turns slowly about its axis, the burner's flame flickers under it
// and the basket hangs from four ropes. Five parts in three brightness
// steps: 16 colours.
#pragma once

#include "res/films/parts_picture.h"

namespace films {

constexpr int kBalloonWidth = 64;
constexpr int kBalloonHeight = 96;
constexpr int kBalloonFrames = 8;
constexpr int kBalloonPerSecond = 8;

// `count` frames of one cycle (the envelope turned by two gores).
Frames DrawBalloon(int count = kBalloonFrames);

}  // namespace films
