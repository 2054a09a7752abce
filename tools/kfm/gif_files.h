// Animated GIF files: read into whole pictures, written from indexed
// frames.
#pragma once

#include "tools/kfm/picture.h"
#include "tools/kfm/result.h"

#include <string>
#include <vector>

namespace kfm {

struct GifAnimation {
    int width = 0;   // the logical screen
    int height = 0;
    std::vector<Picture> frames;  // each the whole screen as it shows then
    std::vector<int> delays;      // hundredths of a second, one per frame
};

// Each frame composed as a viewer shows it: drawn over what the frames
// before it left (after their disposal), in its own or the global colours,
// with its transparent colour letting the picture below show through. The
// screen starts transparent.
Result<GifAnimation> ReadGif(const std::string& path);

struct GifFrame {
    std::vector<uint8_t> indices;  // width x height colour numbers, top row first
    int delay = 0;                 // hundredths
};

// A GIF89a of whole frames in one global colour table (2 to 256 colours, a
// power of 2), looping for ever.
Status WriteGif(const std::string& path, int width, int height, const std::vector<Rgb>& colors,
                const std::vector<GifFrame>& frames);

}  // namespace kfm
