#pragma once
// Reading and setting a coloration item's colour and gradient in the forms dialogs,
// panes and layer stages work with: four floats or four bytes in the host's pixel
// convention (0..255 or 0..1 a component; for CMYK 255, or 1.0, is no ink, so CMYK is
// inverted on its way into and out of a record), 8-bit Lab, an NColor, a gradient copy
// or a 256-entry preview table followed by its key mask. Colour modes are the host's
// colour-service codes: 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 grayscale, 5 HSL.
//
// Opacity: the item's own "Opacity" (0..255; an item without one counts as 0). The
// colour readers take level round((levels - 1) x (255 - opacity) / 255), halves away
// from zero, when asked to honour it (255: level 0, full colour; 0: the last level,
// paper), else level 0; the gradient readers scale a copy by opacity / 255.

#include <cstdint>
#include <string>

class NColor;
class NColoration;
class NColorationItem;
class NGradient;
class NProfile;
struct InkLevelTable;

// round(percent x 255 / 100), halves away from zero.
int PercentToByte(int percent);
// A document channel's colour (four int16 components by mode) as bytes: mode 1 or 5
// hue round(h x 255 / 359) then two percentages; mode 2 four percentages inverted; mode
// 3 the L percentage, then a + 128 and b + 128; mode 4 the first value's low byte; mode
// 0 or 6 the low bytes of three values; modes 7 and above write nothing.
void ChannelColorToBytes(const int16_t color[4], uint8_t bytes[4], int16_t mode);

// The gradient level the colour readers take (see above).
uint32_t ColorationItemOpacityLevel(const NColorationItem& item, bool withOpacity);
// With a coloration: its ink setting names a scheme and the item has ink levels;
// without: the item has ink levels.
bool ColorationItemUsesInkLevels(NColoration* coloration, const NColorationItem& item);

// Colour at the opacity level (or level 0): mode of the gradient, components (CMYK
// inverted), the gradient's profile name (empty when none), the ink flag.
void GetColorationItemColorFloat(NColoration* coloration, NColorationItem& item, float color[4],
                                 int16_t& mode, std::string& profileName, bool& usesInks, bool withOpacity);
// The same through ColorFloatToBytes in the returned mode.
void GetColorationItemColorBytes(NColoration* coloration, NColorationItem& item, uint8_t color[4],
                                 int16_t& mode, std::string& profileName, bool& usesInks, bool withOpacity);
// As above; the profile name becomes the second coloration's profile name when that
// profile preserves colours and its mode is the returned mode. second may be null.
void GetColorationItemColorFloatEx(NColoration* coloration, NColoration* second, NColorationItem& item,
                                   float color[4], int16_t& mode, std::string& profileName, bool& usesInks,
                                   bool withOpacity);
void GetColorationItemColorBytesEx(NColoration* coloration, NColoration* second, NColorationItem& item,
                                   uint8_t color[4], int16_t& mode, std::string& profileName, bool& usesInks,
                                   bool withOpacity);
// As GetColorationItemColorFloat; the profile name becomes the other coloration's
// profile name when that one is set and of the returned mode (whether or not it
// preserves colours). other may be null.
void GetColorationItemColorFloatForProfile(NColoration* coloration, NColorationItem& item, NColoration* other,
                                           float color[4], int16_t& mode, std::string& profileName,
                                           bool& usesInks, bool withOpacity);
// The colour in Lab: as 8-bit values (L x 255 / 100, a + 128, b + 128), or as a colour.
void GetColorationItemLabBytes(NColorationItem& item, uint8_t lab[3], bool withOpacity);
void GetColorationItemLabColor(NColorationItem& item, NColor& out, bool withOpacity);
// The colour in its own space; returns the ink flag.
bool GetColorationItemColor(NColoration* coloration, NColorationItem& item, NColor& out, bool& usesInks,
                            bool withOpacity);
// A copy of the gradient (scaled by opacity / 255 when asked, without owner); returns
// the ink flag.
bool GetColorationItemGradient(NColoration* coloration, NColorationItem& item, NGradient& out, bool& usesInks,
                               bool withOpacity);
// The preview table (1024 bytes or floats, then the 256-byte key mask) of the gradient
// or its opacity-scaled copy, with the gradient's mode and profile name; returns the
// ink flag.
bool GetColorationItemPreviewTable8(NColoration* coloration, NColorationItem& item, uint8_t* table,
                                    int16_t& mode, std::string& profileName, bool& usesInks,
                                    bool withOpacity);
bool GetColorationItemPreviewTableFloat(NColoration* coloration, NColorationItem& item, float* table,
                                        int16_t& mode, std::string& profileName, bool& usesInks,
                                        bool withOpacity);

// The gradient becomes the two-key ramp from the colour (the mode's space, CMYK
// inverted, the named profile when the name is not empty) to the space's paper, with
// the key and lock flags; 8 or 32 bits; the item's ink levels are cleared. The profile
// name is taken by value, so it is released on every path.
void SetColorationItemColorBytes(NColorationItem& item, const uint8_t color[4], int16_t mode,
                                 std::string profileName, bool keyFlag, bool lockFlag);
void SetColorationItemColorFloat(NColorationItem& item, const float color[4], int16_t mode,
                                 std::string profileName, bool keyFlag, bool lockFlag);
void SetColorationItemColor(NColorationItem& item, const NColor& color, bool keyFlag, bool lockFlag);
// The gradient becomes a copy (the item its owner); the ink levels are cleared.
void SetColorationItemGradient(NColorationItem& item, const NGradient& gradient);
// The gradient through that one profile record, then marked profile-locked; the
// conversion's result.
int ConvertItemGradientThroughProfile(NColorationItem& item, NProfile& profile, int intent);
// The gradient converted to the profile of the record (opened by its name) with the
// intent, then marked as using its profile; the conversion's result. A record without a
// profile name leaves the gradient as it is (0).
int ConvertItemGradientToProfile(NColorationItem& item, NProfile& profile, int intent);
// Every ink's level scaled by an opacity of 0..255: (level x opacity + 255) / 256, so 255
// keeps a level and 0 leaves at most 0.
void ScaleInkLevelsByOpacity(InkLevelTable& levels, int opacity);

// The name of the gradient's profile without opening a named one; empty when none.
std::string GradientProfileName(NGradient& gradient);
// The colour of host bytes in a mode (CMYK inverted into the record's convention).
NColor ColorFromHostBytes(const uint8_t bytes[4], int16_t mode);
