// kfm sheet FILM OUT.png [--columns N] [--scale S]: every frame on one
// picture, in a grid, each numbered below it: at its display size, or
// scaled so that the sheet keeps to its size limit.
#include "tools/common/dot_font.h"
#include "tools/kfm/film_source.h"
#include "tools/kfm/frame_pictures.h"
#include "tools/kfm/image_files.h"
#include "tools/kfm/kfm.h"
#include "tools/kfm/output_files.h"
#include "tools/kfm/sheet_layout.h"

#include <iostream>
#include <memory>
#include <optional>

namespace kfm {

namespace {

// Draws each frame as a thumbnail in a grid on one picture and writes that as a PNG. The scale is
// the user's or the largest that fits, the layout turns it into cell and sheet sizes, and the
// sheet's memory is taken only once the layout is known to fit. Each frame is then decoded,
// sampled at the thumbnail's pixels, looked up in its own colours and copied into its cell. No
// image is written until the whole sheet is drawn.
struct SheetOptions {
    std::string film;
    std::string output;
    int columns = 0;    // 0: about as many as rows
    std::string scale;  // empty: the largest of 1, 1/2, 1/3, ... that fits
};

const Rgb kBackground{0x40, 0x40, 0x40};
const Rgb kInk{0xE0, 0xE0, 0xE0};

// Does no clipping: the rectangle must lie wholly inside the picture.
void Fill(RgbPicture& p, int x, int y, int w, int h, const Rgb& c)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) p.pixels[static_cast<size_t>(j) * p.width + i] = c;
}

// Draws to the right and down from (x, y), one glyph a digit. A set dot becomes a square of
// kSheetDot pixels; the others are not painted, so the background shows through.
void DrawNumber(RgbPicture& p, int x, int y, int n)
{
    std::string text = std::to_string(n);
    for (char ch : text) {
        const uint8_t* glyph = dot_font::Glyph(ch);
        for (int row = 0; row < dot_font::kGlyphHeight; row++)
            for (int col = 0; col < dot_font::kGlyphWidth; col++)
                if (dot_font::Dot(glyph, col, row))
                    Fill(p, x + col * kSheetDot, y + row * kSheetDot, kSheetDot, kSheetDot, kInk);
        x += SheetDigitAdvance();
    }
}

std::string Pixels(uint64_t width, uint64_t height) { return std::to_string(width) + " x " + std::to_string(height); }

// The display pixel under each of count thumbnail pixels: scaled back, as
// the saver stretches a frame.
std::vector<int> Sources(int count, const SheetScale& scale)
{
    std::vector<int> from(static_cast<size_t>(count));
    // Rounds down: at 1/2 the pixels 0, 1, 2 come from 0, 2, 4, and at 2 the pixels 0, 1, 2, 3
    // come from 0, 0, 1, 1.
    for (int i = 0; i < count; i++) from[i] = static_cast<int>(i * scale.den / scale.num);
    return from;
}

int RunSheet(const SheetOptions& o)
{
    // Stays empty when --scale is not given. A scale that cannot be read ends the run with the
    // usage status before the film is opened.
    std::optional<SheetScale> asked;
    if (!o.scale.empty()) {
        auto parsed = ParseSheetScale(o.scale);
        if (!parsed.ok()) {
            Report(parsed.problem());
            return kExitUsage;
        }
        asked = parsed.value();
    }
    Status apart = NotAnInput(o.output, {o.film});
    if (!apart.ok()) return Report(apart.problem());
    auto opened = OpenFilmForFrames(o.film);
    if (!opened.ok()) return Report(opened.problem());
    CFilm& film = *opened.value();
    const FilmInfo& info = film.m_info;
    // Worked out even when a scale was asked for, as the refusal below offers it as advice.
    std::optional<SheetScale> fits = SheetScaleThatFits(info.nFrames, info.cxDisplay, info.cyDisplay, o.columns);
    // When nothing fits, a default scale still gives the layout a size to quote in the refusal.
    SheetScale scale = asked ? *asked : fits.value_or(SheetScale{});
    SheetLayout l = LayOutSheet(info.nFrames, info.cxDisplay, info.cyDisplay, o.columns, scale);
    if (!l.Fits()) {
        std::string advice = fits ? "a --scale of " + fits->Text() + " fits" : "try another --columns";
        return Report(Problem{"too-large", o.output,
                              "a sheet of " + Pixels(l.width, l.height) + " pixels at a scale of " + scale.Text() +
                                  " is more than the " + std::to_string(kLargestSheet) + " pixels a sheet may have; " +
                                  advice});
    }

    RgbPicture sheet;
    sheet.width = static_cast<int>(l.width);
    sheet.height = static_cast<int>(l.height);
    sheet.pixels.assign(static_cast<size_t>(l.width * l.height), kBackground);
    // Worked out once, since all frames share the film's display size.
    std::vector<int> xs = Sources(l.thumbWidth, scale), ys = Sources(l.thumbHeight, scale);
    for (int n = 0; n < info.nFrames; n++) {
        const CDib& dib = film.GetFrame(static_cast<int16_t>(n));
        std::vector<Rgb> colours = FrameColours(dib);
        std::vector<uint8_t> values = DisplayValues(dib, info.cxDisplay, info.cyDisplay, xs, ys);
        // Cells fill row by row, with a gap before the first and between neighbours: with 4
        // columns, frame 5 goes to column 1 of row 1. The layout's column count is used, as the
        // option may be 0.
        int x0 = kSheetGap + (n % l.columns) * (l.cellWidth + kSheetGap);
        int y0 = kSheetGap + (n / l.columns) * (l.cellHeight + kSheetGap);
        for (int y = 0; y < l.thumbHeight; y++)
            for (int x = 0; x < l.thumbWidth; x++)
                sheet.pixels[static_cast<size_t>(y0 + y) * sheet.width + x0 + x] =
                    colours[values[static_cast<size_t>(y) * l.thumbWidth + x]];
        DrawNumber(sheet, x0, y0 + l.thumbHeight + kSheetDot, n);
    }
    Status written = WritePng(o.output, sheet);
    if (!written.ok()) return Report(written.problem());
    std::cout << o.output << ": " << info.nFrames << (info.nFrames == 1 ? " frame" : " frames") << " at a scale of "
              << scale.Text() << ", " << Pixels(l.thumbWidth, l.thumbHeight) << " pixels each (from "
              << Pixels(info.cxDisplay, info.cyDisplay) << " on the screen), " << l.columns << " to a row; "
              << Pixels(l.width, l.height) << " pixels\n";
    return kExitOk;
}

}  // namespace

Command AddSheetCommand(CLI::App& app)
{
    auto o = std::make_shared<SheetOptions>();
    CLI::App* sub =
        app.add_subcommand("sheet", "Every frame on one PNG picture, numbered: at its display size, or smaller to fit");
    sub->add_option("FILM", o->film, "The film file")->required();
    sub->add_option("OUT", o->output, "The PNG file to write")->required();
    // The check refuses a typed 0, so 0 in columns can only mean that the option was not given.
    sub->add_option("--columns", o->columns, "Frames per row (default: about as many as there are rows)")
        ->check(CLI::PositiveNumber);
    sub->add_option("--scale", o->scale,
                    "The frames' size on the sheet against their display size, more than 0 and at most 8: 2, 0.5, "
                    "1/4 (default: 1, or the largest of 1/2, 1/3, ... at which the sheet fits)");
    sub->footer("A sheet has at most 67108864 pixels (8192 x 8192).");
    return {sub, [o] { return RunSheet(*o); }};
}

}  // namespace kfm
