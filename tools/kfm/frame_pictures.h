// Frames as the saver shows them: at the display size, in the colours of
// the frame bitmap.
#pragma once

#include "film/film.h"
#include "tools/kfm/picture.h"

#include <vector>

namespace kfm {

// The bitmap's pixel values stretched to cx x cy by nearest neighbour, as
// the saver stretches the frame (never mirrored), top row first.
std::vector<uint8_t> DisplayValues(const CDib& dib, int cx, int cy);
// The same at the display pixels of columns xs and rows ys only, row by row.
std::vector<uint8_t> DisplayValues(const CDib& dib, int cx, int cy, const std::vector<int>& xs,
                                   const std::vector<int>& ys);

// The colours pixel values show: the bitmap's colour slots, which are the
// colour table in its own order.
std::vector<Rgb> FrameColours(const CDib& dib);

// The order in which the saver shows the frames in one pass: 0 to n - 1,
// then for a ping-pong film back down to 1.
std::vector<int> PlayOrder(int frames, bool pingPong);

}  // namespace kfm
