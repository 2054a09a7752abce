// LzwTableSize, LzwDecode.
#include "film/lzw_decode.h"

namespace {

constexpr DWORD kLiteralSlots = 257;
constexpr DWORD kSlotsPerStep = 512;
constexpr DWORD kBytesPerStep = 576;

}  // namespace

// LzwTableSize
// A record of s bytes holds at most 8s / 9 codes of 9 bits or more, which is
// 512 slots for every 576 bytes.
DWORD LzwTableSize(LONG recordSize)
{
    uint64_t slots = kLiteralSlots;
    if (recordSize > 0) slots += kSlotsPerStep * ((static_cast<uint64_t>(recordSize) + kBytesPerStep - 1) / kBytesPerStep);
    uint64_t bytes = slots * 4;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}

// LzwDecode
WORD LzwDecode(const BYTE* record, int16_t rowStep, WORD rowPad, WORD rows, BYTE* top, DWORD* table,
               DWORD tableBytes, WORD depth)
{
    return LzwDecodeReference(record, rowStep, rowPad, rows, top, table, tableBytes, depth);
}
