// The simulator's input script: one event per line, fed to the program at
// its virtual time.
//
//   AT_MS move DX DY        the mouse by (DX, DY) from where it is
//   AT_MS moveto X Y        the mouse to (X, Y)
//   AT_MS key NAME          a key down and up (names as headless::Key)
//   AT_MS button left|right|middle   a button down and up
//   AT_MS deactivate        another program takes the focus
//
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include "platform/backend/headless/headless.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace sim {

struct InputEvent {
    enum class Kind { Move, MoveTo, Key, Button, Deactivate };
    uint32_t atMs = 0;
    Kind kind = Kind::Move;
    int x = 0, y = 0;          // Move, MoveTo
    std::string key;           // Key
    headless::Button button = headless::Button::Left;  // Button
};

struct InputScript {
    std::vector<InputEvent> events;
    std::string error;  // "FILE:LINE: what is wrong", empty when all lines are good
};

// Reads the whole script; the first malformed line stops it with an error
// that names the line.
InputScript ParseInputScript(std::istream& in, const std::string& name);

// Hands the events to the headless backend's script.
void QueueInput(const std::vector<InputEvent>& events);

}  // namespace sim
