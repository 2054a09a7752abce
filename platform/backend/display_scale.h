// The display's scale, shared by the backends (display_scale.cpp): which
// integer factor S the desktop asks for, and the program's pixels drawn as
// S × S blocks of device pixels. The program sees the logical screen (the
// device's pixels divided by S, rounded down) and knows nothing of S: the
// backend enlarges what it presents, nearest neighbour, without smoothing,
// and divides the input's positions by S.
#pragma once

#include "platform/backend/backend.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace backend {

constexpr int kMinScale = 1;
constexpr int kMaxScale = 8;
// The resolution that is scale 1.
constexpr double kBaseDpi = 96.0;

// A scale given by name ($VISTRANE_SCALE, an option): "1" to "8"; nothing
// for anything else (empty, blanks, not a whole number, out of range), as
// the Windows layer reads it too.
std::optional<int> ParseScale(const std::string& text);
// The scale of a resolution: dpi / 96, rounded, within 1 to 8.
int ScaleOfDpi(double dpi);
// Xft.dpi in an X resource string (the root window's RESOURCE_MANAGER:
// lines "name:\tvalue"); nothing when it is not there or not a number.
std::optional<double> XftDpi(const std::string& resources);
// The X desktop's scale: Xft.dpi's, else $GDK_SCALE's (a whole number
// from 1; NULL: not set), else 1.
int X11DesktopScale(const std::string& resources, const char* gdkScale);

// a / b rounded towards minus infinity (b > 0): positions left of or above
// the screen's origin stay in the block they lie in.
constexpr int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Copies a w × h block of pixels (rows of `stride` pixels from `from`) into
// `to` (rows of `toStride` pixels), each pixel as s × s of them.
void ScalePixels(const uint32_t* from, size_t stride, int w, int h, int s, uint32_t* to, size_t toStride);
// A rectangle of the program's pixels in device pixels.
Rect ScaleRect(const Rect& r, int s);

}  // namespace backend
