// The goldfish: a small fish swimming to the right, drawn by the build,
// frame by frame, in eight brightness steps of each of its parts' colours
// (an 8-bit palette). It is one of the films installed with the program,
// and its first frame is the program's icon at the larger sizes.
#pragma once

#include "res/films/parts_picture.h"

namespace films {

constexpr int kFishLevels = 8;

// `count` frames of one swimming stroke at `width` x `height` pixels.
Frames DrawFish(int width, int height, int count);

}  // namespace films
