// Animated GIF files: read a frame at a time, written from indexed
// frames.
#pragma once

#include "tools/kfm/picture.h"
#include "tools/kfm/result.h"

#include <functional>
#include <string>
#include <vector>

namespace kfm {

class ColourNumbers;

// A GIF's screen and the delays of its frames, read without decoding them.
struct GifScan {
    int width = 0;   // the logical screen
    int height = 0;
    std::vector<int> delays;  // hundredths of a second, one per frame
};

// Refuses a file that giflib cannot read through, a screen that cannot be
// a film's frame and a file without frames.
Result<GifScan> ScanGif(const std::string& path);

// Reads the frames one at a time, each composed as a viewer shows it:
// drawn over what the frames before it left (after their disposal), in its
// own or the global colours, with its transparent colour letting the
// picture below show through. The screen starts transparent. see gets the
// frame's number and the whole screen as colour numbers, top row first,
// valid during the call; it stops the reading by giving a problem.
Status ReadGifFrames(const std::string& path, ColourNumbers& numbers,
                     const std::function<Status(size_t, const uint32_t*)>& see);

struct GifFrame {
    std::vector<uint8_t> indices;  // width x height colour numbers, top row first
    int delay = 0;                 // hundredths
};

// A GIF89a of whole frames in one global colour table (2 to 256 colours, a
// power of 2), looping for ever.
Status WriteGif(const std::string& path, int width, int height, const std::vector<Rgb>& colors,
                const std::vector<GifFrame>& frames);

}  // namespace kfm
