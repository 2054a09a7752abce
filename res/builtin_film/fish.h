// The built-in film's pictures: a small fish swimming to the right, drawn
// by the build, frame by frame, with an 8-bit palette.
#pragma once

#include <cstdint>
#include <vector>

namespace builtin_film {

struct Rgb {
    uint8_t r, g, b;
};

constexpr int kFishLevels = 8;

struct Frames {
    int width = 0;
    int height = 0;
    // Index 0 is black; after it each part of the fish has a run of
    // kFishLevels entries, its colour from dark to full, the darker ones
    // where the part covers only some of a pixel.
    std::vector<Rgb> palette;
    std::vector<std::vector<uint8_t>> frames;  // top row first, one byte a pixel
};

// Draws `count` frames of one swimming stroke at `width` x `height` pixels.
Frames DrawFish(int width, int height, int count);

}  // namespace builtin_film
