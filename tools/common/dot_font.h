// A tiny font of 3 × 5 dots for numbers drawn by the tools (kfm's frame
// numbers, vistrane-hack's frames per second): the digits, the point, the
// blank and the letters of "FPS".
#pragma once

#include <cstdint>

namespace dot_font {

constexpr int kGlyphWidth = 3;   // dots
constexpr int kGlyphHeight = 5;
constexpr int kAdvance = kGlyphWidth + 1;  // dots from one character to the next

// The character's rows, top first, three bits each (the leftmost dot the
// highest); NULL for a character the font does not have.
inline const uint8_t* Glyph(char c)
{
    static constexpr uint8_t kDigits[10][kGlyphHeight] = {
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
        {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    };
    static constexpr uint8_t kPoint[kGlyphHeight] = {0, 0, 0, 0, 2};
    static constexpr uint8_t kBlank[kGlyphHeight] = {0, 0, 0, 0, 0};
    static constexpr uint8_t kF[kGlyphHeight] = {7, 4, 6, 4, 4};
    static constexpr uint8_t kP[kGlyphHeight] = {6, 5, 6, 4, 4};
    static constexpr uint8_t kS[kGlyphHeight] = {3, 4, 2, 1, 6};
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    switch (c) {
    case '.': return kPoint;
    case ' ': return kBlank;
    case 'F': return kF;
    case 'P': return kP;
    case 'S': return kS;
    default: return nullptr;
    }
}

// Whether the dot at (col, row) of a glyph is set.
inline bool Dot(const uint8_t* glyph, int col, int row) { return (glyph[row] >> (kGlyphWidth - 1 - col) & 1) != 0; }

}  // namespace dot_font
