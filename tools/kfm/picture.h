// Pictures in the film tool: what is read from image files before it
// becomes a film, and what is drawn from a film for people to look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kfm {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct Rgba {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    bool operator==(const Rgba&) const = default;
};
static_assert(sizeof(Rgba) == 4, "handed to libimagequant as RGBA bytes");

// Pixels top row first, each row left to right. A picture from an indexed
// file also keeps the file's pixel values and palette, so that a film made
// from it can keep them.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    std::vector<uint8_t> indices;  // indexed files only: one value per pixel
    std::vector<Rgba> palette;     // indexed files only, with its transparency
};

// An RGB picture to write, top row first.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

// The most pixels the tool takes in all the frames of one animation, so
// that a small file cannot keep it busy for long or make a huge film: 2^28,
// for instance 1000 frames of 512 x 512.
constexpr uint64_t kMostPixelsInAll = 1ull << 28;

// "#RRGGBB".
std::string HexColour(const Rgb& c);

// Black or nearly: red, green and blue all at most 32 (of 255), too dark to
// be seen on the saver's black screen.
constexpr int kNearlyBlack = 32;
inline bool NearlyBlack(const Rgb& c) { return c.red <= kNearlyBlack && c.green <= kNearlyBlack && c.blue <= kNearlyBlack; }
// The rule in words.
inline std::string NearlyBlackRule() { return "red, green and blue all at most " + std::to_string(kNearlyBlack) + " of 255"; }

}  // namespace kfm
