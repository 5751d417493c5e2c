#pragma once
// What the coloration options dialog computes about settings without its window: the
// percentages it shows for the 0..255 values a coloration stores (densities and the ink
// limit), the "Setups" entry that matches a coloration, and the name a new saved setting
// gets.

#include <cstdint>
#include <string>

class NColoration;
class NColorationSettingsFolder;

// round(percent x 255 / 100) and round(stored x 100 / 255), halves away from zero; the
// percentages are not held to 100 (900 % of an ink limit stores 2295).
int32_t PercentToStoredValue(double percent);
int32_t StoredValueToPercent(int32_t stored);

// The "Setups" popup: 0 the default settings, 1 a separator, 2 the coloration's own; with
// saved settings a separator at 3 and their names from 4 on; then a separator and the
// new-setting entry.
int32_t FirstSavedSettingsEntry(int32_t savedCount);
// 4 + i for the last saved record i equal to the coloration, else 0 when the default
// settings equal it, else 2.
int32_t FindSettingsIndex(const NColorationSettingsFolder& folder, const NColoration& coloration);
// The name itself when no saved record has it (letter case aside), else the name followed
// by "-" and the first counter from 1 that no record has.
std::string UniqueSettingsName(const NColorationSettingsFolder& folder, const std::string& name);
