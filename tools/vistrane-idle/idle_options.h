// vistrane-idle's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace idle {

constexpr int kDefaultTimeout = 600;
// A day: the longest wait that a user asks of a screen saver; the idle
// protocols themselves take up to 49 days (milliseconds in 32 bits).
constexpr int kMaxTimeout = 86400;

struct Options {
    int timeout = kDefaultTimeout;      // seconds without input
    std::vector<std::string> command;   // the saver's program and arguments
    bool once = false;                  // one cycle, then end
    bool enable = false, disable = false;  // the user's autostart entry
};

// What the command line asked: options to run with, or a status to end
// with at once (0 after --help or --version, 2 after a usage error, with
// the message already written).
struct Parsed {
    std::optional<Options> options;
    int status = 0;
};

Parsed ParseOptions(int argc, char** argv);

// The default saver: vistrane beside this program ("/s"), else vistrane on
// PATH.
std::vector<std::string> DefaultCommand();

}  // namespace idle
