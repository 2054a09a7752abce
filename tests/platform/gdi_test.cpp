// GDI: StretchDIBits against pixels worked out by hand, FillRect, device
// contexts and palettes, and the dirty rectangles that reach the backend.
#include "tests/platform/dib_maker.h"
#include "tests/platform/layer_fixture.h"

#include "platform/gdi/dib_rows.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/screen.h"

#include "tests/support/temp_dir.h"

#include <cstring>
#include <functional>
#include <png.h>
#include <random>

namespace vistrane_test {
namespace {

using GdiTest = LayerTest;

// Makes a brush from a 0xRRGGBB colour and fills the whole 320 x 200 screen. Presenting at the end
// empties the list of dirty rectangles, so a test that looks at that list afterwards sees only
// what its own calls added.
void Clear(HDC dc, uint32_t color)
{
    HBRUSH b = CreateSolidBrush(RGB(color >> 16, (color >> 8) & 0xFF, color & 0xFF));
    RECT all{0, 0, 320, 200};
    FillRect(dc, &all, b);
    DeleteObject(b);
    gdi::PresentScreen();
}

// StretchDIBits as plainly as it can be written: every destination pixel
// on its own, its source pixel found with divisions and read bit by bit.
struct StretchCall {
    // Widths and heights carry a sign: a negative one makes the walk run left or up from its
    // start, which mirrors the picture. The reference takes positions on the screen, not in a
    // window.
    int x, y, w, h, sx, sy, sw, sh;
};

// Draws the call into `screen` in place, clipped to both `clip` and the screen. It keeps no state
// and has no short cuts, so that its result can be checked by reading it.
void ReferenceStretch(std::vector<uint32_t>& screen, int screenW, int screenH, const backend::Rect& clip, const Dib& d,
                      const StretchCall& c)
{
    const BITMAPINFOHEADER& h = *reinterpret_cast<const BITMAPINFOHEADER*>(d.header.data());
    const int64_t width = h.biWidth, height = std::llabs(h.biHeight), depth = h.biBitCount;
    // Rows are padded to whole groups of 32 bits. A row of 9 pixels at 4 bits is 36 bits, and (36
    // + 31) / 32 * 4 gives 8 bytes.
    const int64_t stride = (width * depth + 31) / 32 * 4;
    // A biClrUsed of 0 stands for the full table, and one larger than the depth allows is cut: at
    // 4 bits there are at most 16 colours.
    const int64_t slots = int64_t{1} << depth, used = h.biClrUsed ? std::min<int64_t>(h.biClrUsed, slots) : slots;
    const auto* table = reinterpret_cast<const RGBQUAD*>(d.header.data() + sizeof(BITMAPINFOHEADER));
    // A width or height of 0 gives loops that never run, so the divisions by nx and ny below
    // cannot meet a zero.
    const int64_t nx = std::abs(c.w), ny = std::abs(c.h);
    for (int64_t j = 0; j < ny; j++)
        for (int64_t i = 0; i < nx; i++) {
            // Step i and j count from the destination's x and y side.
            int64_t px = c.w > 0 ? c.x + i : c.x - i, py = c.h > 0 ? c.y + j : c.y - j;
            // Right and bottom are exclusive. Pixels outside the clip are skipped before any
            // source lookup and keep what they had.
            if (px < std::max(clip.left, 0) || px >= std::min(clip.right, screenW) || py < std::max(clip.top, 0) ||
                py >= std::min(clip.bottom, screenH))
                continue;
            // Rounding down picks the source pixel. Three source pixels over six give 0, 0, 1, 1,
            // 2, 2; eight over four give 0, 2, 4, 6. The multiplication comes first, as dividing
            // first would lose the fraction.
            int64_t u = i * std::llabs(c.sw) / nx, v = j * std::llabs(c.sh) / ny;
            int64_t sx = c.sw > 0 ? c.sx + u : c.sx - u;
            // The source rectangle's rows from its top: in memory upwards
            // from ySrc + sh - 1 (bottom-up) or downwards from ySrc (top-down).
            int64_t memRow;
            // For a bottom-up DIB with sy 0 and sh 4, v from 0 to 3 reads memory rows 3, 2, 1, 0.
            // With sy 3 and sh -4 it reads 0, 1, 2, 3, the same rows mirrored.
            if (h.biHeight < 0) memRow = c.sh > 0 ? c.sy + v : c.sy - v;
            else memRow = c.sh > 0 ? int64_t{c.sy} + c.sh - 1 - v : int64_t{c.sy} + c.sh + 1 + v;
            // A source position outside the DIB leaves the destination pixel as it was; it does
            // not turn black.
            if (sx < 0 || sx >= width || memRow < 0 || memRow >= height) continue;
            const uint8_t* row = d.bits.data() + memRow * stride;
            int64_t bit = sx * depth;
            // The leftmost pixel sits in a byte's highest bits. At 4 bits, sx 3 is bit 12: byte 1,
            // shifted by 8 - 4 - 4 = 0, the low half. At 1 bit, sx 10 is in byte 1, shifted by 5.
            int value = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
            uint32_t color = 0;
            // Values past the colours used are drawn black rather than skipped, and the table is
            // not read for them.
            if (value < used) color = (uint32_t{table[value].rgbRed} << 16) | (uint32_t{table[value].rgbGreen} << 8) | table[value].rgbBlue;
            screen[static_cast<size_t>(py * screenW + px)] = color;
        }
}

// Random calls against the reference: depths, sizes, top-down and
// bottom-up, short colour tables, stretch factors of 1, 2 and 3, shrinking
// and odd factors, mirroring either way, source rectangles reaching past the
// DIB, and clipping by the screen's edges and by a window. Every path the
// layer has for a row (with and without the processor's vector unit) and
// every way the columns are laid out meet here.
TEST_F(GdiTest, StretchDIBitsMatchesThePlainReference)
{
    // The corner and size give the clip rectangle below: 37 + 150 = 187 and 21 + 130 = 151.
    HWND window = CreateWindowEx(0, RecordingClass(), "", WS_POPUP, 37, 21, 150, 130, nullptr, nullptr, nullptr, nullptr);
    HDC screenDc = GetDC(nullptr), windowDc = GetDC(window);
    const backend::Rect windowClip{37, 21, 187, 151};
    gdi::Surface& s = gdi::Screen();
    // The fixed seed repeats the same calls from run to run with the same standard library, so the
    // call number in a failure can be found again. The generator is not reset between the two
    // modes, so the vector pass gets calls of its own.
    std::mt19937 rng(20240611);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<bool> vectorModes{false};
    if (gdi::VectorRowsAvailable()) vectorModes.push_back(true);
    for (bool vector : vectorModes) {
        gdi::UseVectorRows(vector);
        for (int n = 0; n < 1500; n++) {
            const int depth = std::array{1, 4, 8}[static_cast<size_t>(pick(0, 2))];
            // One draw in four asks for a DIB of 1 to 8 pixels across, so very short rows come up
            // often among widths that go up to 260.
            const int w = pick(0, 3) == 0 ? pick(1, 8) : pick(1, 260), h = pick(1, 40);
            std::vector<std::vector<int>> rows(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w)));
            for (auto& row : rows)
                for (int& v : row) v = pick(0, (1 << depth) - 1);
            // One DIB in five gets a short colour table. The pixel values above are drawn from the
            // whole range of the depth, so some of them can lie past its end.
            const int colors = pick(0, 4) == 0 ? pick(1, (1 << depth)) : 0;
            Dib d = MakeDib(depth, rows, pick(0, 1) == 1, colors);
            StretchCall c{};
            c.sx = 0, c.sy = 0, c.sw = w, c.sh = h;
            // A quarter of the calls take a part of the width that may start left of the DIB or
            // end right of it, and a fifth of those are mirrored in the source. The rows get the
            // same treatment below.
            if (pick(0, 3) == 0) {
                c.sx = pick(-10, w + 5);
                c.sw = pick(1, w + 10) * (pick(0, 4) == 0 ? -1 : 1);
            }
            if (pick(0, 3) == 0) {
                c.sy = pick(-5, h + 5);
                c.sh = pick(1, h + 5) * (pick(0, 4) == 0 ? -1 : 1);
            }
            const int factor = pick(0, 5);
            const int aw = std::abs(c.sw), ah = std::abs(c.sh);
            // Factors 0 and 1 both mean unstretched, 2 and 3 enlarge by whole numbers, 4 halves
            // the width (7 becomes 3, and never less than 1), and 5 takes any width. For 4 and 5
            // the height is drawn freely.
            c.w = factor <= 3 ? aw * std::max(factor, 1) : factor == 4 ? std::max(aw / 2, 1) : pick(1, 400);
            c.h = factor <= 3 ? ah * std::max(factor, 1) : pick(1, 90);
            if (pick(0, 2) == 0) c.w = -c.w;
            if (pick(0, 6) == 0) c.h = -c.h;
            // These ranges reach well past the screen's edges, so some calls are cut on a side and
            // some miss the screen altogether.
            c.x = pick(-300, 330);
            c.y = pick(-100, 210);
            const bool inWindow = pick(0, 4) == 0;
            const backend::Rect clip = inWindow ? windowClip : backend::Rect{0, 0, s.width, s.height};

            // Noise under the picture shows both a pixel written where none belongs and one left
            // out. The copy for the reference must be taken after this and before the call.
            for (uint32_t& p : s.pixels) p = static_cast<uint32_t>(rng()) & 0xFFFFFF;
            std::vector<uint32_t> want(s.pixels.begin(), s.pixels.end());
            // A window's context counts from the window's corner.
            StretchCall onScreen = c;
            // The reference knows only screen positions, so the window's corner is added for it,
            // while StretchDIBits gets the unshifted numbers and the window's context.
            if (inWindow) onScreen.x += 37, onScreen.y += 21;
            ReferenceStretch(want, s.width, s.height, clip, d, onScreen);
            int lines = StretchDIBits(inWindow ? windowDc : screenDc, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, d.bits.data(),
                                      d.Info(), DIB_RGB_COLORS, SRCCOPY);
            gdi::PresentScreen();
            // The count goes up only where pixels differ, because the comparison comes first in
            // the condition; the index is stored at the first difference alone. The message turns
            // that index back into x and y with the screen's width.
            size_t wrong = 0, firstWrong = 0;
            for (size_t i = 0; i < want.size(); i++)
                if (s.pixels[i] != want[i] && wrong++ == 0) firstWrong = i;
            // The return value is the number of source lines asked for, even when clipping leaves
            // few or none of them on the screen.
            EXPECT_EQ(lines, std::abs(c.sh)) << "call " << n;
            ASSERT_EQ(wrong, 0u) << "call " << n << (vector ? " (vector rows)" : " (portable rows)") << ": depth " << depth << ", DIB " << w
                                 << " x " << h << (d.Header().biHeight < 0 ? " top-down" : " bottom-up") << ", colours " << colors
                                 << (inWindow ? ", in the window" : "") << ", StretchDIBits(" << c.x << ", " << c.y << ", " << c.w << ", "
                                 << c.h << ", " << c.sx << ", " << c.sy << ", " << c.sw << ", " << c.sh << "): first wrong pixel at ("
                                 << firstWrong % static_cast<size_t>(s.width) << ", " << firstWrong / static_cast<size_t>(s.width)
                                 << "): " << std::hex << s.pixels[firstWrong] << " instead of " << want[firstWrong];
        }
    }
    // Both tests that switch the way of converting rows leave the vector way switched on when they
    // end.
    gdi::UseVectorRows(true);
    ReleaseDC(window, windowDc);
    ReleaseDC(nullptr, screenDc);
    DestroyWindow(window);
}

// The colours made from a DIB's table are kept from one call to the next
// (a film's frames share one table): each row below draws the same row of
// pixel values after a change to the DIB or the way, and must show the
// colours of the table as it is now, values past the colours used black.
TEST_F(GdiTest, StretchDIBitsFollowsTheColourTableFromCallToCall)
{
    HDC dc = GetDC(nullptr);
    gdi::Surface& s = gdi::Screen();
    // 96 pixels, so that rows of every depth also take the vector way.
    auto valuesOf = [](int depth) {
        // Multiplying by 7 mixes the values: at 4 bits they run 0, 7, 14, 5, 12 and reach all 16.
        // At 8 bits the 96 pixels have 96 different values, some past 200, such as 203 at x = 29.
        std::vector<std::vector<int>> rows(1, std::vector<int>(96));
        for (int x = 0; x < 96; x++) rows[0][static_cast<size_t>(x)] = (x * 7) % (1 << depth);
        return rows;
    };
    Dib d4 = MakeDib(4, valuesOf(4)), d8 = MakeDib(8, valuesOf(8)), d1 = MakeDib(1, valuesOf(1));
    // Gives a reference into the DIB's own header bytes, so a step changes the table in place and
    // its address stays the same. Colours kept by address alone would then be out of date.
    auto entry = [](Dib& d, int i) -> RGBQUAD& { return reinterpret_cast<RGBQUAD*>(d.header.data() + sizeof(BITMAPINFOHEADER))[i]; };
    struct Step {
        const char* what;
        Dib* dib;
        std::function<void()> change;
    };
    const bool vector = gdi::VectorRowsAvailable();
    // The order matters, since changes add up and each step is meant to meet what the one before
    // left behind. A colour is written blue, green, red: {0x56, 0x34, 0x12, 0} is 0x123456, and it
    // shows at x = 5, where 35 % 16 is 3. With 5 colours used, value 5 at x = 3 must turn black.
    const Step steps[] = {
        {"4 bits", &d4, [] {}},
        {"the same DIB again", &d4, [] {}},
        {"one colour changed in place", &d4, [&] { entry(d4, 3) = {0x56, 0x34, 0x12, 0}; }},
        {"the first colour changed in place", &d4, [&] { entry(d4, 0) = {0xFF, 0xFF, 0xFF, 0}; }},
        {"5 colours used", &d4, [&] { d4.Header().biClrUsed = 5; }},
        {"all colours used again", &d4, [&] { d4.Header().biClrUsed = 0; }},
        {"8 bits", &d8, [] {}},
        {"8 bits, 200 colours used", &d8, [&] { d8.Header().biClrUsed = 200; }},
        {"the other way of converting rows", &d8, [&] { gdi::UseVectorRows(!vector); }},
        {"1 bit", &d1, [] {}},
        {"1 bit, its colours swapped", &d1, [&] { std::swap(entry(d1, 0), entry(d1, 1)); }},
        {"the first way again", &d1, [&] { gdi::UseVectorRows(vector); }},
        {"4 bits after 1 bit", &d4, [] {}},
    };
    int row = 0;
    for (const Step& step : steps) {
        step.change();
        Dib& d = *step.dib;
        const BITMAPINFOHEADER& h = d.Header();
        const int slots = 1 << h.biBitCount, used = h.biClrUsed ? std::min<int>(static_cast<int>(h.biClrUsed), slots) : slots;
        // Covers the last step's picture. Without it, a call that drew nothing could pass on old
        // pixels, above all where the same DIB is drawn twice.
        for (uint32_t& p : s.pixels) p = 0xABCDEF;
        StretchDIBits(dc, 0, 0, 96, 1, 0, 0, 96, 1, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
        const std::vector<std::vector<int>> values = valuesOf(h.biBitCount);
        for (int x = 0; x < 96; x++) {
            const int v = values[0][static_cast<size_t>(x)];
            const RGBQUAD& q = entry(d, v);
            const uint32_t want = v < used ? (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue : 0;
            ASSERT_EQ(s.pixels[static_cast<size_t>(x)], want) << "row " << row << " (" << step.what << "): pixel " << x << ", value " << v;
        }
        row++;
    }
    gdi::UseVectorRows(true);
    ReleaseDC(nullptr, dc);
}

// Each row breaks one thing in a DIB or call that is otherwise in order. The call must return 0
// and leave no dirty rectangle, so a refusal has to come before anything is recorded as drawn.
TEST_F(GdiTest, StretchDIBitsRefusesWhatItCannotDraw)
{
    HDC dc = GetDC(nullptr);
    Clear(dc, kBackground);
    struct Row {
        const char* what;
        std::function<void(Dib&)> spoil;
        UINT usage;
        DWORD rop;
        bool badDc;
    };
    const Row rows[] = {
        {"24 bits", [](Dib& d) { d.Header().biBitCount = 24; }, DIB_RGB_COLORS, SRCCOPY, false},
        {"compressed", [](Dib& d) { d.Header().biCompression = 1; }, DIB_RGB_COLORS, SRCCOPY, false},
        {"small header", [](Dib& d) { d.Header().biSize = 12; }, DIB_RGB_COLORS, SRCCOPY, false},
        {"no width", [](Dib& d) { d.Header().biWidth = 0; }, DIB_RGB_COLORS, SRCCOPY, false},
        {"palette indices", [](Dib&) {}, DIB_PAL_COLORS, SRCCOPY, false},
        {"another raster operation", [](Dib&) {}, DIB_RGB_COLORS, 0x00EE0086, false},
        {"bad context", [](Dib&) {}, DIB_RGB_COLORS, SRCCOPY, true},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        // Made anew for each row, because spoiling changes the header and would otherwise carry
        // over into the next case.
        Dib d = MakeDib(8, k3x2);
        rows[i].spoil(d);
        // The bad context is a pointer that is not null but did not come from GetDC, so a check
        // for null alone would not catch it.
        HDC target = rows[i].badDc ? reinterpret_cast<HDC>(d.bits.data()) : dc;
        EXPECT_EQ(StretchDIBits(target, 0, 0, 3, 2, 0, 0, 3, 2, d.bits.data(), d.Info(), rows[i].usage, rows[i].rop), 0)
            << "row " << i << " " << rows[i].what;
        EXPECT_TRUE(gdi::DirtyRects().empty()) << "row " << i;
    }
    Dib d = MakeDib(8, k3x2);
    // A destination width of 0 and missing pixels are refused in the same way, with a sound DIB
    // and context.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 0, 2, 0, 0, 3, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, nullptr, d.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    ReleaseDC(nullptr, dc);
}

TEST_F(GdiTest, FillRect)
{
    HDC dc = GetDC(nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    struct Row {
        RECT rect;
        int filled;  // pixels that turn red
    };
    // The saver's first fill reaches one pixel past the right and bottom.
    const Row rows[] = {{{0, 0, 321, 201}, 320 * 200}, {{10, 10, 12, 13}, 6}, {{-5, -5, 2, 1}, 2}, {{5, 5, 5, 9}, 0}, {{9, 9, 3, 3}, 0}};
    // Right and bottom are exclusive: {10, 10, 12, 13} fills 2 x 3 = 6 pixels, and {-5, -5, 2, 1}
    // leaves only columns 0 and 1 of row 0. An empty or reversed rectangle fills nothing, is not
    // turned round, and still counts as success.
    for (size_t i = 0; i < std::size(rows); i++) {
        Clear(dc, kBackground);
        EXPECT_TRUE(FillRect(dc, &rows[i].rect, red)) << "row " << i;
        gdi::PresentScreen();
        int n = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) n += headless::Pixel(x, y) == 0xFF0000u;
        EXPECT_EQ(n, rows[i].filled) << "row " << i;
    }
    EXPECT_FALSE(FillRect(dc, &rows[0].rect, nullptr));
    EXPECT_FALSE(FillRect(nullptr, &rows[0].rect, red));
    DeleteObject(red);
    // The variable still holds its old value after DeleteObject, so the refusal must come from
    // knowing that the brush is gone.
    EXPECT_FALSE(FillRect(dc, &rows[0].rect, red)) << "a deleted brush";
    ReleaseDC(nullptr, dc);
}

TEST_F(GdiTest, WindowContextsHaveTheWindowsOrigin)
{
    HWND h = CreateWindowEx(0, RecordingClass(), "", WS_POPUP, 100, 50, 20, 10, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(h);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    // Much larger than the 20 x 10 window. Position 0, 0 lands on screen pixel 100, 50, and the
    // last pixel inside the window is 119, 59.
    RECT r{0, 0, 100, 100};
    FillRect(dc, &r, b);
    gdi::PresentScreen();
    EXPECT_EQ(headless::Pixel(100, 50), 0x0000FFu);
    EXPECT_EQ(headless::Pixel(119, 59), 0x0000FFu);
    EXPECT_EQ(headless::Pixel(120, 59), 0u) << "clipped to the window";
    EXPECT_EQ(headless::Pixel(99, 50), 0u);
    // A number that belongs to no window gets no context.
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t{4242})), nullptr);
    ReleaseDC(h, dc);
    DeleteObject(b);
}

TEST_F(GdiTest, ContextsAndPalettes)
{
    HDC a = GetDC(nullptr);
    HDC b = GetDC(nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(gdi::LiveDcs(), 2u);
    PALETTEENTRY e[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    // LOGPALETTE already contains one entry, so room for one more is enough for two.
    LOGPALETTE* lp = static_cast<LOGPALETTE*>(std::malloc(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)));
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    std::memcpy(lp->palPalEntry, e, sizeof e);
    HPALETTE pal = CreatePalette(lp);
    std::free(lp);
    // SelectPalette returns the palette that was selected before: the default one on a new
    // context, then `pal` itself when it is selected again.
    HPALETTE first = SelectPalette(a, pal, FALSE);
    EXPECT_EQ(first, gdi::DefaultPalette());
    EXPECT_EQ(GetPaletteEntries(first, 0, 0, nullptr), 20u);
    EXPECT_EQ(SelectPalette(a, pal, TRUE), pal);
    EXPECT_EQ(RealizePalette(a), 0u) << "true colour: nothing to map";
    EXPECT_EQ(SelectPalette(nullptr, pal, FALSE), nullptr);
    EXPECT_EQ(RealizePalette(nullptr), GDI_ERROR);
    // Deleting a stock object reports success but does nothing; the next line shows that its 20
    // entries are still there.
    EXPECT_TRUE(DeleteObject(GetStockObject(DEFAULT_PALETTE))) << "stock objects stay";
    EXPECT_EQ(GetPaletteEntries(gdi::DefaultPalette(), 0, 0, nullptr), 20u);
    // A context can be released once: the second try returns 0. The count of live contexts must
    // end at 0, and the palette is deleted only after the context that had it selected is gone.
    EXPECT_EQ(ReleaseDC(nullptr, a), 1);
    EXPECT_EQ(ReleaseDC(nullptr, a), 0);
    EXPECT_EQ(ReleaseDC(nullptr, b), 1);
    EXPECT_EQ(gdi::LiveDcs(), 0u);
    EXPECT_TRUE(DeleteObject(pal));
    EXPECT_FALSE(DeleteObject(pal));
}

// Each call records what it touched; presenting hands the backend only
// that, and forgets it.
TEST_F(GdiTest, DirtyRectangles)
{
    HDC dc = GetDC(nullptr);
    HBRUSH black = CreateSolidBrush(0);
    // All pixels have the same value, so any pixel the stretched picture covers can be checked
    // against one colour.
    Dib d = MakeDib(8, {{7, 7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 7, 7}});
    using R = backend::Rect;
    // Returns a copy, so each call is a snapshot of the list at that moment.
    auto rects = [] { return gdi::DirtyRects(); };
    auto same = [](const std::vector<R>& a, const std::vector<R>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); i++)
            if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom) return false;
        return true;
    };

    StretchDIBits(dc, 100, 50, 16, 4, 0, 0, 8, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_TRUE(same(rects(), {{100, 50, 116, 54}}));
    // The strip the sprite uncovered merges with the sprite.
    RECT strip{92, 50, 100, 54};
    // The strip ends at x = 100, where the sprite begins, and has the same rows, so the union from
    // 92 to 116 covers no pixel that was not touched.
    FillRect(dc, &strip, black);
    EXPECT_TRUE(same(rects(), {{92, 50, 116, 54}}));
    // Far away: a rectangle of its own.
    RECT corner{0, 0, 2, 2};
    FillRect(dc, &corner, black);
    EXPECT_EQ(rects().size(), 2u);
    // Clipped to the screen.
    StretchDIBits(dc, 315, 198, 16, 4, 0, 0, 8, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
    // The picture would reach 331, 202; the recorded rectangle stops at the screen's 320, 200. The
    // newest rectangle is the last in the list.
    EXPECT_TRUE(same({rects().back()}, {{315, 198, 320, 200}}));
    gdi::PresentScreen();
    EXPECT_TRUE(rects().empty());
    EXPECT_EQ(headless::LastPresentRects(), 3);
    EXPECT_EQ(headless::Pixel(100, 50), ColorOf(7));
    EXPECT_EQ(headless::Pixel(319, 199), ColorOf(7));
    int presents = headless::PresentCount();
    gdi::PresentScreen();
    EXPECT_EQ(headless::PresentCount(), presents) << "nothing changed, nothing presented";

    // Many scattered rectangles collapse into their bounding box.
    for (int i = 0; i < 40; i++) {
        // The dots run diagonally from 0, 0 to 273, 156, all on the screen and none touching the
        // next, so they cannot merge merely as neighbours.
        RECT dot{static_cast<int16_t>(i * 7), static_cast<int16_t>(i * 4), static_cast<int16_t>(i * 7 + 1), static_cast<int16_t>(i * 4 + 1)};
        FillRect(dc, &dot, black);
    }
    // Only the limit is checked here, not the shape of the rectangles that remain.
    EXPECT_LE(rects().size(), gdi::kMaxDirtyRects);
    DeleteObject(black);
    ReleaseDC(nullptr, dc);
}

// A backend whose window changes size resizes the screen under contexts
// that exist; they draw within the new size.
TEST_F(GdiTest, ResizedScreen)
{
    // Taken before the first resize and used after it: the context must follow the screen's new
    // size rather than keep the old one.
    HDC dc = GetDC(nullptr);
    HBRUSH b = CreateSolidBrush(RGB(9, 9, 9));
    RECT r{0, 0, 5, 5};
    FillRect(dc, &r, b);
    gdi::PresentScreen();
    gdi::ResizeScreen(100, 60);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 100);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 60);
    // The list was empty after presenting, so this one rectangle comes from the resize itself,
    // which marks the new screen to be presented again.
    ASSERT_EQ(gdi::DirtyRects().size(), 1u);
    EXPECT_EQ(gdi::DirtyRects()[0].right, 100);
    RECT all{0, 0, 321, 201};
    FillRect(dc, &all, b);
    Dib d = MakeDib(8, k3x2);
    StretchDIBits(dc, 90, 50, 300, 200, 0, 0, 3, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(gdi::DirtyRects().back().bottom, 60);
    // Pixel 99, 59 is 9 pixels right of and 9 below the picture's corner at 90, 50; 9 * 3 / 300
    // and 9 * 2 / 200 both round down to 0.
    EXPECT_EQ(gdi::Screen().Row(59)[99], ColorOf(1));  // the top-left source pixel, stretched 100 times
    gdi::ResizeScreen(200, 100);
    EXPECT_EQ(gdi::Screen().Row(0)[0], 0x090909u) << "what fits is kept";
    EXPECT_EQ(gdi::Screen().Row(99)[199], 0u) << "the new part is black";
    DeleteObject(b);
    ReleaseDC(nullptr, dc);
}

// Surfaces of 2 MB and more lie on memory of their own, trimmed to whole
// huge pages: each size below (under, at and over 2 MB, not a whole number
// of huge pages, and back down) is written to its last pixel, starts on a
// huge page's boundary when large, and keeps what fits of the last one.
TEST_F(GdiTest, LargeSurfacesKeepTheirPixelsAcrossResizes)
{
    // 1024 x 512 at 4 bytes a pixel is exactly 2 MB, 1024 x 768 is 3 MB, and 1023 x 767 is not a
    // whole number of pages.
    const struct {
        int w, h;
    } sizes[] = {{320, 200}, {1024, 512}, {1024, 768}, {1920, 1080}, {3840, 2160}, {1023, 767}, {320, 200}, {2560, 1440}};
    int row = 0, lastW = 0, lastH = 0;
    for (const auto& size : sizes) {
        gdi::ResizeScreen(size.w, size.h);
        gdi::Surface& s = gdi::Screen();
        ASSERT_EQ(s.pixels.size(), static_cast<size_t>(size.w) * static_cast<size_t>(size.h)) << "row " << row;
        const size_t bytes = s.pixels.size() * sizeof(uint32_t);
        if (bytes >= (size_t{2} << 20)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(s.pixels.data()) % (uintptr_t{2} << 20), 0u) << "row " << row;
        }
        // Checks the part that the last size and this one share; in the first round there is none.
        // The pattern depends on x and y and not on the width, so pixels copied as one run instead
        // of row by row would show up as shifted.
        for (int y = 0; y < std::min(lastH, size.h); y++)
            for (int x = 0; x < std::min(lastW, size.w); x++)
                ASSERT_EQ(s.Row(y)[x], static_cast<uint32_t>(x * 31 + y * 17) & 0xFFFFFF) << "row " << row << ": pixel " << x << ", " << y;
        for (int y = 0; y < size.h; y++)
            for (int x = 0; x < size.w; x++) s.Row(y)[x] = static_cast<uint32_t>(x * 31 + y * 17) & 0xFFFFFF;
        lastW = size.w, lastH = size.h;
        row++;
    }
}

TEST_F(GdiTest, ScreenshotAsPng)
{
    HDC dc = GetDC(nullptr);
    HBRUSH b = CreateSolidBrush(RGB(0x11, 0x22, 0x33));
    // One pixel, at column 10 and row 20.
    RECT r{10, 20, 11, 21};
    FillRect(dc, &r, b);
    gdi::PresentScreen();
    TempDir dir;
    std::string path = dir.Path("shot.png");
    ASSERT_TRUE(headless::SaveScreenPng(path));
    png_image image{};
    // libpng wants the structure zeroed and its version set before reading starts. The format is
    // chosen between the two calls, and PNG_IMAGE_SIZE depends on it, so the buffer comes after
    // that.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    // Three bytes a pixel in packed rows: (20 * 320 + 10) * 3 = 19230. The byte at `at + 3` is the
    // red of the next pixel, which was not filled.
    size_t at = (20 * 320 + 10) * 3;
    EXPECT_EQ(pixels[at], 0x11);
    EXPECT_EQ(pixels[at + 1], 0x22);
    EXPECT_EQ(pixels[at + 2], 0x33);
    EXPECT_EQ(pixels[at + 3], 0x00);
    // The folder does not exist, so saving must report failure.
    EXPECT_FALSE(headless::SaveScreenPng(dir.Path("no/such/folder.png")));
    DeleteObject(b);
    ReleaseDC(nullptr, dc);
}

}  // namespace
}  // namespace vistrane_test
