// The texts of the sheet's page set-up: the shown area, scales, and the result's profile.
#include "plugins/colorations/dialogs/MulticolorationSheetTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SheetTexts, AreasRoundToThousandthsThenShowHundredths)
{
    struct Case
    {
        double w, h;
        const char* text;
    };
    // Each side is rounded twice: 66.66666 becomes 66.667 and then 66.67, while 0.0004 is already
    // 0.000 after the first step. A side that is not a number shows as 0.00 and leaves the other
    // side alone.
    const Case cases[] = {
        {210, 297, "210.00 x 297.00 mm"},
        {66.66666, 47.5, "66.67 x 47.50 mm"},
        // 0.0049 is 0.005 at three decimals, which shows as 0.01 (0.00 written directly).
        {0.0049, 0.0004, "0.01 x 0.00 mm"},
        {std::nan(""), 1, "0.00 x 1.00 mm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SheetAreaText(c.w, c.h), c.text) << c.w << " x " << c.h;
}

TEST(SheetTexts, ScalesAreWholePercentsWithTheFractionCut)
{
    struct Case
    {
        double scale;
        const char* text;
    };
    // The fraction is dropped, so 0.999 gives 99 and 1/6 gives 16. In doubles 0.29 x 100 falls
    // just below 29 and 9.95 x 100 just below 995, so a bare cut would show 28 and 994. Infinity
    // and 1e300 have no usable whole percent and show as 0%.
    const Case cases[] = {{1, "100%"},
                          {0.999, "99%"},
                          {1.0 / 6, "16%"},
                          {0.29, "29%"},
                          {9.95, "995%"},
                          {0, "0%"},
                          {std::numeric_limits<double>::infinity(), "0%"},
                          {1e300, "0%"}};
    for (const Case& c : cases)
        EXPECT_EQ(SheetScaleText(c.scale), c.text) << c.scale;
}

TEST(SheetTexts, TheProfileTextNamesTheModeAndItsProfile)
{
    struct Case
    {
        int32_t mode;
        const char* name;
        const char* profile;
        const char* text;
    };
    // An empty profile name brings in the fallback, except for Gray, which then shows its mode
    // name alone. An empty mode name gives an empty text even when a profile is named.
    const Case cases[] = {
        {3, "RGB", "sRGB IEC61966-2.1", "RGB - sRGB IEC61966-2.1"},
        {3, "RGB", "", "RGB - Perfil de trabajo (Generic RGB)"},
        {4, "CMYK", "", "CMYK - Perfil de trabajo (Generic CMYK)"},
        {9, "Lab", "", "Lab - Perfil de trabajo (Generic Lab)"},
        {7, "Multicanal", "", "Multicanal - Perfil de trabajo (Generic RGB)"},
        {1, "Gray", "", "Gray"},
        {1, "Gray", "Dot Gain 20%", "Gray - Dot Gain 20%"},
        {-1, "", "sRGB", ""},
    };
    for (const Case& c : cases) {
        // The fallback is chosen by the space the mode maps to, so Multicanal (7) ends up with the
        // RGB one.
        const int32_t space = SheetDefaultProfileSpace(c.mode);
        const char* fallback = space == 0   ? "Generic RGB"
                               : space == 2 ? "Generic CMYK"
                               : space == 3 ? "Generic Lab"
                                            : "";
        EXPECT_EQ(SheetProfileText(c.mode, c.name, c.profile, fallback), c.text) << c.mode;
    }
}

} // namespace
