// The toolbars' and the search bar's small text and number rules.
#include "plugins/colorations/browser/ColorLibraryTextRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// An unlisted formula number such as 7 or -1 falls back to the plain "dE" prefix, and a difference
// that is not a number shows a dash.
TEST(LibraryTextRules, DistanceLabelsNameTheFormulaAndKeepTwoDecimals)
{
    struct Case
    {
        int32_t formula;
        double difference;
        const char* label;
    };
    const Case cases[] = {
        {0, 2.345, "dE 2.35 "},
        {1, 0.0, "CMC1 0.00 "},
        {2, 12.5, "CMC2 12.50 "},
        {3, 0.004, "CIEa 0.00 "},
        {4, 100.999, "CIEt 101.00 "},
        {7, 1.0, "dE 1.00 "},
        {-1, 3.0, "dE 3.00 "},
        {0, 1e300, nullptr},
        {0, std::numeric_limits<double>::quiet_NaN(), "dE - "},
    };
    for (const Case& c : cases) {
        const std::string label = ColorDistanceLabel(c.formula, c.difference);
        // A null label marks the row whose digits are too many to spell out: 1e300 has 301 digits
        // before the point, so only the first four characters are compared.
        if (c.label)
            EXPECT_EQ(label, c.label) << c.formula << " " << c.difference;
        else
            EXPECT_EQ(label.substr(0, 4), "dE 1") << "a huge difference is cut, never overflows";
    }
}

TEST(LibraryTextRules, CopyNamesDropTheLastExtensionOnly)
{
    struct Case
    {
        const char* file;
        const char* proposed;
    };
    // A leading dot does not start an extension, so ".vdb" stays whole, and an empty name stays
    // empty without a suffix.
    const Case cases[] = {
        {"Spring.vdb", "Spring (Copia)"},
        {"Spring", "Spring (Copia)"},
        {"My.Lib.vdb", "My.Lib (Copia)"},
        {".vdb", ".vdb (Copia)"},
        {"Oto\xC3\xB1o.vdb", "Oto\xC3\xB1o (Copia)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposeLibraryCopyName(c.file, "Copia"), c.proposed) << c.file;
}

TEST(LibraryTextRules, TheGridPacksRowsLowAndColumnsHigh)
{
    // The first argument fills the upper 16 bits, the second the lower ones: 3 and 2 give
    // 0x00030002, which is 196610.
    EXPECT_EQ(PackLibraryGrid(3, 2), (3 << 16) | 2);
    EXPECT_EQ(PackLibraryGrid(8, 8), 0x00080008);
    EXPECT_EQ(PackLibraryGrid(1, 1), 0x00010001);
    // What the panel unpacks comes back unchanged.
    const auto packed = uint32_t(PackLibraryGrid(5, 7));
    EXPECT_EQ(packed & 0xFFFF, 7u);
    EXPECT_EQ(packed >> 16, 5u);
}

} // namespace
