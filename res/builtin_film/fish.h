// The built-in film's pictures: a small fish swimming to the right, drawn
// by the build, frame by frame, with an 8-bit palette.
#pragma once

#include <cstdint>
#include <vector>

namespace builtin_film {

struct Rgb {
    uint8_t r, g, b;
};

struct Frames {
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;                  // index 0 is black
    std::vector<std::vector<uint8_t>> frames;  // top row first, one byte a pixel
};

// Draws `count` frames of one swimming stroke at `width` x `height` pixels.
Frames DrawFish(int width, int height, int count);

}  // namespace builtin_film
