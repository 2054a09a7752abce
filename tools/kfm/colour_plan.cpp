// SurveyColours, PlanColours, FrameValues, KeepFromWidening, DerivedColour, ShownColours.
#include "tools/kfm/colour_plan.h"

#include <libimagequant.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <unordered_map>

namespace kfm {

namespace {

using film_writer::FilmColor;

// Works out a film's palette and turns each frame's pixels into palette values. SurveyColours
// reads the input and counts its colours and indices; PlanColours then settles how pixels get
// their values: the input's own indices, a table from colour number to value, or, with dithering,
// a remapping of each frame. TakeFrame and FrameValues later follow that choice frame by frame, so
// the plan's keptIndices, dithering and valueOf must stay in agreement. Colour numbers, places
// among the distinct colours and pixel values are three separate numberings, and the tables lead
// from one to the next.
constexpr int kBaseColours = 16;
const Rgb kSpareColour{0, 0, 1};  // a low nibble in use, on an entry no pixel shows

uint32_t Key(const Rgb& c) { return static_cast<uint32_t>(c.red) << 16 | c.green << 8 | c.blue; }

// Adding 127 before the division rounds to the nearest: 255 over 0 at alpha 128 is 32767 / 255,
// which gives 128. Alpha 0 gives bottom exactly and alpha 255 gives top.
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

// The survey's colours over the background, merged where they become
// alike: the distinct colours in the order in which they first appear, how
// many pixels show each and where each first does, and the distinct colour
// of each colour number in use.
struct Distinct {
    std::vector<Rgb> colours;
    std::vector<uint64_t> uses;
    std::vector<std::pair<size_t, size_t>> firstSeen;  // frame, pixel
    // Indexed by colour number; a number that no pixel uses stays 0, which says nothing about its
    // colour.
    std::vector<uint32_t> of;
};

// Goes through the colours in the order of their first appearance, so those that look alike over
// the background share one entry with the earliest firstSeen and the sum of their uses. Fully
// transparent colours all merge, as each becomes the background.
Distinct Merge(const ColourSurvey& s, const Rgb& background)
{
    Distinct d;
    std::unordered_map<uint32_t, uint32_t> index;
    d.of.assign(s.colours.size(), 0);
    for (size_t k = 0; k < s.order.size(); k++) {
        uint32_t n = s.order[k];
        Rgb rgb = Over(s.colours[n], background);
        auto [it, added] = index.emplace(Key(rgb), static_cast<uint32_t>(d.colours.size()));
        if (added) {
            d.colours.push_back(rgb);
            d.uses.push_back(0);
            d.firstSeen.push_back(s.firstSeen[k]);
        }
        d.of[n] = it->second;
        d.uses[it->second] += s.uses[n];
    }
    return d;
}

std::string Where(const ColourSurvey& s, size_t pixel)
{
    return "at (" + std::to_string(pixel % s.width) + ", " + std::to_string(pixel / s.width) + ")";
}

// A colour of a 16-base film: its pixel value's bits 4-7 and its base colour.
struct BaseSplit {
    bool ok;
    int high;   // bits 4-7 of the pixel value, shifted down
    Rgb fine;   // the base colour's part that the saver keeps
};

// The reverse of DerivedColour: takes a colour apart into the bits the pixel value adds and the
// rest, which the base colour holds. In #CC9933 red has bits 3 and 7 set, green has bits 3 and 7
// set but 2 and 6 clear, and blue has 3 and 7 clear, so high is 1 + 4 = 5 and fine is #441133.
// Where two paired bits differ, as in a red of 80, ok is false.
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
bool KeepBase16Indices(const ColourSurvey& survey, const std::vector<Rgb>& palette, ColourPlan& plan)
{
    std::vector<std::optional<Rgb>> base(kBaseColours);
    for (int i = 0; i < 256; i++) {
        if (!survey.indexUsed[i]) continue;
        BaseSplit s = SplitBase16(palette[i]);
        // The value's upper four bits must be the very ones its colour calls for, since they
        // decide what is added to the base.
        if (!s.ok || s.high != i >> 4) return false;
        auto& b = base[i & 15];
        // Values with the same low nibble share one base colour, so 03 and 53 must agree on it.
        if (b && !(*b == s.fine)) return false;
        b = s.fine;
    }
    // The plan is touched only from here on, so that after a refusal PlanBase16 can fill it from
    // the start.
    for (const auto& b : base) plan.colors.push_back(ToFilm(b.value_or(Rgb{})));
    plan.keptIndices = true;
    return true;
}

Status PlanBase16(const ColourSurvey& survey, const Distinct& distinct, const std::optional<std::vector<Rgb>>& palette,
                  ColourPlan& plan)
{
    plan.depth = 8;
    plan.base16 = true;
    if (palette && KeepBase16Indices(survey, *palette, plan)) return Ok();
    std::vector<uint8_t> valueOf(distinct.colours.size());
    std::unordered_map<uint32_t, int> baseNumber;
    for (size_t n = 0; n < distinct.colours.size(); n++) {
        const Rgb& c = distinct.colours[n];
        BaseSplit s = SplitBase16(c);
        auto [frame, pixel] = distinct.firstSeen[n];
        if (!s.ok)
            return Problem{"not-base16", survey.origins[frame],
                           "colour " + HexColour(c) + " " + Where(survey, pixel) +
                               " is not a colour of a 16-base film: in red and blue, bits 3 and 7 must be alike; in "
                               "green, bits 2 and 6 and bits 3 and 7"};
        // Colours that differ only in the paired bits share a base: #441133 and #CC9933 get the
        // same low nibble and differ in the high one.
        auto [it, added] = baseNumber.emplace(Key(s.fine), static_cast<int>(plan.colors.size()));
        if (added) {
            if (plan.colors.size() == kBaseColours)
                return Problem{"not-base16", survey.origins[frame],
                               "colour " + HexColour(c) + " " + Where(survey, pixel) +
                                   " needs a 17th base colour; a 16-base film has 16"};
            plan.colors.push_back(ToFilm(s.fine));
        }
        valueOf[n] = static_cast<uint8_t>(it->second | s.high << 4);
    }
    plan.colors.resize(kBaseColours);
    plan.valueOf.resize(distinct.of.size());
    for (uint32_t n : survey.order) plan.valueOf[n] = valueOf[distinct.of[n]];
    return Ok();
}

// libimagequant's objects, freed on every way out.
struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

// Pixels remapped to the reduced palette by libimagequant: RGBA rows of
// width x height into one pixel value each.
bool Remap(liq_attr* attr, liq_result* result, const std::vector<Rgba>& rgba, int width, int height,
           uint8_t* values)
{
    // The image refers to the pixels rather than copying them, so rgba must outlive it, with its
    // rows following each other without gaps.
    LiqPtr<liq_image> image(liq_image_create_rgba(attr, rgba.data(), width, height, 0));
    return image && liq_write_remapped_image(result, image.get(), values, static_cast<size_t>(width) * height) == LIQ_OK;
}

constexpr int kRemapRow = 4096;  // colours a row when the distinct colours are remapped

}  // namespace

// The quantizer's palette kept for remapping each frame with dithering,
// which spreads each pixel's error to the pixels around it.
class Dithering {
public:
    Dithering(LiqPtr<liq_attr> attr, LiqPtr<liq_result> result) : m_attr(std::move(attr)), m_result(std::move(result)) {}

    bool Remap(const std::vector<Rgba>& rgba, int width, int height, uint8_t* values) const
    {
        return kfm::Remap(m_attr.get(), m_result.get(), rgba, width, height, values);
    }

private:
    LiqPtr<liq_attr> m_attr;
    LiqPtr<liq_result> m_result;
};

namespace {

// The colours reduced to 2^depth over all frames at once, from how many
// pixels show each: one palette, and the entry of each colour, or with
// dithering the palette kept to remap each frame.
Status Reduce(const ColourSurvey& survey, const Distinct& distinct, const ColourOptions& options, Progress& progress,
              ColourPlan& plan)
{
    auto fail = [&](const char* what) {
        return Problem{"cannot-reduce", survey.origins[0], std::string("libimagequant: ") + what};
    };
    LiqPtr<liq_attr> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 1 << plan.depth) != LIQ_OK) return fail("cannot start");
    LiqPtr<liq_histogram> histogram(liq_histogram_create(attr.get()));
    if (!histogram) return fail("cannot start");
    std::vector<liq_histogram_entry> entries;
    entries.reserve(distinct.colours.size());
    for (size_t i = 0; i < distinct.colours.size(); i++) {
        const Rgb& c = distinct.colours[i];
        // The histogram counts in unsigned int, so a larger count is held at the most that type
        // can take.
        unsigned count = static_cast<unsigned>(std::min<uint64_t>(distinct.uses[i], UINT_MAX));
        entries.push_back({{c.red, c.green, c.blue, 255}, count});
    }
    progress.Start("reducing the colours", 1);
    if (liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(), static_cast<int>(entries.size()), 0) !=
        LIQ_OK)
        return fail("cannot take the colours");
    liq_result* quantized = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &quantized) != LIQ_OK || !quantized)
        return fail("cannot reduce the colours");
    LiqPtr<liq_result> result(quantized);
    // Without dithering a value must depend on its colour alone, since the picture remapped below
    // is made up and its neighbours mean nothing.
    liq_set_dithering_level(result.get(), options.dither ? 1.0f : 0.0f);
    // A palette from a histogram stays as it is when images are remapped.
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; i++)
        plan.colors.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    plan.reducedTo = palette->count;
    if (options.dither) {
        // The pointers move but the objects stay where they are, so palette, which belongs to the
        // result, can still be read below.
        plan.dithering = std::make_shared<Dithering>(std::move(attr), std::move(result));
    } else {
        // Each distinct colour remapped once, in rows of a picture of them all.
        size_t n = distinct.colours.size();
        // Rounds up to whole rows: 5000 colours take 2 rows, 8192 pixels, and the places left over
        // repeat the last colour.
        int rows = static_cast<int>((n + kRemapRow - 1) / kRemapRow);
        std::vector<Rgba> rgba(static_cast<size_t>(rows) * kRemapRow);
        for (size_t i = 0; i < rgba.size(); i++) {
            const Rgb& c = distinct.colours[std::min(i, n - 1)];
            rgba[i] = {c.red, c.green, c.blue, 255};
        }
        std::vector<uint8_t> values(rgba.size());
        if (!Remap(attr.get(), result.get(), rgba, kRemapRow, rows, values.data())) return fail("cannot remap the colours");
        plan.valueOf.resize(distinct.of.size());
        for (uint32_t c : survey.order) plan.valueOf[c] = values[distinct.of[c]];
    }
    progress.Finish();
    plan.notes.push_back("reduced " + std::to_string(distinct.colours.size()) + " colours to " +
                         std::to_string(palette->count) + (options.dither ? ", with dithering" : ", without dithering"));
    return Ok();
}

void MarkInUse(const ColourSurvey& survey, ColourPlan& plan)
{
    if (plan.keptIndices) {
        plan.inUse = survey.indexUsed;
    } else if (!plan.dithering) {
        // With dithering nothing is marked, as the values that occur are known only once the
        // frames are remapped.
        for (uint32_t n : survey.order) plan.inUse[plan.valueOf[n]] = true;
    }
}

// Up to 2 colours take 1 bit, 3 to 16 take 4 and 17 to 256 take 8. More than 256 also get 8 and
// must then be reduced.
int SmallestDepth(size_t colours)
{
    for (int depth : {1, 4, 8})
        if (colours <= (1u << depth)) return depth;
    return 8;
}

}  // namespace

// The low nibble of i picks the base and its upper four bits add 88 or 44 to the channels. The
// masks clear exactly the bits that may be added, so no sum passes FF: base #441133 at value 53
// gives #CC9933.
Rgb DerivedColour(const std::vector<FilmColor>& base, int i)
{
    const FilmColor& b = base[i & 15];
    return {static_cast<uint8_t>((b.red & 0x77) + (i & 0x10 ? 0x88 : 0)),
            static_cast<uint8_t>((b.green & 0x33) + (i & 0x20 ? 0x44 : 0) + (i & 0x40 ? 0x88 : 0)),
            static_cast<uint8_t>((b.blue & 0x77) + (i & 0x80 ? 0x88 : 0))};
}

void KeepFromWidening(ColourPlan& plan, const std::array<bool, 256>& used)
{
    // One base colour lies behind 16 pixel values, so changing it would alter them all.
    if (plan.base16) return;
    // A single channel with a nonzero low nibble, even in an entry no pixel uses, is enough to
    // leave the palette as it is.
    for (const FilmColor& c : plan.colors)
        if ((c.red | c.green | c.blue) & 0x0F) return;
    for (size_t i = 0; i < plan.colors.size(); i++) {
        if (!used[i]) {
            plan.colors[i] = ToFilm(kSpareColour);
            return;
        }
    }
    Rgb before = FromFilm(plan.colors[0]);
    // The low nibble is 0 here, so adding 1 cannot overflow: F0 becomes F1.
    plan.colors[0].blue = static_cast<uint8_t>(plan.colors[0].blue + 1);
    plan.notes.push_back("every colour has zero low nibbles, which the saver would widen (#F0F0F0 shown as #FFFFFF); "
                         "colour 0 is written as " + HexColour(FromFilm(plan.colors[0])) + " instead of " +
                         HexColour(before) + " to keep the others as they are");
}

std::vector<Rgb> ShownColours(const ColourPlan& plan, const std::array<bool, 256>& used)
{
    std::vector<Rgb> shown;
    // Goes by pixel value, so two values of the same colour give it twice. Outside a 16-base film,
    // plan.colors needs an entry for each value in use.
    for (int v = 0; v < (1 << plan.depth); v++)
        if (used[v]) shown.push_back(plan.base16 ? DerivedColour(plan.colors, v) : FromFilm(plan.colors[v]));
    return shown;
}

Result<ColourSurvey> SurveyColours(FilmInput& input, Progress& progress)
{
    ColourSurvey s;
    progress.Start("reading the frames", input.Frames());
    Status read = input.Read([&](const InputFrame& f) -> Status {
        if (f.number == 0) {
            s.width = f.width;
            s.height = f.height;
        }
        s.origins.push_back(f.origin);
        // The input's list of colours can grow from frame to frame, so the counts are extended
        // before this frame's pixels are counted. The pointer is taken afterwards, as resizing may
        // move the data.
        if (s.uses.size() < input.Colours().size()) s.uses.resize(input.Colours().size(), 0);
        uint32_t* uses = s.uses.data();
        size_t count = static_cast<size_t>(f.width) * f.height;
        for (size_t i = 0; i < count; i++) {
            uint32_t c = f.colours[i];
            // A count of 0 marks the first meeting; order and firstSeen are filled together and so
            // match entry for entry.
            if (uses[c]++ == 0) {
                s.order.push_back(c);
                s.firstSeen.push_back({f.number, i});
            }
        }
        // One frame without indices, or with another palette, rules out the shared palette for
        // good, and PlanColours then ignores the indices noted so far.
        if (!f.indices) {
            s.sharedPalette = false;
        } else if (s.sharedPalette) {
            if (f.number == 0) s.palette = *f.palette;
            else if (*f.palette != s.palette) s.sharedPalette = false;
            for (size_t i = 0; i < count; i++) {
                s.indexUsed[f.indices[i]] = true;
                s.largestIndex = std::max<int>(s.largestIndex, f.indices[i]);
            }
        }
        progress.Step(f.number + 1);
        return Ok();
    });
    progress.Finish();
    if (!read.ok()) return read.problem();
    s.colours = input.Colours();
    return s;
}

Result<ColourPlan> PlanColours(const ColourSurvey& survey, const ColourOptions& options, Progress& progress)
{
    ColourPlan plan;
    plan.background = options.background;
    Distinct distinct = Merge(survey, options.background);
    plan.inputColours = distinct.colours.size();
    for (uint32_t n : survey.order)
        if (survey.colours[n].alpha < 255) plan.transparency = true;
    // Blended entry by entry and not merged, so that entries which become alike keep their own
    // indices.
    std::optional<std::vector<Rgb>> palette;
    if (survey.sharedPalette && !survey.palette.empty()) {
        palette.emplace();
        for (const Rgba& p : survey.palette) palette->push_back(Over(p, options.background));
    }

    if (options.base16) {
        Status planned = PlanBase16(survey, distinct, palette, plan);
        if (!planned.ok()) return planned.problem();
        MarkInUse(survey, plan);
        return plan;
    }

    plan.depth = options.depth ? options.depth : SmallestDepth(distinct.colours.size());
    size_t entries = size_t(1) << plan.depth;
    // The largest index in use must fit the depth, whatever the palette's size: 10 colours give 4
    // bits, so a largest index of 12 keeps the file's numbering, while 200 sends the film to the
    // branches below.
    if (palette && static_cast<size_t>(survey.largestIndex) < entries) {
        for (size_t i = 0; i < palette->size() && i < entries; i++) plan.colors.push_back(ToFilm((*palette)[i]));
        plan.keptIndices = true;
    } else if (distinct.colours.size() <= entries) {
        // Here a distinct colour's place in the list is its pixel value; it is below 256, so the
        // cast loses nothing.
        for (const Rgb& c : distinct.colours) plan.colors.push_back(ToFilm(c));
        plan.valueOf.resize(distinct.of.size());
        for (uint32_t n : survey.order) plan.valueOf[n] = static_cast<uint8_t>(distinct.of[n]);
    } else {
        Status reduced = Reduce(survey, distinct, options, progress, plan);
        if (!reduced.ok()) return reduced.problem();
    }
    plan.colors.resize(entries);  // the rest black
    MarkInUse(survey, plan);
    return plan;
}

// Copies out of the frame what FrameValues needs, and with dithering does the remapping at once.
// Where valueOf is used it keeps the colour numbers and leaves the lookup to FrameValues.
Result<FrameSource> TakeFrame(const ColourPlan& plan, const InputFrame& frame, const std::vector<Rgba>& colours)
{
    size_t count = static_cast<size_t>(frame.width) * frame.height;
    FrameSource taken;
    // A colour not met in the survey, or a frame no longer indexed.
    Problem changed{"changed", frame.origin, "the file changed while it was being read"};
    if (plan.keptIndices) {
        if (!frame.indices) return changed;
        taken.values.assign(frame.indices, frame.indices + count);
    } else if (plan.dithering) {
        std::vector<Rgba> rgba(count);
        for (size_t i = 0; i < count; i++) {
            // The palette was made from colours laid over the background, so the pixels must be
            // blended the same way before they are matched to it.
            Rgb c = Over(colours[frame.colours[i]], plan.background);
            rgba[i] = {c.red, c.green, c.blue, 255};
        }
        taken.values.resize(count);
        if (!plan.dithering->Remap(rgba, frame.width, frame.height, taken.values.data()))
            return Problem{"cannot-reduce", frame.origin, "libimagequant: cannot remap the frame"};
    } else {
        // Colours are numbered as they are met, so a new one shows as more
        // numbers than the survey saw.
        if (colours.size() > plan.valueOf.size()) return changed;
        taken.colours.assign(frame.colours, frame.colours + count);
    }
    return taken;
}

std::vector<uint8_t> FrameValues(const ColourPlan& plan, FrameSource frame)
{
    // These values are final already; the move matters, since returning a member by name would
    // copy it.
    if (plan.keptIndices || plan.dithering) return std::move(frame.values);
    std::vector<uint8_t> values(frame.colours.size());
    const uint8_t* valueOf = plan.valueOf.data();
    // The numbers stay inside the table because TakeFrame refuses a frame once the input has more
    // colours than valueOf has entries.
    for (size_t i = 0; i < values.size(); i++) values[i] = valueOf[frame.colours[i]];
    return values;
}

}  // namespace kfm
