// The goldfish, drawn from a few shapes. Each part of the fish has its own
// colour in eight brightness steps, so that its edges fade into the black
// screen.
#include "res/films/fish.h"

#include <algorithm>
#include <cmath>

namespace films {

namespace {

enum Part { None, Tail, Fin, BodyTop, BodyLow, Belly, Gill, EyeWhite, Pupil, Shine, PartCount };

constexpr Rgb kPartColor[PartCount] = {
    {0, 0, 0},        // None
    {235, 80, 25},    // Tail
    {255, 120, 45},   // Fin
    {255, 125, 15},   // BodyTop
    {255, 165, 45},   // BodyLow
    {255, 215, 120},  // Belly
    {170, 60, 10},    // Gill
    {245, 245, 240},  // EyeWhite
    {20, 20, 45},     // Pupil
    {255, 255, 255},  // Shine
};

constexpr int kLevels = kFishLevels;

struct Vec {
    double x, y;
};

double Cross(Vec o, Vec a, Vec b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool InTriangle(Vec p, Vec a, Vec b, Vec c)
{
    double d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

Vec Rotate(Vec p, Vec about, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    double dx = p.x - about.x, dy = p.y - about.y;
    return {about.x + dx * c - dy * s, about.y + dx * s + dy * c};
}

// The part at a point of a picture `w` x `h` in the stroke's phase (0..2 pi).
Part PartAt(double x, double y, double w, double h, double phase)
{
    // Work in a 80 x 48 design space, inside a black margin of two pixels
    // so that the fish never touches the edge of its frame.
    x = (x - 2.0) * 80.0 / (w - 4.0);
    y = (y - 2.0) * 48.0 / (h - 4.0);
    const double cy = 24.0;
    // The body sways more towards the tail, the wave running backwards.
    double along = std::clamp((66.0 - x) / 50.0, 0.0, 1.0);
    double sway = 2.2 * along * along * std::sin(phase - 2.2 * along);
    double yy = y - sway;

    // Eye and face first: they lie on top of everything.
    const Vec eye{58.5, cy - 3.5};
    double de = std::hypot(x - eye.x, yy - eye.y);
    if (de < 0.9 && x > eye.x) return Shine;
    if (std::hypot(x - (eye.x + 0.9), yy - eye.y) < 1.9) return Pupil;
    if (de < 3.4) return EyeWhite;

    // Pectoral fin, beating, in front of the body.
    Vec root{50.0, cy + 5.5};
    double beat = 0.45 + 0.4 * std::sin(phase * 2.0);
    Vec q = Rotate({x, yy}, root, -beat);
    double fx = (q.x - (root.x - 5.0)) / 5.0, fy = (q.y - root.y) / 1.9;
    if (fx * fx + fy * fy < 1.0) return Fin;

    // Body: an egg shape, fuller at the head, narrowing to the tail root.
    const double bx = 44.0, ax = 23.0;
    double u = (x - bx) / ax;
    double halfHeight = 13.5 * (u < 0 ? (1.0 - 0.62 * u * u) : std::sqrt(std::max(0.0, 1.0 - u * u)));
    if (u > -1.05 && u < 1.0 && std::abs(yy - cy) < halfHeight) {
        double t = (yy - cy) / std::max(halfHeight, 0.01);
        // The gill: a thin arc behind the eye.
        double gx = 51.5 + 1.8 * t * t;
        if (std::abs(x - gx) < 0.55 && std::abs(t) < 0.75) return Gill;
        // The mouth: a short line at the nose.
        if (x > 64.0 && std::abs(yy - (cy + 2.5)) < 0.45) return Gill;
        if (t > 0.45) return Belly;
        return t < -0.05 ? BodyTop : BodyLow;
    }

    // Fins are drawn behind the body.
    // Dorsal fin, rippling with the stroke.
    double ripple = 1.2 * std::sin(phase + x * 0.25);
    if (InTriangle({x, yy}, {33.0, cy - 10.5}, {52.0, cy - 12.0}, {38.5 + ripple, cy - 21.0})) return Fin;
    // Belly fin.
    if (InTriangle({x, yy}, {30.0, cy + 9.0}, {40.0, cy + 11.5}, {31.0 + ripple * 0.5, cy + 16.0})) return Fin;

    // Tail: two lobes with a notch, swinging about the tail root.
    Vec join{22.5, cy + 2.2 * std::sin(phase - 2.2)};
    double swing = 0.42 * std::sin(phase - 2.6);
    Vec p = Rotate({x, y}, join, -swing);
    p.y -= join.y - cy;
    bool upper = InTriangle(p, {24.0, cy - 2.5}, {3.0, cy - 15.0}, {10.0, cy + 0.5});
    bool lower = InTriangle(p, {24.0, cy + 2.5}, {3.0, cy + 15.0}, {10.0, cy - 0.5});
    bool root2 = InTriangle(p, {26.0, cy - 4.0}, {26.0, cy + 4.0}, {14.0, cy});
    if (upper || lower || root2) return Tail;
    return None;
}

}  // namespace

Frames DrawFish(int width, int height, int count)
{
    std::vector<Rgb> colours(std::begin(kPartColor) + 1, std::end(kPartColor));
    return DrawParts(width, height, count, colours, kLevels, [width, height](double x, double y, double phase) {
        return Sample{PartAt(x, y, width, height, phase), 1.0};
    });
}

}  // namespace films
