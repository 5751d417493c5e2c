/*
 * Converts between stored values and percentages, and searches a settings folder for a record
 * equal to a coloration or for a name that is still free. The functions keep no state and read the
 * folder afresh on each call, so an index or a name they return holds only until the folder
 * changes.
 */
#include "plugins/colorations/dialogs/ColorationOptionsSettings.h"

#include "libs/utilities/NString.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"

#include <cmath>
#include <cstdint>

int32_t PercentToStoredValue(double percent)
{
    // 50 % gives 127.5 and is stored as 128; 128 reads back as 50.2 and shows as 50.
    return static_cast<int32_t>(std::lround(percent * 255.0 / 100.0));
}

int32_t StoredValueToPercent(int32_t stored)
{
    return static_cast<int32_t>(std::lround(static_cast<double>(stored) * 100.0 / 255.0));
}

int32_t FirstSavedSettingsEntry(int32_t savedCount)
{
    return savedCount > 0 ? 4 : 2;
}

int32_t FindSettingsIndex(const NColorationSettingsFolder& folder, const NColoration& coloration)
{
    // Going from the end lets the last of several equal records win; an empty folder starts at -1
    // and goes straight to the held settings.
    for (int32_t i = folder.GetCount() - 1; i >= 0; --i)
        if (const NColorationSettings* saved = folder.GetAt(i);
            saved && saved->IsEqualToColoration(coloration))
            return 4 + i;
    const NColorationSettings* held = folder.GetHeldColoration();
    return held && held->IsEqualToColoration(coloration) ? 0 : 2;
}

namespace {

bool NameTaken(const NColorationSettingsFolder& folder, const std::string& name)
{
    const NString wanted(name);
    for (int32_t i = 0; i < folder.GetCount(); ++i) {
        // Declared inside the loop, so no record is compared with the name of the one before it.
        NString saved;
        if (const NColorationSettings* record = folder.GetAt(i);
            record && record->GetString("Name", saved) && saved.CompareNoCase(wanted) == 0)
            return true;
    }
    return false;
}

} // namespace

std::string UniqueSettingsName(const NColorationSettingsFolder& folder, const std::string& name)
{
    if (!NameTaken(folder, name))
        return name;
    // One more counter than there are records always finds a free name.
    for (int32_t counter = 1; counter <= folder.GetCount() + 1; ++counter) {
        const std::string candidate = name + "-" + std::to_string(counter);
        if (!NameTaken(folder, candidate))
            return candidate;
    }
    return name + "-" + std::to_string(folder.GetCount() + 1);
}
