// kfm make -o OUT.kfm [options] INPUT...: a film from PNG files, one
// animated GIF or a folder of PNG files.
#include "film/film_writer.h"
#include "tools/kfm/film_input.h"
#include "tools/kfm/film_maker.h"
#include "tools/kfm/film_rate.h"
#include "tools/kfm/kfm.h"
#include "tools/kfm/output_files.h"
#include "tools/kfm/progress.h"
#include "tools/kfm/screen_fit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>

namespace kfm {

namespace {

// Turns the arguments of one command line into a film file and prints what was made.
// AddMakeCommand binds the options to a shared MakeArgs, and the callback it returns hands that to
// RunMake. There Options checks the values first, then the inputs are opened, PlanFilm settles
// colours and timing, and WriteFilmFile writes from the same FilmInput and plan. Bad option values
// end with the usage status and other failures with what Report returns. The summary and notes are
// printed only once the film is in place.
struct MakeArgs {
    std::string output;
    std::vector<std::string> inputs;
    int depth = 0;
    long period = 0;
    long fps = 0;
    bool pingPong = false;
    int scale = 1;
    bool base16 = false;
    std::string background = "#000000";
    bool dither = false;
    // The option handles are kept because count() tells whether an option was given at all. A
    // period of 0 typed by the user thus still reaches the range check instead of passing for "not
    // given".
    CLI::Option* periodOption = nullptr;
    CLI::Option* fpsOption = nullptr;
};

// "#RRGGBB", "RRGGBB" or "#RGB".
Result<Rgb> ParseColour(const std::string& text)
{
    // The "#" may be left out before six digits, but the three-digit form below needs it, so "abc"
    // is refused.
    static const std::regex six("^#?([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$");
    static const std::regex three("^#([0-9a-fA-F])([0-9a-fA-F])([0-9a-fA-F])$");
    std::smatch m;
    // stoi cannot throw here, as the patterns let only one or two hex digits through, and the
    // result fits a byte (at most 255).
    auto hex = [](const std::string& s) { return static_cast<uint8_t>(std::stoi(s, nullptr, 16)); };
    if (std::regex_match(text, m, six)) return Rgb{hex(m[1]), hex(m[2]), hex(m[3])};
    // Multiplying by 17 doubles a hex digit: "#F80" gives 15 * 17 = 255, 8 * 17 = 136 and 0, the
    // same as "#FF8800".
    if (std::regex_match(text, m, three))
        return Rgb{static_cast<uint8_t>(hex(m[1]) * 17), static_cast<uint8_t>(hex(m[2]) * 17),
                   static_cast<uint8_t>(hex(m[3]) * 17)};
    return Problem{"usage", "--background " + text, "expected a colour as #RRGGBB or #RGB"};
}

// Report's own status is dropped so that a bad option value ends with the usage status.
int UsageError(const Problem& p)
{
    Report(p);
    return kExitUsage;
}

// The options as the maker takes them, or what is wrong with them.
Result<MakeOptions> Options(const MakeArgs& a)
{
    MakeOptions o;
    // A depth of 0 means that none was given, so it passes here, as does an explicit 8; only 1 and
    // 4 contradict a 16-base film.
    if (a.base16 && a.depth && a.depth != 8)
        return Problem{"usage", "--base16", "a 16-base film has 8 bits per pixel, not " + std::to_string(a.depth)};
    auto background = ParseColour(a.background);
    if (!background.ok()) return background.problem();
    o.colours = {a.base16 ? 8 : a.depth, a.base16, a.dither, background.value()};
    // The rate worked out here serves only as a check and is then discarded; what is stored is the
    // number as given. Checking it now reports a bad value before any input file is opened.
    if (a.periodOption->count()) {
        auto rate = RateForPeriod(a.period);
        if (!rate.ok()) return rate.problem();
        o.period = a.period;
    }
    if (a.fpsOption->count()) {
        auto rate = RateForFps(a.fps);
        if (!rate.ok()) return rate.problem();
        o.fps = a.fps;
    }
    o.pingPong = a.pingPong;
    o.scale = a.scale;
    return o;
}

// "10", "12.5", "0.0153": frames per second to three figures.
std::string FramesPerSecond(long period)
{
    // The period divides here and below, so it must not be 0.
    double fps = 1000.0 / static_cast<double>(period);
    char text[32];
    // Whole results are printed as integers because "%.3g" would turn 1000 frames per second (a
    // period of 1) into "1e+03". A period of 125 gives "8" here, while 80 goes to the other branch
    // and gives "12.5".
    if (1000 % period == 0)
        std::snprintf(text, sizeof text, "%ld", 1000 / period);
    else
        std::snprintf(text, sizeof text, "%.3g", fps);
    return text;
}

// Which file is frame 0 and which the last, when the frames come from
// files; and a note when files given one by one are not in the natural
// order of their names (as a shell's wildcard gives them: "10" before "2").
void PrintFrameFiles(const FilmInput& input, const std::vector<std::string>& given)
{
    const std::vector<std::string>& files = input.Files();
    if (!input.Gif().empty() || files.size() < 2) return;
    std::cout << files.front() << " is frame 0, " << files.back() << " frame " << files.size() - 1 << " (the last)\n";
    // The list is empty when the command had a single input argument, and then there is no typed
    // order to comment on.
    if (given.size() < 2) return;
    // Comparing neighbours is enough, since a list with no neighbours out of order is sorted.
    // "frame10.png frame2.png" is caught at n = 1, and the return after the first such pair keeps
    // the note to one.
    for (size_t n = 1; n < given.size(); n++) {
        namespace fs = std::filesystem;
        // Only the file names are compared, so files from different folders are judged without
        // their folders.
        std::string before = fs::path(given[n - 1]).filename().string(), after = fs::path(given[n]).filename().string();
        if (NaturalLess(after, before)) {
            std::cout << "note: the files are taken in the order given, in which " << given[n] << " comes after "
                      << given[n - 1] << "; give their folder instead to take them in the natural order of their "
                         "names\n";
            return;
        }
    }
}

void PrintSummary(const std::string& path, const FilmPlan& plan, uint64_t bytes)
{
    const film_writer::FilmDesc& d = plan.desc;
    const ColourPlan& c = plan.colours;
    // With the scale set, the film's sizes count four units a pixel and the saver draws each pixel
    // twice as large. A width of 256 units is 64 pixels, drawn at 128.
    int shift = d.horizontalScale ? 2 : 0;
    int cx = d.width >> shift, cy = d.height >> shift;
    std::cout << path << ": " << plan.frames << (plan.frames == 1 ? " frame" : " frames") << " of " << cx
              << " x " << cy << " pixels";
    if (shift) std::cout << ", drawn at " << 2 * cx << " x " << 2 * cy;
    std::cout << "; " << c.depth << (c.depth == 1 ? " bit" : " bits") << " per pixel, ";
    if (c.base16) {
        std::cout << "16 base colours, " << c.inputColours << " colours in use";
    } else if (c.reducedTo) {
        std::cout << c.reducedTo << " colours (from " << c.inputColours << ")";
    } else {
        std::cout << c.inputColours << (c.inputColours == 1 ? " colour" : " colours");
    }
    if (c.keptIndices) std::cout << " (the files' own palette)";
    std::cout << "; ";
    // The period is worked out from the rate by LoaderPeriod, so the summary shows what the film
    // will play at and not the number typed. Without a rate the default period stands.
    long period = d.rate ? LoaderPeriod(*d.rate) : kDefaultPeriod;
    std::cout << period << " ms a frame (" << FramesPerSecond(period) << " fps, " << plan.timing
              << (d.rate ? "" : ": the saver's own period") << "); "
              << (d.pingPong ? "forwards then backwards" : "in a loop") << "; " << bytes << " bytes\n";
}

// Each step returns on its first problem, and nothing is written before the plan has succeeded.
int RunMake(const MakeArgs& a)
{
    auto options = Options(a);
    if (!options.ok()) return UsageError(options.problem());
    auto files = InputFiles(a.inputs);
    if (!files.ok()) return Report(files.problem());
    // Both names are checked against every input file, because writing replaces the one and the
    // rename replaces the other. This has to come before anything is written, or a source picture
    // could be lost.
    for (const std::string& written : {a.output, PartFile(a.output)}) {
        Status apart = NotAnInput(written, files.value(), a.output);
        if (!apart.ok()) return Report(apart.problem());
    }
    auto input = OpenFilmInput(a.inputs);
    if (!input.ok()) return Report(input.problem());
    FilmInput& frames = *input.value();
    Progress progress;
    auto plan = PlanFilm(frames, options.value(), progress);
    if (!plan.ok()) return Report(plan.problem());

    // The film is written beside its final name, then put in its place, so
    // that a failure leaves no half-written film.
    std::string part = PartFile(a.output);
    auto written = WriteFilmFile(frames, plan.value(), part, progress);
    std::error_code ec;
    // The rename runs only after a complete write. The error_code form reports failure in ec
    // instead of throwing.
    if (written.ok()) std::filesystem::rename(part, a.output, ec);
    // Either failure, of the write or of the rename, leads here. The result of removing the
    // partial file is ignored so that the first problem is the one reported.
    if (!written.ok() || ec) {
        std::error_code removed;
        std::filesystem::remove(part, removed);
        Problem p = written.ok() ? Problem{"cannot-write", a.output, "cannot write: " + ec.message()} : written.problem();
        if (p.file == part) p.file = a.output;  // the temporary file is ours, not the user's
        return Report(p);
    }
    PrintSummary(a.output, plan.value(), written.value());
    // One argument is passed on as an empty list, which turns off the note about the order of
    // names: the user listed no files one by one.
    PrintFrameFiles(frames, a.inputs.size() > 1 ? a.inputs : std::vector<std::string>());
    for (const auto& n : plan.value().notes) std::cout << "note: " << n << "\n";
    {
        // The fit is judged at the size drawn, not the size stored: 1280 units with the scale set
        // are 320 pixels, drawn at 640.
        const film_writer::FilmDesc& d = plan.value().desc;
        int shift = d.horizontalScale ? 2 : 0, scale = d.horizontalScale ? 2 : 1;
        for (const std::string& n : ScreenFitNotes((d.width >> shift) * scale, (d.height >> shift) * scale))
            std::cout << "note: " << n << "\n";
    }
    // Warnings go to the error stream, apart from the summary, and leave the status at success
    // because the film has been written.
    for (const auto& w : plan.value().warnings) std::cerr << "kfm: " << a.output << ": warning: " << w << "\n";
    return kExitOk;
}

}  // namespace

// CLI11 keeps references to the fields of MakeArgs and fills them while parsing, after this
// function has returned. The arguments therefore live in a shared_ptr, which the returned callback
// holds a copy of.
Command AddMakeCommand(CLI::App& app)
{
    auto a = std::make_shared<MakeArgs>();
    CLI::App* sub = app.add_subcommand(
        "make", "Make a film from PNG files (indexed, grey, RGB or RGBA), one animated GIF, or a folder of PNG "
                "files taken in the natural order of their names (frame2 before frame10)");
    sub->add_option("-o,--output", a->output, "The film to write (OUT.kfm)")->required();
    sub->add_option("INPUT", a->inputs, "PNG files, one GIF, or one folder")->required();
    sub->add_option("--depth", a->depth, "Bits per pixel: 1, 4 or 8 (default: the smallest that holds the colours)")
        ->check(CLI::IsMember({1, 4, 8}));
    a->periodOption = sub->add_option("--period", a->period, "Frame period in ms, 1 to 65535");
    a->fpsOption = sub->add_option("--fps", a->fps, "Frames per second, 1 to 1000");
    // Giving both options fails while parsing, so Options never sees a period and a frame rate
    // together.
    a->periodOption->excludes(a->fpsOption);
    sub->add_flag("--pingpong", a->pingPong, "Play forwards then backwards instead of in a loop");
    sub->add_option("--scale", a->scale, "2: the saver draws every pixel twice as wide and tall")
        ->check(CLI::IsMember({1, 2}));
    sub->add_flag("--base16", a->base16,
                  "An 8-bit film of 16 base colours, from which the saver derives 256; only when every colour is "
                  "one of them");
    sub->add_option("--background", a->background, "What transparent pixels become: #RRGGBB or #RGB (default black)");
    sub->add_flag("--dither", a->dither, "Dither when colours must be reduced to fit the depth");
    sub->footer(
        "Without --period or --fps, a GIF's most common frame delay sets the period; otherwise the saver's 125 ms.\n"
        "Colours are kept exactly when they fit the depth; more are reduced with libimagequant.");
    return {sub, [a] { return RunMake(*a); }};
}

}  // namespace kfm
