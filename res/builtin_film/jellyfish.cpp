// The moon jellyfish: a wide bell that narrows and rises as it pulses,
// four rings inside it, eight tentacles from its rim and four frilled arms
// from its middle, all trailing in a wave that runs down them.
#include "res/builtin_film/jellyfish.h"

#include <algorithm>
#include <cmath>

namespace builtin_film {

namespace {

enum Part { None, Bell, Rings, Strands, PartCount };

const std::vector<films::Rgb> kColours = {
    {110, 175, 255},  // Bell: a pale blue, brighter at its edge
    {255, 140, 215},  // Rings: pink
    {215, 235, 255},  // Strands: nearly white
};
constexpr int kLevels = 5;

constexpr double kCentre = kJellyfishWidth / 2.0;
constexpr int kTentacles = 8;
constexpr int kArms = 4;

struct Pulse {
    double top;         // the top of the bell
    double halfWidth;   // at its rim
    double height;      // from the top to the rim
    double phase;
};

Pulse PulseAt(double phase)
{
    // Contracting (s > 0), the bell narrows, grows taller and rises a
    // little; the body is thrown up a quarter cycle after the stroke.
    double s = std::sin(phase);
    return {4.0 - 1.8 * std::sin(phase - 0.9), 32.0 * (1.0 - 0.13 * s), 18.0 * (1.0 + 0.17 * s), phase};
}

// The rim's height below the top at dx from the middle: the bell's
// underside, drawn up a little in the middle, with a scalloped edge.
double RimAt(const Pulse& b, double dx)
{
    double u = dx / b.halfWidth;
    return b.top + b.height - 2.5 * (1.0 - u * u) + 0.7 * std::abs(std::sin(dx * 0.55 + b.phase));
}

// The bell: a half ellipse down to its rim.
films::Sample BellAt(const Pulse& b, double x, double y)
{
    double dx = x - kCentre;
    double u = dx / b.halfWidth;
    if (std::abs(u) >= 1.0) return {};
    double top = b.top + b.height * (1.0 - std::sqrt(1.0 - u * u));
    if (y < top || y > RimAt(b, dx)) return {};

    // Four horseshoes around the middle, seen from the side as arcs open
    // at the bottom, the outer two narrower.
    const double ringY = b.top + b.height * 0.58;
    const double ringX[] = {-16.0, -5.8, 5.8, 16.0};
    for (int i = 0; i < 4; i++) {
        double rx = (i == 0 || i == 3 ? 3.6 : 4.6) * (b.halfWidth / 32.0), ry = 3.4 * (b.height / 18.0);
        double ex = (dx - ringX[i] * (b.halfWidth / 32.0)) / rx, ey = (y - ringY) / ry;
        double r = std::sqrt(ex * ex + ey * ey);
        if (r > 0.55 && r < 1.0 && ey < 0.55) return {Rings, 1.0 - 0.5 * std::abs(r - 0.78) / 0.22};
    }
    // A translucent membrane: lit at its edge, dim inside; a shine along
    // the top on one side.
    double ex = u, ey = (y - (b.top + b.height)) / b.height;
    double r = std::min(1.0, std::sqrt(ex * ex + ey * ey));
    if (r > 0.82 && r < 0.93 && u > -0.75 && u < -0.25) return {Strands, 0.8};
    return {Bell, 0.38 + 0.62 * r * r * r};
}

// The strands: each a line from where it hangs, swaying more towards its
// end, its width given at each point along it (t from 0 to 1).
films::Sample StrandsAt(const Pulse& b, double x, double y)
{
    // Tentacles from the rim.
    for (int i = 0; i < kTentacles; i++) {
        double dx0 = b.halfWidth * (-0.9 + 1.8 * i / (kTentacles - 1));
        double y0 = RimAt(b, dx0) - 0.5;
        double length = 38.0 - 4.0 * std::abs(i - 3.5);
        double t = (y - y0) / length;
        if (t < 0.0 || t > 1.0) continue;
        // Trailing: they swing out as the bell opens and in as it closes.
        double sway = 3.0 * t * std::sin(b.phase - 3.5 * t + i * 0.8) + dx0 * 0.18 * t * std::cos(b.phase - 1.2);
        double cx = kCentre + dx0 * (1.0 + 0.15 * t) + sway;
        if (std::abs(x - cx) < 0.45) return {Strands, 1.0 - 0.55 * t};
    }
    // Four frilled arms from the middle of the underside.
    for (int i = 0; i < kArms; i++) {
        double off = -5.4 + 3.6 * i;
        double y0 = RimAt(b, off) - 1.0;
        double length = 25.0 + (i == 1 || i == 2 ? 3.0 : 0.0);
        double t = (y - y0) / length;
        if (t < 0.0 || t > 1.0) continue;
        double cx = kCentre + off * (1.0 + 0.5 * t) + 2.2 * t * std::sin(b.phase - 3.0 * t + i * 1.7);
        double half = 1.5 * (1.0 - 0.6 * t) * (1.0 + 0.35 * std::sin(t * 22.0 - b.phase * 2.0));
        if (std::abs(x - cx) < half) return {Strands, 0.75 - 0.35 * t};
    }
    return {};
}

films::Sample At(double x, double y, double phase)
{
    Pulse b = PulseAt(phase);
    films::Sample bell = BellAt(b, x, y);
    if (bell.part != None) return bell;
    return StrandsAt(b, x, y);
}

}  // namespace

films::Frames DrawJellyfish(int count)
{
    return films::DrawParts(kJellyfishWidth, kJellyfishHeight, count, kColours, kLevels, At);
}

}  // namespace builtin_film
