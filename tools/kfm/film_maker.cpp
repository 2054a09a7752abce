// PlanFilm.
#include "tools/kfm/film_maker.h"

#include "tools/kfm/film_rate.h"

#include <algorithm>
#include <map>

namespace kfm {

namespace {

using film_writer::FilmRate;

constexpr uint32_t kFullColourList = 0x80;
constexpr uint32_t kDoubleShift = 2;  // a shift above 1 draws at twice the pixel size

struct Timing {
    std::optional<FilmRate> rate;
    std::string how;
    std::string note;
};

Result<Timing> GifTiming(const FilmInput& input)
{
    std::map<int, size_t> count;
    std::vector<int> order;  // delays in order of first appearance
    for (int d : input.delays) {
        if (d <= 0) continue;
        if (count[d]++ == 0) order.push_back(d);
    }
    if (order.empty()) return Timing{std::nullopt, "the GIF gives no delays; no rate chunk", ""};
    int chosen = order[0];
    for (int d : order)
        if (count[d] > count[chosen]) chosen = d;
    Timing t;
    if (static_cast<long>(chosen) * 10 > kLongestPeriod)
        return Problem{"bad-timing", input.gif,
                       "a delay of " + std::to_string(chosen) + " hundredths is longer than a film's 65535 ms; give "
                                                                "--period"};
    t.rate = FilmRate{0, static_cast<uint32_t>(chosen), 0};
    t.how = "the GIF's delay";
    if (order.size() > 1 || count[chosen] < input.delays.size()) {
        auto [least, most] = std::minmax_element(input.delays.begin(), input.delays.end());
        t.note = "the GIF's delays run from " + std::to_string(*least) + " to " + std::to_string(*most) +
                 " hundredths; a film has one period for all its frames: the most common delay, " +
                 std::to_string(chosen) + " hundredths";
    }
    return t;
}

Result<Timing> ChooseTiming(const FilmInput& input, const MakeOptions& options)
{
    if (options.period) {
        auto rate = RateForPeriod(*options.period);
        if (!rate.ok()) return rate.problem();
        return Timing{rate.value(), "--period", ""};
    }
    if (options.fps) {
        auto rate = RateForFps(*options.fps);
        if (!rate.ok()) return rate.problem();
        return Timing{rate.value(), "--fps", ""};
    }
    if (!input.gif.empty()) return GifTiming(input);
    return Timing{std::nullopt, "no rate chunk", ""};
}

}  // namespace

Result<FilmPlan> PlanFilm(const FilmInput& input, const MakeOptions& options, Progress& progress)
{
    auto timing = ChooseTiming(input, options);
    if (!timing.ok()) return timing.problem();
    auto colours = PlanColours(input.frames, options.colours, progress);
    if (!colours.ok()) return colours.problem();

    FilmPlan plan;
    plan.colours = std::move(colours.value());
    int cx = input.frames[0].picture.width, cy = input.frames[0].picture.height;
    int depth = plan.colours.depth;
    plan.desc = film_writer::MakeFilmDesc(depth, cx, cy);
    film_writer::FilmDesc& d = plan.desc;
    if (options.scale == 2) {
        d.horizontalScale = kDoubleShift;
        d.verticalScale = kDoubleShift;
        d.width = static_cast<int32_t>(static_cast<int64_t>(cx) << kDoubleShift);
        d.height = static_cast<int32_t>(static_cast<int64_t>(cy) << kDoubleShift);
    }
    d.pingPong = options.pingPong;
    d.colorFlags = plan.colours.base16 ? 0 : kFullColourList;
    d.colors = plan.colours.colors;
    d.rate = timing.value().rate;
    plan.timing = timing.value().how;
    for (const auto& pixels : plan.colours.pixels) d.frames.push_back(film_writer::PackPixels(pixels, cx, cy, depth));
    plan.notes = plan.colours.notes;
    if (!timing.value().note.empty()) plan.notes.push_back(timing.value().note);
    std::string problem = film_writer::FilmDescProblem(d);
    if (!problem.empty()) return Problem{"cannot-make", input.frames[0].origin, "cannot make a film: " + problem};
    return plan;
}

}  // namespace kfm
