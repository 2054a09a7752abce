// The built-in film: a film image compiled into the program, played when no
// film file is named or the named one cannot be opened.
#pragma once

extern const unsigned char g_builtinFilm[];
extern const unsigned long g_builtinFilmSize;
