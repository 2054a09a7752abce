// PlanColours, DerivedColour.
#include "tools/kfm/colour_plan.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

namespace kfm {

namespace {

using film_writer::FilmColor;

constexpr int kBaseColours = 16;
const Rgb kSpareColour{0, 0, 1};  // a low nibble in use, on an entry no pixel shows

uint32_t Key(const Rgb& c) { return static_cast<uint32_t>(c.red) << 16 | c.green << 8 | c.blue; }

uint8_t Blend(uint8_t top, uint8_t bottom, uint8_t alpha)
{
    return static_cast<uint8_t>((top * alpha + bottom * (255 - alpha) + 127) / 255);
}

Rgb Over(const Rgba& p, const Rgb& background)
{
    if (p.alpha == 255) return {p.red, p.green, p.blue};
    return {Blend(p.red, background.red, p.alpha), Blend(p.green, background.green, p.alpha),
            Blend(p.blue, background.blue, p.alpha)};
}

FilmColor ToFilm(const Rgb& c) { return {c.red, c.green, c.blue}; }
Rgb FromFilm(const FilmColor& c) { return {c.red, c.green, c.blue}; }

// The frames' colours over the background, and their distinct colours in
// order of first appearance, with where each first appears.
struct Colours {
    std::vector<std::vector<Rgb>> frames;
    std::vector<Rgb> distinct;
    std::vector<std::pair<size_t, size_t>> firstSeen;  // frame, pixel
    std::unordered_map<uint32_t, size_t> number;
};

Colours Gather(const std::vector<InputFrame>& frames, const Rgb& background)
{
    Colours c;
    for (size_t f = 0; f < frames.size(); f++) {
        const auto& pixels = frames[f].picture.pixels;
        std::vector<Rgb> rgb(pixels.size());
        for (size_t i = 0; i < pixels.size(); i++) {
            rgb[i] = Over(pixels[i], background);
            if (c.number.emplace(Key(rgb[i]), c.distinct.size()).second) {
                c.distinct.push_back(rgb[i]);
                c.firstSeen.push_back({f, i});
            }
        }
        c.frames.push_back(std::move(rgb));
    }
    return c;
}

// The palette shared by every frame's indexed file, over the background,
// or nothing.
std::optional<std::vector<Rgb>> SharedPalette(const std::vector<InputFrame>& frames, const Rgb& background)
{
    for (const auto& f : frames)
        if (f.picture.indices.empty() || f.picture.palette != frames[0].picture.palette) return std::nullopt;
    std::vector<Rgb> palette;
    for (const Rgba& p : frames[0].picture.palette) palette.push_back(Over(p, background));
    return palette;
}

int LargestIndex(const std::vector<InputFrame>& frames)
{
    int largest = 0;
    for (const auto& f : frames)
        for (uint8_t v : f.picture.indices) largest = std::max<int>(largest, v);
    return largest;
}

std::string Where(const std::vector<InputFrame>& frames, size_t frame, size_t pixel)
{
    int w = frames[frame].picture.width;
    return "at (" + std::to_string(pixel % w) + ", " + std::to_string(pixel / w) + ")";
}

// A colour of a 16-base film: its pixel value's bits 4-7 and its base colour.
struct BaseSplit {
    bool ok;
    int high;   // bits 4-7 of the pixel value, shifted down
    Rgb fine;   // the base colour's part that the saver keeps
};

BaseSplit SplitBase16(const Rgb& c)
{
    auto both = [](uint8_t v, uint8_t mask) { return (v & mask) == 0 || (v & mask) == mask; };
    bool ok = both(c.red, 0x88) && both(c.green, 0x44) && both(c.green, 0x88) && both(c.blue, 0x88);
    int high = (c.red & 0x80 ? 1 : 0) | (c.green & 0x40 ? 2 : 0) | (c.green & 0x80 ? 4 : 0) | (c.blue & 0x80 ? 8 : 0);
    return {ok, high, {static_cast<uint8_t>(c.red & 0x77), static_cast<uint8_t>(c.green & 0x33),
                       static_cast<uint8_t>(c.blue & 0x77)}};
}

// The indexed palette taken as it is, entry by entry, when it follows the
// 16-base rule for every value in use.
bool KeepBase16Indices(const std::vector<InputFrame>& frames, const std::vector<Rgb>& palette, ColourPlan& plan)
{
    std::vector<bool> used(256, false);
    for (const auto& f : frames)
        for (uint8_t v : f.picture.indices) used[v] = true;
    std::vector<std::optional<Rgb>> base(kBaseColours);
    for (int i = 0; i < 256; i++) {
        if (!used[i]) continue;
        BaseSplit s = SplitBase16(palette[i]);
        if (!s.ok || s.high != i >> 4) return false;
        auto& b = base[i & 15];
        if (b && !(*b == s.fine)) return false;
        b = s.fine;
    }
    for (const auto& b : base) plan.colors.push_back(ToFilm(b.value_or(Rgb{})));
    for (const auto& f : frames) plan.pixels.push_back(f.picture.indices);
    plan.keptIndices = true;
    return true;
}

Status PlanBase16(const std::vector<InputFrame>& frames, const Colours& colours,
                  const std::optional<std::vector<Rgb>>& palette, ColourPlan& plan)
{
    plan.depth = 8;
    plan.base16 = true;
    if (palette && KeepBase16Indices(frames, *palette, plan)) return Ok();
    std::vector<int> valueOf(colours.distinct.size());
    std::unordered_map<uint32_t, int> baseNumber;
    for (size_t n = 0; n < colours.distinct.size(); n++) {
        const Rgb& c = colours.distinct[n];
        BaseSplit s = SplitBase16(c);
        auto [frame, pixel] = colours.firstSeen[n];
        if (!s.ok)
            return Problem{"not-base16", frames[frame].origin,
                           "colour " + HexColour(c) + " " + Where(frames, frame, pixel) +
                               " is not a colour of a 16-base film: in red and blue, bits 3 and 7 must be alike; in "
                               "green, bits 2 and 6 and bits 3 and 7"};
        auto [it, added] = baseNumber.emplace(Key(s.fine), static_cast<int>(plan.colors.size()));
        if (added) {
            if (plan.colors.size() == kBaseColours)
                return Problem{"not-base16", frames[frame].origin,
                               "colour " + HexColour(c) + " " + Where(frames, frame, pixel) +
                                   " needs a 17th base colour; a 16-base film has 16"};
            plan.colors.push_back(ToFilm(s.fine));
        }
        valueOf[n] = it->second | s.high << 4;
    }
    plan.colors.resize(kBaseColours);
    for (const auto& rgb : colours.frames) {
        std::vector<uint8_t> values(rgb.size());
        for (size_t i = 0; i < rgb.size(); i++) values[i] = static_cast<uint8_t>(valueOf[colours.number.at(Key(rgb[i]))]);
        plan.pixels.push_back(std::move(values));
    }
    return Ok();
}

// libimagequant's objects, freed on every way out.
struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

// The colours reduced to 2^depth over all frames at once: one palette,
// each frame remapped to it.
Status Reduce(const std::vector<InputFrame>& frames, const Colours& colours, const ColourOptions& options,
              Progress& progress, ColourPlan& plan)
{
    int width = frames[0].picture.width, height = frames[0].picture.height;
    auto fail = [&](const char* what) { return Problem{"cannot-reduce", frames[0].origin, std::string("libimagequant: ") + what}; };
    LiqPtr<liq_attr> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 1 << plan.depth) != LIQ_OK) return fail("cannot start");
    LiqPtr<liq_histogram> histogram(liq_histogram_create(attr.get()));
    if (!histogram) return fail("cannot start");
    // Opaque RGBA copies, which the images read from until they are remapped.
    std::vector<std::vector<Rgba>> opaque;
    std::vector<LiqPtr<liq_image>> images;
    progress.Start("reducing colours", frames.size() * 2);
    for (const auto& rgb : colours.frames) {
        std::vector<Rgba> bytes(rgb.size());
        for (size_t i = 0; i < rgb.size(); i++) bytes[i] = {rgb[i].red, rgb[i].green, rgb[i].blue, 255};
        opaque.push_back(std::move(bytes));
        images.emplace_back(liq_image_create_rgba(attr.get(), opaque.back().data(), width, height, 0));
        if (!images.back() || liq_histogram_add_image(histogram.get(), attr.get(), images.back().get()) != LIQ_OK)
            return fail("cannot take the frame");
        progress.Step(images.size());
    }
    liq_result* quantized = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &quantized) != LIQ_OK || !quantized)
        return fail("cannot reduce the colours");
    LiqPtr<liq_result> result(quantized);
    liq_set_dithering_level(result.get(), options.dither ? 1.0f : 0.0f);
    for (size_t f = 0; f < images.size(); f++) {
        std::vector<uint8_t> values(static_cast<size_t>(width) * height);
        if (liq_write_remapped_image(result.get(), images[f].get(), values.data(), values.size()) != LIQ_OK)
            return fail("cannot remap a frame");
        plan.pixels.push_back(std::move(values));
        progress.Step(images.size() + f + 1);
    }
    progress.Finish();
    // The palette as it is after remapping, which may refine it.
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; i++)
        plan.colors.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    plan.reducedTo = palette->count;
    plan.notes.push_back("reduced " + std::to_string(colours.distinct.size()) + " colours to " +
                         std::to_string(palette->count) + (options.dither ? ", with dithering" : ", without dithering"));
    return Ok();
}

// The saver widens a list whose colours all have zero low nibbles; keep it
// from doing so.
void KeepFromWidening(ColourPlan& plan)
{
    for (const FilmColor& c : plan.colors)
        if ((c.red | c.green | c.blue) & 0x0F) return;
    std::vector<bool> used(plan.colors.size(), false);
    for (const auto& frame : plan.pixels)
        for (uint8_t v : frame) used[v] = true;
    for (size_t i = 0; i < used.size(); i++) {
        if (!used[i]) {
            plan.colors[i] = ToFilm(kSpareColour);
            return;
        }
    }
    Rgb before = FromFilm(plan.colors[0]);
    plan.colors[0].blue = static_cast<uint8_t>(plan.colors[0].blue + 1);
    plan.notes.push_back("every colour has zero low nibbles, which the saver would widen (#F0F0F0 shown as #FFFFFF); "
                         "colour 0 is written as " + HexColour(FromFilm(plan.colors[0])) + " instead of " +
                         HexColour(before) + " to keep the others as they are");
}

int SmallestDepth(size_t colours)
{
    for (int depth : {1, 4, 8})
        if (colours <= (1u << depth)) return depth;
    return 8;
}

}  // namespace

Rgb DerivedColour(const std::vector<FilmColor>& base, int i)
{
    const FilmColor& b = base[i & 15];
    return {static_cast<uint8_t>((b.red & 0x77) + (i & 0x10 ? 0x88 : 0)),
            static_cast<uint8_t>((b.green & 0x33) + (i & 0x20 ? 0x44 : 0) + (i & 0x40 ? 0x88 : 0)),
            static_cast<uint8_t>((b.blue & 0x77) + (i & 0x80 ? 0x88 : 0))};
}

Result<ColourPlan> PlanColours(const std::vector<InputFrame>& frames, const ColourOptions& options, Progress& progress)
{
    ColourPlan plan;
    Colours colours = Gather(frames, options.background);
    plan.inputColours = colours.distinct.size();
    std::optional<std::vector<Rgb>> palette = SharedPalette(frames, options.background);

    if (options.base16) {
        Status planned = PlanBase16(frames, colours, palette, plan);
        if (!planned.ok()) return planned.problem();
        return plan;
    }

    plan.depth = options.depth ? options.depth : SmallestDepth(colours.distinct.size());
    size_t entries = size_t(1) << plan.depth;
    if (palette && static_cast<size_t>(LargestIndex(frames)) < entries) {
        for (size_t i = 0; i < palette->size() && i < entries; i++) plan.colors.push_back(ToFilm((*palette)[i]));
        for (const auto& f : frames) plan.pixels.push_back(f.picture.indices);
        plan.keptIndices = true;
    } else if (colours.distinct.size() <= entries) {
        for (const Rgb& c : colours.distinct) plan.colors.push_back(ToFilm(c));
        for (const auto& rgb : colours.frames) {
            std::vector<uint8_t> values(rgb.size());
            for (size_t i = 0; i < rgb.size(); i++) values[i] = static_cast<uint8_t>(colours.number.at(Key(rgb[i])));
            plan.pixels.push_back(std::move(values));
        }
    } else {
        Status reduced = Reduce(frames, colours, options, progress, plan);
        if (!reduced.ok()) return reduced.problem();
    }
    plan.colors.resize(entries);  // the rest black
    KeepFromWidening(plan);
    return plan;
}

}  // namespace kfm
