// kfm gif FILM OUT.gif: the film as an animated GIF, at its display size,
// with its frame period and in its order (a loop, or forwards then
// backwards), looping for ever, each frame after the first written as what
// changed. Mirroring, which depends on the sprite's travel, is not
// applied.
#include "tools/kfm/film_source.h"
#include "tools/kfm/frame_pictures.h"
#include "tools/kfm/gif_files.h"
#include "tools/kfm/kfm.h"
#include "tools/kfm/output_files.h"

#include <iostream>
#include <memory>

namespace kfm {

namespace {

struct GifOptions {
    std::string film;
    std::string output;
};

// GIF delays are in hundredths: the period rounded to the nearest one
// (halves up), and at least 1, as viewers take 0 to mean "no delay given".
int DelayFor(int period)
{
    int delay = (period + 5) / 10;
    return delay < 1 ? 1 : delay;
}

int RunGif(const GifOptions& o)
{
    Status apart = NotAnInput(o.output, {o.film});
    if (!apart.ok()) return Report(apart.problem());
    auto opened = OpenFilmForFrames(o.film);
    if (!opened.ok()) return Report(opened.problem());
    CFilm& film = *opened.value();
    const FilmInfo& info = film.m_info;
    int delay = DelayFor(info.nPeriod);
    // Frames are decoded one at a time, in the order they play, and each
    // is written as what changed from the one before.
    GifWriter gif;
    bool open = false;
    for (int n : PlayOrder(info.nFrames, info.bPingPong != 0)) {
        const CDib& dib = film.GetFrame(static_cast<int16_t>(n));
        if (!open) {
            Status opened = gif.Open(o.output, info.cxDisplay, info.cyDisplay, FrameColours(dib));
            if (!opened.ok()) return Report(opened.problem());
            open = true;
        }
        Status added = gif.Add(DisplayValues(dib, info.cxDisplay, info.cyDisplay), delay);
        if (!added.ok()) return Report(added.problem());
    }
    Status written = gif.Finish();
    if (!written.ok()) return Report(written.problem());
    if (delay * 10 != info.nPeriod)
        std::cout << "note: GIF delays are in hundredths of a second: the period of " << info.nPeriod
                  << " ms is written as " << delay << " (" << delay * 10 << " ms)\n";
    return kExitOk;
}

}  // namespace

Command AddGifCommand(CLI::App& app)
{
    auto o = std::make_shared<GifOptions>();
    CLI::App* sub = app.add_subcommand(
        "gif", "The film as an animated GIF at its display size, with its period and order (loop or ping-pong)");
    sub->add_option("FILM", o->film, "The film file")->required();
    sub->add_option("OUT", o->output, "The GIF file to write")->required();
    sub->footer("Delays are the period in hundredths of a second, rounded to the nearest (halves up), at least 1.\n"
                "A ping-pong film of n frames is written as 0, 1, ..., n-1, n-2, ..., 1, looping.");
    return {sub, [o] { return RunGif(*o); }};
}

}  // namespace kfm
