// A film checked through: its chunks, header, rate, colours, frame records
// and every frame's code stream, and what the saver will do with it.
#pragma once

#include "platform/win.h"

#include <optional>
#include <string>
#include <vector>

namespace kfm {

enum class Severity {
    Note,     // unusual but harmless: the film plays as it says
    Warning,  // the saver plays the film, but not as the file says or means
    Error,    // the saver refuses the film, or a frame does not show
};

struct Finding {
    Severity severity;
    std::string where;  // 'chunk "RATE" at offset 48', "frame 3", ...
    std::string message;
};

struct CheckReport {
    std::vector<Finding> findings;
    std::vector<std::string> outcome;  // what the saver does, line by line
    // Where the saver stops reading the file before its end (a chunk cut
    // short by the end of the file, or one whose length cannot be), if it
    // does: one of the findings.
    std::optional<Finding> stop;
    // Nothing worse than notes.
    bool PlaysAsIntended() const;
};

CheckReport CheckFilm(const BYTE* image, DWORD size);

const char* SeverityName(Severity s);

}  // namespace kfm
