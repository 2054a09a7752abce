// The colour table: building, expansion, nibble widening, colours and the
// logical palette.
#include "film/color_table.h"
#include "tests/film/film_support.h"
#include "tests/support/gdi_probe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The channels are int, not BYTE, so that computed values such as i * 0x10 can stand in braces
// without a narrowing error.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this by argument lookup and prints both colours in hex when a comparison fails.
// The stream goes back to decimal because the same stream may print counts next.
std::ostream& operator<<(std::ostream& o, const Rgb& c)
{
    return o << std::hex << "(" << c.r << ", " << c.g << ", " << c.b << ")" << std::dec;
}

// There is no bounds check: the table must be built and i must be below m_nEntries, since an empty
// table has a null m_pEntries.
Rgb At(const CColorTable& t, int i) { return {t.m_pEntries[i].red, t.m_pEntries[i].green, t.m_pEntries[i].blue}; }

// The index byte defaults to a non-zero value, so a Build that merely copied it would fail the
// tests that expect 0 there.
std::vector<ColorEntry> List(const std::vector<Rgb>& colors, BYTE index = 0x5C)
{
    std::vector<ColorEntry> out;
    for (const Rgb& c : colors)
        out.push_back({index, static_cast<BYTE>(c.r), static_cast<BYTE>(c.g), static_cast<BYTE>(c.b)});
    return out;
}

TEST(ColorTable, BuildCopiesClearsIndexBytesAndWidensNibbles)
{
    // Both index bytes are non-zero to show the clearing. Each channel is 0xF0 or 0, so all low
    // nibbles are clear and widening applies: 0xF0 gets its high nibble repeated below and becomes
    // 0xFF.
    std::vector<ColorEntry> list = {{0x12, 0xF0, 0xF0, 0xF0}, {0x34, 0, 0, 0}};
    CColorTable t;
    t.Build(list.data(), 1, FALSE);
    ASSERT_EQ(t.m_nEntries, 2);
    EXPECT_EQ(At(t, 0), (Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(At(t, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(t.m_pEntries[0].index, 0);
    EXPECT_EQ(t.m_pEntries[1].index, 0);
    // Build makes no palette; the handle stays null until GetPalette is called.
    EXPECT_EQ(t.m_hPalette, nullptr);
}

TEST(ColorTable, WideningNeedsEveryLowNibbleClear)
{
    std::vector<Rgb> colors(16);
    // Red runs from 0x00 to 0xF0 in steps of 0x10, so no channel uses its low nibble and the whole
    // table is widened: 0xA0 to 0xAA, 0x30 to 0x33.
    for (int i = 0; i < 16; i++) colors[i] = {i * 0x10, 0xA0, 0x30};
    {
        CColorTable t;
        // The vector from List dies at the end of this statement, so what At reads afterwards has
        // to be the table's own copy.
        t.Build(List(colors).data(), 4, FALSE);
        EXPECT_EQ(At(t, 0), (Rgb{0x00, 0xAA, 0x33}));
        EXPECT_EQ(At(t, 15), (Rgb{0xFF, 0xAA, 0x33}));
    }
    colors[9].g = 0xF1;  // one low nibble in use: the table is full 8-bit colour
    {
        CColorTable t;
        t.Build(List(colors).data(), 4, FALSE);
        // One channel of entry 9 decides for all 16 entries: even those whose own low nibbles are
        // clear keep their values, so 0xA0 stays 0xA0.
        for (int i = 0; i < 16; i++) EXPECT_EQ(At(t, i), colors[i]) << i;
    }
    {
        CColorTable t;
        // Two colours suffice for depth 1. Black has clear low nibbles, and widening it still
        // gives 0.
        std::vector<Rgb> black(2, Rgb{0, 0, 0});
        t.Build(List(black).data(), 1, FALSE);
        EXPECT_EQ(At(t, 0), (Rgb{0, 0, 0}));
        EXPECT_EQ(At(t, 1), (Rgb{0, 0, 0}));
    }
}

TEST(ColorTable, ExpansionDerives256ColoursFrom16)
{
    std::vector<Rgb> base(16, Rgb{0x10, 0x20, 0x30});
    base[0] = {0xFF, 0xFF, 0xFF};
    base[3] = {0x33, 0x33, 0x33};
    CColorTable t;
    // Only 16 entries are read: the list given here is just that long.
    t.Build(List(base).data(), 8, TRUE);
    ASSERT_EQ(t.m_nEntries, 256);
    // The low nibble of the entry number picks the base colour, which is masked with 0x77, 0x33,
    // 0x77. The high nibble then sets bits: 0x10 gives red 0x88, 0x20 green 0x44, 0x40 green 0x88,
    // 0x80 blue 0x88. Entry 0x53 takes base 3 (0x33 throughout), and 0x50 sets 0x88 in red and in
    // green: 0xBB, 0xBB, 0x33.
    struct Row {
        int i;
        Rgb want;
    } rows[] = {
        {0x00, {0x77, 0x33, 0x77}}, {0x10, {0xFF, 0x33, 0x77}}, {0x20, {0x77, 0x77, 0x77}},
        {0x40, {0x77, 0xBB, 0x77}}, {0x80, {0x77, 0x33, 0xFF}}, {0xF0, {0xFF, 0xFF, 0xFF}},
        {0x53, {0xBB, 0xBB, 0x33}}, {0x03, {0x33, 0x33, 0x33}},
        // the base's masked bits, never widened: 0x10 & 0x77, 0x20 & 0x33, 0x30 & 0x77
        {0x01, {0x10, 0x20, 0x30}}, {0xE1, {0x10, 0xEC, 0xB8}},
    };
    for (const Row& r : rows) EXPECT_EQ(At(t, r.i), r.want) << "entry " << r.i;
    for (int i = 0; i < 256; i++) ASSERT_EQ(t.m_pEntries[i].index, 0) << i;
}

TEST(ColorTable, DepthOtherThan1_4Or8LeavesTheTableAsItWas)
{
    // The list is long enough for the deepest supported table, so no depth tried here lacks input.
    std::vector<ColorEntry> list(256, ColorEntry{0, 1, 2, 3});
    CColorTable t;
    for (WORD depth : {0, 2, 3, 16}) {
        t.Build(list.data(), depth, FALSE);
        EXPECT_EQ(t.m_nEntries, 0) << depth;
        EXPECT_EQ(t.m_pEntries, nullptr) << depth;
    }
    t.Build(list.data(), 4, FALSE);
    // The pointer is kept to show that a refused depth leaves a table already built alone, neither
    // freeing nor resizing it.
    ColorEntry* entries = t.m_pEntries;
    t.Build(list.data(), 2, FALSE);
    EXPECT_EQ(t.m_pEntries, entries);
    EXPECT_EQ(t.m_nEntries, 16);
}

// Expansion belongs to 8-bit films; asked of a smaller table it copies no
// more entries than the table holds and derives nothing.
TEST(ColorTable, ExpansionAskedOfASmallTableStaysInsideIt)
{
    std::vector<ColorEntry> list = List({{0xF0, 0, 0}, {0, 0x10, 0}, {0x30, 0x30, 0x30}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9},
                                         {10, 11, 12}, {13, 14, 15}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                                         {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    CColorTable t;
    // Only the first two colours count at depth 1. Their low nibbles are clear, so they are
    // widened although later entries such as {1, 2, 3} would prevent it.
    t.Build(list.data(), 1, TRUE);
    ASSERT_EQ(t.m_nEntries, 2);
    ASSERT_EQ(GlobalSize(t.m_hEntries), 2 * sizeof(ColorEntry));
    EXPECT_EQ(At(t, 0), (Rgb{0xFF, 0, 0}));
    EXPECT_EQ(At(t, 1), (Rgb{0, 0x11, 0}));
    // Now all 16 colours are read, and {1, 2, 3} is among them, so nothing is widened and entry 2
    // stays 0x30.
    t.Build(list.data(), 4, TRUE);
    ASSERT_EQ(t.m_nEntries, 16);
    EXPECT_EQ(At(t, 2), (Rgb{0x30, 0x30, 0x30}));
    EXPECT_EQ(At(t, 15), (Rgb{0, 0, 0}));
}

TEST(ColorTable, SetSizeKeepsAMatchingBlockAndReplacesAnother)
{
    CColorTable t;
    film_test::TraceWatch watch(trace::Mem);
    t.SetSize(16);
    // This marker tells a kept block from one that was freed and allocated again at the same
    // handle or cleared.
    t.m_pEntries[3] = {0, 1, 2, 3};
    HGLOBAL block = t.m_hEntries;
    t.SetSize(16);
    EXPECT_EQ(t.m_hEntries, block);
    EXPECT_EQ(At(t, 3), (Rgb{1, 2, 3}));
    t.SetSize(256);
    EXPECT_EQ(t.m_nEntries, 256);
    // 256 entries of 4 bytes each.
    EXPECT_EQ(GlobalSize(t.m_hEntries), 1024u);
    EXPECT_EQ(watch.LiveBlocks(), std::vector<std::string>{"GlobalAlloc of 1024"}) << "the old block is freed";
    t.Free();
    EXPECT_EQ(t.m_pEntries, nullptr);
    EXPECT_EQ(t.m_hEntries, nullptr);
    EXPECT_EQ(t.m_nEntries, 0);
}

TEST(ColorTable, GetColorPutsTheEntryNumberInTheIndexByte)
{
    CColorTable t;
    // The low nibbles in use here keep the table from being widened, so entry 5 keeps 0x10 and
    // 0x20 as given.
    std::vector<Rgb> colors(16, Rgb{0x11, 0x22, 0x33});
    colors[5] = {0x10, 0x20, 0x31};
    t.Build(List(colors).data(), 4, FALSE);
    // From the lowest byte up, the value holds entry number, red, green, blue: 05, 10, 20, 31. The
    // number replaces the index byte, which Build has cleared.
    EXPECT_EQ(t.GetColor(5), 0x31201005u);
    EXPECT_EQ(t.GetColor(0), 0x33221100u);
    // An entry the table does not hold has no colour.
    EXPECT_EQ(t.GetColor(16), 0u);
    EXPECT_EQ(t.GetColor(0xFFFF), 0u);
}

TEST(ColorTable, PaletteHoldsTheColoursInReverseOrderAndIsMadeOnce)
{
    // The count is taken before the table exists, and the inner block ends its life before the
    // last check, so a leaked palette would show.
    size_t before = test_support::LiveGdiObjects();
    {
        CColorTable t;
        std::vector<Rgb> colors(16);
        // Each colour differs from the others, so the order can be checked, and low nibbles are in
        // use, so the values are not widened.
        for (int i = 0; i < 16; i++) colors[i] = {i, 0x40 + i, 0x81 + i};
        t.Build(List(colors).data(), 4, FALSE);
        film_test::TraceWatch watch(trace::Gdi);
        HPALETTE p = t.GetPalette();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(t.GetPalette(), p);
        // Two calls to GetPalette have left a single event, so the second returned the stored
        // handle.
        ASSERT_EQ(watch.Events().size(), 1u);
        EXPECT_EQ(watch.Events()[0]["fn"], "CreatePalette");
        EXPECT_EQ(watch.Events()[0]["version"], 0x300);
        EXPECT_EQ(watch.Events()[0]["entries"], 16);
        EXPECT_EQ(test_support::LiveGdiObjects(), before + 1) << "one palette";
        // With no buffer, GetPaletteEntries returns the number of entries.
        ASSERT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 16u);
        PALETTEENTRY entries[16];
        ASSERT_EQ(GetPaletteEntries(p, 0, 16, entries), 16u);
        for (int i = 0; i < 16; i++) {
            // Colour 0 sits in the last palette entry, 15, and colour 15 in entry 0. Code that
            // maps pixel values to palette entries has to allow for this.
            const PALETTEENTRY& e = entries[15 - i];
            EXPECT_EQ((Rgb{e.peRed, e.peGreen, e.peBlue}), colors[i]) << i;
            EXPECT_EQ(e.peFlags, 0);
        }
        t.Free();
        // Free drops the colour block only. The palette belongs to the table until its destructor,
        // so callers must not delete the handle themselves.
        EXPECT_EQ(t.m_hPalette, p) << "Free leaves the palette";
        EXPECT_EQ(test_support::LiveGdiObjects(), before + 1);
    }
    EXPECT_EQ(test_support::LiveGdiObjects(), before) << "the table deletes its palette when it goes";
}

TEST(ColorTable, EmptyTableGivesAPaletteOfNoEntries)
{
    // The table is never built, so m_nEntries is 0; GetPalette still returns a handle, not null.
    CColorTable t;
    HPALETTE p = t.GetPalette();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 0u);
}

}  // namespace
