// kfm sheet FILM OUT.png [--columns N]: every frame at its display size on
// one picture, in a grid, each numbered below it.
#include "tools/common/dot_font.h"
#include "tools/kfm/film_source.h"
#include "tools/kfm/frame_pictures.h"
#include "tools/kfm/image_files.h"
#include "tools/kfm/kfm.h"

#include <cmath>
#include <memory>

namespace kfm {

namespace {

struct SheetOptions {
    std::string film;
    std::string output;
    int columns = 0;  // 0: about as many as rows
};

const Rgb kBackground{0x40, 0x40, 0x40};
const Rgb kInk{0xE0, 0xE0, 0xE0};
constexpr int kGap = 4;          // between frames and around the sheet
constexpr int kDot = 2;          // a font dot is 2 x 2 pixels
constexpr int kDigitAdvance = dot_font::kAdvance * kDot;
constexpr int kLabelHeight = dot_font::kGlyphHeight * kDot + 2 * kDot;  // the digits and a dot's space above and below
constexpr uint64_t kLargestSheet = 64ull << 20;               // pixels

void Fill(RgbPicture& p, int x, int y, int w, int h, const Rgb& c)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) p.pixels[static_cast<size_t>(j) * p.width + i] = c;
}

void DrawNumber(RgbPicture& p, int x, int y, int n)
{
    std::string text = std::to_string(n);
    for (char ch : text) {
        const uint8_t* glyph = dot_font::Glyph(ch);
        for (int row = 0; row < dot_font::kGlyphHeight; row++)
            for (int col = 0; col < dot_font::kGlyphWidth; col++)
                if (dot_font::Dot(glyph, col, row)) Fill(p, x + col * kDot, y + row * kDot, kDot, kDot, kInk);
        x += kDigitAdvance;
    }
}

int RunSheet(const SheetOptions& o)
{
    auto opened = OpenFilmForFrames(o.film);
    if (!opened.ok()) return Report(opened.problem());
    CFilm& film = *opened.value();
    const FilmInfo& info = film.m_info;
    int frames = info.nFrames;
    int columns = o.columns ? std::min(o.columns, frames) : static_cast<int>(std::ceil(std::sqrt(frames)));
    int rows = (frames + columns - 1) / columns;
    int cellWidth = std::max<int>(info.cxDisplay, static_cast<int>(std::to_string(frames - 1).size()) * kDigitAdvance);
    int cellHeight = info.cyDisplay + kLabelHeight;
    uint64_t width = static_cast<uint64_t>(columns) * (cellWidth + kGap) + kGap;
    uint64_t height = static_cast<uint64_t>(rows) * (cellHeight + kGap) + kGap;
    if (width * height > kLargestSheet)
        return Report(Problem{"too-large", o.output,
                              "a sheet of " + std::to_string(width) + " x " + std::to_string(height) +
                                  " pixels is too large; try another --columns"});

    RgbPicture sheet;
    sheet.width = static_cast<int>(width);
    sheet.height = static_cast<int>(height);
    sheet.pixels.assign(static_cast<size_t>(width * height), kBackground);
    for (int n = 0; n < frames; n++) {
        const CDib& dib = film.GetFrame(static_cast<int16_t>(n));
        std::vector<Rgb> colours = FrameColours(dib);
        std::vector<uint8_t> values = DisplayValues(dib, info.cxDisplay, info.cyDisplay);
        int x0 = kGap + (n % columns) * (cellWidth + kGap), y0 = kGap + (n / columns) * (cellHeight + kGap);
        for (int y = 0; y < info.cyDisplay; y++)
            for (int x = 0; x < info.cxDisplay; x++)
                sheet.pixels[static_cast<size_t>(y0 + y) * sheet.width + x0 + x] =
                    colours[values[static_cast<size_t>(y) * info.cxDisplay + x]];
        DrawNumber(sheet, x0, y0 + info.cyDisplay + kDot, n);
    }
    Status written = WritePng(o.output, sheet);
    if (!written.ok()) return Report(written.problem());
    return kExitOk;
}

}  // namespace

Command AddSheetCommand(CLI::App& app)
{
    auto o = std::make_shared<SheetOptions>();
    CLI::App* sub = app.add_subcommand("sheet", "Every frame at its display size on one PNG picture, numbered");
    sub->add_option("FILM", o->film, "The film file")->required();
    sub->add_option("OUT", o->output, "The PNG file to write")->required();
    sub->add_option("--columns", o->columns, "Frames per row (default: about as many as there are rows)")
        ->check(CLI::PositiveNumber);
    return {sub, [o] { return RunSheet(*o); }};
}

}  // namespace kfm
