// The random numbers of the sprite's motion: the C library's rand, never
// seeded, so that a run with the same screen, film and settings takes the
// same path every time. Nothing else in the program draws from it.
//
// g_pfnMotionRand is a seam for tests, which may point it at a scripted
// generator; the program never changes it.
#pragma once

#include <cstdlib>

namespace motion_random {
inline int LibraryRand() { return std::rand(); }
}  // namespace motion_random

inline int (*g_pfnMotionRand)() = motion_random::LibraryRand;

// One draw: a value from 0 to RAND_MAX.
inline int MotionRand() { return g_pfnMotionRand(); }
