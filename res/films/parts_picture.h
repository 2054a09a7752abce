// Pictures drawn at build time from parts (the films made by our own
// code: the built-in film, and those installed with the program), and the
// film that holds them.
//
// A picture is a function that tells, for a point and a phase of the
// animation, which part lies there and how lit it is. Each pixel is sampled
// 4 x 4 times: it takes the part that covers most of it, at one of the
// part's brightness steps, darker where the part covers less of the pixel
// or is lit less, so that edges fade into the black screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace films {

struct Rgb {
    uint8_t r, g, b;
};

struct Frames {
    int width = 0;
    int height = 0;
    // Index 0 is black; after it each part has a run of `levels` entries,
    // its colour from dark to full.
    std::vector<Rgb> palette;
    int levels = 0;
    std::vector<std::vector<uint8_t>> frames;  // top row first, one byte a pixel
};

// What lies at a point: part 0 is nothing; light from 0 to 1.
struct Sample {
    int part = 0;
    double light = 1.0;
};

// The picture at (x, y), pixels from the top left corner, in the phase
// 0 .. 2 pi of the animation's cycle.
using PictureAt = std::function<Sample(double x, double y, double phase)>;

// `count` frames of one cycle, frame f in phase 2 pi f / count; parts
// 1 .. colours.size() in those colours.
Frames DrawParts(int width, int height, int count, const std::vector<Rgb>& colours, int levels, const PictureAt& at);

// The frames as a film at the smallest depth their colours fit, `perSecond`
// frames a second, in a loop or forwards then backwards; drawn at twice
// their size when doubled. Empty, with the reason in *problem, when the
// film writer refuses them.
std::vector<uint8_t> FilmOf(const Frames& frames, int perSecond, bool pingPong, bool doubled, std::string* problem);

// Writes the bytes to the file; false when it cannot.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace films
