// Fuzz target: the frame decoder against the reference decoder. The first
// bytes choose the layout (depth, row length, padding, rows, direction,
// table size); the rest is the record's code stream. LzwDecode and each of
// its two ways taken alone must give the reference's result and leave the
// same bytes in the destination (or, the first way, give up having written
// nothing).
#include "film/lzw_decode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6 || size > (1u << 20)) return 0;
    static const WORD kDepths[] = {1, 2, 4, 8, 16, 24, 32, 3};
    WORD depth = kDepths[data[0] & 7];
    WORD rowBytes = static_cast<WORD>(1 + data[1] % 64);
    WORD rowPad = static_cast<WORD>(data[2] % 4);
    WORD rows = static_cast<WORD>(data[3] % 48);
    bool bottomUp = data[4] & 1;
    bool smallTable = data[4] & 2;
    const uint8_t* stream = data + 5;
    size_t streamBytes = size - 5;

    std::vector<BYTE> record(4 + streamBytes);
    DWORD recordSize = static_cast<DWORD>(record.size());
    std::memcpy(record.data(), &recordSize, 4);
    std::memcpy(record.data() + 4, stream, streamBytes);

    int stride = rowBytes + rowPad;
    size_t imageBytes = static_cast<size_t>(stride) * (rows ? rows : 1);
    DWORD tableBytes = LzwTableSize(static_cast<LONG>(recordSize));
    if (smallTable) tableBytes = tableBytes / 3 + (data[4] >> 2);
    int16_t rowStep = static_cast<int16_t>(bottomUp ? -stride : stride);
    size_t topOffset = bottomUp && rows ? static_cast<size_t>(stride) * (rows - 1) : 0;
    auto decode = [&](LzwWay way, bool reference, std::vector<BYTE>& dest) {
        std::vector<DWORD> table(tableBytes / 4 + 1);
        dest.assign(imageBytes, 0xA5);
        return reference ? LzwDecodeReference(record.data(), rowStep, rowPad, rows, dest.data() + topOffset, table.data(), tableBytes, depth)
                         : LzwDecodeTakingWay(way, record.data(), rowStep, rowPad, rows, dest.data() + topOffset, table.data(),
                                              tableBytes, depth);
    };
    std::vector<BYTE> expected, got;
    WORD want = decode(LzwWay::Chosen, true, expected);
    for (LzwWay way : {LzwWay::Chosen, LzwWay::First, LzwWay::Second}) {
        WORD result = decode(way, false, got);
        // The first way alone may give up where LzwDecode hands over to the
        // second, having written nothing.
        if (way == LzwWay::First && result == LZW_FIRST_WAY_GAVE_UP) {
            if (got != std::vector<BYTE>(imageBytes, 0xA5)) abort();
            continue;
        }
        if (result != want || got != expected) abort();
    }
    return 0;
}
