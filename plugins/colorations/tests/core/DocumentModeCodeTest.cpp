// The mode code of every mode class, the refused 16-bit and float classes, and a class
// the table does not know keeping the helper's code.
#include "plugins/colorations/core/DocumentModeCode.h"

#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentModeCode, EveryClassOfTheTable)
{
    const struct
    {
        const char* modeClass;
        int32_t code;
    } cases[] = {
        {"Btmp", 0},
        {"Grys", 1},
        {"Gryc", 1},
        {"Indl", 2},
        {"RGBC", 3},
        {"ECMY", 4},
        {"HSLC", 5},
        {"HSBl", 6},
        {"Mlth", 7},
        {"LbCl", 9},
        {"CMSF", kRefusedModeClass},
        {"GryX", kRefusedModeClass},
        {"LbCF", kRefusedModeClass},
        {"RGBF", kRefusedModeClass},
        {"Dtn ", 42},
        {"rgbc", 42},
    };
    for (const auto& c : cases) {
        const uint32_t modeClass =
            (uint32_t(uint8_t(c.modeClass[0])) << 24) | (uint32_t(uint8_t(c.modeClass[1])) << 16) |
            (uint32_t(uint8_t(c.modeClass[2])) << 8) | uint32_t(uint8_t(c.modeClass[3]));
        EXPECT_EQ(DocumentModeCode(int32_t(modeClass), 42), c.code) << c.modeClass;
    }
}

} // namespace
