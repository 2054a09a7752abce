// DrawParts, FilmOf, WriteBytes.
#include "res/films/parts_picture.h"

#include "film/film_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace films {

namespace {

// Turns a picture function into palette frames and those into the bytes of a film file. DrawParts
// samples the function and stores one palette index a pixel; FilmOf picks a depth from the
// palette's size, packs the indices to it and has the description checked before it is encoded;
// WriteBytes saves the result. The palette's layout, black and then a run of levels for each part,
// is what the index arithmetic in DrawParts relies on.
constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 4;
constexpr int kDoubleShift = 2;  // film units a quarter pixel: drawn twice as wide and tall

}  // namespace

Frames DrawParts(int width, int height, int count, const std::vector<Rgb>& colours, int levels, const PictureAt& at)
{
    Frames out;
    out.width = width;
    out.height = height;
    out.levels = levels;
    out.palette.push_back({0, 0, 0});
    for (const Rgb& c : colours)
        for (int level = 1; level <= levels; level++)
            out.palette.push_back({static_cast<uint8_t>(c.r * level / levels), static_cast<uint8_t>(c.g * level / levels),
                                   static_cast<uint8_t>(c.b * level / levels)});

    const int parts = static_cast<int>(colours.size());
    const int all = kSamples * kSamples;
    for (int f = 0; f < count; f++) {
        // f stops short of count, so the last of 8 frames is at 7/8 of the cycle and the loop does
        // not show the first phase twice.
        double phase = 2.0 * kPi * f / count;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0);
        std::vector<int> hits(static_cast<size_t>(parts) + 1);
        std::vector<double> light(static_cast<size_t>(parts) + 1);
        for (int py = 0; py < height; py++)
            for (int px = 0; px < width; px++) {
                std::fill(hits.begin(), hits.end(), 0);
                std::fill(light.begin(), light.end(), 0.0);
                for (int sy = 0; sy < kSamples; sy++)
                    for (int sx = 0; sx < kSamples; sx++) {
                        Sample s = at(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples, phase);
                        if (s.part < 1 || s.part > parts) continue;
                        hits[static_cast<size_t>(s.part)]++;
                        light[static_cast<size_t>(s.part)] += std::clamp(s.light, 0.0, 1.0);
                    }
                int best = 0, covered = 0;
                double lit = 0;
                for (int part = 1; part <= parts; part++) {
                    covered += hits[static_cast<size_t>(part)];
                    // The light of all parts is summed, not just the winner's, so a pixel split
                    // between two parts does not darken along their border. On a tie the lower
                    // part number wins.
                    lit += light[static_cast<size_t>(part)];
                    if (hits[static_cast<size_t>(part)] && (best == 0 || hits[static_cast<size_t>(part)] > hits[static_cast<size_t>(best)]))
                        best = part;
                }
                // Coverage times the mean light of what covers the pixel.
                double amount = covered ? lit : 0.0;
                // With 3 levels, an amount of 2 gives 6, under 8, and stays black; 3 gives 9 and
                // rounds to level 1.
                if (best == 0 || amount * levels < all / 2.0) continue;
                int level = std::clamp(static_cast<int>((amount * levels + all / 2.0) / all), 1, levels);
                // Part 3 at level 2 of 3 gets 1 + 6 + 1 = 8. The index must fit a byte, so parts
                // times levels may not exceed 255.
                pixels[static_cast<size_t>(py) * width + px] = static_cast<uint8_t>(1 + (best - 1) * levels + (level - 1));
            }
        out.frames.push_back(std::move(pixels));
    }
    return out;
}

std::vector<uint8_t> FilmOf(const Frames& frames, int perSecond, bool pingPong, bool doubled, std::string* problem)
{
    size_t colours = frames.palette.size();
    int depth = colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
    film_writer::FilmDesc desc = film_writer::MakeFilmDesc(depth, frames.width, frames.height);
    // The table has the depth's full size: 73 colours take depth 8 and 256 entries.
    desc.colors.resize(size_t(1) << depth);
    for (size_t i = 0; i < colours && i < desc.colors.size(); i++)
        desc.colors[i] = {frames.palette[i].r, frames.palette[i].g, frames.palette[i].b};
    desc.rate = film_writer::FilmRate{1, static_cast<uint32_t>(perSecond), 0};
    desc.pingPong = pingPong;
    if (doubled) {
        desc.horizontalScale = desc.verticalScale = kDoubleShift;
        desc.width = frames.width << kDoubleShift;
        desc.height = frames.height << kDoubleShift;
    }
    for (const auto& f : frames.frames) desc.frames.push_back(film_writer::PackPixels(f, frames.width, frames.height, depth));
    std::string why = film_writer::FilmDescProblem(desc);
    if (!why.empty()) {
        if (problem) *problem = why;
        return {};
    }
    return film_writer::WriteFilm(desc);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also reports
    // buffered bytes that could not be flushed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace films
