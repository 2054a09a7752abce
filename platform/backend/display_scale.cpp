// The display's scale.
#include "platform/backend/display_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace backend {

namespace {

std::string Trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::optional<double> Number(const std::string& text)
{
    std::string t = Trimmed(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // Text left after the number rejects the whole string, so "96dpi" gives nothing; "inf" and
    // "nan" parse but are turned away here.
    if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<int> ParseScale(const std::string& text)
{
    // The text isn't trimmed, so " 2" and "02" both fail on length.
    if (text.size() != 1 || text[0] < '0' + kMinScale || text[0] > '0' + kMaxScale) return std::nullopt;
    return text[0] - '0';
}

int ScaleOfDpi(double dpi)
{
    if (!std::isfinite(dpi) || dpi <= 0) return kMinScale;
    // Halves round up: 144 dpi is 1.5 and gives 2, while 120 dpi is 1.25 and gives 1.
    return static_cast<int>(std::clamp(std::lround(dpi / kBaseDpi), static_cast<long>(kMinScale), static_cast<long>(kMaxScale)));
}

// The last line that names it counts, as xrdb's merge leaves one.
std::optional<double> XftDpi(const std::string& resources)
{
    std::optional<double> dpi;
    size_t at = 0;
    while (at < resources.size()) {
        size_t end = resources.find('\n', at);
        if (end == std::string::npos) end = resources.size();
        std::string line = resources.substr(at, end - at);
        at = end + 1;
        size_t colon = line.find(':');
        if (colon == std::string::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
        std::optional<double> v = Number(line.substr(colon + 1));
        // A later line with an unusable or non-positive value leaves the earlier one standing.
        if (v && *v > 0) dpi = v;
    }
    return dpi;
}

int X11DesktopScale(const std::string& resources, const char* gdkScale)
{
    // A usable Xft.dpi wins even when it yields 1, so 96 hides a $GDK_SCALE of 2.
    if (std::optional<double> dpi = XftDpi(resources)) return ScaleOfDpi(*dpi);
    if (gdkScale) {
        std::optional<double> v = Number(gdkScale);
        // Capped while still a double, so a huge value can't overflow the int; 12 gives 8, and 1.5
        // falls through to 1.
        if (v && *v >= 1 && *v == std::floor(*v)) return static_cast<int>(std::min(*v, static_cast<double>(kMaxScale)));
    }
    return kMinScale;
}

// `to` must hold h * s rows, and must not overlap `from`, since rows are copied with memcpy.
void ScalePixels(const uint32_t* from, size_t stride, int w, int h, int s, uint32_t* to, size_t toStride)
{
    const size_t row = static_cast<size_t>(w) * static_cast<size_t>(s);
    for (int y = 0; y < h; y++) {
        const uint32_t* src = from + static_cast<size_t>(y) * stride;
        uint32_t* first = to + static_cast<size_t>(y) * static_cast<size_t>(s) * toStride;
        if (s == 1) {
            std::memcpy(first, src, row * 4);
            continue;
        }
        uint32_t* d = first;
        for (int x = 0; x < w; x++, d += s) std::fill(d, d + s, src[x]);
        // Only the block's first row is built pixel by pixel; the s - 1 rows below are copies of
        // it. Pixels between `row` and `toStride` stay untouched.
        for (int k = 1; k < s; k++) std::memcpy(first + static_cast<size_t>(k) * toStride, first, row * 4);
    }
}

// Right and bottom are excluded edges, so plain multiplication keeps neighbouring rectangles
// touching: columns 1 to 2 become 3 to 6 at s = 3.
Rect ScaleRect(const Rect& r, int s) { return {r.left * s, r.top * s, r.right * s, r.bottom * s}; }

}  // namespace backend
