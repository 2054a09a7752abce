// LoaderPeriod, RateForPeriod, RateForFps, DescribeRate.
#include "tools/kfm/film_rate.h"

#include <cstdint>
#include <numeric>

namespace kfm {

namespace {

using film_writer::FilmRate;

// Turns a frame period or a frame rate into the fields of a rate, and turns such fields back into
// the period they give. LoaderPeriod is the one model of that arithmetic: RateForPeriod checks its
// fractions against it before giving one out, and DescribeRate prints its answer beside the raw
// fields. RateForFps does not check, since a truncated period is accepted there.
constexpr double kMillisecondsPerSecond = 1000.0;

// The value passes through 64 bits before the mask, so a long period wraps and does not overflow a
// 32-bit long: 70 s is 70000 ms and gives 4464.
long Keep16(double ms) { return static_cast<long>(static_cast<int64_t>(ms) & 0xFFFF); }

}  // namespace

long LoaderPeriod(const FilmRate& rate)
{
    switch (rate.kind) {
    case 0: return static_cast<long>(((rate.value & 0xFFFF) * 10) & 0xFFFF);
    case 1: return rate.value ? Keep16(kMillisecondsPerSecond / rate.value) : -1;
    case 2: return rate.divisor ? Keep16(static_cast<double>(rate.value) / rate.divisor * kMillisecondsPerSecond) : -1;
    default: return -1;
    }
}

Result<FilmRate> RateForPeriod(long period)
{
    if (period < 1 || period > kLongestPeriod)
        return Problem{"usage", "--period", "a period of " + std::to_string(period) + " ms; it must be 1 to 65535"};
    if (period % 10 == 0) return FilmRate{0, static_cast<uint32_t>(period / 10), 0};
    long common = std::gcd(period, 1000L);
    // The second fraction aims at the middle of the millisecond: for 125 ms it is 251/2000 s, or
    // 125.5 ms, which still truncates to 125 when the double comes out slightly low.
    for (FilmRate rate : {FilmRate{2, static_cast<uint32_t>(period / common), static_cast<uint32_t>(1000 / common)},
                          FilmRate{2, static_cast<uint32_t>(2 * period + 1), 2000}})
        if (LoaderPeriod(rate) == period) return rate;
    return Problem{"usage", "--period", "no rate gives exactly " + std::to_string(period) + " ms"};
}

Result<FilmRate> RateForFps(long fps)
{
    if (fps < 1 || fps > kFastestFps)
        return Problem{"usage", "--fps", std::to_string(fps) + " frames per second; it must be 1 to 1000"};
    // 25 frames per second last 40 ms each and give value 4; 8 last 125 ms, no multiple of 10, and
    // stay kind 1.
    if (1000 % fps == 0 && (1000 / fps) % 10 == 0) return FilmRate{0, static_cast<uint32_t>(1000 / fps / 10), 0};
    return FilmRate{1, static_cast<uint32_t>(fps), 0};
}

std::string DescribeRate(const FilmRate& rate)
{
    std::string period = std::to_string(LoaderPeriod(rate)) + " ms";
    switch (rate.kind) {
    case 0: return "kind 0: " + std::to_string(rate.value) + " hundredths (" + period + ")";
    case 1: return "kind 1: " + std::to_string(rate.value) + " frames per second (" + period + ")";
    case 2:
        return "kind 2: " + std::to_string(rate.value) + "/" + std::to_string(rate.divisor) + " s (" + period + ")";
    default: return "kind " + std::to_string(rate.kind);
    }
}

}  // namespace kfm
