// The "RATE" chunk for a frame period: the kind and fields whose period,
// worked out as the loader works it out, is the one asked for.
#pragma once

#include "film/film_writer.h"
#include "tools/kfm/result.h"

#include <string>

namespace kfm {

constexpr int kLongestPeriod = 65535;  // ms: the period is 16-bit
constexpr int kFastestFps = 1000;      // a faster rate would give a period of 0
constexpr long kDefaultPeriod = 125;   // ms: what the saver takes for a film without a rate

// The period the loader gives a rate: kind 0, the low 16 bits of the value
// times 10; kind 1, 1000 / value; kind 2, (value / divisor) x 1000, the
// division first; in double precision, truncated, kept to 16 bits. -1 for
// a rate that gives no period (unknown kind, or a division by 0).
long LoaderPeriod(const film_writer::FilmRate& rate);

// A period of 1 to 65535 ms: kind 0 when it is a multiple of 10; otherwise
// kind 2 with the seconds per frame as the fraction period / 1000 in lowest
// terms, or (2 x period + 1) / 2000 where rounding would lose the first.
Result<film_writer::FilmRate> RateForPeriod(long period);

// N frames per second, 1 to 1000: kind 0 when 1000 / N is a whole multiple
// of 10, else kind 1 with N (a period of 1000 / N, truncated).
Result<film_writer::FilmRate> RateForFps(long fps);

// "kind 2: 1/8 s (125 ms)" and so on, for people.
std::string DescribeRate(const film_writer::FilmRate& rate);

}  // namespace kfm
