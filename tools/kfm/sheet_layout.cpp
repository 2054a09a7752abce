// SheetScale, ParseSheetScale, LayOutSheet, SheetScaleThatFits.
#include "tools/kfm/sheet_layout.h"

#include "tools/common/dot_font.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <regex>

namespace kfm {

// Reads a sheet's scale and works out its grid in whole numbers. ParseSheetScale reduces the text
// to lowest terms, LayOutSheet derives cells and sheet size from it, and SheetScaleThatFits
// repeats that layout with ever smaller scales until the size limit is met.
std::string SheetScale::Text() const
{
    if (den == 1) return std::to_string(num);
    return std::to_string(num) + "/" + std::to_string(den);
}

Result<SheetScale> ParseSheetScale(const std::string& text)
{
    static const std::regex decimal("^([0-9]{1,3})(?:\\.([0-9]{1,6}))?$");
    static const std::regex fraction("^([0-9]{1,6})/([0-9]{1,6})$");
    std::smatch m;
    SheetScale s;
    if (std::regex_match(text, m, fraction)) {
        s = {std::stoll(m[1]), std::stoll(m[2])};
    } else if (std::regex_match(text, m, decimal)) {
        // "0.25" becomes 025 over 1 and then, with a ten for each decimal, 25/100, reduced below
        // to 1/4. The patterns' digit limits keep these numbers well inside 64 bits.
        std::string digits = m[2].matched ? m[2].str() : "";
        s = {std::stoll(m[1].str() + digits), 1};
        for (size_t i = 0; i < digits.size(); i++) s.den *= 10;
    } else {
        return Problem{"usage", "--scale " + text, "expected a number such as 0.5 or a fraction such as 1/4"};
    }
    // Compared without dividing, so nothing is rounded: 8.5 is 85/10, and 85 is more than 8 * 10.
    if (s.num == 0 || s.den == 0 || s.num > kLargestSheetScale * s.den)
        return Problem{"usage", "--scale " + text, "the scale must be more than 0 and at most 8"};
    int64_t common = std::gcd(s.num, s.den);
    return SheetScale{s.num / common, s.den / common};
}

int SheetDigitAdvance() { return dot_font::kAdvance * kSheetDot; }

int SheetLabelHeight() { return dot_font::kGlyphHeight * kSheetDot + 2 * kSheetDot; }

SheetLayout LayOutSheet(int frames, int cx, int cy, int columns, const SheetScale& scale)
{
    SheetLayout l;
    // Needs at least one frame, as the next line divides by the columns. Ten frames give 4 columns
    // and 3 rows, the last one part empty.
    l.columns = columns ? std::min(columns, frames) : static_cast<int>(std::ceil(std::sqrt(frames)));
    l.rows = (frames + l.columns - 1) / l.columns;
    l.thumbWidth = static_cast<int>(std::max<int64_t>(1, cx * scale.num / scale.den));
    l.thumbHeight = static_cast<int>(std::max<int64_t>(1, cy * scale.num / scale.den));
    // Numbers start at 0, so the last is the widest: 100 frames need room for two digits.
    int label = static_cast<int>(std::to_string(frames - 1).size()) * SheetDigitAdvance();
    l.cellWidth = std::max(l.thumbWidth, label);
    l.cellHeight = l.thumbHeight + SheetLabelHeight();
    l.width = static_cast<uint64_t>(l.columns) * static_cast<uint64_t>(l.cellWidth + kSheetGap) + kSheetGap;
    l.height = static_cast<uint64_t>(l.rows) * static_cast<uint64_t>(l.cellHeight + kSheetGap) + kSheetGap;
    return l;
}

std::optional<SheetScale> SheetScaleThatFits(int frames, int cx, int cy, int columns)
{
    for (int64_t den = 1;; den++) {
        SheetScale s{1, den};
        SheetLayout l = LayOutSheet(frames, cx, cy, columns, s);
        if (l.Fits()) return s;
        // A smaller scale cannot shrink 1 x 1 thumbnails further, so this ends the search.
        if (l.thumbWidth == 1 && l.thumbHeight == 1) return std::nullopt;
    }
}

}  // namespace kfm
