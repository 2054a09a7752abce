// Build step: draws the films installed with the program, into a folder.
//
//   make_films OUTDIR      writes OUTDIR/goldfish.kfm, coin.kfm, balloon.kfm
#include "res/films/balloon.h"
#include "res/films/coin.h"
#include "res/films/fish.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Draws three films in memory, has each encoded by FilmOf and saved by Write under the output
// folder. The calls are chained with &&, so a film is drawn only once the one before it is on
// disk, and the first failure makes the exit code 1.
constexpr int kFishWidth = 80, kFishHeight = 48, kFishFrames = 8, kFishPerSecond = 10;

bool Write(const std::filesystem::path& dir, const char* name, const films::Frames& frames, int perSecond)
{
    std::string problem;
    std::vector<uint8_t> film = films::FilmOf(frames, perSecond, false, false, &problem);
    std::string path = (dir / name).string();
    // When encoding succeeds but the file cannot be written, problem stays empty and the message
    // names just the path.
    if (film.empty() || !films::WriteBytes(path, film)) {
        std::fprintf(stderr, "make_films: %s cannot be written%s%s\n", path.c_str(), problem.empty() ? "" : ": ", problem.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_films OUTDIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // Passing ec keeps a file system error from throwing; a folder that could not be made shows up
    // as a failed Write.
    std::filesystem::create_directories(dir, ec);
    bool ok = Write(dir, "goldfish.kfm", films::DrawFish(kFishWidth, kFishHeight, kFishFrames), kFishPerSecond) &&
              Write(dir, "coin.kfm", films::DrawCoin(), films::kCoinPerSecond) &&
              Write(dir, "balloon.kfm", films::DrawBalloon(), films::kBalloonPerSecond);
    return ok ? 0 : 1;
}
