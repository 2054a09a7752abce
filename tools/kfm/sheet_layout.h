// The grid of a contact sheet (kfm sheet): how large the frames are drawn
// on it, how many go to a row, and whether the sheet keeps to its size
// limit.
#pragma once

#include "tools/kfm/result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kfm {

constexpr uint64_t kLargestSheet = 64ull << 20;  // pixels: 8192 x 8192
constexpr int kLargestSheetScale = 8;

// A scale as a fraction in lowest terms, so that a thumbnail's pixels are
// those of the frame at exact steps.
struct SheetScale {
    int64_t num = 1;
    int64_t den = 1;
    std::string Text() const;  // "1", "1/4", "3/2"
    bool operator==(const SheetScale&) const = default;
};

// "2", "0.5", "1/4", "3/8": more than 0, at most 8.
Result<SheetScale> ParseSheetScale(const std::string& text);

struct SheetLayout {
    int columns = 0;
    int rows = 0;
    int thumbWidth = 0;  // a frame on the sheet: its display size scaled, at least 1 x 1
    int thumbHeight = 0;
    int cellWidth = 0;   // a frame and its number below it
    int cellHeight = 0;
    uint64_t width = 0;  // the whole sheet
    uint64_t height = 0;
    bool Fits() const { return width * height <= kLargestSheet; }
};

constexpr int kSheetGap = 4;          // between cells and around the sheet
constexpr int kSheetDot = 2;          // a dot of the numbers' font is 2 x 2 pixels
int SheetDigitAdvance();              // pixels from one digit to the next
int SheetLabelHeight();               // the numbers, with a dot's space above and below

// frames of cx x cy display pixels; columns 0 for about as many as rows.
SheetLayout LayOutSheet(int frames, int cx, int cy, int columns, const SheetScale& scale);

// The largest scale of 1, 1/2, 1/3, ... at which the sheet fits, or none
// when even frames of one pixel do not.
std::optional<SheetScale> SheetScaleThatFits(int frames, int cx, int cy, int columns);

}  // namespace kfm
