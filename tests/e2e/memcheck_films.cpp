// Writes the films that memcheck_sim.sh plays:
//
//   memcheck_films DIR
//     DIR/noise.kfm     8-bit frames of random pixels: each frame's image is
//                       at most twice its code stream, so the decoder takes
//                       it in one pass (checked here)
//     DIR/badfirst.kfm  the same frames after two that cannot be decoded
//                       (their first code names an entry not made yet): the
//                       saver's first step goes from frame 0 to frame 1, so
//                       the first frame it draws is one that cannot be
//                       decoded, into a bitmap that no frame has written
#include "film/film_writer.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace film_writer;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kFrames = 6;

bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: memcheck_films DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    FilmDesc d = MakeFilmDesc(8, kWidth, kHeight);
    for (int i = 0; i < 256; i++) d.colors.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 90});
    d.rate = FilmRate{0, 10, 0};  // 100 ms
    std::mt19937 random(8);
    std::vector<std::vector<uint8_t>> records;
    for (int f = 0; f < kFrames; f++) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        for (auto& p : pixels) p = static_cast<uint8_t>(random());
        std::vector<uint8_t> frame = PackPixels(pixels, kWidth, kHeight, 8);
        records.push_back(FrameRecord(frame));
        size_t stream = records.back().size() - 4;
        if (frame.size() > 2 * stream) {
            std::fprintf(stderr, "memcheck_films: frame %d compresses to %zu bytes: not a one-pass frame\n", f, stream);
            return 1;
        }
    }
    // Nine bits skipped, then code 300 of nine bits, least significant first.
    std::vector<uint8_t> undecodable = RecordFromStream({0x00, 0x58, 0x02, 0x00, 0x00, 0x00});
    std::vector<std::vector<uint8_t>> bad = {undecodable, undecodable};
    bad.insert(bad.end(), records.begin(), records.end());
    if (!Write(dir + "/noise.kfm", JoinChunks(FilmChunks(d, records))) ||
        !Write(dir + "/badfirst.kfm", JoinChunks(FilmChunks(d, bad)))) {
        std::fprintf(stderr, "memcheck_films: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
