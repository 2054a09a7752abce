// vistrane-idle's command line, with CLI11.
#include "tools/vistrane-idle/idle_options.h"

#include "res/version_info.h"

#include <CLI/CLI.hpp>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace idle {

namespace {

// The words of --command, split at blanks: a program and its arguments,
// run without a shell.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    // Blanks separate and nothing quotes: a program followed by "a b" in double quotes becomes
    // three words, the quote marks kept in the last two. A text of blanks alone gives an empty
    // list, which ParseOptions refuses.
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

std::vector<std::string> DefaultCommand()
{
    char self[PATH_MAX];
    // readlink writes no terminating zero, so one byte is held back: n is at most PATH_MAX - 1 and
    // self[n] stays inside the buffer.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        std::filesystem::path beside = std::filesystem::path(self).parent_path() / "vistrane";
        if (access(beside.c_str(), X_OK) == 0) return {beside.string(), "/s"};
    }
    return {"vistrane", "/s"};
}

Parsed ParseOptions(int argc, char** argv)
{
    CLI::App app{"Runs the screen saver (vistrane /s) after a time without input, and again after each "
                 "time the user comes back and leaves; holds back while a player or the desktop inhibits "
                 "the screen saver.",
                 "vistrane-idle"};
    Options o;
    std::string command;
    // The range is checked while parsing, so 0 or 86401 ends as a usage error and o.timeout keeps
    // to 1..kMaxTimeout. Without the option it stays at kDefaultTimeout.
    app.add_option("-t,--timeout", o.timeout, "seconds without input before the saver starts (default 600)")
        ->check(CLI::Range(1, kMaxTimeout));
    app.add_option("-c,--command", command,
                   "the saver to run, a program and its arguments (default: vistrane /s beside this program)");
    app.add_flag("--once", o.once, "start the saver once, wait for it to end, and end");
    app.add_flag("--enable", o.enable, "start the watcher with this user's desktop sessions from now on, and end");
    app.add_flag("--disable", o.disable, "start it no more with this user's sessions, and end");
    app.set_version_flag("--version", "vistrane-idle " VISTRANE_VERSION " (" VISTRANE_DATE ")",
                         "say the version and end");
    try {
        // --help and --version also leave parse() by an exception; app.exit() prints the text or
        // the error and gives the status that is mapped below.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end with 0; every usage error with 2.
        return {std::nullopt, app.exit(e) == 0 ? 0 : 2};
    }
    if (o.enable && o.disable) {
        std::fprintf(stderr, "vistrane-idle: --enable and --disable exclude each other\n");
        return {std::nullopt, 2};
    }
    // Counting tells an option that was left out from one given with blanks only: the first takes
    // the default, the second is an error. Either way, options that are returned hold at least one
    // word, which main relies on when it reads command[0].
    if (app.count("--command")) {
        o.command = Words(command);
        if (o.command.empty()) {
            std::fprintf(stderr, "vistrane-idle: --command names no program\n");
            return {std::nullopt, 2};
        }
    } else {
        o.command = DefaultCommand();
    }
    return {o, 0};
}

}  // namespace idle
