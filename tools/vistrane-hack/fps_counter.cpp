// Frames per second in the lower left corner.
#include "tools/common/dot_font.h"
#include "tools/vistrane-hack/hack_glue.h"

#include <algorithm>
#include <cstdio>

namespace hack {

namespace {

// Counts frames and paints their rate straight on the screen. Tick turns the count into tenths of
// a frame per second once at least a second has passed, FpsText makes text of such a number, and
// DrawFps paints text in the rectangle from FpsBox. Box and glyphs both take their dot size from
// DotSize, so they grow together with the screen's height.
constexpr uint32_t kSecondMs = 1000;
constexpr COLORREF kInk = RGB(255, 255, 255);
constexpr COLORREF kPaper = RGB(0, 0, 0);
constexpr int kWidestText = 9;       // "999.9 FPS"
constexpr int kMarginDots = 2;       // from the screen's edges
constexpr int kScreenRowsPerDot = 150;
constexpr int kLargestDot = 3;

// Height 300 gives dots of 2 pixels, 450 and more give 3, and small screens still get 1.
int DotSize(int cyScreen) { return std::clamp(cyScreen / kScreenRowsPerDot, 1, kLargestDot); }

}  // namespace

// FpsCounter::Tick
void FpsCounter::Tick(uint32_t nowMs)
{
    // The first tick starts the count; each second counts the ticks after it.
    if (!m_started) {
        m_started = true;
        m_since = nowMs;
        return;
    }
    m_ticks++;
    // Unsigned subtraction stays right when the millisecond count wraps past 32 bits.
    uint32_t elapsed = nowMs - m_since;
    if (elapsed < kSecondMs) return;
    // Divides by the time really elapsed, rounding to the nearest tenth: 60 ticks in 1016 ms give
    // 591, that is 59.1. The product is taken in 64 bits so that it cannot overflow.
    m_tenths = static_cast<int>((static_cast<uint64_t>(m_ticks) * kSecondMs * 10 + elapsed / 2) / elapsed);
    m_ticks = 0;
    m_since = nowMs;
}

std::string FpsText(int tenths)
{
    char text[32];
    // Keeps the text within the kWidestText characters the box is sized for.
    tenths = std::clamp(tenths, 0, 9999);
    std::snprintf(text, sizeof text, "%d.%d FPS", tenths / 10, tenths % 10);
    return text;
}

RECT FpsBox(int cyScreen)
{
    int dot = DotSize(cyScreen);
    int left = kMarginDots * dot;
    int bottom = cyScreen - kMarginDots * dot;
    // The extra dot is the space left of the text; the height likewise adds one above and one
    // below.
    int right = left + (kWidestText * dot_font::kAdvance + 1) * dot;
    int top = bottom - (dot_font::kGlyphHeight + 2) * dot;
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
}

// The box first, then one filled square per dot.
void DrawFps(const std::string& text)
{
    int cy = GetSystemMetrics(SM_CYSCREEN);
    int dot = DotSize(cy);
    RECT box = FpsBox(cy);
    HDC dc = GetDC(NULL);
    HBRUSH paper = CreateSolidBrush(kPaper);
    HBRUSH ink = CreateSolidBrush(kInk);
    // Painting the box first wipes the previous text, which may have been longer.
    FillRect(dc, &box, paper);
    int x = box.left + dot, y = box.top + dot;
    for (char c : text) {
        if (const uint8_t* glyph = dot_font::Glyph(c)) {
            for (int row = 0; row < dot_font::kGlyphHeight; row++)
                for (int col = 0; col < dot_font::kGlyphWidth; col++) {
                    if (!dot_font::Dot(glyph, col, row)) continue;
                    RECT rc = {static_cast<int16_t>(x + col * dot), static_cast<int16_t>(y + row * dot),
                               static_cast<int16_t>(x + (col + 1) * dot), static_cast<int16_t>(y + (row + 1) * dot)};
                    FillRect(dc, &rc, ink);
                }
        }
        // Moves on even for a character without a glyph, which leaves a blank such as the space
        // before FPS.
        x += dot_font::kAdvance * dot;
    }
    DeleteObject(ink);
    DeleteObject(paper);
    ReleaseDC(NULL, dc);
}

}  // namespace hack
