// A film described from pictures and options, ready to be written.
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
    film_writer::FilmDesc desc;  // frames packed, not yet encoded
    ColourPlan colours;
    std::string timing;              // where the period comes from, for people
    std::vector<std::string> notes;  // the colour notes and any of the timing
};

// The period: --period or --fps; else, for a GIF, its frames' delay (the
// most common one other than 0, the first of them on a tie, with a note
// when they differ; no rate when every delay is 0); else no rate, which
// the saver takes as 125 ms.
//
// Scale 2 writes shifts of 2 both ways, so that the film's units are a
// quarter pixel and the saver draws each pixel twice as wide and tall.
Result<FilmPlan> PlanFilm(const FilmInput& input, const MakeOptions& options, Progress& progress);

}  // namespace kfm
