/*
 * Draws colour chips, writes a colour's channel values as text, and fills image rectangles with a
 * colour. A colour travels with a space number and a profile name, and both change together when a
 * conversion succeeds. For text, Compose converts the colour and lets a fill callback make the
 * value strings, ItemCompositionLayout places them, and ItemCompositionPair draws and records
 * them. The chip and image paths share ItemContrastBorder, which compares the colour with the key
 * colour kept in this module, so that colour has to be set before they run.
 */
#include "framework/layout/ItemRenderers.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorDrawing.h"
#include "libs/geometric/PixelRects.h"
#include "libs/utilities/gui/NDrawer.h"
#include "platform/base/Utf.h"
#include "platform/cmm/jovCMM.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// ItemContrastBorder compares the first three bytes with 8-bit Lab values, so the key colour must
// be given in Lab. The fourth byte is stored and returned but takes no part in the distance.
std::array<uint8_t, 4> g_keyColor{};

constexpr const char* kGenericLab = "Generic Lab Profile";
constexpr size_t kSeparatorBytes = 31;

// The result points into the string, so the string must outlive any conversion arguments that hold
// it.
const char* OrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

// The arguments keep pointers to the profile strings and to the caller's gamut buffer, so these
// must live until the conversion has run. Without enabled proofing the buffer is neither written
// nor referenced.
ColorConversionArgs MakeArgs(int16_t from, int16_t to, const char* source, const char* destination,
                             const ItemConversion& conversion, const ItemProofing* proofing,
                             uint8_t (&gamut)[4])
{
    ColorConversionArgs args(from, to);
    args.m_sourceProfile = source;
    args.m_destinationProfile = destination;
    args.m_intent = static_cast<int16_t>(conversion.intent);
    args.m_blackPoint = static_cast<int8_t>(conversion.blackPoint);
    if (proofing && proofing->enabled) {
        args.m_proofProfile = OrNull(proofing->profile);
        args.m_proofActive = 1;
        args.m_paperWhite = static_cast<int8_t>(proofing->flagA);
        args.m_blackInk = static_cast<int8_t>(proofing->flagB);
        args.m_gamutWarning = static_cast<int8_t>(proofing->byte);
        // Three bytes come from the proofing settings; the fourth is set to 0 because the buffer
        // arrives uninitialised.
        std::memcpy(gamut, proofing->gamut, 3);
        gamut[3] = 0;
        args.m_gamutColor = gamut;
    }
    return args;
}

int32_t Width(const Rect16& r)
{
    return r.right - r.left;
}

int32_t Height(const Rect16& r)
{
    return r.bottom - r.top;
}

// Precision is held to 0..9 decimals. A value such as -0.04 at one decimal prints as "-0.0" and is
// returned as "0.0", while -0.06 keeps its sign as "-0.1".
std::string Format(double value, int16_t precision)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp<int>(precision, 0, 9), value);
    // A rounded negative zero reads as 0.
    if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1))
        return text + 1;
    return text;
}

std::string FormatInt(long value)
{
    return std::to_string(value);
}

// Hue, saturation and brightness (0..1) from RGB quantised to the given full value, by
// the sector rule.
void RGBToHSBQuantised(double r, double g, double b, double& h, double& s, double& v)
{
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    // Brightness keeps the scale of the input, so callers divide it by 255 or 65535 afterwards.
    // Hue and saturation are ratios and need no such step.
    v = max;
    s = max == 0 ? 0 : d / max;
    h = 0;
    if (s == 0)
        return;
    // The largest channel picks a pair of sectors and the smallest picks one of the two. For (255,
    // 128, 0) red is largest and green is not smallest, so h is 1 - 127/255 = 0.502, which is
    // about 30 degrees after the division by 6. The early return above guarantees that d is not 0.
    if (r == max)
        h = g == min ? 5 + (max - b) / d : 1 - (max - g) / d;
    else if (g == max)
        h = b == min ? 1 + (max - r) / d : 3 - (max - b) / d;
    else
        h = r == min ? 3 + (max - g) / d : 5 - (max - r) / d;
    h /= 6;
    // Pure red has green as a minimum and gives 5 + 1 = 6, a full turn, which has to wrap to 0.
    if (h >= 1)
        h -= 1;
}

// The inputs must lie in 0..1, because the lightness and the upper saturation formula take 1 as
// full scale. Hue comes out as a fraction of a turn.
void RGBToHSLUnit(double r, double g, double b, double& h, double& s, double& l)
{
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    l = (max + min) / 2;
    h = s = 0;
    // A grey leaves here with hue and saturation 0; going on would divide by zero, in the hue for
    // any grey and in the saturation for black and white.
    if (d == 0)
        return;
    s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    // Reds that lean to blue come out negative: (1, 0, 0.5) gives -0.5, which becomes 5.5 and then
    // 330 degrees.
    if (h < 0)
        h += 6;
    h /= 6;
}

// Clamping comes first, so a component outside 0..1 after a conversion lands on 0 or full instead
// of beyond the range.
double Quantise(double unit, double full)
{
    return std::round(std::clamp(unit, 0.0, 1.0) * full);
}

// The row is the space number and the column the channel. A new space needs a row at its own
// index, and Compose refuses types above 6 before they can index past the end. ChannelsOf keeps
// loops off the null entries.
const char* const kLabels[7][4] = {
    {"R:", "G:", "B:", nullptr}, {"H:", "S:", "B:", nullptr},       {"C:", "M:", "Y:", "K:"},
    {"L:", "a:", "b:", nullptr}, {"K:", nullptr, nullptr, nullptr}, {"H:", "S:", "L:", nullptr},
    {"X:", "Y:", "Z:", nullptr},
};

int ChannelsOf(int16_t type)
{
    return type == 2 ? 4 : type == 4 ? 1 : 3;
}

std::string SuffixOf(int16_t type, int channel)
{
    switch (type) {
    case 1:
    case 5:
        // The two bytes are the degree sign in UTF-8, used for the hue; the other channels of
        // these two spaces are percentages.
        return channel == 0 ? "\xC2\xB0" : "%";
    case 2:
    case 4:
        return "%";
    default:
        return "";
    }
}

// The shown channels of a multichannel colour with their levels after the tint.
struct ShownInk
{
    std::string name;
    int level;
};

std::vector<ShownInk> ShownInks(const ItemMultichannel& inks, bool showAll)
{
    std::vector<ShownInk> shown;
    // An ink needs both a name and a level; surplus entries of the longer list are dropped.
    const size_t n = std::min(inks.names.size(), inks.levels.size());
    for (size_t i = 0; i < n; ++i) {
        // The test looks at the level before the tint, so an ink that the tint brings down to 0 is
        // still listed.
        if (!showAll && inks.levels[i] == 0)
            continue;
        // Adding 255 before the shift makes tint 0 exact: level 255 gives 65280 >> 8 = 255. Tint
        // 128 turns level 200 into 25655 >> 8 = 100, and tint 255 gives 0 for any level from 0 to
        // 255.
        const int v = ((255 - inks.tint) * inks.levels[i] + 255) >> 8;
        shown.push_back({inks.names[i], v});
    }
    return shown;
}

int32_t Measure(NDrawer* drawer, const std::string& text)
{
    return drawer->GetStringWidth(text.c_str());
}

// Text widths depend on the selected font, so this has to run before Measure whenever the font or
// the style may have changed.
void SelectFont(NDrawer* drawer, const ItemTextStyle& font, uint8_t style)
{
    drawer->SetFont(font.fontName.empty() ? nullptr : font.fontName.c_str(), style);
    drawer->SetFontSize(font.size);
}

// The column width of a space's pairs, measured in the current font.
int32_t ColumnWidth(NDrawer* drawer, int16_t type, bool labels, int16_t precision, bool integers)
{
    // A sample string stands in for the real values, so the column keeps its width while the
    // colour changes. The sample depends on the space: unlabelled Lab integers are measured as
    // "-128", because a and b can be negative.
    std::string sample;
    if (integers) {
        if (labels)
            sample = type == 0 || type == 6 ? "X: 999" : type == 2 || type == 3 ? "X: 199%" : "X: 999%";
        else
            sample = type == 0 || type == 6 ? "999" : type == 2 ? "199%" : type == 3 ? "-128" : "999%";
        return Measure(drawer, sample);
    }
    if (labels) {
        sample = type == 0 || type == 6 ? "X: 999" : type == 2 || type == 3 ? "X: 199%" : "X: 999%";
        int32_t width = Measure(drawer, sample);
        // The decimals are measured apart: precision 2 adds the width of "," and of "99" to the
        // integer sample.
        if (precision > 0)
            width += Measure(drawer, ",") + Measure(drawer, std::string(static_cast<size_t>(precision), '9'));
        return width;
    }
    sample = type == 0 || type == 6 ? "999,9" : type == 2 ? "199,9%" : type == 3 ? "-199,9" : "999,9%";
    return Measure(drawer, sample);
}

int32_t InkColumnWidth(NDrawer* drawer, const std::vector<ShownInk>& shown, bool labels, bool percent)
{
    // Ink names differ in length, so the widest name with its sample value sets one width for all
    // the columns; without shown inks it is 0.
    int32_t width = 0;
    for (const ShownInk& ink : shown) {
        const std::string sample =
            labels ? ink.name + (percent ? ": 199,9%" : ": 255") : (percent ? "199,9%" : "255");
        width = std::max(width, Measure(drawer, sample));
    }
    return width;
}

ItemComposition InkComposition(NDrawer* drawer, const ItemMultichannel& inks,
                               const ItemCompositionSettings& s, bool oneDecimal)
{
    ItemComposition c;
    // Type -2 marks a list of inks. ItemCompositionLayout reads it to decide whether the last pair
    // is followed by a separator.
    c.type = -2;
    const std::vector<ShownInk> shown = ShownInks(inks, s.showAll);
    for (const ShownInk& ink : shown) {
        c.labels.push_back(s.showLabels ? ink.name + ":" : std::string());
        // oneDecimal forces percentages with one decimal whatever the settings say: level 128
        // becomes "50.2". Otherwise the raw level from 0 to 255 is written.
        if (s.percent || oneDecimal) {
            c.values.push_back(Format(ink.level * 100.0 / 255.0, oneDecimal ? 1 : s.precision));
            c.suffixes.push_back("%");
        } else {
            c.values.push_back(FormatInt(ink.level));
            c.suffixes.push_back("");
        }
    }
    c.columnWidth = InkColumnWidth(drawer, shown, s.showLabels, s.percent || oneDecimal);
    return c;
}

// The type must already be a space number from 0 to 6. With labels off, empty strings are added
// all the same, so labels, suffixes and values keep the same index.
void FillLabels(ItemComposition& c, bool showLabels)
{
    for (int k = 0; k < ChannelsOf(c.type); ++k) {
        c.labels.push_back(showLabels ? kLabels[c.type][k] : "");
        c.suffixes.push_back(SuffixOf(c.type, k));
    }
}

bool HasInks(const ItemMultichannel* inks)
{
    return inks && !inks->names.empty();
}

std::string SeparatorText(const std::string& separator)
{
    // An empty separator becomes two spaces, and a longer one is cut to at most kSeparatorBytes by
    // Utf8Cut.
    if (separator.empty())
        return "  ";
    return separator.substr(0, tvrk::base::Utf::Utf8Cut(separator, kSeparatorBytes));
}

// The colour in the target space of the conversion when one is set; the space and
// profile it is in afterwards.
template <typename T, typename Convert>
void ApplyTarget(T* color, int16_t& space, const char*& profile, const ItemConversion& conversion,
                 Convert convert)
{
    // alreadyTarget saves the conversion only if the colour really is in the target space; with
    // another space number it is converted anyway.
    if (!conversion.IsSet() || (conversion.alreadyTarget && space == conversion.targetSpace))
        return;
    uint8_t gamut[4];
    ColorConversionArgs args = MakeArgs(space, conversion.targetSpace, profile, OrNull(conversion.profile),
                                        conversion, nullptr, gamut);
    // Space and profile change only after a successful conversion, so after a failure they still
    // describe the colour as it was. The new profile pointer refers to the string inside
    // conversion, which must stay alive while it is used.
    if (convert(color, args)) {
        space = conversion.targetSpace;
        profile = OrNull(conversion.profile);
    }
}

} // namespace

void SetLayoutKeyColor(const uint8_t color[4])
{
    std::memcpy(g_keyColor.data(), color, 4);
}

void ClearLayoutKeyColor()
{
    g_keyColor.fill(0);
}

void GetLayoutKeyColor(uint8_t color[4])
{
    std::memcpy(color, g_keyColor.data(), 4);
}

// Flag 0 paints white and 0xFF paints black; any other value paints nothing. The colour components
// are 16-bit, so white is 0xFFFF.
void ItemFillRectBW(NDrawer* drawer, const Rect16& rect, uint8_t flag)
{
    if (!drawer || (flag != 0 && flag != 0xFF))
        return;
    const uint16_t v = flag == 0 ? 0xFFFF : 0;
    drawer->SetForeColor(NRGBColor{v, v, v});
    drawer->PaintRect(NDrawerRect{rect.top, rect.left, rect.bottom, rect.right});
}

void ItemDrawText(NDrawer* drawer, int32_t v, int32_t h, const char* text, const char* fontName, int16_t size,
                  uint8_t style, const NRGBColor& color)
{
    if (!drawer || !text)
        return;
    drawer->SetForeColor(color);
    drawer->SetFont(fontName, style);
    drawer->SetFontSize(size);
    drawer->DrawString(text, NDrawerPoint{v, h});
}

void StDrawColorRect(NDrawer* drawer, const uint8_t color[4], int16_t space, const Rect16& rect,
                     const char* profile)
{
    StDrawColor(color, space, rect, drawer ? drawer->GetHDC() : nullptr, profile);
}

// Only the converted bytes, their space and their profile are used. The original colour and its
// description are accepted but not read, so the conversion must be finished before the call.
void StDrawColorRectWithProfile(NDrawer* drawer, const uint8_t[4], int16_t, const uint8_t converted[4],
                                int16_t convertedSpace, const Rect16& rect, const char*,
                                const char* targetProfile)
{
    StDrawColor(converted, convertedSpace, rect, drawer ? drawer->GetHDC() : nullptr, targetProfile);
}

// Returns 0 when no strip is needed, else bit 1 for a left strip and bit 2 for a top strip. The
// outputs are set only when the result is not 0, and nothing is drawn here; a null profile is
// passed on as it is.
int16_t ItemContrastBorder(const Rect16& rect, const uint8_t color[4], int16_t space, int32_t leftWidth,
                           int32_t topWidth, int32_t threshold, uint8_t borderColor[4], int16_t& borderSpace,
                           Rect16& strip, const char* profile)
{
    if (leftWidth == 0 && topWidth == 0)
        return 0;
    // The conversion works in place, so it gets a copy and the caller's colour stays as it is. A
    // failed conversion means no strip.
    uint8_t lab[4];
    std::memcpy(lab, color, 4);
    if (space != 3) {
        ColorConversionArgs args(space, 3);
        args.m_sourceProfile = profile;
        if (!StConvertColor8(lab, args))
            return 0;
    }
    const int64_t dl = lab[0] - g_keyColor[0];
    const int64_t da = lab[1] - g_keyColor[1];
    const int64_t db = lab[2] - g_keyColor[2];
    // Comparing squares avoids a root, and 64 bits keep the square of a large threshold from
    // overflowing. With threshold 20 and differences 12, 16 and 0 the sum is 400, which is not
    // below 400, so no strip results.
    if (dl * dl + da * da + db * db >= static_cast<int64_t>(threshold) * threshold)
        return 0;
    // The strip contrasts with the colour's own lightness: from 128 up it is black, below that
    // white. It is returned as RGB, space 0.
    const uint8_t shade = lab[0] >= 128 ? 0 : 255;
    borderColor[0] = borderColor[1] = borderColor[2] = shade;
    borderColor[3] = 0;
    borderSpace = 0;
    int16_t flags = 0;
    if (leftWidth != 0) {
        strip = Rect16{rect.top, rect.left, rect.bottom, static_cast<int16_t>(rect.left + leftWidth)};
        flags |= 1;
    }
    if (topWidth != 0) {
        // There is one output rectangle, so with both widths set the top strip replaces the left
        // one. Callers therefore test bit 2 before bit 1.
        strip = Rect16{rect.top, rect.left, static_cast<int16_t>(rect.top + topWidth), rect.right};
        flags |= 2;
    }
    return flags;
}

// The colour goes through up to two conversions, first to the target and then to Lab when toLab is
// set. The strip is drawn next, then the chip in what is left of the rectangle, and the mark last,
// since it lies on top.
void ItemColorChip(NDrawer* drawer, const Rect16& rect, const uint8_t color[4], int16_t space,
                   int32_t leftWidth, int32_t topWidth, int32_t threshold, bool marked, const char* profile,
                   const ItemConversion& conversion, const ItemProofing* proofing, bool toLab)
{
    uint8_t shown[4];
    std::memcpy(shown, color, 4);
    int16_t shownSpace = space;
    const char* shownProfile = profile;
    bool converted = false;
    uint8_t gamut[4];
    // A failed conversion leaves the description in step with the bytes in shown, so the chip is
    // still drawn, in its unconverted colour.
    if (conversion.IsSet() && (!conversion.alreadyTarget || space != conversion.targetSpace)) {
        const ColorConversionArgs args = MakeArgs(space, conversion.targetSpace, profile,
                                                  OrNull(conversion.profile), conversion, proofing, gamut);
        if (StConvertColor8(shown, args)) {
            shownSpace = conversion.targetSpace;
            shownProfile = OrNull(conversion.profile);
            converted = true;
        }
    }
    if (toLab) {
        // This step starts from whatever space and profile the first one reached, not from the
        // caller's. The gamut buffer can be used again because the first conversion is over.
        const ColorConversionArgs args =
            MakeArgs(shownSpace, 3, shownProfile, kGenericLab, conversion, proofing, gamut);
        if (StConvertColor8(shown, args)) {
            shownSpace = 3;
            shownProfile = kGenericLab;
            converted = true;
        }
    }

    Rect16 chip = rect;
    uint8_t border[4];
    int16_t borderSpace = 0;
    Rect16 strip{};
    // The comparison uses the caller's colour, not the converted one, so target and proof settings
    // do not decide whether a strip appears.
    const int16_t flags = ItemContrastBorder(rect, color, space, leftWidth, topWidth, threshold, border,
                                             borderSpace, strip, profile);
    if (flags != 0) {
        StDrawColorRect(drawer, border, borderSpace, strip, nullptr);
        // The chip starts where the strip ends, so that drawing it does not cover the strip.
        if (flags & 2)
            chip.top = strip.bottom;
        else
            chip.left = strip.right;
    }
    if (converted)
        StDrawColorRectWithProfile(drawer, color, space, shown, shownSpace, chip, profile, shownProfile);
    else
        StDrawColorRect(drawer, shown, shownSpace, chip, shownProfile);

    if (marked) {
        // The mark is inset by a quarter on each side: a chip 40 wide has its mark from 10 to 30.
        // Below 4 pixels the inset is 0 and the mark spans the chip in that direction.
        const int32_t dh = Width(chip) / 4;
        const int32_t dv = Height(chip) / 4;
        const Rect16 inner{static_cast<int16_t>(chip.top + dv), static_cast<int16_t>(chip.left + dh),
                           static_cast<int16_t>(chip.bottom - dv), static_cast<int16_t>(chip.right - dh)};
        if (inner.top < inner.bottom && inner.left < inner.right) {
            uint8_t inverted[4];
            // The complement is taken of the shown bytes and drawn in the same space and profile,
            // so the mark follows the converted colour.
            for (int k = 0; k < 4; ++k)
                inverted[k] = static_cast<uint8_t>(255 - shown[k]);
            StDrawColorRect(drawer, inverted, shownSpace, inner, shownProfile);
        }
    }
}

namespace {

// The steps both composition routines share: the font, the target conversion, the type
// shown, the inks or the channels of a space (their values from fill), the layout.
// Eight-bit compositions show integers and have no default separator.
template <typename T, typename Convert, typename Fill>
void Compose(NDrawer* drawer, int32_t v, int32_t h, const T* color, int16_t space,
             const ItemCompositionSettings& s, const ItemTextStyle& font, const char* profile,
             const ItemConversion& conversion, const ItemMultichannel* inks, std::vector<ItemTextRun>* runs,
             bool eightBit, Convert convert, Fill fill)
{
    if (!drawer)
        return;
    // The font is chosen before any column width is measured; ItemCompositionLayout selects the
    // same one again before drawing.
    SelectFont(drawer, font, font.style);
    T c[4];
    // Conversions work in place on this copy. Four components are read whatever the space, so the
    // caller must supply four even for a grey.
    std::memcpy(c, color, sizeof c);
    int16_t cs = space;
    const char* cp = profile;
    ApplyTarget(c, cs, cp, conversion, convert);

    // Types -1 and -2 both leave the choice to the data: inks when there are any, otherwise the
    // space that the colour has after the target conversion.
    int16_t type = s.type;
    if (type == -1 || type == -2)
        type = HasInks(inks) ? -2 : cs;
    // This also covers a space number that came in with the colour, and it keeps the later label
    // lookup inside its table.
    if (type < -2 || type > 6)
        return;
    ItemComposition comp;
    if (type == -2) {
        if (!HasInks(inks))
            return;
        // Eight-bit percentages of inks always show one decimal; the precision setting counts only
        // for the float routine.
        comp = InkComposition(drawer, *inks, s, eightBit && s.percent);
    } else {
        comp.type = type;
        FillLabels(comp, s.showLabels);
        // Converts the working copy in place, starting from the profile that the colour has now.
        // When the space already matches it does nothing, so a fill may ask for the space without
        // checking first.
        auto toSpace = [&](int16_t to) {
            if (cs == to)
                return true;
            ColorConversionArgs args(cs, to);
            args.m_sourceProfile = cp;
            if (!convert(c, args))
                return false;
            cs = to;
            return true;
        };
        // The fill must add one value for each channel of comp.type, in label order. It gets the
        // space as it was before the call, and reads the converted components through c.
        fill(comp, c, cs, toSpace);
        comp.columnWidth = ColumnWidth(drawer, type, s.showLabels, eightBit ? 0 : s.precision, eightBit);
    }
    const std::string separator =
        eightBit ? s.separator.substr(0, tvrk::base::Utf::Utf8Cut(s.separator, kSeparatorBytes))
                 : SeparatorText(s.separator);
    ItemCompositionLayout(drawer, v, h, comp, separator, s.arrangement, font, runs);
}

bool ConvertFloat(float* color, const ColorConversionArgs& args)
{
    return StConvertColorFloat(color, args);
}

bool Convert8(uint8_t* color, const ColorConversionArgs& args)
{
    return StConvertColor8(color, args);
}

} // namespace

void ItemCompositionTextFloat(NDrawer* drawer, int32_t v, int32_t h, const float color[4], int16_t space,
                              const ItemCompositionSettings& s, const ItemTextStyle& font,
                              const char* profile, const ItemConversion& conversion,
                              const ItemMultichannel* inks, std::vector<ItemTextRun>* runs)
{
    Compose(drawer, v, h, color, space, s, font, profile, conversion, inks, runs, false, ConvertFloat,
            [&](ItemComposition& comp, float* c, int16_t cs, auto toSpace) {
                const int16_t type = comp.type;
                double values[4] = {0, 0, 0, 0};
                if ((type == 1 || type == 5) && cs == type) {
                    // Components of these spaces run from 0 to 1; the hue is shown in degrees and
                    // the other two as percentages.
                    values[0] = c[0] * 360.0;
                    values[1] = c[1] * 100.0;
                    values[2] = c[2] * 100.0;
                } else if (type == 1 || type == 5) {
                    toSpace(0);
                    // Rounding to 16-bit steps makes nearly equal channels equal, so a grey with
                    // tiny float noise shows hue and saturation 0.
                    const double r = Quantise(c[0], 65535), g = Quantise(c[1], 65535),
                                 b = Quantise(c[2], 65535);
                    double hh = 0, ss = 0, vv = 0;
                    if (type == 1) {
                        RGBToHSBQuantised(r, g, b, hh, ss, vv);
                        // The brightness is still on the 0..65535 scale here, unlike the lightness
                        // in the other branch.
                        vv /= 65535;
                    } else {
                        RGBToHSLUnit(r / 65535, g / 65535, b / 65535, hh, ss, vv);
                    }
                    values[0] = hh * 360.0;
                    values[1] = ss * 100.0;
                    values[2] = vv * 100.0;
                } else {
                    toSpace(type);
                    // CMYK and grey are stored as 1 - ink, so a component of 0.25 reads as 75%.
                    // RGB is shown on the 0..255 scale, while Lab and XYZ numbers are printed as
                    // they are.
                    for (int k = 0; k < 4; ++k)
                        values[k] = type == 0                ? c[k] * 255.0
                                    : type == 2 || type == 4 ? (1.0 - c[k]) * 100.0
                                                             : c[k];
                }
                for (int k = 0; k < ChannelsOf(type); ++k)
                    comp.values.push_back(Format(values[k], s.precision));
            });
}

void ItemCompositionText8(NDrawer* drawer, int32_t v, int32_t h, const uint8_t color[4], int16_t space,
                          const ItemCompositionSettings& s, const ItemTextStyle& font, const char* profile,
                          const ItemConversion& conversion, const ItemMultichannel* inks,
                          std::vector<ItemTextRun>* runs)
{
    Compose(drawer, v, h, color, space, s, font, profile, conversion, inks, runs, true, Convert8,
            [&](ItemComposition& comp, uint8_t* c, int16_t cs, auto toSpace) {
                const int16_t type = comp.type;
                long values[4] = {0, 0, 0, 0};
                if ((type == 1 || type == 5) && cs == type) {
                    // A hue byte spreads the whole circle over 0..255, so 128 reads as 181
                    // degrees.
                    values[0] = std::lround(c[0] / 255.0 * 360);
                    values[1] = std::lround(c[1] / 255.0 * 100);
                    values[2] = std::lround(c[2] / 255.0 * 100);
                } else if (type == 1 || type == 5) {
                    toSpace(0);
                    double hh = 0, ss = 0, vv = 0;
                    if (type == 1) {
                        RGBToHSBQuantised(c[0], c[1], c[2], hh, ss, vv);
                        vv /= 255;
                    } else {
                        RGBToHSLUnit(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, hh, ss, vv);
                    }
                    values[0] = std::lround(hh * 360);
                    values[1] = std::lround(ss * 100);
                    values[2] = std::lround(vv * 100);
                } else {
                    toSpace(type);
                    for (int k = 0; k < 4; ++k) {
                        // Bytes hold 255 - ink: 64 gives 191 * 100 / 255 = 74.9, shown as 75. The
                        // value is not negative, so adding 0.5 and truncating rounds it to the
                        // nearest whole number.
                        if (type == 2 || type == 4)
                            values[k] = static_cast<long>((255 - c[k]) * 100.0 / 255.0 + 0.5);
                        else if (type == 3)
                            values[k] = k == 0 ? static_cast<long>(c[0] * 100.0 / 255.0 + 0.5) : c[k] - 128;
                        else
                            values[k] = c[k];
                    }
                }
                for (int k = 0; k < ChannelsOf(type); ++k)
                    comp.values.push_back(FormatInt(values[k]));
            });
}

// Arrangement 2 stacks the pairs as lines of one column; any other value sets them side by side.
// The colour and font are set here before the first measurement, and the pairs rely on that
// colour.
void ItemCompositionLayout(NDrawer* drawer, int32_t v, int32_t h, const ItemComposition& comp,
                           const std::string& separator, int16_t arrangement, const ItemTextStyle& font,
                           std::vector<ItemTextRun>* runs)
{
    if (!drawer)
        return;
    drawer->SetForeColor(font.color);
    SelectFont(drawer, font, font.style);
    NDrawerFontMetrics metrics;
    drawer->GetFontMetrics(metrics);
    const size_t n = comp.values.size();
    if (arrangement == 2) {
        // Lines stand 2 pixels closer than the font asks for, and the first baseline is also 2
        // pixels higher than v.
        const int32_t advance =
            static_cast<int32_t>(metrics.ascent + metrics.descent + metrics.externalLeading) - 2;
        int32_t line = v - 2;
        int32_t narrowing = 0;
        // The column is measured with "%", but the hue ends in a degree sign. Narrowing the first
        // line by the difference of the two signs puts its last digit above the digits of the
        // percentages.
        if (comp.type == 1 || comp.type == 5)
            narrowing = Measure(drawer, "%") - Measure(drawer, "\xC2\xB0");
        for (size_t k = 0; k < n; ++k) {
            const int32_t width = comp.columnWidth - (k == 0 ? narrowing : 0);
            ItemCompositionPair(drawer, line, h, width, k < comp.labels.size() ? comp.labels[k] : "",
                                comp.values[k] + (k < comp.suffixes.size() ? comp.suffixes[k] : ""), "", font,
                                runs);
            line += advance;
        }
        return;
    }
    const int32_t separatorWidth = Measure(drawer, separator);
    int32_t start = h;
    for (size_t k = 0; k < n; ++k) {
        // Ink pairs are each followed by the separator; the channels of a space have it
        // between them only.
        const bool last = k + 1 == n;
        const std::string sep = last && comp.type != -2 ? std::string() : separator;
        ItemCompositionPair(drawer, v, start, comp.columnWidth, k < comp.labels.size() ? comp.labels[k] : "",
                            comp.values[k] + (k < comp.suffixes.size() ? comp.suffixes[k] : ""), sep, font,
                            runs);
        // The step is the sample width, not the width of the text just drawn, so later pairs do
        // not shift when a value gains or loses a digit.
        start += comp.columnWidth + separatorWidth;
    }
}

// The label starts at h, the value ends at h + width, and the separator starts there. With h 10,
// width 50 and a value 20 wide, the value covers 40 to 60. The drawer must not be null, as there
// is no check here.
void ItemCompositionPair(NDrawer* drawer, int32_t v, int32_t h, int32_t width, const std::string& label,
                         const std::string& value, const std::string& separator, const ItemTextStyle& font,
                         std::vector<ItemTextRun>* runs)
{
    auto draw = [&](const std::string& text, int32_t at, uint8_t style) {
        drawer->DrawString(text.c_str(), NDrawerPoint{v, at});
        // The recorded run holds the same text, position and style as the drawing call, so a
        // caller can repeat the output from the list.
        if (runs)
            runs->push_back({text, v, at, style});
    };
    if (!label.empty()) {
        SelectFont(drawer, font, 1);
        draw(label, h, 1);
    }
    // The label was drawn in style 1, so the caller's style has to return before the value is
    // measured, or its right edge would be off.
    SelectFont(drawer, font, font.style);
    draw(value, h + width - Measure(drawer, value), font.style);
    if (!separator.empty())
        draw(separator, h + width, font.style);
}

// Translates an image mode into the space numbers used here: grey, RGB, CMYK, HSL, HSB and Lab in
// the order of the cases. The -1 for other modes makes ItemRenderToImage stop without drawing.
int16_t ImageModeToSpace(int32_t imageMode)
{
    switch (imageMode) {
    case 1:
        return 4;
    case 3:
        return 0;
    case 4:
        return 2;
    case 5:
        return 5;
    case 6:
        return 1;
    case 9:
        return 3;
    default:
        return -1;
    }
}

// Builds one pixel in the destination's space, depth and channel order, then repeats it over the
// visible part of the rectangle. Returns 0 when done or when there is nothing to draw, -1 when the
// 16-bit conversion fails, -50 when a channel has no place in the pixel, and otherwise the result
// of the copy.
int16_t ItemRenderToImage(const TImageRect& destination, int32_t imageMode, const VRect& rect,
                          int32_t offsetH, int32_t offsetV, const float color[4], int16_t space,
                          int32_t leftWidth, int32_t topWidth, int32_t threshold, const char* profile,
                          const ItemConversion& conversion, const char* destinationProfile)
{
    const int16_t destinationSpace = ImageModeToSpace(imageMode);
    if (destinationSpace < 0 || !destination.Data)
        return 0;
    // Kinds below 3 count as 8-bit without a look at the Depth field.
    const int32_t depth = destination.Kind < 3 ? 8 : destination.Depth;
    if (depth != 8 && depth != 16)
        return 0;

    VRect area = rect;
    uint8_t bytes[4] = {0, 0, 0, 0};
    // These bytes serve only the strip test; the fill itself is computed from the float colour.
    ColorFloatToBytes(color, bytes, space);
    const auto clamp16 = [](int32_t x) {
        return static_cast<int16_t>(std::clamp<int32_t>(x, -32768, 32767));
    };
    // Rect16 has 16-bit edges, so larger coordinates are clamped instead of wrapping to the other
    // sign.
    const Rect16 r16{clamp16(rect.top), clamp16(rect.left), clamp16(rect.bottom), clamp16(rect.right)};
    uint8_t border[4];
    int16_t borderSpace = 0;
    Rect16 strip{};
    const int16_t flags = ItemContrastBorder(r16, bytes, space, leftWidth, topWidth, threshold, border,
                                             borderSpace, strip, profile);
    // The fill gives up the strip's rows or columns, so whatever the destination holds there
    // stays.
    if (flags & 2)
        area.top = strip.bottom;
    else if (flags & 1)
        area.left = strip.right;

    float c[4];
    std::memcpy(c, color, sizeof c);
    int16_t cs = space;
    const char* cp = profile;
    ApplyTarget(c, cs, cp, conversion, ConvertFloat);
    // The target conversion may end in a space other than the image's, so a second one leads from
    // there to the destination's space and profile.
    if (cs != destinationSpace) {
        ColorConversionArgs args(cs, destinationSpace);
        args.m_sourceProfile = cp;
        args.m_destinationProfile = destinationProfile;
        StConvertColorFloat(c, args);
    }

    const int channels = destinationSpace == 2 ? 4 : destinationSpace == 4 ? 1 : 3;
    // Room for one pixel with every channel place at 2 bytes; places that no sample reaches stay
    // 0.
    uint8_t pixel[kImageRectChannels * 2] = {};
    uint8_t samples[8] = {};
    if (depth == 8) {
        ColorFloatToBytes(c, samples, destinationSpace);
    } else {
        uint16_t words[4] = {0, 0, 0, 0};
        // A format of 0 marks the spaces that the library call below does not handle: grey, HSB
        // and HSL take the ComponentsToColor16 path.
        int format = 0, out = 0;
        float source[4] = {c[0], c[1], c[2], c[3]};
        if (destinationSpace == 0) {
            format = kJovCMMFormatRGBFloat;
            out = kJovCMMFormatHostRGB16;
        } else if (destinationSpace == 2) {
            // The library's float CMYK is ink; ours is 1 - ink.
            for (float& x : source)
                x = 1.0f - x;
            format = kJovCMMFormatCMYKFloat;
            out = kJovCMMFormatHostCMYK16;
        } else if (destinationSpace == 3) {
            format = kJovCMMFormatLabFloat;
            out = kJovCMMFormatHostLab16Also;
        }
        if (format != 0) {
            if (jovCMM_ConvertPS(source, format, words, out, 1) != 0)
                return -1;
        } else {
            ComponentsToColor16(c, words, destinationSpace);
        }
        std::memcpy(samples, words, sizeof words);
    }

    const VRect& b = destination.Bounds;
    // The offsets move the area into destination coordinates before it is clipped: a left edge of
    // 5 with offset -10 gives -5 and is cut to 0 when the bounds start there.
    const VRect target{std::max(area.top + offsetV, b.top), std::max(area.left + offsetH, b.left),
                       std::min(area.bottom + offsetV, b.bottom), std::min(area.right + offsetH, b.right)};
    if (target.top >= target.bottom || target.left >= target.right)
        return 0;

    const int32_t sampleBytes = depth / 8;
    TImageRect source{};
    source.Kind = destination.Kind;
    source.Depth = destination.Depth;
    source.Bounds = VRect{0, 0, 1, 1};
    source.FirstChannel = destination.FirstChannel;
    // The source ends at the colour's own channels or the destination's last one, whichever comes
    // first. RGB into channels 0 to 3 gives 2, so no sample is invented for channel 3.
    source.LastChannel = static_cast<int16_t>(
        std::min<int32_t>(destination.LastChannel, destination.FirstChannel + channels - 1));
    // Taking over the channel table makes the one pixel follow the destination's plane order.
    std::memcpy(source.ChannelTable, destination.ChannelTable, sizeof source.ChannelTable);
    source.PlaneStep = sampleBytes;
    source.ColumnStep = kImageRectChannels * sampleBytes;
    source.RowStep = source.ColumnStep;
    source.Data = pixel;
    for (int32_t i = source.FirstChannel; i <= source.LastChannel; ++i) {
        // The table says where a channel lies. With first channel 0 and an entry of 2, the sample
        // goes to place 2, which is byte 4 at 16 bits. An entry outside the pixel buffer ends the
        // call before anything is written to the image.
        const int32_t slot = source.ChannelTable[i] - source.FirstChannel;
        if (slot < 0 || slot >= kImageRectChannels)
            return -50;
        std::memcpy(pixel + slot * sampleBytes, samples + (i - source.FirstChannel) * sampleBytes,
                    static_cast<size_t>(sampleBytes));
    }
    return CopyPixelRectTiled(source, destination, source.Bounds, target);
}
