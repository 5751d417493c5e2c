#pragma once
// The ink coverage plug-in's names: its display name and version, its preference keys and
// the numbers of its texts.

#include <cstdint>

inline constexpr const char* kInkovarProductName = "Cv Inkovar";
inline constexpr const char* kInkovarVersionText = "8.5";
inline constexpr const char* kInkovarExportModeKey = "Interface.ExportMode";
inline constexpr const char* kInkovarDialogPositionKey = "Interface.DialogPosition";

namespace inkovar_keys {
inline constexpr int32_t kNot8Bits = 16000;
inline constexpr int32_t kIndexedColor = 16001;
inline constexpr int32_t kTextFile = 16091;
inline constexpr int32_t kXmlFile = 16092;
inline constexpr int32_t kChannelTitle = 16101;
inline constexpr int32_t kAmountTitle = 16102;
inline constexpr int32_t kCoverageTitle = 16103;
} // namespace inkovar_keys
