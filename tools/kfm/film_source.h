// Opening a film for the tool: the file read as the saver reads it, loaded
// into a CFilm.
#pragma once

#include "film/film.h"
#include "tools/kfm/result.h"

#include <memory>
#include <string>

namespace kfm {

// The loaded film, or why there is none: a file that cannot be read, an
// empty file, or a film the loader refuses.
Result<std::unique_ptr<CFilm>> OpenFilm(const std::string& path);

// What a refusal means, in words, with the values the film had when it was
// refused.
std::string DescribeFault(FilmFault fault, const CFilm& film);
// The short code of a refusal.
std::string FaultCode(FilmFault fault);

}  // namespace kfm
