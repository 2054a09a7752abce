// The simulator's animated GIF: one frame per tick of the saver, each shown
// for the virtual time until the next. A frame holds only the rectangle
// that changed since the frame before, drawn over it (one pixel when
// nothing changed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

namespace sim {

class GifMovie {
public:
    GifMovie() = default;
    ~GifMovie();
    GifMovie(const GifMovie&) = delete;
    GifMovie& operator=(const GifMovie&) = delete;

    // Starts the file for a screen of this size; false with *error set when
    // it cannot be written.
    bool Open(const std::string& path, int width, int height, std::string* error);
    // The picture (rows of width pixels 0x00RRGGBB) from atMs on.
    bool AddFrame(const uint32_t* pixels, uint32_t atMs, std::string* error);
    // Writes the last frame, shown until endMs, and ends the file.
    bool Close(uint32_t endMs, std::string* error);

private:
    struct Pending {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<uint32_t> pixels;
        uint32_t atMs = 0;
    };
    bool WritePending(uint32_t untilMs, std::string* error);

    GifFileType* m_gif = nullptr;
    std::string m_path;
    int m_width = 0, m_height = 0;
    std::vector<uint32_t> m_last;  // the picture shown so far
    bool m_havePending = false;
    bool m_haveFrame = false;
    Pending m_pending;  // the frame written once the next one's time is known
    uint32_t m_lastDelayCs = 0;
};

}  // namespace sim
