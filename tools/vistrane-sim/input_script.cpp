// The simulator's input script.
#include "tools/vistrane-sim/input_script.h"

#include <climits>
#include <sstream>

namespace sim {

namespace {

// Accepts a word only when all of it is a decimal number from lo to hi, both included; *out is
// written only on success, so a caller's value survives a failure.
bool ParseInt(const std::string& text, long long lo, long long hi, long long* out)
{
    if (text.empty()) return false;
    size_t used = 0;
    long long v = 0;
    try {
        // stoll throws when there are no digits or the value does not fit a long long; both end as
        // a plain false.
        v = std::stoll(text, &used, 10);
    } catch (...) {
        return false;
    }
    // stoll stops at the first character it can't use: for "12ms" it returns 12 with used at 2,
    // and the size of 4 exposes the leftover.
    if (used != text.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// One line's event, or the reason it is not one.
std::string ParseLine(const std::vector<std::string>& words, InputEvent* e)
{
    // Needs at least one word, which ParseInputScript ensures by skipping blank lines. An empty
    // result means success; after a failure *e may be partly filled.
    long long at = 0;
    if (!ParseInt(words[0], 0, UINT32_MAX, &at)) return "the time \"" + words[0] + "\" is not a number of milliseconds";
    // The range check above keeps this cast from losing anything.
    e->atMs = static_cast<uint32_t>(at);
    if (words.size() < 2) return "an event is missing after the time";
    const std::string& what = words[1];
    // Counts the words after the time and the event name. The match is exact, so trailing words
    // are an error, and it must be tested before words[2] or words[3] is read.
    auto args = [&](size_t n) { return words.size() == 2 + n; };
    if (what == "move" || what == "moveto") {
        long long x = 0, y = 0;
        if (!args(2) || !ParseInt(words[2], INT16_MIN, INT16_MAX, &x) || !ParseInt(words[3], INT16_MIN, INT16_MAX, &y))
            return what + " takes two whole numbers";
        e->kind = what == "move" ? InputEvent::Kind::Move : InputEvent::Kind::MoveTo;
        e->x = static_cast<int>(x);
        e->y = static_cast<int>(y);
        return "";
    }
    if (what == "key") {
        if (!args(1)) return "key takes one key name";
        // Checking the name here lets the error carry the script's line number.
        if (headless::KeyByName(words[2]) == 0) return "unknown key \"" + words[2] + "\"";
        e->kind = InputEvent::Kind::Key;
        e->key = words[2];
        return "";
    }
    if (what == "button") {
        if (!args(1)) return "button takes left, right or middle";
        e->kind = InputEvent::Kind::Button;
        if (words[2] == "left") e->button = headless::Button::Left;
        else if (words[2] == "right") e->button = headless::Button::Right;
        else if (words[2] == "middle") e->button = headless::Button::Middle;
        else return "button takes left, right or middle, not \"" + words[2] + "\"";
        return "";
    }
    if (what == "deactivate") {
        if (!args(0)) return "deactivate takes nothing more";
        e->kind = InputEvent::Kind::Deactivate;
        return "";
    }
    return "unknown event \"" + what + "\"";
}

}  // namespace

InputScript ParseInputScript(std::istream& in, const std::string& name)
{
    InputScript script;
    std::string line;
    // Skipped lines are counted too, so the number matches the file.
    for (int number = 1; std::getline(in, line); number++) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // The empty test must come first, since w[0] exists only after it.
        if (w.empty() || w[0][0] == '#') continue;
        InputEvent e;
        std::string problem = ParseLine(w, &e);
        if (!problem.empty()) {
            script.error = name + ":" + std::to_string(number) + ": " + problem;
            // A script with an error yields no events, not even the good ones before it.
            script.events.clear();
            return script;
        }
        script.events.push_back(e);
    }
    return script;
}

void QueueInput(const std::vector<InputEvent>& events)
{
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputEvent::Kind::Move: headless::MouseMoveBy(e.atMs, e.x, e.y); break;
        case InputEvent::Kind::MoveTo: headless::MouseMoveTo(e.atMs, e.x, e.y); break;
        case InputEvent::Kind::Key:
            // Down and up carry the same time, so their call order is what puts the press first.
            headless::Key(e.atMs, e.key, true);
            headless::Key(e.atMs, e.key, false);
            break;
        case InputEvent::Kind::Button:
            headless::MouseButton(e.atMs, e.button, true);
            headless::MouseButton(e.atMs, e.button, false);
            break;
        case InputEvent::Kind::Deactivate: headless::Deactivate(e.atMs); break;
        }
    }
}

}  // namespace sim
