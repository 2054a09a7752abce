// A film made from pictures and options: planned from one reading of the
// frames, then written from a second, a frame at a time.
#pragma once

#include "film/film_writer.h"
#include "tools/kfm/colour_plan.h"
#include "tools/kfm/film_input.h"
#include "tools/kfm/progress.h"
#include "tools/kfm/result.h"

#include <optional>
#include <string>
#include <vector>

namespace kfm {

struct MakeOptions {
    ColourOptions colours;
    std::optional<long> period;  // ms
    std::optional<long> fps;
    bool pingPong = false;
    int scale = 1;  // 2: drawn at twice the pixel size both ways
};

struct FilmPlan {
    film_writer::FilmDesc desc;  // everything but the frames
    ColourPlan colours;
    size_t frames = 0;
    std::string timing;                 // where the period comes from, for people
    std::vector<std::string> notes;     // the colour notes and any of the timing
    std::vector<std::string> warnings;  // what keeps the film from showing as meant
};

// The period: --period or --fps; else, for a GIF, its frames' delay (the
// most common one other than 0, the first of them on a tie, with a note
// when they differ; no rate when every delay is 0); else no rate, which
// the saver takes as 125 ms.
//
// Scale 2 writes shifts of 2 both ways, so that the film's units are a
// quarter pixel and the saver draws each pixel twice as wide and tall.
Result<FilmPlan> PlanFilm(FilmInput& input, const MakeOptions& options, Progress& progress);

// The film written to path: each frame read again, given its pixel values,
// encoded and written before the next is read. The colour list is settled
// once every value in use is known (see KeepFromWidening); a film whose
// every pixel is black or nearly gets a warning. Gives the film's bytes.
Result<uint64_t> WriteFilmFile(FilmInput& input, FilmPlan& plan, const std::string& path, Progress& progress);

}  // namespace kfm
