// The frame bitmap: block layout, header values, colour slots, release.
#include "film/color_table.h"
#include "film/dib.h"
#include "tests/film/film_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The table is built on the first call and shared by the tests after that; a count of 0 means it
// is not built yet. Being static, it outlives each bitmap that points to it, and its address stays
// the same for comparison.
CColorTable& Table16()
{
    static CColorTable t;
    if (!t.m_nEntries) {
        std::vector<ColorEntry> list;
        // Red always has a low nibble of 1, so Build does not widen the colours. The three
        // channels follow different patterns, so a swapped channel shows.
        for (int i = 0; i < 16; i++) list.push_back({0, BYTE(i * 16 + 1), BYTE(0x80 + i), BYTE(0xF0 - i)});
        t.Build(list.data(), 4, FALSE);
    }
    return t;
}

TEST(Dib, LayoutOfTheBlock)
{
    // An empty table shows that the number of slots comes from the depth, not from the table:
    // depth 8 still reserves 256.
    CColorTable empty;
    // Rows are padded to 4 bytes. For depth 4 and width 33, 132 bits need 17 bytes, so the stride
    // is 20 and ten rows take 200. The bits start after the 40-byte header and 16 slots of 4
    // bytes, at 104, and the block is 304 bytes.
    struct Row {
        WORD depth;
        int16_t cx, cy;
        DWORD stride, sizeImage, block, bitsOffset;
    } rows[] = {
        {8, 100, 50, 100, 5000, 6064, 1064},
        {4, 33, 10, 20, 200, 304, 104},
        {1, 17, 3, 4, 12, 60, 48},
        {24, 10, 4, 32, 128, 180, 52},  // three slots, left unfilled
        {1, 32, 2, 4, 8, 56, 48},
        {8, 3, 2, 4, 8, 1072, 1064},
    };
    for (const Row& r : rows) {
        CDib dib;
        dib.Create(r.cx, r.cy, r.cx, r.cy, r.depth, &empty);
        ASSERT_NE(dib.m_pInfo, nullptr) << r.depth;
        const BITMAPINFOHEADER& h = *dib.m_pInfo;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, r.cx);
        EXPECT_EQ(h.biHeight, r.cy);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, r.depth);
        EXPECT_EQ(h.biCompression, BI_RGB);
        EXPECT_EQ(h.biSizeImage, r.sizeImage) << r.depth << " " << r.cx;
        EXPECT_EQ(h.biXPelsPerMeter, 0);
        EXPECT_EQ(h.biYPelsPerMeter, 0);
        EXPECT_EQ(h.biClrUsed, 0u);
        EXPECT_EQ(h.biClrImportant, 0u);
        EXPECT_EQ(GlobalSize(dib.m_hDib), r.block) << r.depth << " " << r.cx;
        EXPECT_EQ(dib.m_pBits - reinterpret_cast<BYTE*>(dib.m_pInfo), static_cast<ptrdiff_t>(r.bitsOffset));
        // This lock only fetches the address and is undone on the next line. The low byte of
        // GlobalFlags is the lock count, so 1 or more afterwards is the lock that Create itself
        // holds.
        EXPECT_EQ(reinterpret_cast<void*>(dib.m_pInfo), GlobalLock(dib.m_hDib)) << "the block stays locked";
        GlobalUnlock(dib.m_hDib);
        EXPECT_GE(GlobalFlags(dib.m_hDib), 1u);
        EXPECT_EQ(dib.m_nWidth, r.cx);
        EXPECT_EQ(dib.m_nHeight, r.cy);
    }
}

TEST(Dib, ResolutionWhenDrawnAtAnotherSize)
{
    CColorTable empty;
    // Each field is source size / display size x 3782.4, truncated: 64 / 128 gives 1891. If one
    // dimension differs, both fields are filled, the unchanged one with 3782; if neither differs,
    // both stay 0. In the 30000 row, 37824000 modulo 65536 is 9728.
    struct Row {
        int16_t cx, cy, dx, dy;
        LONG xPels, yPels;
    } rows[] = {
        {64, 48, 128, 96, 1891, 1891},
        {64, 48, 128, 48, 1891, 3782},
        {64, 48, 64, 96, 3782, 1891},
        {100, 50, 100, 50, 0, 0},
        {10, 10, 3, 10, 12608, 3782},   // 10 / 3 x 3782.4 = 12608.0 truncated
        {30000, 10, 3, 10, 9728, 3782},  // 37824000 cut to 16 bits
        // A display size of 0 gives no ratio: that dimension's field is 0.
        {64, 48, 0, 96, 0, 1891},
    };
    for (const Row& r : rows) {
        CDib dib;
        dib.Create(r.cx, r.cy, r.dx, r.dy, 1, &empty);
        ASSERT_NE(dib.m_pInfo, nullptr);
        EXPECT_EQ(dib.m_pInfo->biXPelsPerMeter, r.xPels) << r.cx << "x" << r.cy << " on " << r.dx << "x" << r.dy;
        EXPECT_EQ(dib.m_pInfo->biYPelsPerMeter, r.yPels) << r.cx << "x" << r.cy << " on " << r.dx << "x" << r.dy;
    }
}

TEST(Dib, ZeroAndNegativeSizes)
{
    CColorTable empty;
    CDib dib;
    // A size of 0 is raised to 1 in the header and in the members alike. One 8-bit pixel is padded
    // to a row of 4 bytes.
    dib.Create(0, 0, 0, 0, 8, &empty);
    EXPECT_EQ(dib.m_pInfo->biWidth, 1);
    EXPECT_EQ(dib.m_pInfo->biHeight, 1);
    EXPECT_EQ(dib.m_nWidth, 1);
    EXPECT_EQ(dib.m_nHeight, 1);
    EXPECT_EQ(dib.m_pInfo->biSizeImage, 4u);
    // A display of the source size after the zero rule: 1 x 1 shown at 0 x 0
    // differs, and has no ratio.
    EXPECT_EQ(dib.m_pInfo->biXPelsPerMeter, 0);

    // The header takes the absolute height, and a positive biHeight means bottom-up rows, while
    // m_nHeight keeps the sign. Code that computes with m_nHeight must expect a negative value. A
    // width of 10 is padded to 12 bytes a row.
    dib.Create(10, -20, 10, -20, 8, &empty);
    EXPECT_EQ(dib.m_pInfo->biHeight, 20);
    EXPECT_EQ(dib.m_pInfo->biSizeImage, 12u * 20);
    EXPECT_EQ(dib.m_nHeight, -20);
}

// A block whose size does not fit 32 bits cannot be allocated: the bitmap
// stays empty, and the film then decodes nothing into it.
TEST(Dib, BlockThatCannotBeAllocatedLeavesTheBitmapEmpty)
{
    CColorTable empty;
    struct Row {
        int16_t cx, cy;
        // In the first row one line alone takes 32767 x 32768 / 8 = 134213632 bytes, and 32767
        // such lines are far more than 4 GiB.
        WORD depth;
    } rows[] = {{32767, 32767, 32768}, {-5, 3, 8}};
    for (const Row& r : rows) {
        CDib dib;
        dib.Create(r.cx, r.cy, r.cx, r.cy, r.depth, &empty);
        EXPECT_EQ(dib.m_hDib, nullptr) << r.cx;
        EXPECT_EQ(dib.m_pInfo, nullptr) << r.cx;
        EXPECT_EQ(dib.m_pBits, nullptr) << r.cx;
        // The width is recorded even when there is no block, so a size in the members does not
        // mean there are pixels; m_pBits tells that.
        EXPECT_EQ(dib.m_nWidth, r.cx);
    }
}

TEST(Dib, ColourSlotsHoldTheTableInItsOwnOrder)
{
    CDib dib;
    dib.Create(5, 5, 5, 5, 4, &Table16());
    // The colour slots follow the 40-byte header directly.
    auto* slots = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<BYTE*>(dib.m_pInfo) + 40);
    for (int i = 0; i < 16; i++) {
        const ColorEntry& e = Table16().m_pEntries[i];
        // The fields are compared by name because the two types order them differently: RGBQUAD
        // begins with blue, ColorEntry with the index and red. Entry i goes to slot i, unlike in
        // the palette, which is reversed.
        EXPECT_EQ(slots[i].rgbBlue, e.blue) << i;
        EXPECT_EQ(slots[i].rgbGreen, e.green) << i;
        EXPECT_EQ(slots[i].rgbRed, e.red) << i;
        EXPECT_EQ(slots[i].rgbReserved, 0) << i;
    }
    // The bitmap keeps the table's address, not a copy, so the table must live as long as anything
    // reads it through the bitmap.
    EXPECT_EQ(dib.m_pColorTable, &Table16());
}

// A table with more entries than the bitmap has slots fills only the slots.
TEST(Dib, ColourSlotsNeverOverflow)
{
    CDib dib;
    dib.Create(8, 1, 8, 1, 1, &Table16());
    // Header, two slots and one padded row. Copying all 16 entries would write 64 bytes where only
    // 12 remain after the header.
    ASSERT_EQ(GlobalSize(dib.m_hDib), 40u + 8 + 4);
    auto* slots = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<BYTE*>(dib.m_pInfo) + 40);
    // Slot 1 is the last one; finding its colour there shows that the limit does not cut off a
    // slot too many.
    EXPECT_EQ(slots[1].rgbRed, Table16().m_pEntries[1].red);
}

TEST(Dib, ReleaseFreesTheBlockAndKeepsTheSize)
{
    CColorTable empty;
    CDib dib;
    film_test::TraceWatch watch(trace::Mem);
    dib.Create(7, 9, 7, 9, 8, &empty);
    ASSERT_EQ(watch.LiveBlocks().size(), 1u);
    dib.Release();
    EXPECT_EQ(dib.m_hDib, nullptr);
    EXPECT_EQ(dib.m_pInfo, nullptr);
    EXPECT_EQ(dib.m_pBits, nullptr);
    EXPECT_EQ(dib.m_pColorTable, nullptr);
    // Only the handles and pointers are cleared, so the size of the last bitmap can still be read.
    EXPECT_EQ(dib.m_nWidth, 7);
    EXPECT_EQ(dib.m_nHeight, 9);
    EXPECT_TRUE(watch.LiveBlocks().empty()) << "freed";
    dib.Release();  // twice is harmless
}

TEST(Dib, CreateReplacesTheBlockItHeld)
{
    CColorTable empty;
    CDib dib;
    film_test::TraceWatch watch(trace::Mem);
    // This block takes 40 + 1024 + 72 = 1136 bytes, so its size cannot be mistaken for that of the
    // second.
    dib.Create(7, 9, 7, 9, 8, &empty);
    dib.Create(3, 3, 3, 3, 1, &empty);
    // 60 is the header, two slots and three rows of 4 bytes.
    EXPECT_EQ(watch.LiveBlocks(), std::vector<std::string>{"GlobalAlloc of 60"}) << "the first block is freed";
    EXPECT_EQ(GlobalSize(dib.m_hDib), 40u + 8 + 12);
}

}  // namespace

// A new bitmap's rows are all index 0, whatever its block held before (a
// block of the same size, filled and freed just before, is likely to be
// the one handed out again).
TEST(Dib, NewRowsStartAsIndexZero)
{
    // The rows cover each indexed depth and sizes from 12 bytes of pixels up to 307200, so small
    // and large allocations are both tried.
    const struct {
        WORD depth;
        int16_t cx, cy;
    } rows[] = {{1, 17, 3}, {4, 33, 10}, {8, 100, 50}, {8, 640, 480}};
    for (const auto& r : rows) {
        CDib probe;
        probe.Create(r.cx, r.cy, r.cx, r.cy, r.depth, &Table16());
        ASSERT_NE(probe.m_pBits, nullptr);
        std::memset(probe.m_pBits, 0xAB, probe.m_pInfo->biSizeImage);
        // The size is read before Release, which sets m_pInfo to null.
        DWORD size = probe.m_pInfo->biSizeImage;
        probe.Release();

        CDib dib;
        // The same size and depth ask for a block of the same length, which makes reuse of the
        // dirtied one likely.
        dib.Create(r.cx, r.cy, r.cx, r.cy, r.depth, &Table16());
        ASSERT_NE(dib.m_pBits, nullptr);
        ASSERT_EQ(dib.m_pInfo->biSizeImage, size);
        std::vector<BYTE> zero(size, 0);
        // The comparison takes in the padding too: at depth 1 and width 17, each 4-byte row has
        // one byte that holds no pixel.
        EXPECT_EQ(std::memcmp(dib.m_pBits, zero.data(), size), 0) << "depth " << r.depth << ", " << r.cx << " x " << r.cy;
    }
}
