/*
 * Converts between a coloration item's gradient and the plain colours, tables and names its
 * callers use. The readers pick one gradient level, or scale a temporary copy, by the item's
 * opacity, and then report mode, profile name and ink flag from the item itself. The byte readers
 * build on the float reader, so CMYK is inverted in one place on the way out. The colour setters
 * meet in one helper that rebuilds the gradient and then clears the ink levels, which described
 * the previous colour.
 */
#include "framework/colorfilters/ColorationItemColors.h"

#include "framework/cms/ColorArithmetic.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/InkLevelTable.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/color/NProfile.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps the low eight bits instead of clamping: 300 gives 44 and -1 gives 255. The step through
// unsigned long makes the wrap of negative values well defined.
uint8_t LowByte(long value)
{
    return static_cast<uint8_t>(static_cast<unsigned long>(value) & 0xFFu);
}

// Capped at 4 because the callers pass four-element arrays to the NColor constructor; a negative
// count becomes 0.
uint32_t CountOf(int32_t space)
{
    return static_cast<uint32_t>(std::clamp(ChannelCountOfSpace(space), 0, 4));
}

int16_t ModeOf(const NGradient& gradient)
{
    return static_cast<int16_t>(SpaceToColorMode(gradient.GetSpace()));
}

// Only the item's own key is asked. A missing or unreadable value counts as 0, so with opacity
// honoured such an item reads as the gradient's last level.
int OwnOpacity(const NColorationItem& item)
{
    int opacity = 0;
    if (item.HasOwnKey("Opacity") && !item.GetInt("Opacity", opacity))
        opacity = 0;
    return opacity;
}

NColor ColorAtOpacity(NColorationItem& item, bool withOpacity)
{
    return item.GetGradient().GetColorAt(ColorationItemOpacityLevel(item, withOpacity));
}

// The gradient, or its copy scaled by the item's opacity; the callback reads it.
template <typename Read> auto WithOpacityGradient(NColorationItem& item, bool withOpacity, Read read)
{
    // Without opacity the callback gets the item's live gradient, so it must only read. The scaled
    // copy below lives until this function returns, so the callback must not keep a reference to
    // it.
    if (!withOpacity)
        return read(item.GetGradient());
    NGradient scaled(item.GetGradient(), static_cast<double>(OwnOpacity(item)) / 255.0, nullptr);
    return read(scaled);
}

// Leaves profileName alone unless the second profile preserves colours and has the same mode. When
// both hold, even an empty name replaces the caller's, unlike in
// GetColorationItemColorFloatForProfile.
void SecondColorationProfile(NColoration* second, int16_t mode, std::string& profileName)
{
    if (second == nullptr)
        return;
    NProfile& profile = second->GetProfile();
    if (profile.GetPreserveColors() && SpaceToColorMode(profile.GetSpace()) == mode) {
        NString name;
        profile.GetProfileName(name);
        profileName = name.GetStdString();
    }
}

// Shared end of the colour setters. The depth is set after the ramp is built, so it applies to the
// new ramp; bits of 0 leaves the depth that SetFromColor gives.
void TakeColor(NColorationItem& item, const NColor& color, bool keyFlag, bool lockFlag, int32_t bits)
{
    NGradient& gradient = item.GetGradient();
    gradient.SetFromColor(color, keyFlag ? 1 : 0, lockFlag);
    if (bits != 0)
        gradient.SetBits(bits);
    item.GetInkLevels().Clear();
}

// The preview table of the gradient (or its opacity-scaled copy) with the gradient's
// mode and profile name; the ink flag.
bool ReadPreview(NColoration* coloration, NColorationItem& item, void* table, int (NGradient::*read)(void*),
                 int16_t& mode, std::string& profileName, bool& usesInks, bool withOpacity)
{
    // The member pointer selects the 8-bit or float table, and table must point to the matching
    // element type, since void* hides a mismatch. Mode and profile name below come from the item's
    // own gradient, not from the scaled copy.
    WithOpacityGradient(item, withOpacity, [&](NGradient& gradient) { return (gradient.*read)(table); });
    mode = ModeOf(item.GetGradient());
    profileName = GradientProfileName(item.GetGradient());
    usesInks = ColorationItemUsesInkLevels(coloration, item);
    return usesInks;
}

} // namespace

// For example 50 gives 127.5, which rounds to 128. The range is not limited here;
// ChannelColorToBytes cuts the result to a byte.
int PercentToByte(int percent)
{
    return static_cast<int>(std::lround(percent * 255.0 / 100.0));
}

void ChannelColorToBytes(const int16_t color[4], uint8_t bytes[4], int16_t mode)
{
    switch (mode) {
    case 1:
    case 5:
        // Hue 0 gives 0, 180 gives 128 and 359 gives 255.
        bytes[0] = LowByte(std::lround(color[0] * 255.0 / 359.0));
        bytes[1] = LowByte(PercentToByte(color[1]));
        bytes[2] = LowByte(PercentToByte(color[2]));
        break;
    case 2:
        // Ink percentages turn into the inverted convention: 0 gives 255, 25 gives 255 - 64 = 191,
        // 100 gives 0.
        for (int i = 0; i < 4; ++i)
            bytes[i] = LowByte(255 - PercentToByte(color[i]));
        break;
    case 3:
        bytes[0] = LowByte(PercentToByte(color[0]));
        // Moves the signed range -128..127 to 0..255, so a neutral 0 becomes 128.
        bytes[1] = LowByte(color[1] + 128);
        bytes[2] = LowByte(color[2] + 128);
        break;
    case 4:
        // Only the first byte is written; the other three keep what the caller had there.
        bytes[0] = LowByte(color[0]);
        break;
    case 0:
    case 6:
        for (int i = 0; i < 3; ++i)
            bytes[i] = LowByte(color[i]);
        break;
    default:
        break;
    }
}

uint32_t ColorationItemOpacityLevel(const NColorationItem& item, bool withOpacity)
{
    // The cast is needed because GetGradient is called on a non-const item; only the level count
    // is read.
    const uint32_t levels = const_cast<NColorationItem&>(item).GetGradient().GetLevels();
    if (!withOpacity || levels == 0)
        return 0;
    // With 101 levels and opacity 128 this is 100 x 127 / 255 = 49.8, so level 50. The clamp below
    // keeps an opacity outside 0..255 from giving a level outside the gradient.
    const long level = std::lround((levels - 1.0) * (255.0 - OwnOpacity(item)) / 255.0);
    return static_cast<uint32_t>(std::clamp(level, 0L, static_cast<long>(levels) - 1));
}

bool ColorationItemUsesInkLevels(NColoration* coloration, const NColorationItem& item)
{
    const bool hasLevels = !item.CopyInkLevels().IsEmpty();
    if (coloration == nullptr)
        return hasLevels;
    return coloration->GetInkSetting().HasName() && hasLevels;
}

void GetColorationItemColorFloat(NColoration* coloration, NColorationItem& item, float color[4],
                                 int16_t& mode, std::string& profileName, bool& usesInks, bool withOpacity)
{
    const NColor at = ColorAtOpacity(item, withOpacity);
    mode = ModeOf(item.GetGradient());
    // Zeroed first, so a colour with fewer than four components still leaves defined values in the
    // rest.
    std::fill(color, color + 4, 0.0f);
    at.GetFloatValues(std::min(at.GetCount(), 4u), color);
    // From ink amount to the host's convention: 0.25 ink becomes 0.75. Callers of this function
    // must not invert again.
    if (item.GetGradient().GetSpace() == kSpaceCMYK)
        for (int i = 0; i < 4; ++i)
            color[i] = 1.0f - color[i];
    profileName = GradientProfileName(item.GetGradient());
    usesInks = ColorationItemUsesInkLevels(coloration, item);
}

void GetColorationItemColorBytes(NColoration* coloration, NColorationItem& item, uint8_t color[4],
                                 int16_t& mode, std::string& profileName, bool& usesInks, bool withOpacity)
{
    float values[4];
    GetColorationItemColorFloat(coloration, item, values, mode, profileName, usesInks, withOpacity);
    ColorFloatToBytes(values, color, mode);
}

void GetColorationItemColorFloatEx(NColoration* coloration, NColoration* second, NColorationItem& item,
                                   float color[4], int16_t& mode, std::string& profileName, bool& usesInks,
                                   bool withOpacity)
{
    GetColorationItemColorFloat(coloration, item, color, mode, profileName, usesInks, withOpacity);
    SecondColorationProfile(second, mode, profileName);
}

void GetColorationItemColorFloatForProfile(NColoration* coloration, NColorationItem& item, NColoration* other,
                                           float color[4], int16_t& mode, std::string& profileName,
                                           bool& usesInks, bool withOpacity)
{
    GetColorationItemColorFloat(coloration, item, color, mode, profileName, usesInks, withOpacity);
    // With no other coloration the name read from the gradient stands.
    if (other == nullptr)
        return;
    NProfile& profile = other->GetProfile();
    NString name;
    profile.GetProfileName(name);
    // An empty name never replaces the gradient's own, and a profile of another mode would not fit
    // the returned components.
    if (!name.GetStdString().empty() && SpaceToColorMode(profile.GetSpace()) == mode)
        profileName = name.GetStdString();
}

void GetColorationItemColorBytesEx(NColoration* coloration, NColoration* second, NColorationItem& item,
                                   uint8_t color[4], int16_t& mode, std::string& profileName, bool& usesInks,
                                   bool withOpacity)
{
    GetColorationItemColorBytes(coloration, item, color, mode, profileName, usesInks, withOpacity);
    SecondColorationProfile(second, mode, profileName);
}

void GetColorationItemLabColor(NColorationItem& item, NColor& out, bool withOpacity)
{
    // The conversion works on the caller's copy, so the item's gradient keeps its space.
    out = ColorAtOpacity(item, withOpacity);
    if (out.GetSpace() != kSpaceLab)
        out.ConvertToSpace(kSpaceLab);
}

void GetColorationItemLabBytes(NColorationItem& item, uint8_t lab[3], bool withOpacity)
{
    NColor color;
    GetColorationItemLabColor(item, color, withOpacity);
    color.GetBytes(3, lab);
}

bool GetColorationItemColor(NColoration* coloration, NColorationItem& item, NColor& out, bool& usesInks,
                            bool withOpacity)
{
    out = ColorAtOpacity(item, withOpacity);
    usesInks = ColorationItemUsesInkLevels(coloration, item);
    return usesInks;
}

bool GetColorationItemGradient(NColoration* coloration, NColorationItem& item, NGradient& out, bool& usesInks,
                               bool withOpacity)
{
    WithOpacityGradient(item, withOpacity, [&](NGradient& gradient) {
        out.Assign(gradient);
        // The copy goes to the caller, so it must not stay tied to an owner. The 0 returned below
        // only gives the template a result to pass on.
        out.SetOwner(nullptr);
        return 0;
    });
    usesInks = ColorationItemUsesInkLevels(coloration, item);
    return usesInks;
}

bool GetColorationItemPreviewTable8(NColoration* coloration, NColorationItem& item, uint8_t* table,
                                    int16_t& mode, std::string& profileName, bool& usesInks, bool withOpacity)
{
    return ReadPreview(coloration, item, table, &NGradient::GetPreviewTable8, mode, profileName, usesInks,
                       withOpacity);
}

bool GetColorationItemPreviewTableFloat(NColoration* coloration, NColorationItem& item, float* table,
                                        int16_t& mode, std::string& profileName, bool& usesInks,
                                        bool withOpacity)
{
    return ReadPreview(coloration, item, table, &NGradient::GetPreviewTableFloat, mode, profileName, usesInks,
                       withOpacity);
}

NColor ColorFromHostBytes(const uint8_t bytes[4], int16_t mode)
{
    const int32_t space = ColorModeToSpace(mode);
    // All four bytes are read whatever the mode, so the caller's array must hold four even for
    // grayscale. The inversion works on this copy and leaves the caller's bytes unchanged.
    uint8_t values[4] = {bytes[0], bytes[1], bytes[2], bytes[3]};
    if (space == kSpaceCMYK)
        for (uint8_t& v : values)
            v = static_cast<uint8_t>(255 - v);
    return NColor(space, CountOf(space), values);
}

void SetColorationItemColorBytes(NColorationItem& item, const uint8_t color[4], int16_t mode,
                                 std::string profileName, bool keyFlag, bool lockFlag)
{
    const std::string name = std::move(profileName);
    NColor made = ColorFromHostBytes(color, mode);
    // The profile goes onto the colour before TakeColor builds the ramp from it; an empty name
    // sets none.
    if (!name.empty())
        made.SetProfileByName(NString(name, NString::kEncodingUTF8));
    TakeColor(item, made, keyFlag, lockFlag, 8);
}

void SetColorationItemColorFloat(NColorationItem& item, const float color[4], int16_t mode,
                                 std::string profileName, bool keyFlag, bool lockFlag)
{
    const std::string name = std::move(profileName);
    const int32_t space = ColorModeToSpace(mode);
    float values[4] = {color[0], color[1], color[2], color[3]};
    // The inverse of the step in GetColorationItemColorFloat, so a CMYK colour read and set again
    // keeps its ink amounts: 0.75 becomes 0.25 ink.
    if (space == kSpaceCMYK)
        for (float& v : values)
            v = 1.0f - v;
    NColor made(space, CountOf(space), values);
    if (!name.empty())
        made.SetProfileByName(NString(name, NString::kEncodingUTF8));
    TakeColor(item, made, keyFlag, lockFlag, 32);
}

void SetColorationItemColor(NColorationItem& item, const NColor& color, bool keyFlag, bool lockFlag)
{
    // The copy keeps the colour valid even if the caller's reference points into the gradient
    // being replaced.
    TakeColor(item, NColor(color), keyFlag, lockFlag, 0);
}

void SetColorationItemGradient(NColorationItem& item, const NGradient& gradient)
{
    item.SetGradient(gradient);
    // Set after the assignment, on the gradient the item now holds, so that its owner is this item
    // and not that of the source.
    item.GetGradient().SetOwner(&item);
    item.GetInkLevels().Clear();
}

int ConvertItemGradientThroughProfile(NColorationItem& item, NProfile& profile, int intent)
{
    NGradient& gradient = item.GetGradient();
    const int result = gradient.ConvertThroughProfiles(&profile, 1, intent, nullptr);
    // The mark is set whatever the conversion returned; callers learn the outcome only from the
    // result.
    gradient.SetUseProfile(true);
    return result;
}

int ConvertItemGradientToProfile(NColorationItem& item, NProfile& profile, int intent)
{
    NString name;
    profile.GetProfileName(name);
    // Leaves before the gradient is converted or marked, so 0 here means nothing was touched.
    if (name.GetStdString().empty())
        return 0;
    NGradient& gradient = item.GetGradient();
    const int result = gradient.ConvertToProfileName(name, intent, 0, 0);
    gradient.SetUseProfile(true);
    return result;
}

void ScaleInkLevelsByOpacity(InkLevelTable& levels, int opacity)
{
    const int o = std::clamp(opacity, 0, 255);
    // Adding 255 rounds up: level 10 at opacity 128 gives 1535 / 256 = 5, and level 1 stays 1 at
    // any opacity above 0. Only the used entries change.
    for (int i = 0; i < levels.UsedCount(); ++i)
        levels.levels[i] = static_cast<uint8_t>((levels.levels[i] * o + 255) / 256);
}

std::string GradientProfileName(NGradient& gradient)
{
    NPromisedProfile& promised = gradient.GetPromisedProfile();
    NString name;
    // A promised profile that is still unresolved already knows its name, so asking it avoids the
    // GetProfile call below.
    if (promised.IsUnresolved()) {
        promised.GetName(name);
        return name.GetStdString();
    }
    gradient.GetProfile().GetProfileName(name);
    return name.GetStdString();
}
