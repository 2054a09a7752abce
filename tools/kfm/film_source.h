// Opening a film for the tool: the file read as the saver reads it, loaded
// into a CFilm.
#pragma once

#include "film/film.h"
#include "tools/kfm/result.h"

#include <memory>
#include <string>
#include <vector>

namespace kfm {

// The file read as the saver reads it, whole; an empty file gives an empty
// image.
Result<std::vector<BYTE>> ReadImage(const std::string& path);

// The loaded film, or why there is none: a file that cannot be read, an
// empty file, or a film the loader refuses.
Result<std::unique_ptr<CFilm>> OpenFilm(const std::string& path);

// What a refusal means, in words, with the values the film had when it was
// refused.
std::string DescribeFault(FilmFault fault, const CFilm& film);
// The short code of a refusal.
std::string FaultCode(FilmFault fault);

// The loaded film with its frame bitmap made and cleared, for commands that
// turn frames into files: no frame writes the padding at the end of the
// bitmap's rows, and a frame that cannot be decoded leaves the bitmap as it
// was, so that what is made from the frames never shows uncleared memory.
Result<std::unique_ptr<CFilm>> OpenFilmForFrames(const std::string& path);

}  // namespace kfm
