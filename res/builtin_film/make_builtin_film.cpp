// Build step: draws the built-in film and writes it twice, as a film file
// (for tests and previews) and as a C++ source that puts its bytes into the
// program.
//
//   make_builtin_film OUT.kfm OUT.cpp
#include "res/builtin_film/jellyfish.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_builtin_film OUT.kfm OUT.cpp\n");
        return 2;
    }
    std::string problem;
    std::vector<uint8_t> image =
        films::FilmOf(builtin_film::DrawJellyfish(), builtin_film::kJellyfishPerSecond, false, false, &problem);
    if (image.empty()) {
        std::fprintf(stderr, "make_builtin_film: %s\n", problem.c_str());
        return 1;
    }

    std::string source =
        "// Made by make_builtin_film at build time: the built-in film.\n"
        "#include \"res/builtin_film.h\"\n\n"
        "const unsigned char g_builtinFilm[] = {";
    for (size_t i = 0; i < image.size(); i++) {
        if (i % 16 == 0) source += "\n   ";
        source += " " + std::to_string(image[i]) + ",";
    }
    source += "\n};\n\nconst unsigned long g_builtinFilmSize = sizeof g_builtinFilm;\n";

    if (!films::WriteBytes(argv[1], image) || !films::WriteBytes(argv[2], std::vector<uint8_t>(source.begin(), source.end()))) {
        std::fprintf(stderr, "make_builtin_film: cannot write %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
