// Why the film named in the settings is not the one playing, for the Linux
// executables to say on standard error. This is not the program's own
// code, which stays quiet on every path: it looks at the saver's start
// from outside, once the first tick has been drawn, and the Windows build
// does not have it.
//
//   vistrane: /home/me/fishh.kfm: no such file; showing the built-in film
//   vistrane: /home/me/notes.txt: not a film (no "ACEF" chunk); the screen stays black
#pragma once

#include <string>

namespace unusable_film {

// "PATH: REASON; showing the built-in film" (the file could not be
// opened) or "PATH: REASON; the screen stays black" (it opened but is no
// film the saver plays), or "" when no film is named or the film named is
// the one playing. The settings and the file are looked at again only when
// the film playing is not one loaded from the file, and those looks stay
// out of the call trace, which is the program's.
std::string Line();

// The line, after the program's name, on standard error, when there is
// one.
void Report();

}  // namespace unusable_film
