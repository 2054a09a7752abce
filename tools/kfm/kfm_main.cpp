// kfm: the film tool.
#include "tools/kfm/kfm.h"
#include "tools/kfm/result.h"
#include "res/version_info.h"

#include <iostream>
#include <new>
#include <vector>

int main(int argc, char** argv)
{
    CLI::App app{"kfm: make, check, inspect and show animation films (.kfm)"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "kfm " VISTRANE_VERSION " (" VISTRANE_DATE ")", "say the version and end");
    app.footer("Exit status: 0 done, 1 bad input (a film or picture that cannot be used, a file not read or\n"
               "written), 2 usage. \"kfm COMMAND --help\" describes each command.");
    std::vector<kfm::Command> commands = {kfm::AddMakeCommand(app),  kfm::AddCheckCommand(app),
                                          kfm::AddInfoCommand(app),  kfm::AddExportCommand(app),
                                          kfm::AddSheetCommand(app), kfm::AddGifCommand(app)};
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help asked for is not a usage error.
        return app.exit(e) == 0 ? kfm::kExitOk : kfm::kExitUsage;
    }
    // Memory that cannot be had ends any command the same way, never with
    // an abort.
    try {
        for (const auto& c : commands)
            if (c.app->parsed()) return c.run();
    } catch (const std::bad_alloc&) {
        std::cerr << "kfm: out of memory\n";
        return kfm::kExitFailed;
    }
    return kfm::kExitUsage;
}
