// The preferences: defaults of absent keys and the default-filter popup.
#include "framework/cms/CStPrefFileXML.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/tests/KalidorTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace kalidor_prefs;

TEST(KalidorPreferences, FilterPopupIndex)
{
    // Stored kind -> popup entry; kinds the popup has no entry for show "none".
    const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {5, 0},   {9, 0},  {10, 0}, {11, 2},
                                                 {15, 6}, {19, 10}, {20, 0}, {300, 0}};
    for (const auto& [kind, index] : cases)
        EXPECT_EQ(FilterPopupIndex(kind), index) << kind;
    EXPECT_EQ(FilterKindOfPopupIndex(0), kFilterNone) << "choosing none stores 9";
    EXPECT_EQ(FilterKindOfPopupIndex(10), 19);
}

TEST(KalidorPreferences, DefaultsOfAbsentKeysAndStoredValues)
{
    const std::string path = kalidortest::ConfigHome() + "/prefs-test.xprf";
    std::filesystem::remove(path);
    CStPrefFileXML file{NPath(path)};
    EXPECT_EQ(GetDefaultFilter(), 11);
    EXPECT_FALSE(GetDrawTileEnable());
    EXPECT_EQ(GetDropperSize(), 1);
    EXPECT_EQ(GetProductionCurvePath(), "");
    EXPECT_EQ(GetOriginalPreviewMode(), 0);
    EXPECT_EQ(GetSeparationPreviewMode(), 4);
    EXPECT_EQ(GetPickerType(), 0);
    PrefSetULong(kDefaultFilter, 9);
    PrefSetBoolean(kDrawTileEnable, 1);
    PrefSetText(kProductionCurvePath, "/curves/press.amp");
    EXPECT_EQ(GetDefaultFilter(), 9);
    EXPECT_TRUE(GetDrawTileEnable());
    EXPECT_EQ(GetProductionCurvePath(), "/curves/press.amp");
}

} // namespace
