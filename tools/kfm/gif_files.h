// Animated GIF files: read a frame at a time, written from indexed
// frames.
#pragma once

#include "tools/kfm/picture.h"
#include "tools/kfm/result.h"

#include <functional>
#include <string>
#include <vector>

struct GifFileType;  // giflib's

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

// An animated GIF89a in one global colour table (2 to 256 colours, a power
// of 2), looping for ever, written a frame at a time. The first frame is
// written whole; each one after it only as the rectangle in which it
// differs from the frame before, drawn over that frame's picture (disposal
// "do not dispose"), and inside that rectangle the pixels that did not
// change are left transparent when that makes the frame smaller. A frame
// that changes nothing is one transparent pixel. Every frame a viewer
// shows is therefore exactly the frame given.
class GifWriter {
public:
    GifWriter() = default;
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    Status Open(const std::string& path, int width, int height, const std::vector<Rgb>& colors);
    // width x height colour values, top row first; the delay in hundredths.
    Status Add(const std::vector<uint8_t>& indices, int delay);
    // The trailer written and the file closed.
    Status Finish();

private:
    struct Rect {
        int left = 0, top = 0, width = 0, height = 0;
    };
    bool PutImage(const Rect& r, const std::vector<uint8_t>& pixels, int delay, int transparent);
    Status Flush();
    Status Failed(int error);

    std::string m_path;
    int m_fd = -1;
    GifFileType* m_gif = nullptr;
    int m_width = 0, m_height = 0;
    int m_colours = 0;
    std::vector<uint8_t> m_out;    // written by giflib, not yet in the file
    std::vector<uint8_t> m_shown;  // the picture the frames so far leave
    bool m_any = false;            // a frame has been added
};

}  // namespace kfm
