// kfm export FILM DIR [--format bmp|png] [--frames A-B]: every frame (or a
// range of them), decoded as the saver decodes it, into DIR/frame-NNNN.bmp
// or .png.
#include "tools/kfm/film_source.h"
#include "tools/kfm/image_files.h"
#include "tools/kfm/kfm.h"
#include "tools/kfm/output_files.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>

namespace kfm {

namespace {

// Turns a range of a film's frames into numbered image files. The options land in one shared
// struct, which the callback hands to the run after the command line is parsed. The run opens the
// film first, because the range can only be checked against its frame count, then refuses to write
// over the film itself, makes the folder, and decodes and writes one frame at a time. A failure
// part of the way leaves the images already written.
struct ExportOptions {
    std::string film;
    std::string dir;
    std::string format = "bmp";
    std::string frames;  // "A-B" or "A"; empty for all
};

struct Range {
    int first;
    int last;
};

// The frames asked for, or a usage problem.
Result<Range> ParseRange(const std::string& text, int frames)
{
    // With no frames this gives 0 to -1, and the loops in RunExport do nothing.
    if (text.empty()) return Range{0, frames - 1};
    std::smatch m;
    static const std::regex pattern("^([0-9]{1,5})(?:-([0-9]{1,5}))?$");
    // At most five digits a number, so std::stoi cannot overflow; a sign, a space or a missing
    // first number does not match.
    if (!std::regex_match(text, m, pattern)) return Problem{"usage", "--frames " + text, "expected A-B or A"};
    // "7" leaves the second group unmatched and gives 7 to 7.
    Range r{std::stoi(m[1]), m[2].matched ? std::stoi(m[2]) : std::stoi(m[1])};
    if (r.first > r.last)
        return Problem{"usage", "--frames " + text,
                       "the range is reversed: give the first frame first (" + std::to_string(r.last) + "-" +
                           std::to_string(r.first) + ")"};
    if (r.last >= frames)
        return Problem{"usage", "--frames " + text, "the film has frames 0 to " + std::to_string(frames - 1)};
    return r;
}

std::string FrameFile(const std::string& dir, int n, const std::string& format)
{
    char name[32];
    // The width of 4 is a minimum: frame 12 gives "frame-0012." and frame 12345 "frame-12345.".
    std::snprintf(name, sizeof name, "frame-%04d.", n);
    return (std::filesystem::path(dir) / (name + format)).string();
}

int RunExport(const ExportOptions& o)
{
    auto opened = OpenFilmForFrames(o.film);
    if (!opened.ok()) return Report(opened.problem());
    CFilm& film = *opened.value();
    auto range = ParseRange(o.frames, film.m_info.nFrames);
    if (!range.ok()) {
        Report(range.problem());
        return kExitUsage;
    }
    // Each name is tried before the folder is made or a file written, so a clash leaves the disk
    // untouched.
    for (int n = range.value().first; n <= range.value().last; n++) {
        Status apart = NotAnInput(FrameFile(o.dir, n, o.format), {o.film});
        if (!apart.ok()) return Report(apart.problem());
    }
    std::error_code ec;
    std::filesystem::create_directories(o.dir, ec);
    if (ec) return Report(Problem{"cannot-write", o.dir, "cannot create the folder: " + ec.message()});

    for (int n = range.value().first; n <= range.value().last; n++) {
        CDib& dib = film.GetFrame(static_cast<int16_t>(n));
        std::string path = FrameFile(o.dir, n, o.format);
        Status written = o.format == "png" ? WritePng(path, dib, film.m_colorTable) : WriteBmp(path, dib);
        if (!written.ok()) return Report(written.problem());
    }
    return kExitOk;
}

}  // namespace

Command AddExportCommand(CLI::App& app)
{
    auto o = std::make_shared<ExportOptions>();
    CLI::App* sub = app.add_subcommand("export", "Decode frames into image files, DIR/frame-0000.bmp and so on");
    sub->add_option("FILM", o->film, "The film file")->required();
    sub->add_option("DIR", o->dir, "The folder for the images (made when missing)")->required();
    sub->add_option("--format", o->format, "bmp (the frame bitmap as it is in memory) or png (indexed)")
        ->check(CLI::IsMember({"bmp", "png"}));
    sub->add_option("--frames", o->frames, "The frames to export: A-B or A (default: all)");
    return {sub, [o] { return RunExport(*o); }};
}

}  // namespace kfm
