// The pictures a film is made from: PNG files, one animated GIF, or a
// folder of PNG files, read a frame at a time.
#pragma once

#include "tools/kfm/colour_numbers.h"
#include "tools/kfm/picture.h"
#include "tools/kfm/result.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kfm {

// The files that the inputs name, in the order in which they become frames.
// A folder, which must be the only input, gives its files whose names end
// in ".png" (in any case), in the natural order of their names (see
// NaturalLess); other files in it are left alone. A GIF must be the only
// input. Files are told apart by their first bytes, not their names.
Result<std::vector<std::string>> InputFiles(const std::vector<std::string>& inputs);

// Names in natural order: runs of digits compare as the numbers they are
// ("frame2" before "frame10"), other characters regardless of case; names
// equal in that order (such as "a01" and "a1") then in byte order.
bool NaturalLess(const std::string& a, const std::string& b);

// One frame as it is read, valid while it is being looked at.
struct InputFrame {
    size_t number = 0;
    std::string origin;  // the file, and the frame number within a GIF
    int width = 0;
    int height = 0;
    const uint32_t* colours = nullptr;  // width x height colour numbers (FilmInput::Colours), top row first
    // A frame from an indexed PNG file: the file's own pixel values and
    // palette, which a film can keep; otherwise null.
    const uint8_t* indices = nullptr;
    const std::vector<Rgba>* palette = nullptr;
};

// The frames, to be read through as often as needed, one at a time, so
// that they are never all held at once. Every reading gives the same
// frames with the same colour numbers.
class FilmInput {
public:
    virtual ~FilmInput() = default;

    size_t Frames() const { return m_frames; }
    const std::vector<std::string>& Files() const { return m_files; }
    const std::string& Gif() const { return m_gif; }            // the GIF the frames come from, if they do
    const std::vector<int>& Delays() const { return m_delays; }  // the GIF's delays in hundredths, one per frame

    // What the colour numbers stand for, as far as the frames read so far
    // use them.
    const std::vector<Rgba>& Colours() const { return m_numbers.Colours(); }

    // Reads the frames in order, giving each to see. Every frame must be
    // the size of the first; a problem in reading, or from see, ends it.
    Status Read(const std::function<Status(const InputFrame&)>& see);

protected:
    virtual Status ReadFrames(const std::function<Status(const InputFrame&)>& see) = 0;

    size_t m_frames = 0;
    std::vector<std::string> m_files;
    std::string m_gif;
    std::vector<int> m_delays;
    ColourNumbers m_numbers;
};

// The inputs, checked as far as can be without reading their pixels: the
// files can be opened and are PNG or GIF files, there are no more frames
// than a film holds, and a GIF's frames hold no more than kMostPixelsInAll.
Result<std::unique_ptr<FilmInput>> OpenFilmInput(const std::vector<std::string>& inputs);

}  // namespace kfm
