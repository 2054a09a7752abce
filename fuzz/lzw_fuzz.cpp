// Fuzz target: the frame decoder against the reference decoder. The first
// bytes choose the layout (depth, row length, padding, rows, direction,
// table size); the rest is the record's code stream. Both decoders must
// give the same result and leave the same bytes in the destination.
#include "film/lzw_decode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6 || size > (1u << 20)) return 0;
    static const WORD kDepths[] = {1, 2, 4, 8, 16, 24, 32, 8};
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
    std::vector<DWORD> table1(tableBytes / 4 + 1), table2(tableBytes / 4 + 1);
    std::vector<BYTE> dest1(imageBytes, 0xA5), dest2(imageBytes, 0xA5);
    int16_t rowStep = static_cast<int16_t>(bottomUp ? -stride : stride);
    size_t topOffset = bottomUp && rows ? static_cast<size_t>(stride) * (rows - 1) : 0;

    WORD r1 = LzwDecode(record.data(), rowStep, rowPad, rows, dest1.data() + topOffset, table1.data(), tableBytes, depth);
    WORD r2 = LzwDecodeReference(record.data(), rowStep, rowPad, rows, dest2.data() + topOffset, table2.data(), tableBytes, depth);
    if (r1 != r2) abort();
    if (dest1 != dest2) abort();
    return 0;
}
