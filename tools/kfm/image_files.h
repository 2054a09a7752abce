// Image files: frame bitmaps written as BMP or PNG, PNG files read into
// pictures and pictures written as PNG.
#pragma once

#include "film/film.h"
#include "tools/kfm/picture.h"
#include "tools/kfm/result.h"

#include <string>

namespace kfm {

// A 14-byte BITMAPFILEHEADER followed by the bitmap's block exactly as it
// is in memory: header, colour slots, pixel rows.
Status WriteBmp(const std::string& path, const CDib& dib);

// The frame at its source size as an indexed PNG of the bitmap's depth,
// with the colours of the table.
Status WritePng(const std::string& path, const CDib& dib, const CColorTable& colors);

// An RGB PNG.
Status WritePng(const std::string& path, const RgbPicture& picture);

// Any PNG: palette, grey or RGB, with or without alpha, of any bit depth.
// Samples are taken as they are stored (no gamma or colour profile is
// applied); 16-bit samples are scaled to 8 bits. A palette file also gives
// its pixel values and palette.
Result<Picture> ReadPng(const std::string& path);

// Whether the file starts as a PNG or a GIF does.
bool LooksLikePng(const std::string& path);
bool LooksLikeGif(const std::string& path);

}  // namespace kfm
