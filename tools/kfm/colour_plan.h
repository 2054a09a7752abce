// The colours of a film made from pictures: its depth, its colour list
// and each frame's pixel values.
#pragma once

#include "film/film_writer.h"
#include "tools/kfm/film_input.h"
#include "tools/kfm/picture.h"
#include "tools/kfm/progress.h"
#include "tools/kfm/result.h"

#include <string>
#include <vector>

namespace kfm {

struct ColourOptions {
    int depth = 0;        // 1, 4 or 8; 0 for the smallest that holds the colours
    bool base16 = false;  // an 8-bit film of 16 base colours
    bool dither = false;  // when colours must be reduced
    Rgb background;       // what transparent pixels become
};

struct ColourPlan {
    int depth = 0;
    bool base16 = false;
    std::vector<film_writer::FilmColor> colors;  // the film's list: 2^depth colours, or 16 base colours
    std::vector<std::vector<uint8_t>> pixels;    // per frame, one value per pixel, top row first
    size_t inputColours = 0;                     // distinct colours of the pictures over the background
    size_t reducedTo = 0;                        // colours after libimagequant, 0 when not reduced
    bool keptIndices = false;                    // the files' own pixel values and palette
    std::vector<std::string> notes;              // for people
};

// Every pixel is first laid over the background (alpha blending; fully
// transparent pixels become the background colour).
//
// The pixel values: when every frame comes from an indexed file with the
// same palette and the values fit the depth, the files' values and palette
// are kept; otherwise the colours are numbered in the order in which they
// first appear (frame by frame, row by row). With more colours than the
// depth holds, libimagequant reduces them, over all frames at once, without
// dithering unless asked.
//
// A film whose colours all have zero low nibbles would have them widened by
// the saver (#F0F0F0 shown as #FFFFFF). Such a list gets #000001 in an entry
// that no pixel uses, which keeps every colour as it is; when every entry is
// used, the first colour's blue is raised by one instead, and a note says so.
//
// A 16-base film (base16) holds 16 base colours from which the saver derives
// all 256; it is made only when every colour is one of those derived: in red
// and blue, bits 3 and 7 alike; in green, bits 2 and 6 alike and bits 3 and
// 7 alike; and at most 16 different colours once those bits are taken out.
// The pixel value then follows from the colour. An indexed palette that
// already follows the rule entry by entry keeps its values.
Result<ColourPlan> PlanColours(const std::vector<InputFrame>& frames, const ColourOptions& options,
                               Progress& progress);

// The colour of pixel value i in a 16-base film with these base colours.
Rgb DerivedColour(const std::vector<film_writer::FilmColor>& base, int i);

}  // namespace kfm
