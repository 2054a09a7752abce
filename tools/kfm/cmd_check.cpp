// kfm check FILM: every chunk walked and every frame decoded, each problem
// on its own line, then what the saver will do with the film. Status 0 only
// for a film that plays as intended (nothing worse than notes).
#include "tools/kfm/film_check.h"
#include "tools/kfm/film_source.h"
#include "tools/kfm/kfm.h"

#include <iostream>
#include <memory>

namespace kfm {

namespace {

struct CheckOptions {
    std::string film;
};

int RunCheck(const CheckOptions& o)
{
    auto image = ReadImage(o.film);
    if (!image.ok()) return Report(image.problem());
    if (image.value().empty()) {
        // The saver makes no film of an empty file.
        std::cout << "error: file: empty\nrefused: black screen\n";
        return kExitFailed;
    }
    CheckReport report = CheckFilm(image.value().data(), static_cast<DWORD>(image.value().size()));
    for (const auto& f : report.findings)
        std::cout << SeverityName(f.severity) << ": " << f.where << ": " << f.message << "\n";
    for (const auto& line : report.outcome) std::cout << line << "\n";
    return report.PlaysAsIntended() ? kExitOk : kExitFailed;
}

}  // namespace

Command AddCheckCommand(CLI::App& app)
{
    auto o = std::make_shared<CheckOptions>();
    CLI::App* sub = app.add_subcommand("check", "Check a film through and say what the saver will do with it");
    sub->add_option("FILM", o->film, "The film file")->required();
    sub->footer(
        "Each problem is one line: \"error\" when the saver refuses the film or cannot show a frame, \"warning\"\n"
        "when it plays the film otherwise than the file says, \"note\" when something is unusual but harmless.\n"
        "Exit status 0 when there are only notes, 1 otherwise.");
    return {sub, [o] { return RunCheck(*o); }};
}

}  // namespace kfm
