/*
 * Decides, without touching a control, what the output popup enables and selects and how its
 * choice is stored as text. ExportModeFromPreference and ExportModePreference are the two
 * directions between text and entry number, and both need the same list of RIP settings in the
 * same order. CheckSheetProfiles condenses the selected colorations into the number that
 * ComputeSheetOutput reads as profilesCheck.
 */
#include "plugins/colorations/dialogs/MulticolorationOutputChoices.h"

#include "plugins/colorations/core/ColorationsPrefKeys.h"

#include <algorithm>

namespace K = ColorationsKeys;

namespace {

constexpr int32_t kMultichannel = 7;

} // namespace

bool OffersRipEntries(bool monitorProgramExists, bool usePhotoshop, size_t settingCount)
{
    return monitorProgramExists && !usePhotoshop && settingCount > 0;
}

std::string RipEntryText(const std::string& programName, const std::string& settingName)
{
    std::string label = settingName;
    if (settingName == "Local settings")
        label = "Generar documento de fondo";
    else if (settingName == "Presvia settings")
        label = "Generar documento en Presvia";
    return programName + " - " + label;
}

int32_t ExportModeFromPreference(const std::string& text, const std::vector<std::string>& ripSettings)
{
    if (text == K::kExportSaveToDisk)
        return kSheetOutputSaveToDisk;
    if (text == K::kExportGenerate || text == K::kExportPrint)
        return kSheetOutputGenerate;
    // The test for empty text keeps a missing preference from matching a setting without a name.
    // With two settings, the second one's name gives 4 + 1 = 5.
    for (size_t i = 0; i < ripSettings.size(); ++i)
        if (!text.empty() && ripSettings[i] == text)
            return kSheetOutputFirstRip + static_cast<int32_t>(i);
    return kSheetOutputGenerate;
}

std::string ExportModePreference(int32_t exportMode, const std::vector<std::string>& ripSettings)
{
    if (exportMode == kSheetOutputSaveToDisk)
        return K::kExportSaveToDisk;
    // An index past the list falls through to Generate: with two settings, 5 is the last valid
    // entry.
    if (exportMode >= kSheetOutputFirstRip && size_t(exportMode - kSheetOutputFirstRip) < ripSettings.size())
        return ripSettings[size_t(exportMode - kSheetOutputFirstRip)];
    return K::kExportGenerate;
}

SheetOutputState ComputeSheetOutput(const SheetOutputInput& in)
{
    SheetOutputState out;
    if (in.entries <= 0)
        return out;
    out.changes = true;
    if (in.outputMode == -1 ||
        (in.multicoloration && in.cells > 1 && in.useSelectedColorations && in.profilesCheck == 2))
        return out; // the popup and Make disabled, the entries as they were
    out.entriesChange = true;
    out.exportMode = in.exportMode;
    const bool special = in.outputMode == kMultichannel || (in.useSelectedColorations && in.namedInkSetting);
    if (special) {
        out.entryEnabled = {false, false, false};
        if (in.hasRipEntries) {
            // A choice of 0 to 2 moves to the first RIP entry, while a RIP entry already chosen
            // stays. Without RIP entries the popup and Make stay disabled.
            if (out.exportMode < kSheetOutputSeparator)
                out.exportMode = kSheetOutputFirstRip;
            out.popupEnabled = out.makeEnabled = true;
        }
    } else {
        out.entryEnabled = {true, true, false};
        out.popupEnabled = out.makeEnabled = true;
    }
    return out;
}

int32_t CheckSheetProfiles(const std::vector<int32_t>& selected, int32_t cellsPerPage,
                           const std::function<SheetColorationProfile(int32_t coloration)>& profileOf)
{
    if (cellsPerPage <= 0 || !profileOf)
        return 0;
    int32_t worst = 0;
    const size_t page = size_t(cellsPerPage);
    // Comparing with the page's first coloration is enough, as equality carries over. Seven
    // colorations on pages of four give runs 0 to 3 and 4 to 6; a result of 2 ends the search.
    for (size_t first = 0; first < selected.size() && worst < 2; first += page) {
        const SheetColorationProfile a = profileOf(selected[first]);
        for (size_t i = first + 1; i < selected.size() && i < first + page; ++i) {
            const SheetColorationProfile b = profileOf(selected[i]);
            if (b.inkSettingKind != a.inkSettingKind || b.inkSettingName != a.inkSettingName)
                worst = 2;
            else if (b.mode != a.mode || b.profileName != a.profileName)
                worst = std::max(worst, int32_t(1));
        }
    }
    return worst;
}
