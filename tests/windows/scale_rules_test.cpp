// The display scale's arithmetic on Windows: the scale of a monitor's DPI,
// VISTRANE_SCALE's accepted values, and device coordinates in logical
// pixels, also on monitors left of and above the primary.
#include "platform/win32/scale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace w16;

TEST(ScaleRules, TheScaleOfADpiIsItsNearestMultipleOf96)
{
    const struct {
        unsigned dpi;
        int scale;
    } rows[] = {
        {0, 1},   {72, 1},  {96, 1},   {120, 1},  {143, 1}, {144, 2}, {168, 2},
        {192, 2}, {239, 2}, {240, 3},  {288, 3},  {384, 4}, {768, 8}, {2000, 8},
    };
    for (size_t i = 0; i < std::size(rows); i++)
        EXPECT_EQ(scale::ForDpi(rows[i].dpi), rows[i].scale) << "row " << i << ": " << rows[i].dpi << " dpi";
}

TEST(ScaleRules, OnlyAWholeNumberFrom1To8Overrides)
{
    const struct {
        const char* text;
        int scale;
    } rows[] = {
        {"1", 1}, {"3", 3}, {"8", 8}, {nullptr, 0}, {"", 0}, {"0", 0}, {"9", 0},
        {"12", 0}, {"02", 0}, {" 2", 0}, {"2 ", 0}, {"2x", 0}, {"-2", 0}, {"two", 0},
    };
    for (size_t i = 0; i < std::size(rows); i++)
        EXPECT_EQ(scale::FromSetting(rows[i].text), rows[i].scale)
            << "row " << i << ": \"" << (rows[i].text ? rows[i].text : "(unset)") << "\"";
}

TEST(ScaleRules, DevicePixelsFallIntoTheLogicalPixelThatHoldsThem)
{
    // At scale 3 the logical pixel -1 is the device pixels -3 .. -1, and 0
    // is 0 .. 2: a monitor left of the primary keeps whole blocks too.
    const struct {
        int device, scale, logical, end;
    } rows[] = {
        {0, 1, 0, 0},    {-5, 1, -5, -5}, {0, 3, 0, 0},   {2, 3, 0, 1},   {3, 3, 1, 1},
        {-1, 3, -1, 0},  {-3, 3, -1, -1}, {-4, 3, -2, -1}, {1023, 3, 341, 341}, {1024, 3, 341, 342},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        EXPECT_EQ(scale::ToLogical(rows[i].device, rows[i].scale), rows[i].logical) << "row " << i;
        EXPECT_EQ(scale::ToLogicalEnd(rows[i].device, rows[i].scale), rows[i].end) << "row " << i;
    }
}

}  // namespace
