// Frame bitmaps as image files.
#pragma once

#include "film/film.h"
#include "tools/kfm/result.h"

#include <string>

namespace kfm {

// A 14-byte BITMAPFILEHEADER followed by the bitmap's block exactly as it
// is in memory: header, colour slots, pixel rows.
Status WriteBmp(const std::string& path, const CDib& dib);

// The frame at its source size as an indexed PNG of the bitmap's depth,
// with the colours of the table.
Status WritePng(const std::string& path, const CDib& dib, const CColorTable& colors);

}  // namespace kfm
