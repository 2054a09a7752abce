// A gold coin spinning about its upright axis: its face (a star inside a
// raised ring, the same on both sides) narrows to its milled edge and
// widens again. Three parts in five brightness steps: 16 colours.
#pragma once

#include "res/films/parts_picture.h"

namespace films {

constexpr int kCoinSize = 64;
constexpr int kCoinFrames = 12;
constexpr int kCoinPerSecond = 12;

// `count` frames of one turn, kCoinSize pixels square.
Frames DrawCoin(int count = kCoinFrames);

}  // namespace films
