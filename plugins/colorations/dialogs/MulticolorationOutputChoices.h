#pragma once
// The output choices of the multicoloration page set-up (its output popup and Make):
// a new document in the host, a file on disk, printing, and one entry per RIP setting
// when the RIP monitor is installed. Without a window: the page set-up dialog shows what
// these decide.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int32_t kSheetOutputGenerate = 0;
inline constexpr int32_t kSheetOutputSaveToDisk = 1;
inline constexpr int32_t kSheetOutputPrint = 2;
inline constexpr int32_t kSheetOutputSeparator = 3;
inline constexpr int32_t kSheetOutputFirstRip = 4;

// The RIP entries are offered when the RIP monitor program exists, the host's own output
// is not preferred ("Rodovarerov.DefaultSettings.UsePhotoshop" off) and at least one RIP
// setting is registered.
bool OffersRipEntries(bool monitorProgramExists, bool usePhotoshop, size_t settingCount);
// One RIP entry: the monitor program's name (its file name without extension), " - " and
// the setting's label ("Local settings" and "Presvia settings" have their own).
std::string RipEntryText(const std::string& programName, const std::string& settingName);

// "Coloration.ExportMode" as the popup's entry: "Generate" and "Print" 0, "SaveToDisk" 1,
// the name of an offered RIP setting its entry (4 + its index), anything else 0.
int32_t ExportModeFromPreference(const std::string& text, const std::vector<std::string>& ripSettings);
// The text OK stores: "Generate", "SaveToDisk", or the chosen RIP setting's name.
std::string ExportModePreference(int32_t exportMode, const std::vector<std::string>& ripSettings);

struct SheetOutputInput
{
    int32_t entries = 0;     // entries in the popup (0: nothing changes)
    int32_t outputMode = -1; // the result's colour mode; -1 unknown
    bool multicoloration = false;
    int32_t cells = 1; // samplesH x samplesV
    bool useSelectedColorations = false;
    int32_t profilesCheck = 0; // CheckSheetProfiles: 0 same, 1 mode or profile differ, 2 ink settings differ
    bool namedInkSetting = false; // a selected coloration has an ink setting with a "Name"
    bool hasRipEntries = false;
    int32_t exportMode = 0;
};

struct SheetOutputState
{
    bool changes = false; // false: the popup is left as it is
    bool popupEnabled = false;
    bool makeEnabled = false;
    // Whether entries 0 to 2 are enabled (only when entriesChange).
    bool entriesChange = false;
    std::array<bool, 3> entryEnabled{};
    int32_t exportMode = 0; // the entry selected (only when entriesChange)
};

// The output popup after a change of the sheet: "Imprimir el documento" (entry 2) is never
// enabled; a multichannel sheet, or selected colorations with a named ink setting, can go
// only to a RIP setting; colorations whose ink settings differ across a page make nothing.
SheetOutputState ComputeSheetOutput(const SheetOutputInput& input);

// What CheckSheetProfiles compares of one coloration.
struct SheetColorationProfile
{
    int32_t mode = 0;
    std::string profileName;
    int32_t inkSettingKind = 0;
    std::string inkSettingName;
};

// Over the pages the selected colorations make (successive runs of cellsPerPage): 0 when
// every page's colorations share mode, profile and ink setting, 1 when a mode or profile
// differs on a page, 2 when an ink setting (its kind or its name) does; the largest
// found; 0 for an empty grid.
int32_t CheckSheetProfiles(const std::vector<int32_t>& selected, int32_t cellsPerPage,
                           const std::function<SheetColorationProfile(int32_t coloration)>& profileOf);
