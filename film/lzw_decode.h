// The frame decoder: a frame record's LZW code stream into bitmap rows.
//
// A frame record is a 32-bit size (the whole record, this field included)
// followed by the code stream. The stream is read least significant bit
// first; its first 9 bits are skipped. Codes 0-255 are literal bytes, 256
// ends the frame, and from 257 on each code is the dictionary entry made
// after the code before it: the previous code's string followed by the first
// byte of the current code's string. Codes are 9 bits wide at first; after
// the code numbered j (from 0) is read, the width grows by one when 257 + j
// reaches 2^width. There is no clear code.
//
// The decoded bytes are the frame's rows from the top down, left to right,
// with no padding, the leftmost pixel of each byte in its least significant
// bits. The decoder writes them into rows whose leftmost pixel is in the most
// significant bits.
#pragma once

#include "platform/win.h"

// Results of LzwDecode. Whatever the result other than LZW_DECODED, nothing
// has been written to the destination.
constexpr WORD LZW_DECODED = 0;
constexpr WORD LZW_TABLE_TOO_SMALL = 1;  // more codes than the work table holds
constexpr WORD LZW_UNDEFINED_CODE = 2;   // a code beyond the next free one
constexpr WORD LZW_CODE_TOO_WIDE = 3;    // a code of 65536 or more
constexpr WORD LZW_STREAM_TOO_SHORT = 4; // the end code came before the image was full
constexpr WORD LZW_NO_END_CODE = 5;      // the record ends before the end code
constexpr WORD LZW_BAD_LAYOUT = 6;       // a row pad wider than the row
constexpr WORD LZW_NO_MEMORY = 7;        // no room for the decoder's code lengths

// Byte size of the work table for a record of this size: 257 slots, and 512
// more for every 576 bytes or part of them. Enough for any well-formed
// record; a size beyond what 32 bits can say gives 0xFFFFFFFF.
DWORD LzwTableSize(LONG recordSize);

// Decodes the record into rows rows of the destination. top is the first
// byte of the top row; rowStep the distance from a row to the next lower one
// (negative for a bottom-up bitmap); the last rowPad bytes of each
// destination row are left alone, and each row's pixel data is |rowStep| -
// rowPad bytes long. table is a work table of tableBytes bytes (32-bit
// slots). A stream longer than the image leaves its last bytes in it.
//
// Gives the same result and the same bytes as LzwDecodeReference, producing
// the image front to back with block copies. Private memory, for a record
// of size bytes whose stream (size - 4 bytes) can hold n codes
// (((size - 4) x 8 - 9) / 9) and e = min(n + 258, 65537):
// - a frame whose image is at most 64 times its code stream: a copy of the
//   image (so at most 64 (size - 4) bytes) + 8e + 408 bytes;
// - any other frame, and one whose stream turns out longer than its image:
//   12e bytes, the work table holding the codes (2 bytes each).
// Both are bounded by the record's size, whatever the image's (the second
// never more than 768 KiB); the first way hands its memory back before the
// second starts.
WORD LzwDecode(const BYTE* record, int16_t rowStep, WORD rowPad, WORD rows, BYTE* top, DWORD* table,
               DWORD tableBytes, WORD depth);

// LzwDecode taking the way a test asks for. LzwWay::Chosen is LzwDecode;
// LzwWay::Second reads first and then copies into the rows, with the same
// results and bytes; LzwWay::First decodes into a private copy of the image
// whatever the sizes (an image of no bytes still takes the second way, which
// only reads the codes), and where LzwDecode would hand over to the second way
// (a stream longer than the image, no memory for the copy) it returns
// LZW_FIRST_WAY_GAVE_UP, having written nothing.
enum class LzwWay { Chosen, First, Second };
constexpr WORD LZW_FIRST_WAY_GAVE_UP = 0xFFFF;
WORD LzwDecodeTakingWay(LzwWay way, const BYTE* record, int16_t rowStep, WORD rowPad, WORD rows, BYTE* top, DWORD* table,
                        DWORD tableBytes, WORD depth);

// The reference decoder, in two passes over the work table: the forward pass
// reads the codes and builds the dictionary, every slot both an entry and a
// note of the code that came before; the backward pass follows the codes from
// the last to the first and writes the image from its last byte to its first.
// Any faster decoder must give the same result and the same bytes.
WORD LzwDecodeReference(const BYTE* record, int16_t rowStep, WORD rowPad, WORD rows, BYTE* top, DWORD* table,
                        DWORD tableBytes, WORD depth);
