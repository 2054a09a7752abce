// The program-wide flags: zero when the program starts, set once in saver
// mode from the settings ("Config" section) and only read afterwards.
// Nonzero means on.
#pragma once

#include <cstdint>

extern int16_t g_bBouncing;     // "Bouncing": straight lines (on) or wandering curves (off)
extern int16_t g_bAutoReverse;  // "AutoReverse": mirror the sprite while it travels leftwards
extern int16_t g_bFast;         // "Fast": animate from the idle loop instead of a timer
