// The pictures a film is made from: PNG files, one animated GIF, or a
// folder of PNG files.
#pragma once

#include "tools/kfm/picture.h"
#include "tools/kfm/progress.h"
#include "tools/kfm/result.h"

#include <string>
#include <vector>

namespace kfm {

struct InputFrame {
    std::string origin;  // the file, and the frame number within a GIF
    Picture picture;
};

struct FilmInput {
    std::vector<InputFrame> frames;  // all of one size
    std::string gif;                 // the GIF they came from, if they did
    std::vector<int> delays;         // the GIF's delays in hundredths, one per frame
};

// The files that the inputs name, in the order in which they become frames.
// A folder, which must be the only input, gives its files whose names end
// in ".png" (in any case), in the natural order of their names (see
// NaturalLess); other files in it are left alone. A GIF must be the only
// input. Files are told apart by their first bytes, not their names.
Result<std::vector<std::string>> InputFiles(const std::vector<std::string>& inputs);

// Reads the files that InputFiles gives.
Result<FilmInput> ReadFilmInput(const std::vector<std::string>& inputs, Progress& progress);

// Names in natural order: runs of digits compare as the numbers they are
// ("frame2" before "frame10"), other characters regardless of case; names
// equal in that order (such as "a01" and "a1") then in byte order.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace kfm
