// The colours of a film made from pictures: its depth, its colour list and
// the pixel value of each colour, chosen from a survey of every frame.
#pragma once

#include "film/film_writer.h"
#include "tools/kfm/film_input.h"
#include "tools/kfm/picture.h"
#include "tools/kfm/progress.h"
#include "tools/kfm/result.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kfm {

struct ColourOptions {
    int depth = 0;        // 1, 4 or 8; 0 for the smallest that holds the colours
    bool base16 = false;  // an 8-bit film of 16 base colours
    bool dither = false;  // when colours must be reduced
    Rgb background;       // what transparent pixels become
};

// What the frames hold, from one reading of them all: what the choice of
// colours needs, and no frame.
struct ColourSurvey {
    int width = 0;
    int height = 0;
    std::vector<std::string> origins;  // of each frame
    std::vector<Rgba> colours;         // the input's colours by number
    std::vector<uint32_t> uses;        // pixels of each colour number, over all frames
    // Colour numbers in the order in which they first appear (frame by
    // frame, row by row), and where each does: frame and pixel.
    std::vector<uint32_t> order;
    std::vector<std::pair<size_t, size_t>> firstSeen;
    // Whether every frame comes from an indexed file with the same palette;
    // then that palette, the largest pixel value and the values in use.
    bool sharedPalette = true;
    std::vector<Rgba> palette;
    int largestIndex = 0;
    std::array<bool, 256> indexUsed{};
};

// Reads every frame once.
Result<ColourSurvey> SurveyColours(FilmInput& input, Progress& progress);

class Dithering;

struct ColourPlan {
    int depth = 0;
    bool base16 = false;
    std::vector<film_writer::FilmColor> colors;  // the film's list: 2^depth colours, or 16 base colours
    std::vector<uint8_t> valueOf;                // the pixel value of each colour number
    bool keptIndices = false;                    // the files' own pixel values and palette
    std::shared_ptr<const Dithering> dithering;  // frames remapped one by one, with dithering
    std::array<bool, 256> inUse{};               // the pixel values in use (with dithering, not known here)
    Rgb background;
    size_t inputColours = 0;  // distinct colours of the pictures over the background
    size_t reducedTo = 0;     // colours after libimagequant, 0 when not reduced
    bool transparency = false;  // some pixel is less than opaque
    std::vector<std::string> notes;  // for people
};

// Every pixel is first laid over the background (alpha blending; fully
// transparent pixels become the background colour).
//
// The pixel values: when every frame comes from an indexed file with the
// same palette and the values fit the depth, the files' values and palette
// are kept; otherwise the colours are numbered in the order in which they
// first appear (frame by frame, row by row). With more colours than the
// depth holds, libimagequant reduces them to one palette for all frames,
// from how often each colour shows; each colour then takes the entry that
// libimagequant maps it to, or with dithering each frame is remapped.
//
// A 16-base film (base16) holds 16 base colours from which the saver derives
// all 256; it is made only when every colour is one of those derived: in red
// and blue, bits 3 and 7 alike; in green, bits 2 and 6 alike and bits 3 and
// 7 alike; and at most 16 different colours once those bits are taken out.
// The pixel value then follows from the colour. An indexed palette that
// already follows the rule entry by entry keeps its values.
Result<ColourPlan> PlanColours(const ColourSurvey& survey, const ColourOptions& options, Progress& progress);

// What a frame's pixel values under the plan are made from: a copy of
// what the frame holds that the plan needs, so that the values can be made
// apart from the reading. With dithering, the values themselves.
struct FrameSource {
    std::vector<uint32_t> colours;  // colour numbers
    std::vector<uint8_t> values;    // the file's own values, or the remapped ones
};
Result<FrameSource> TakeFrame(const ColourPlan& plan, const InputFrame& frame, const std::vector<Rgba>& colours);

// A frame's pixel values, one a pixel, top row first.
std::vector<uint8_t> FrameValues(const ColourPlan& plan, FrameSource frame);

// A film whose colours all have zero low nibbles would have them widened by
// the saver (#F0F0F0 shown as #FFFFFF). Such a list gets #000001 in an entry
// that no pixel uses, which keeps every colour as it is; when every entry is
// used, the first colour's blue is raised by one instead, and a note says so.
void KeepFromWidening(ColourPlan& plan, const std::array<bool, 256>& used);

// The colour of pixel value i in a 16-base film with these base colours.
Rgb DerivedColour(const std::vector<film_writer::FilmColor>& base, int i);

// The colours that the values in use show in the saver.
std::vector<Rgb> ShownColours(const ColourPlan& plan, const std::array<bool, 256>& used);

}  // namespace kfm
