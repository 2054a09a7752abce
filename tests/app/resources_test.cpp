// The program's resources and version data.
#include "res/resources.h"
#include "res/version.h"
#include "platform/backend/headless/headless.h"
#include "platform/user/internal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ResourcesTest, VersionAndModuleDefinition)
{
    // The file version is a separate value from the release "1.01", so the two may differ.
    EXPECT_STREQ(g_szFileVersion, "1.00");
    EXPECT_STREQ(g_szModuleDescription, "SCRNSAVE: Vistrane16");
    EXPECT_EQ(g_nLocalHeapSize, 1024);
    EXPECT_EQ(g_nStackSize, 10240);
}

TEST(ResourcesTest, TheTitleTheIconAndTheInvisibleCursor)
{
    // Clears the headless state here and again at the end, so that the cursor set below does not
    // reach other tests.
    headless::Reset();
    RegisterModuleResources(SaverResources());
    char title[64];
    // LoadString returns the length without the closing null: 8 for "Vistrane".
    ASSERT_EQ(LoadString(GetModuleHandle(nullptr), 57344, title, sizeof title), 8);
    EXPECT_STREQ(title, "Vistrane");

    const ModuleResources* r = SaverResources();
    ASSERT_EQ(r->iconCount, 1u);
    EXPECT_EQ(r->icons[0].id, 128);
    ASSERT_EQ(r->icons[0].imageCount, 2u);
    int sizes[2];
    for (size_t i = 0; i < 2; i++) {
        backend::IconImage image;
        ASSERT_TRUE(user::ParseXpm(r->icons[0].images[i], image)) << "image " << i;
        // Packs both sides into one number, so 32 x 32 becomes 32 * 100 + 32 = 3232 and 16 x 16
        // becomes 1616. The checks after the loop also fix the order, large image first.
        sizes[i] = image.width * 100 + image.height;
        // 16 colours at most, one of them perhaps "None".
        std::vector<uint32_t> colours(image.argb.begin(), image.argb.end());
        // Sorted first because std::unique drops only equal neighbours; what is left is one entry
        // per distinct colour.
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        EXPECT_LE(colours.size(), 16u) << "image " << i;
        EXPECT_GT(colours.size(), 2u) << "image " << i << ": a picture";
    }
    EXPECT_EQ(sizes[0], 3232);
    EXPECT_EQ(sizes[1], 1616);
    EXPECT_NE(LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(128)), nullptr);

    ASSERT_EQ(r->cursorCount, 1u);
    const CursorResource& c = r->cursors[0];
    EXPECT_EQ(c.id, 131);
    EXPECT_EQ(c.width, 32);
    EXPECT_EQ(c.height, 32);
    EXPECT_EQ(c.hotX, 0);
    EXPECT_EQ(c.hotY, 0);
    // Each mask has 32 rows of 32 bits, which is 4 bytes a row and 128 bytes in all.
    for (size_t i = 0; i < 32 * 4; i++) {
        ASSERT_EQ(c.andMask[i], 0xFF) << i;
        ASSERT_EQ(c.xorMask[i], 0x00) << i;
    }
    HCURSOR cursor = LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(131));
    ASSERT_NE(cursor, nullptr);
    // An AND bit of 1 keeps the screen's pixel and an XOR bit of 0 does not invert it, so setting
    // this cursor must count as showing none.
    SetCursor(cursor);
    EXPECT_FALSE(headless::CursorVisible()) << "nothing of it shows";
    headless::Reset();
}

}  // namespace
