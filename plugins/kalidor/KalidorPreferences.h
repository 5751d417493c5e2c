#pragma once
// The plug-in's keys in its preferences file ("Cv Kalidor.xprf"), their defaults and the
// mapping between the stored default filter kind and the preferences dialog's popup.
// A key that is absent or unreadable reads as its default.

#include <cstdint>
#include <string>

namespace kalidor_prefs {

// Dialog positions: four integers under the key followed by ".top", ".left", ".bottom"
// and ".right".
inline constexpr const char* kAutomaticPosition = "Interface.Automatic.PositionDLOG";
inline constexpr const char* kContrastPosition = "Interface.Contrast.PositionDLOG";
inline constexpr const char* kExportPosition = "Interface.Export.PositionDLOG";
inline constexpr const char* kPreferencesPosition = "Interface.Preferences.PositionDLOG";

inline constexpr const char* kDefaultFilter = "Default.Filter";
inline constexpr const char* kDrawTileEnable = "Interface.DrawTileEnable";
inline constexpr const char* kDropperSize = "Dropper.Size";
inline constexpr const char* kProductionCurvePath = "Production.Curve.Path";
inline constexpr const char* kOriginalPreviewMode = "Interface.OriginalPreviewMode";
inline constexpr const char* kSeparationPreviewMode = "Interface.SeparationPreviewMode";
inline constexpr const char* kPickerType = "ColorPicker.PickerType";

// Filter kinds of a new separation item: 9 (and anything up to 10) none, 11 to 19 the
// filter kinds of the popup's entries 2 to 10.
inline constexpr int32_t kFilterNone = 9;
inline constexpr int32_t kFilterFirst = 11;
inline constexpr int32_t kFilterLast = 19;

inline constexpr int32_t kDefaultFilterDefault = 11;
inline constexpr int32_t kDropperSizeDefault = 1;
inline constexpr int32_t kOriginalPreviewModeDefault = 0;
inline constexpr int32_t kSeparationPreviewModeDefault = 4;
inline constexpr int32_t kPickerTypeDefault = 0;

// The popup entry of a stored filter kind: "none" (0) for anything outside 11 to 19,
// so a value the popup has no entry for never selects a missing one.
int32_t FilterPopupIndex(int32_t filterKind);
// The filter kind of a popup entry (index + 9).
int32_t FilterKindOfPopupIndex(int32_t index);

int32_t GetDefaultFilter();
bool GetDrawTileEnable();
int32_t GetDropperSize();
std::string GetProductionCurvePath();
int32_t GetOriginalPreviewMode();
int32_t GetSeparationPreviewMode();
int32_t GetPickerType();

} // namespace kalidor_prefs
