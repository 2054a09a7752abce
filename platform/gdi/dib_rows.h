// Pixel rows of 1-, 4- and 8-bit DIBs turned into screen colours
// (0x00RRGGBB), for StretchDIBits: a portable way, and one with AVX-512
// byte permutes for 8-bit rows where the processor has them (dib_rows.cpp).
#pragma once

#include "platform/gdi/gdi.h"

#include <cstddef>
#include <cstdint>

namespace gdi {

// The colours of one call: one per pixel value (values past the colour
// table black); for 4 bits those of every byte's two pixels, for 1 bit those
// of every nibble's four, so that a source byte turns into its pixels with
// one look-up; for 8 bits the blue, green and red bytes of each value as
// three tables for the byte permutes.
struct RowColors {
    int depth = 0;
    uint32_t one[256] = {};
    uint32_t pairs[256][2];
    uint32_t quads[16][4];
    alignas(64) uint8_t planes[3][256];
    // RowToColors writes whole cache lines at a time.
    bool wide = false;
};

// From a DIB's header and the colour table that follows it. The colours of
// the last DIB are kept and made again only when its depth, its colour
// table or the way of RowToColors changed: a film's frames share one table,
// so a tick does not rebuild some 4 KB of tables. Valid until the next call.
const RowColors& MakeRowColors(const BITMAPINFO* info);

// Source pixels x0 .. x0 + n - 1 of one row as colours, into out.
void RowToColors(const RowColors& colors, const uint8_t* row, int64_t x0, int64_t n, uint32_t* out);

// Whether RowToColors uses the byte permutes: by default where the
// processor has them. Tests turn them off to check the portable way.
bool VectorRowsAvailable();
void UseVectorRows(bool on);

}  // namespace gdi
