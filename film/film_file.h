// The film file: reading it into memory and finding its chunks.
//
// A film image is a flat sequence of chunks: a four-character tag, a 32-bit
// little-endian length that counts the 8 header bytes, the payload, and 0 to
// 3 bytes of padding up to the next multiple of 4.
#pragma once

#include "platform/afx.h"

// The largest film file that is read. Sizes and offsets in a film are 32
// bits, so the format itself ends short of 4 GiB; a film is held in memory
// twice while it loads (the file and its "ACEF" copy), which this bound
// keeps within 2 GiB.
constexpr DWORD FILM_MAX_FILE_BYTES = 1u << 30;  // 1 GiB

// Reads the whole file into one new movable block of the file's length (or
// of what the file delivered, when that is less), unlocked; the block
// belongs to the caller. An empty file, and one larger than
// FILM_MAX_FILE_BYTES, gives a block of size 0. A file that cannot be
// opened raises CFileException, which passes to the caller; a file too
// large to hold in memory gives NULL.
HGLOBAL ReadFilmFile(const char* path);

// Finds the first chunk with the tag. TRUE with the payload's address and
// length; FALSE, the outputs untouched, when there is none. The walk ends at
// a chunk whose length is below 8 or that runs past the end of the image:
// no chunk at or after it is found.
BOOL FindChunk(const BYTE* image, DWORD size, const char* tag, const BYTE** payload, DWORD* length);

// A new unlocked movable block holding a copy of the chunk's payload, or 0
// when there is no such chunk.
HGLOBAL CopyChunk(const BYTE* image, DWORD size, const char* tag);

// The little-endian 32-bit value at p.
inline DWORD ReadDword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
