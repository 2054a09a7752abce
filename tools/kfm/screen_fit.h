// What the saver shows of a film on screens smaller than the film: the
// sprite's range is the screen's size less the film's display size, and
// the motion keeps the sprite's corner inside it.
#pragma once

#include <string>
#include <vector>

namespace kfm {

// The smallest screen the saver is expected to meet, in the pixels it
// sees: VGA, which is also what a desktop at a scale of 2 makes of a
// 1280 x 960 screen.
constexpr int kSmallScreenWidth = 640;
constexpr int kSmallScreenHeight = 480;

// For a film drawn at cx x cy: nothing when it fits a small screen; else a
// line for each way it does not. On a screen narrower than the film the
// sprite's corner is held left of the screen and nothing is drawn; on one
// lower than the film the sprite is held against the bottom edge and only
// the bottom rows of each frame show.
std::vector<std::string> ScreenFitNotes(int cxDisplay, int cyDisplay);

}  // namespace kfm
