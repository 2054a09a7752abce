// The program's resources: strings, icons from XPM text.
#include "tests/platform/layer_fixture.h"

namespace vistrane_test {
namespace {

using ResourcesTest = LayerTest;

// The parser has to skip what stands outside the quoted strings: the declaration and both C
// comments. The first colour's key is itself a space, so the one-character key must be read before
// blanks are skipped. The row ". x" holds three characters for a width of 2.
const char* const kIcon16 = R"(/* XPM */
static const char* icon16[] = {
/* columns rows colours chars-per-pixel */
"2 2 3 1",
"  c None",
". c #FF0000",
"x c black",
". x",
"x."
};)";
// Bare quoted strings with no declaration around them, and two characters per pixel: "ab" is one
// pixel, not two.
const char* const kIcon4 = "\"1 1 1 2\", \"ab c #00ff00\", \"ab\"";
const char* const kBroken = "\"2 2 1 1\", \". c #123456\", \"..\"";  // a row short

TEST_F(ResourcesTest, XpmImages)
{
    backend::IconImage img;
    ASSERT_TRUE(user::ParseXpm(kIcon16, img));
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 2);
    // Read row by row from the top: ". x" gives red and transparent, its third character being
    // ignored, and "x." gives black and red. None becomes 0, while named and hex colours get an
    // alpha of FF.
    EXPECT_EQ(img.argb, (std::vector<uint32_t>{0xFFFF0000u, 0x00000000u, 0xFF000000u, 0xFFFF0000u}));
    ASSERT_TRUE(user::ParseXpm(kIcon4, img));
    EXPECT_EQ(img.argb, std::vector<uint32_t>{0xFF00FF00u});
    // After the short row and the empty text: a width of 0, a colour of two hex digits, a pixel
    // whose key is not in the colour table, a colour with an s entry but no c entry, a width of
    // 9999, and a string that is never closed.
    const char* bad[] = {kBroken, "", "\"0 1 1 1\"", "\"1 1 1 1\", \". c #12\", \".\"", "\"1 1 1 1\", \". c #123456\", \"x\"",
                         "\"1 1 1 1\", \". s name\", \".\"", "\"9999 1 1 1\"", "\"1 1 1 1\", \". c #123456\", \"."};
    for (size_t i = 0; i < std::size(bad); i++) EXPECT_FALSE(user::ParseXpm(bad[i], img)) << "row " << i;
    EXPECT_FALSE(user::ParseXpm(nullptr, img));
}

TEST_F(ResourcesTest, LoadIconAndLoadString)
{
    // The broken image stands between the good ones, so the loader must go on after a failure to
    // reach the 2 x 2 image at the end.
    static const char* const images[] = {kIcon4, kBroken, kIcon16};
    static const IconResource icons[] = {{128, nullptr, images, 3}};
    static const StringResource strings[] = {{57344, "Vistrane"}, {7, ""}};
    static const ModuleResources resources = {nullptr, 0, icons, 1, strings, 2};
    const ModuleResources* old = RegisterModuleResources(&resources);
    HINSTANCE inst = GetModuleHandle(nullptr);

    HICON icon = LoadIcon(inst, MAKEINTRESOURCE(128));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(inst, MAKEINTRESOURCE(128)), icon);
    const backend::IconImage* largest = user::IconImageOf(icon);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest->width, 2) << "the largest image that parses";
    EXPECT_EQ(LoadIcon(inst, MAKEINTRESOURCE(129)), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(128)), nullptr);

    struct Row {
        UINT id;
        int size;
        int result;
        const char* text;
    };
    // The size counts the terminating zero: 4 leaves room for "Vis" and returns 3, and 1 leaves
    // room for the zero alone. An empty string (7) and an unknown id (99) give the same answer, 0
    // and "".
    const Row rows[] = {{57344, 64, 8, "Vistrane"}, {57344, 4, 3, "Vis"}, {57344, 1, 0, ""}, {7, 10, 0, ""}, {99, 10, 0, ""}};
    for (size_t i = 0; i < std::size(rows); i++) {
        char buffer[64];
        // Filled with a nonzero byte, so that a missing terminator shows in the comparison of the
        // text.
        std::memset(buffer, 0x5A, sizeof buffer);  // poison
        EXPECT_EQ(LoadString(inst, rows[i].id, buffer, rows[i].size), rows[i].result) << "row " << i;
        EXPECT_STREQ(buffer, rows[i].text) << "row " << i;
    }
    // With a size of 0 not even the terminator may be written.
    char untouched = 'q';
    EXPECT_EQ(LoadString(inst, 57344, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'q');
    // Puts back the table that was registered before.
    RegisterModuleResources(old);
}

}  // namespace
}  // namespace vistrane_test
