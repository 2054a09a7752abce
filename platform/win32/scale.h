// The display's scale on Windows, as plain arithmetic (no windows.h): the
// program sees the screen in logical pixels, each of them S x S device
// pixels, with S an integer from 1 to 8.
#pragma once

namespace w16::scale {

constexpr unsigned kBaseDpi = 96;  // a scale of 1
constexpr int kLargest = 8;

// The scale of a monitor of this many dots per inch: dpi / 96, rounded to
// the nearest whole number (halves up: 144, the system's 150 %, is 2), and
// at least 1.
inline int ForDpi(unsigned dpi)
{
    unsigned s = (dpi + kBaseDpi / 2) / kBaseDpi;
    if (s < 1) return 1;
    return s > static_cast<unsigned>(kLargest) ? kLargest : static_cast<int>(s);
}

// VISTRANE_SCALE: a whole number from 1 to 8 overrides the monitor's
// scale. Anything else (unset, empty, "0", "9", "2x", " 2") is 0: no
// override.
inline int FromSetting(const char* text)
{
    if (!text || text[0] < '1' || text[0] > '9' || text[1] != '\0') return 0;
    int s = text[0] - '0';
    return s <= kLargest ? s : 0;
}

// A device coordinate in logical pixels, rounded down also left of and
// above the primary monitor (-1 is in the logical pixel -1).
inline int ToLogical(int device, int s) { return device >= 0 ? device / s : -((-device + s - 1) / s); }

// The smallest logical coordinate whose pixel ends at or after this device
// coordinate (a rectangle's right or bottom edge, rounded up).
inline int ToLogicalEnd(int device, int s) { return -ToLogical(-device, s); }

}  // namespace w16::scale
