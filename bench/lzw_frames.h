// The frames that bench_lzw decodes, drawn to match what films are made of:
// one byte per pixel (values below 2^depth), rows from the top down.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace lzw_frames {

// Flat colours with black outlines and moving shapes (sun, clouds, a house,
// a figure, a fence), at 8 bits; frame f of an animation.
std::vector<uint8_t> Cartoon(int w, int h, int f);

// Uniform 8-bit noise.
std::vector<uint8_t> Noise(int w, int h, std::mt19937& rng);

// A ball moving over black, at 8 bits: almost all of the frame is one
// colour.
std::vector<uint8_t> Sparse(int w, int h, int f);

// Outlines and dithered fills at 1 bit.
std::vector<uint8_t> LineArt(int w, int h, int f);

// A photographic animation as a GIF holds it: a slowly panning landscape of
// soft shapes at 8 bits, with film grain and error-diffusion dithering, so
// that neighbouring pixels mostly differ a little: the frames 0 to
// frames - 1 of it.
std::function<std::vector<uint8_t>(int f)> Photo(int w, int h, int frames);

// A screen recording: a dithered wallpaper, windows with shaded title bars,
// a document of small text in a few colours that scrolls, a picture, a
// terminal whose text grows as it is typed, and a pointer that moves.
std::function<std::vector<uint8_t>(int f)> Screen(int w, int h, int frames);

// A small sprite: a figure that walks on the spot, shaded with a few
// colours over a flat background (tall frames), or a spinning ball with a
// dithered shade (square ones).
std::vector<uint8_t> Sprite(int w, int h, int f);

}  // namespace lzw_frames
