#pragma once
// The texts the multicoloration page set-up shows about its sheet: the size of the part
// of the design a cell shows, a scale in percent, and the colour mode and profile of the
// result.

#include <cstdint>
#include <string>

// The modes of the result that have a name and a default profile here.
inline constexpr int32_t kSheetModeRGB = 3;
inline constexpr int32_t kSheetModeCMYK = 4;
inline constexpr int32_t kSheetModeMultichannel = 7;
inline constexpr int32_t kSheetModeLab = 9;
// The mode names are the strings kSheetModeNames + mode.
inline constexpr int32_t kSheetModeNames = 17065;

// "W x H mm": each length rounded to three decimals, then written with two.
std::string SheetAreaText(double widthMm, double heightMm);
// The scale in percent as a whole number, the fraction cut off, and "%". A scale a hair
// below a whole percent by binary rounding (0.29 × 100) still shows that percent.
std::string SheetScaleText(double scale);
// The colour space whose default profile a mode uses: 0 RGB (RGB and multichannel),
// 2 CMYK, 3 Lab; -1 for the other modes.
int32_t SheetDefaultProfileSpace(int32_t mode);
// The result's mode and profile: empty without a source (mode -1); the mode's name, " - "
// and the profile name, or for an empty name "Perfil de trabajo (" the default profile of
// the mode ")". The modes without a default profile show their name alone, with the
// profile only when it has a name.
std::string SheetProfileText(int32_t mode, const std::string& modeName, const std::string& profileName,
                             const std::string& defaultProfileName);
