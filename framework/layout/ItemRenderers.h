#pragma once
// The drawing work of the colour and gradient items: colour chips with a contrast
// border and a marker for marked rows, the composition text of a colour (a label and a
// value per channel, across or down), and the writing of a colour into document pixels.
// Plain functions: the items hand them their settings.
//
// Colour spaces: 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 gray, 5 HSL, 6 XYZ; composition types
// add -1 (the colour's own space) and -2 (the colour's ink levels). Colours go through
// the process-wide converter and drawer (ColorConversion.h, ColorDrawing.h); without a
// converter nothing is converted, without a drawer no swatch appears.

#include "libs/geometric/GridRecords.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/NRGBColor.h"

#include <cstdint>
#include <string>
#include <vector>

class NDrawer;

// A colour item's display conversion. The target space 255 means none.
struct ItemConversion
{
    uint8_t targetSpace = 255;
    std::string profile;       // the target profile
    uint8_t alreadyTarget = 0; // the colour is in the target space already
    int32_t intent = -1;       // -1 the default intent of the pair
    uint8_t blackPoint = 255;  // tri-state as a byte: 255 the colour settings' value

    bool IsSet() const { return targetSpace != 255; }
};

// A colour item's proofing, handed to the conversions of the chip.
struct ItemProofing
{
    std::string profile;
    int16_t value = -1; // the proofing intent, -1 the default
    uint8_t byte = 255; // gamut warning, tri-state as a byte
    uint8_t flagA = 0;  // paper white
    uint8_t flagB = 0;  // black ink
    uint8_t enabled = 0;
    uint8_t flagC = 0;
    uint8_t gamut[3] = {255, 0, 0}; // gamut warning colour (RGB)
};

// The key (background) colour that chips are compared with: 8-bit Lab in the first
// three bytes. All zeros until set.
void SetLayoutKeyColor(const uint8_t color[4]);
void ClearLayoutKeyColor();
void GetLayoutKeyColor(uint8_t color[4]);

// White when flag is 0, black when it is 0xFF, nothing otherwise.
void ItemFillRectBW(NDrawer* drawer, const Rect16& rect, uint8_t flag);
// The UTF-8 text with its top-left corner at (v, h).
void ItemDrawText(NDrawer* drawer, int32_t v, int32_t h, const char* text, const char* fontName, int16_t size,
                  uint8_t style, const NRGBColor& color);
// A swatch through the global drawer on the drawer's context (the drawer's origin
// holds there too).
void StDrawColorRect(NDrawer* drawer, const uint8_t color[4], int16_t space, const Rect16& rect,
                     const char* profile);
// A swatch of a colour converted for display: the converted colour in its space and
// profile (the original and its profile name the source).
void StDrawColorRectWithProfile(NDrawer* drawer, const uint8_t color[4], int16_t space,
                                const uint8_t converted[4], int16_t convertedSpace, const Rect16& rect,
                                const char* sourceProfile, const char* targetProfile);

// The contrast border of a chip: flags 1 (left strip) and 2 (top strip, which
// replaces the left one), or 0 when no border is drawn. borderColor gets black on a
// light chip and white on a dark one (space 0).
int16_t ItemContrastBorder(const Rect16& rect, const uint8_t color[4], int16_t space, int32_t leftWidth,
                           int32_t topWidth, int32_t threshold, uint8_t borderColor[4], int16_t& borderSpace,
                           Rect16& strip, const char* profile);

void ItemColorChip(NDrawer* drawer, const Rect16& rect, const uint8_t color[4], int16_t space,
                   int32_t leftWidth, int32_t topWidth, int32_t threshold, bool marked, const char* profile,
                   const ItemConversion& conversion, const ItemProofing* proofing, bool toLab);

// The font of a composition text.
struct ItemTextStyle
{
    std::string fontName;
    int16_t size = 10; // pixels
    uint8_t style = 0;
    NRGBColor color{};
};

// Ink levels of a multichannel colour: names and a level (0..255) per channel, and a
// tint w applied to every level as ((255 - w) x level + 255) >> 8.
struct ItemMultichannel
{
    std::vector<std::string> names;
    std::vector<uint8_t> levels;
    uint8_t tint = 0;
};

// One text a composition drew, where it drew it (top-left corner) and in which style.
struct ItemTextRun
{
    std::string text;
    int32_t v = 0;
    int32_t h = 0;
    uint8_t style = 0;
};

// What a composition shows; the two text routines fill it and ItemCompositionLayout
// places it.
struct ItemComposition
{
    int16_t type = 0; // the space shown, or -2
    std::vector<std::string> labels;
    std::vector<std::string> values;
    std::vector<std::string> suffixes;
    int32_t columnWidth = 0;
};

struct ItemCompositionSettings
{
    int16_t type = -1;     // composition type
    std::string separator; // at most 31 bytes; empty: two spaces
    bool showLabels = true;
    int16_t precision = 1;
    bool percent = false;    // multichannel levels in percent
    bool showAll = false;    // multichannel channels at level 0 too
    int16_t arrangement = 1; // 1 across, 2 down
};

// The composition text of a float colour at (v, h). runs, when given, receives every
// text drawn.
void ItemCompositionTextFloat(NDrawer* drawer, int32_t v, int32_t h, const float color[4], int16_t space,
                              const ItemCompositionSettings& settings, const ItemTextStyle& font,
                              const char* profile, const ItemConversion& conversion,
                              const ItemMultichannel* inks, std::vector<ItemTextRun>* runs = nullptr);
// The same for an 8-bit colour, with integer values.
void ItemCompositionText8(NDrawer* drawer, int32_t v, int32_t h, const uint8_t color[4], int16_t space,
                          const ItemCompositionSettings& settings, const ItemTextStyle& font,
                          const char* profile, const ItemConversion& conversion, const ItemMultichannel* inks,
                          std::vector<ItemTextRun>* runs = nullptr);
void ItemCompositionLayout(NDrawer* drawer, int32_t v, int32_t h, const ItemComposition& composition,
                           const std::string& separator, int16_t arrangement, const ItemTextStyle& font,
                           std::vector<ItemTextRun>* runs);
// One pair: the label in bold at the start, the value with its suffix right-aligned
// to start + width, the separator (when not empty) at start + width.
void ItemCompositionPair(NDrawer* drawer, int32_t v, int32_t h, int32_t width, const std::string& label,
                         const std::string& value, const std::string& separator, const ItemTextStyle& font,
                         std::vector<ItemTextRun>* runs);

// Writes the colour into the destination's pixels over rect (document pixels) moved by
// (offsetH, offsetV) and clipped to the destination's bounds; the contrast strips are
// left out. Only 8-bit and 16-bit destinations of image modes 1, 3, 4, 5, 6 and 9 are
// written. 0, or the pixel copy's status.
int16_t ItemRenderToImage(const TImageRect& destination, int32_t imageMode, const VRect& rect,
                          int32_t offsetH, int32_t offsetV, const float color[4], int16_t space,
                          int32_t leftWidth, int32_t topWidth, int32_t threshold, const char* profile,
                          const ItemConversion& conversion, const char* destinationProfile);

// The framework space of a host image mode, or -1.
int16_t ImageModeToSpace(int32_t imageMode);
