// PlanFilm, WriteFilmFile.
#include "tools/kfm/film_maker.h"

#include "tools/kfm/film_rate.h"
#include "tools/kfm/record_encoder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace kfm {

namespace {

using film_writer::FilmRate;

// Makes a film in two passes over the same input. PlanFilm settles the timing, surveys the colours
// and fixes the header; WriteFilmFile reads the frames again, passes them through an encoder into
// the file, then adds the end and fills in the length. Files can change between the passes, so the
// second compares frame sizes and count with the plan. WriteFilmFile also updates the plan's
// colours, notes and warnings, which are complete once it has succeeded.
constexpr uint32_t kFullColourList = 0x80;
constexpr uint32_t kDoubleShift = 2;  // a shift above 1 draws at twice the pixel size

// An empty rate means that the film gets no rate chunk. PlanFilm passes how on as the plan's
// timing, and note, unless empty, as one of its notes.
struct Timing {
    std::optional<FilmRate> rate;
    std::string how;
    std::string note;
};

// Picks the most frequent positive delay: 10, 10, 5, 0 gives 10.
Result<Timing> GifTiming(const FilmInput& input)
{
    std::map<int, size_t> count;
    std::vector<int> order;  // delays in order of first appearance
    const std::vector<int>& delays = input.Delays();
    for (int d : delays) {
        // Delays of zero have no vote, but they still count in delays.size() below.
        if (d <= 0) continue;
        if (count[d]++ == 0) order.push_back(d);
    }
    if (order.empty()) return Timing{std::nullopt, "the GIF gives no delays; no rate chunk", ""};
    int chosen = order[0];
    // The strict comparison leaves a tie to the delay seen first: 4, 8, 8, 4 gives 4.
    for (int d : order)
        if (count[d] > count[chosen]) chosen = d;
    Timing t;
    // A hundredth is 10 ms, so with a limit of 65535 ms a delay of 6553 passes and 6554 is
    // refused.
    if (static_cast<long>(chosen) * 10 > kLongestPeriod)
        return Problem{"bad-timing", input.Gif(),
                       "a delay of " + std::to_string(chosen) + " hundredths is longer than a film's 65535 ms; give "
                                                                "--period"};
    t.rate = FilmRate{0, static_cast<uint32_t>(chosen), 0};
    t.how = "the GIF's delay";
    // The second test catches zero delays beside a single positive one: 10, 10, 0 has one entry in
    // order, but a count of 2 out of 3. The range in the note then starts at 0.
    if (order.size() > 1 || count[chosen] < delays.size()) {
        auto [least, most] = std::minmax_element(delays.begin(), delays.end());
        t.note = "the GIF's delays run from " + std::to_string(*least) + " to " + std::to_string(*most) +
                 " hundredths; a film has one period for all its frames: the most common delay, " +
                 std::to_string(chosen) + " hundredths";
    }
    return t;
}

// An option given by the user outranks the GIF's own delays, and a period outranks a frame rate
// when both are set.
Result<Timing> ChooseTiming(const FilmInput& input, const MakeOptions& options)
{
    if (options.period) {
        auto rate = RateForPeriod(*options.period);
        if (!rate.ok()) return rate.problem();
        return Timing{rate.value(), "--period", ""};
    }
    if (options.fps) {
        auto rate = RateForFps(*options.fps);
        if (!rate.ok()) return rate.problem();
        return Timing{rate.value(), "--fps", ""};
    }
    if (!input.Gif().empty()) return GifTiming(input);
    return Timing{std::nullopt, "no rate chunk", ""};
}

}  // namespace

Result<FilmPlan> PlanFilm(FilmInput& input, const MakeOptions& options, Progress& progress)
{
    // Timing comes first because it needs no pixels: a bad option is reported before the long
    // survey starts.
    auto timing = ChooseTiming(input, options);
    if (!timing.ok()) return timing.problem();
    auto survey = SurveyColours(input, progress);
    if (!survey.ok()) return survey.problem();
    auto colours = PlanColours(survey.value(), options.colours, progress);
    if (!colours.ok()) return colours.problem();

    FilmPlan plan;
    plan.colours = std::move(colours.value());
    plan.frames = survey.value().origins.size();
    int cx = survey.value().width, cy = survey.value().height;
    plan.desc = film_writer::MakeFilmDesc(plan.colours.depth, cx, cy);
    film_writer::FilmDesc& d = plan.desc;
    if (options.scale == 2) {
        d.horizontalScale = kDoubleShift;
        d.verticalScale = kDoubleShift;
        // The size is stored already shifted: a picture 320 wide gives 1280. WriteFilmFile shifts
        // it back to compare it with the frames.
        d.width = static_cast<int32_t>(static_cast<int64_t>(cx) << kDoubleShift);
        d.height = static_cast<int32_t>(static_cast<int64_t>(cy) << kDoubleShift);
    }
    d.pingPong = options.pingPong;
    d.colorFlags = plan.colours.base16 ? 0 : kFullColourList;
    d.colors = plan.colours.colors;
    d.rate = timing.value().rate;
    plan.timing = timing.value().how;
    plan.notes = plan.colours.notes;
    if (!timing.value().note.empty()) plan.notes.push_back(timing.value().note);
    // Checked once all the fields are set, and before any output file is opened, so a refused
    // header leaves an existing film untouched.
    std::string problem = film_writer::HeaderProblem(d);
    if (!problem.empty()) return Problem{"cannot-make", survey.value().origins[0], "cannot make a film: " + problem};
    return plan;
}

namespace {

// The film's file, written in order, then its "ACEF" length put in place.
class FilmFile {
public:
    explicit FilmFile(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {}
    ~FilmFile()
    {
        if (m_file) std::fclose(m_file);
    }
    // A copy would close the same handle twice.
    FilmFile(const FilmFile&) = delete;
    FilmFile& operator=(const FilmFile&) = delete;

    // After a failure this writes nothing and returns false, so a caller may leave results
    // unchecked until Close. The byte count grows even then, and means something only if Close
    // succeeds.
    bool Write(const std::vector<uint8_t>& bytes)
    {
        if (m_file && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) Fail();
        m_bytes += bytes.size();
        return m_file != nullptr;
    }

    // Stores the lowest byte first: 0x00012345 becomes 45 23 01 00. It leaves the file position
    // behind those four bytes, so appending must be over by then. They replace bytes already
    // counted, so m_bytes stays as it is.
    bool PutU32At(long at, uint32_t v)
    {
        uint8_t le[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        if (m_file && (std::fseek(m_file, at, SEEK_SET) != 0 || std::fwrite(le, 1, 4, m_file) != 4)) Fail();
        return m_file != nullptr;
    }

    // Closes the file; false, with errno, when anything failed.
    bool Close()
    {
        if (!m_file) return false;
        // Buffered data may reach the disk only now, so a full disk can first show in the flush or
        // the close.
        bool ok = std::fflush(m_file) == 0;
        if (std::fclose(m_file) != 0) ok = false;
        m_file = nullptr;
        return ok && !m_failed;
    }

    // Stays true after a failed write, where m_file is null too, to tell that from a file that
    // never opened.
    bool Opened() const { return m_file || m_failed; }
    uint64_t Bytes() const { return m_bytes; }
    int Error() const { return m_errno; }

private:
    void Fail()
    {
        // errno is saved before fclose can change it. Clearing m_file then turns later writes into
        // no-ops and keeps the destructor from closing again.
        m_errno = errno;
        m_failed = true;
        std::fclose(m_file);
        m_file = nullptr;
    }

    std::FILE* m_file;
    bool m_failed = false;
    int m_errno = 0;
    uint64_t m_bytes = 0;
};

Problem CannotWrite(const std::string& path, int error)
{
    return Problem{"cannot-write", path, std::string("cannot write: ") + std::strerror(error ? error : EIO)};
}

std::string InvisibleWarning(const ColourPlan& colours)
{
    std::string w = "every pixel of every frame is black or nearly (" + NearlyBlackRule() +
                    "), so the film cannot be seen on the saver's black screen";
    if (colours.transparency)
        return w + "; the pictures' transparent parts became the background, " + HexColour(colours.background) +
               ": give a light one, such as --background '#FFFFFF'";
    return w + "; --background sets what transparent pixels become, but these pictures have none: the pictures "
               "themselves are too dark";
}

}  // namespace

Result<uint64_t> WriteFilmFile(FilmInput& input, FilmPlan& plan, const std::string& path, Progress& progress)
{
    const film_writer::FilmDesc& d = plan.desc;
    size_t frameBytes = film_writer::FrameBytes(d);
    int shift = d.horizontalScale ? static_cast<int>(kDoubleShift) : 0;
    int cx = d.width >> shift, cy = d.height >> shift, depth = plan.colours.depth;
    FilmFile file(path);
    if (!file.Opened()) return CannotWrite(path, errno);
    file.Write(film_writer::FilmStart(d));
    std::array<bool, 256> used = plan.colours.inUse;
    uint64_t recordBytes = 0;
    // A false result tells the encoder that writing failed. The bytes summed here go into the
    // chunk length and the end of the film.
    RecordEncoder encoder(frameBytes, [&](const std::vector<uint8_t>& record) {
        recordBytes += record.size();
        return file.Write(record);
    });
    const ColourPlan& colours = plan.colours;
    progress.Start("writing the film", plan.frames);
    Status read = input.Read([&](const InputFrame& f) -> Status {
        if (f.number >= plan.frames || f.width != cx || f.height != cy)
            return Problem{"changed", f.origin, "the file changed while it was being read"};
        auto taken = TakeFrame(colours, f, input.Colours());
        if (!taken.ok()) return taken.problem();
        // With dithering, the values in use are gathered frame by frame from what was taken;
        // without it, the plan's own set stands.
        if (colours.dithering)
            for (uint8_t v : taken.value().values) used[v] = true;
        // The values made and packed on the encoding thread; 8-bit frames
        // are packed as they are.
        auto made = std::make_shared<FrameSource>(std::move(taken.value()));
        // The job may run after this callback has returned, so it shares ownership of the frame's
        // source, and it can run once, since it moves the source out. It refers to plan.colours,
        // which must stay unchanged until Finish.
        bool added = encoder.Add([made, &colours, cx, cy, depth] {
            std::vector<uint8_t> values = FrameValues(colours, std::move(*made));
            return depth == 8 ? values : film_writer::PackPixels(values, cx, cy, depth);
        });
        if (!added) return CannotWrite(path, file.Error());
        progress.Step(encoder.Written());
        return Ok();
    });
    // Added frames may still be waiting, so Finish must come before the count below. It is skipped
    // after a failed reading, whose problem is the one to report.
    if (read.ok() && !encoder.Finish()) read = CannotWrite(path, file.Error());
    progress.Finish();
    if (!read.ok()) return read.problem();
    size_t frames = encoder.Written();
    if (frames != plan.frames) return Problem{"changed", input.Files()[0], "the file changed while it was being read"};

    // PlanFilm has already copied the notes up to this count. If two become three in the next
    // call, just the third is added to plan.notes.
    size_t notes = plan.colours.notes.size();
    KeepFromWidening(plan.colours, used);
    // d refers to plan.desc, so FilmEnd below sees these colours.
    plan.desc.colors = plan.colours.colors;
    plan.notes.insert(plan.notes.end(), plan.colours.notes.begin() + static_cast<ptrdiff_t>(notes), plan.colours.notes.end());
    uint64_t length = film_writer::AcefChunkLength(d, recordBytes);
    // The length field has 32 bits; 4294967296 would be stored as 0.
    if (length > UINT32_MAX) return Problem{"too-large", path, "the film would be larger than 4 GiB"};
    file.Write(film_writer::FilmEnd(d, recordBytes));
    file.PutU32At(film_writer::kAcefLengthOffset, static_cast<uint32_t>(length));
    uint64_t bytes = file.Bytes();
    // Error() is 0 when the close itself failed, and errno then holds the reason.
    if (!file.Close()) return CannotWrite(path, file.Error() ? file.Error() : errno);

    std::vector<Rgb> shown = ShownColours(plan.colours, used);
    if (std::all_of(shown.begin(), shown.end(), NearlyBlack))
        plan.warnings.push_back(InvisibleWarning(plan.colours));
    return bytes;
}

}  // namespace kfm
