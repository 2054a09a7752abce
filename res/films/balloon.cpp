// The balloon: an envelope of a round crown narrowing to its mouth, cut
// into eight gores that alternate in colour, each lit by how much it faces
// the viewer; under the mouth the flame, four ropes and the basket.
#include "res/films/balloon.h"

#include <algorithm>
#include <cmath>

namespace films {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum Part { None, Red, Yellow, Flame, Basket, Rope, PartCount };

const std::vector<Rgb> kColours = {
    {230, 40, 40},    // Red
    {255, 205, 40},   // Yellow
    {255, 150, 40},   // Flame
    {170, 110, 60},   // Basket
    {200, 190, 170},  // Rope
};
constexpr int kLevels = 3;

constexpr double kCentre = kBalloonWidth / 2.0;
constexpr double kCrownY = 30.0;      // the centre of the round crown
constexpr double kCrownRadius = 28.0;
constexpr double kMouthY = 66.0;
constexpr double kMouthHalf = 6.0;
constexpr double kBasketTop = 78.0, kBasketBottom = 88.0, kBasketHalf = 7.0;
constexpr int kGores = 8;

// The envelope's half width at row y: the crown's circle, then a curve
// narrowing to the mouth.
double HalfWidth(double y)
{
    if (y < kCrownY - kCrownRadius || y > kMouthY) return 0.0;
    if (y <= kCrownY) return std::sqrt(std::max(0.0, kCrownRadius * kCrownRadius - (y - kCrownY) * (y - kCrownY)));
    double t = (y - kCrownY) / (kMouthY - kCrownY);
    return kMouthHalf + (kCrownRadius - kMouthHalf) * std::cos(t * kPi / 2.0) * (1.0 - 0.15 * t);
}

Sample At(double x, double y, double phase)
{
    // A gentle sway, left and right once a cycle.
    x -= 0.8 * std::sin(phase);
    double half = HalfWidth(y);
    double dx = x - kCentre;
    if (half > 0.0 && std::abs(dx) < half) {
        // The longitude of the point on the envelope, turned by two gores
        // a cycle, gives its gore and how much it faces the viewer.
        double w = dx / half;
        double longitude = std::asin(std::clamp(w, -1.0, 1.0)) + phase * 2.0 / kGores;
        int gore = static_cast<int>(std::floor(longitude / (2.0 * kPi / kGores) + 100.0 * kGores));
        double facing = std::sqrt(std::max(0.0, 1.0 - w * w));
        double lit = 0.35 + 0.65 * facing * (0.8 + 0.2 * (y < kCrownY ? 1.0 : 0.5));
        return {gore % 2 ? Yellow : Red, lit};
    }
    // The flame under the mouth, flickering.
    double flameTop = kMouthY + 1.0, flameLength = 6.0 + 2.0 * std::sin(phase * 3.0) + std::sin(phase * 5.0 + 1.0);
    double ft = (y - flameTop) / flameLength;
    if (ft >= 0.0 && ft <= 1.0 && std::abs(dx) < 2.6 * std::sin(ft * kPi) + 0.3) return {Flame, 1.0 - 0.4 * ft};
    // The basket, woven in rows.
    if (y >= kBasketTop && y <= kBasketBottom && std::abs(dx) < kBasketHalf * (1.0 - 0.12 * (y - kBasketTop) / (kBasketBottom - kBasketTop)))
        return {Basket, std::fmod(y, 3.0) < 1.0 ? 0.6 : 1.0};
    // Four ropes from the mouth's rim to the basket's corners.
    if (y > kMouthY && y < kBasketTop) {
        double t = (y - kMouthY) / (kBasketTop - kMouthY);
        for (double from : {-kMouthHalf, -kMouthHalf * 0.35, kMouthHalf * 0.35, kMouthHalf}) {
            double to = from / kMouthHalf * kBasketHalf;
            if (std::abs(dx - (from + (to - from) * t)) < 0.4) return {Rope, 0.8};
        }
    }
    return {};
}

}  // namespace

Frames DrawBalloon(int count) { return DrawParts(kBalloonWidth, kBalloonHeight, count, kColours, kLevels, At); }

}  // namespace films
