// The spinning coin: a thin disc seen from the front as it turns, its face
// an ellipse as wide as the cosine of the turn, its edge the band that the
// face sweeps across as the disc's thickness comes into view.
#include "res/films/coin.h"

#include <algorithm>
#include <cmath>

namespace films {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum Part { None, Face, Edge, Emblem, PartCount };

const std::vector<Rgb> kColours = {
    {240, 180, 40},   // Face
    {170, 110, 25},   // Edge
    {255, 235, 150},  // Emblem
};
constexpr int kLevels = 5;

constexpr double kCentre = kCoinSize / 2.0;
constexpr double kRadius = 28.0;
constexpr double kThickness = 5.0;

// Inside a five-pointed star of outer radius 1 (inner 0.45), pointing up.
bool InStar(double u, double v)
{
    double r = std::hypot(u, v);
    if (r > 1.0) return false;
    double a = std::atan2(u, -v);                        // 0 straight up
    double sector = std::fmod(a + 2.0 * kPi, 2.0 * kPi / 5.0) - kPi / 5.0;  // -36 .. 36 degrees from a point
    // The edge between a point (radius 1) and the notch beside it (0.45).
    double t = std::abs(sector) / (kPi / 5.0);
    return r < 1.0 / (1.0 + t * (1.0 / 0.45 - 1.0));
}

Sample At(double x, double y, double phase)
{
    double c = std::cos(phase), s = std::sin(phase);
    double dy = (y - kCentre) / kRadius;
    if (std::abs(dy) >= 1.0) return {};
    double across = std::sqrt(1.0 - dy * dy);    // the disc's half width at this row, face on
    double half = kRadius * std::abs(c) * across;
    double faceX = kCentre + 0.5 * kThickness * s;  // the face nearer the viewer
    double dx = x - faceX;

    if (std::abs(dx) <= half) {
        // The face, lit most when it turns towards the light at the left.
        double u = half > 0.0 ? dx / (kRadius * std::abs(c)) : 0.0;  // back in the disc's own units
        if (c < 0) u = -u;  // the other side, seen from behind
        double v = dy;
        double lit = 0.55 + 0.45 * std::pow(std::abs(c), 0.5) * (0.8 + 0.2 * std::cos(phase + 0.5));
        double r = std::hypot(u, v);
        if (r > 0.82 && r < 0.92) return {Emblem, lit};
        if (InStar(u / 0.58, v / 0.58)) return {Emblem, lit};
        return {Face, lit * (0.85 + 0.15 * (1.0 - r))};
    }
    // The edge: swept by the face between its two sides, milled in lines.
    double band = kThickness * std::abs(s);
    double edgeFrom = s >= 0 ? faceX - band : faceX, edgeTo = s >= 0 ? faceX : faceX + band;
    if (x >= std::min(edgeFrom, edgeTo) - half && x <= std::max(edgeFrom, edgeTo) + half) {
        double milled = std::fmod(y, 2.0) < 1.0 ? 1.0 : 0.7;
        return {Edge, (0.55 + 0.45 * std::abs(s)) * milled};
    }
    return {};
}

}  // namespace

Frames DrawCoin(int count) { return DrawParts(kCoinSize, kCoinSize, count, kColours, kLevels, At); }

}  // namespace films
