// The coloration options' settings arithmetic: percentages and stored values, the
// "Setups" entry that matches a coloration, and unique names for new saved settings.
#include "plugins/colorations/dialogs/ColorationOptionsSettings.h"

#include "libs/color/NColoration.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The scale is 255 per 100 percent. 50 percent is 127.5 and becomes 128, -50 is -127.5 and becomes
// -128, and 0.2 is 0.51 and becomes 1, while 0.1 is 0.255 and drops to 0. Values are not clamped:
// 900 percent gives 2295 and a negative percentage stays negative.
TEST(ColorationOptionsSettings, PercentagesAndStoredValuesRoundHalvesAwayFromZero)
{
    struct Case
    {
        double percent;
        int32_t stored;
    } toStored[] = {{50, 128}, {900, 2295}, {0, 0}, {100, 255}, {0.1, 0}, {0.2, 1}, {-50, -128}};
    for (const Case& c : toStored)
        EXPECT_EQ(PercentToStoredValue(c.percent), c.stored) << c.percent;
    // The way back gives whole percentages, so it can lose detail: 127 is 49.8 percent and shows
    // as 50, just as 128 does, and 1 is 0.39 percent and shows as 0.
    struct Back
    {
        int32_t stored;
        int32_t percent;
    } toPercent[] = {{128, 50}, {255, 100}, {0, 0}, {2295, 900}, {127, 50}, {1, 0}, {3, 1}};
    for (const Back& c : toPercent)
        EXPECT_EQ(StoredValueToPercent(c.stored), c.percent) << c.stored;
}

// A null density leaves the key out of the record altogether, which is not the same as storing an
// empty text.
NColorationSettings* Saved(const char* name, const char* density)
{
    auto* record = new NColorationSettings(0, nullptr);
    record->SetCString("Name", name);
    if (density)
        record->SetCString("SupportDensity", density);
    return record;
}

TEST(ColorationOptionsSettings, TheLastEqualSavedRecordThenTheDefaultThenItsOwn)
{
    NColorationSettingsFolder folder;
    NColoration coloration(0, nullptr);
    // The first saved entry moves with the folder: 2 when it is empty, 4 once it holds three
    // records. Callers therefore have to ask for it instead of adding a fixed offset.
    EXPECT_EQ(FirstSavedSettingsEntry(folder.GetCount()), 2);
    EXPECT_EQ(FindSettingsIndex(folder, coloration), 0) << "the default settings equal a new coloration";

    coloration.SetCString("SupportDensity", "77");
    // "77" equals neither the default nor a saved record, so the answer is the coloration's own
    // entry.
    EXPECT_EQ(FindSettingsIndex(folder, coloration), 2);

    folder.Add(Saved("Blue", "77"));
    folder.Add(Saved("Green", "12"));
    folder.Add(Saved("Navy", "77"));
    EXPECT_EQ(FirstSavedSettingsEntry(folder.GetCount()), 4);
    // "Blue" (offset 0) and "Navy" (offset 2) both hold "77", and the later one wins: 4 + 2 = 6.
    // Their names do not stop them from matching an unnamed coloration.
    EXPECT_EQ(FindSettingsIndex(folder, coloration), 4 + 2) << "the last of the two equal records";
    coloration.SetCString("SupportDensity", "12");
    EXPECT_EQ(FindSettingsIndex(folder, coloration), 4 + 1);
}

TEST(ColorationOptionsSettings, NewNamesAreMadeUniqueWithoutRegardToCase)
{
    NColorationSettingsFolder folder;
    EXPECT_EQ(UniqueSettingsName(folder, "Blue"), "Blue");
    folder.Add(Saved("BLUE", nullptr));
    EXPECT_EQ(UniqueSettingsName(folder, "Blue"), "Blue-1");
    folder.Add(Saved("blue-1", nullptr));
    EXPECT_EQ(UniqueSettingsName(folder, "Blue"), "Blue-2");
    EXPECT_EQ(UniqueSettingsName(folder, "Red"), "Red");
    // The number goes after the whole requested name. "Blue-1" clashes with the saved "blue-1",
    // and its own ending is not counted up to "Blue-2".
    EXPECT_EQ(UniqueSettingsName(folder, "Blue-1"), "Blue-1-1");
}

} // namespace
