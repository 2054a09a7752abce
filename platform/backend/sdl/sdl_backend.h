// The SDL backend's own interface: how it opens its window (set before the
// layer starts; vistrane uses the defaults).
#pragma once

namespace sdl {

struct Options {
    // The display whose whole screen the window covers (0: the primary).
    int display = 0;
};

void SetOptions(const Options& options);
const Options& GetOptions();

}  // namespace sdl
