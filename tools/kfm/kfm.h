// The film tool's subcommands: each file adds one to the command line.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace kfm {

struct Command {
    CLI::App* app;            // the subcommand, to see whether it was given
    std::function<int()> run; // runs it, giving the exit status
};

Command AddInfoCommand(CLI::App& app);    // cmd_info.cpp
Command AddExportCommand(CLI::App& app);  // cmd_export.cpp
Command AddMakeCommand(CLI::App& app);    // cmd_make.cpp
Command AddCheckCommand(CLI::App& app);   // cmd_check.cpp
Command AddSheetCommand(CLI::App& app);   // cmd_sheet.cpp
Command AddGifCommand(CLI::App& app);     // cmd_gif.cpp

}  // namespace kfm
