// Build step: draws the built-in film and writes it twice, as a film file
// (for tests and previews) and as a C++ source that puts its bytes into the
// program.
//
//   make_builtin_film OUT.kfm OUT.cpp
#include "film/film_writer.h"
#include "res/builtin_film/fish.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 48;
constexpr int kFrames = 8;
// With the eight frames above, one swimming stroke lasts 0.8 seconds at this rate.
constexpr int kFramesPerSecond = 10;

// Opens in binary mode, so that no byte of the film is changed as a line ending. False means the
// file could not be opened, was written short or failed to close; a partly written file stays on
// the disk.
bool WriteBytes(const char* path, const std::string& bytes)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the expression, so the file is closed even after a short write. Its
    // result counts because buffered bytes may fail only when they are flushed here.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_builtin_film OUT.kfm OUT.cpp\n");
        return 2;
    }
    builtin_film::Frames fish = builtin_film::DrawFish(kWidth, kHeight, kFrames);

    film_writer::FilmDesc desc = film_writer::MakeFilmDesc(8, kWidth, kHeight);
    // A full table for 8-bit pixels; entries beyond the fish's palette keep what resize gave them.
    desc.colors.resize(256);
    for (size_t i = 0; i < fish.palette.size() && i < 256; i++)
        desc.colors[i] = {fish.palette[i].r, fish.palette[i].g, fish.palette[i].b};
    desc.rate = film_writer::FilmRate{1, kFramesPerSecond, 0};
    for (const auto& frame : fish.frames) desc.frames.push_back(film_writer::PackPixels(frame, kWidth, kHeight, 8));
    // Checked before anything is written: a description with a problem ends the build step with 1
    // and leaves both output files untouched.
    std::string problem = film_writer::FilmDescProblem(desc);
    if (!problem.empty()) {
        std::fprintf(stderr, "make_builtin_film: %s\n", problem.c_str());
        return 1;
    }
    std::vector<uint8_t> image = film_writer::WriteFilm(desc);

    std::string source =
        "// Made by make_builtin_film at build time: the built-in film.\n"
        "#include \"res/builtin_film.h\"\n\n"
        "const unsigned char g_builtinFilm[] = {";
    for (size_t i = 0; i < image.size(); i++) {
        // Sixteen numbers to a row: bytes 0, 16, 32 and so on start a new line. The comma after
        // the last byte is allowed in an initializer.
        if (i % 16 == 0) source += "\n   ";
        source += " " + std::to_string(image[i]) + ",";
    }
    source += "\n};\n\nconst unsigned long g_builtinFilmSize = sizeof g_builtinFilm;\n";

    // The film goes first; if it fails, the source is not attempted, so the message names both
    // paths.
    if (!WriteBytes(argv[1], std::string(image.begin(), image.end())) || !WriteBytes(argv[2], source)) {
        std::fprintf(stderr, "make_builtin_film: cannot write %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
