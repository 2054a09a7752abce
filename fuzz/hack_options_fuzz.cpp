// Fuzz target: vistrane-hack's command line. The input is one byte, then
// the arguments separated by NUL bytes; with bit 0 of the byte set the
// first of them is XSCREENSAVER_WINDOW's value. Besides never crashing or
// throwing, the parser must give a result the hack can act on: a run with
// a speed in range and a window only where it draws into one, or an end
// with a status and a message; a scale, when given, from 1 to 8; and the
// same arguments parse the same way twice.
#include "tools/vistrane-hack/hack_options.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t kMostArguments = 64;

void Check(bool ok)
{
    if (!ok) std::abort();
}

bool Same(const hack::ParsedOptions& a, const hack::ParsedOptions& b)
{
    const hack::HackOptions &x = a.options, &y = b.options;
    return a.run == b.run && a.status == b.status && a.message == b.message && x.where == y.where &&
           x.window == y.window && x.display == y.display && x.film == y.film && x.bouncing == y.bouncing &&
           x.fast == y.fast && x.autoReverse == y.autoReverse && x.fps == y.fps && x.speed == y.speed &&
           x.scale == y.scale;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    bool withWindow = (data[0] & 1) != 0;
    std::vector<std::string> args;
    std::string arg;
    for (size_t i = 1; i < size; i++) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
            if (args.size() > kMostArguments) return 0;
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (size > 1) args.push_back(arg);
    std::string window;
    if (withWindow && !args.empty()) {
        window = args.front();
        args.erase(args.begin());
    }
    const char* xscreensaverWindow = withWindow ? window.c_str() : nullptr;

    hack::ParsedOptions parsed = hack::ParseHackOptions(args, xscreensaverWindow, "vistrane");
    if (parsed.run) {
        const hack::HackOptions& o = parsed.options;
        Check(parsed.status == 0);
        Check(o.speed >= hack::kMinSpeed && o.speed <= hack::kMaxSpeed);
        Check(o.scale == 0 || (o.scale >= 1 && o.scale <= 8));
        if (o.where == hack::HackOptions::Where::Window) Check(o.window != 0 && o.window <= 0xFFFFFFFFul);
        else Check(o.window == 0);
    } else {
        Check(parsed.status == 0 || parsed.status == 2);
        Check(!parsed.message.empty());
    }
    Check(Same(parsed, hack::ParseHackOptions(args, xscreensaverWindow, "vistrane")));

    // A window identifier that is taken reads back from its decimal form.
    if (!args.empty())
        if (auto id = hack::ParseWindowId(args.front())) Check(hack::ParseWindowId(std::to_string(*id)) == id);
    return 0;
}
