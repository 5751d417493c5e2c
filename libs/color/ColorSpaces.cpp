/*
 * One constant table ties a space code to its name, channel count, profile class and pixel
 * formats, and the helpers for those search it row by row, by space code or by another column. The
 * two colour-mode functions are switches of their own and do not use the table. The multichannel
 * space is known as a word only and has no row, so a lookup by its code fails. Unknown input is
 * answered by a value to test for: 0, an empty string, kSpaceNone, 0xFFFF or -1.
 */
#include "libs/color/ColorSpaces.h"

#include "libs/color/ColorCMM.h"

#include <Poco/String.h>

namespace {

// A 0 in a format column means that the space has no format of that depth, as XYZ has none for 8
// and 16 bits.
struct SpaceRow
{
    int32_t space;
    const char* name;
    int32_t channels;
    int32_t profileClass;
    int32_t format8;
    int32_t format16;
    int32_t format32;
};

// The n-channel formats come in threes (float, 8, 16 bits) from the first of their range.
constexpr int32_t kNChannel = kJovCMMFormatNChannelFirst;
// Nine to twelve channels have a range of their own, so the offsets start again at 0 with NCHA9.
constexpr int32_t kNWide = kJovCMMFormatNChannelWideFirst;

constexpr SpaceRow kSpaces[] = {
    {kSpaceRGB, "RGB", 3, 0, kJovCMMFormatRGB8, kJovCMMFormatRGB16, kJovCMMFormatRGBFloat},
    {kSpaceGray, "GRAY", 1, 1, kJovCMMFormatGrey8, kJovCMMFormatGrey16, kJovCMMFormatGreyFloat},
    {kSpaceLab, "LAB", 3, 2, kJovCMMFormatLab8, kJovCMMFormatLab16, kJovCMMFormatLabFloat},
    {kSpaceCMYK, "CMYK", 4, 4, kJovCMMFormatCMYK8, kJovCMMFormatCMYK16, kJovCMMFormatCMYKFloat},
    {kSpaceHSL, "HSL", 3, 10, kJovCMMFormatHSL8, kJovCMMFormatHSL16, kJovCMMFormatHSLFloat},
    {kSpaceHSB, "HSB", 3, 9, kJovCMMFormatHSB8, kJovCMMFormatHSB16, kJovCMMFormatHSBFloat},
    {kSpaceXYZ, "XYZ", 3, 11, 0, 0, kJovCMMFormatXYZFloat},
    {kSpaceLCH, "LCH", 3, 12, kJovCMMFormatLCh8, 0, kJovCMMFormatLChFloat},
    {10, "NCHA5", 5, 5, kNChannel + 1, kNChannel + 2, kNChannel},
    {11, "NCHA6", 6, 6, kNChannel + 4, kNChannel + 5, kNChannel + 3},
    {12, "NCHA7", 7, 7, kNChannel + 7, kNChannel + 8, kNChannel + 6},
    {13, "NCHA8", 8, 8, kNChannel + 10, kNChannel + 11, kNChannel + 9},
    {14, "NCHA9", 9, 13, kNWide + 1, kNWide + 2, kNWide},
    {15, "NCHA10", 10, 14, kNWide + 4, kNWide + 5, kNWide + 3},
    {16, "NCHA11", 11, 15, kNWide + 7, kNWide + 8, kNWide + 6},
    {17, "NCHA12", 12, 16, kNWide + 10, kNWide + 11, kNWide + 9},
};

const SpaceRow* FindSpace(int32_t space)
{
    for (const SpaceRow& row : kSpaces)
        if (row.space == space)
            return &row;
    return nullptr;
}

} // namespace

int32_t ChannelCountOfSpace(int32_t space)
{
    const SpaceRow* row = FindSpace(space);
    return row != nullptr ? row->channels : 0;
}

std::string SpaceName(int32_t space)
{
    const SpaceRow* row = FindSpace(space);
    return row != nullptr ? row->name : std::string();
}

int32_t SpaceFromName(const std::string& name)
{
    const std::string word = Poco::toUpper(name);
    struct Word
    {
        const char* base;
        int32_t space;
        bool precisions;
    };
    static constexpr Word kWords[] = {{"GRAY", kSpaceGray, false},
                                      {"RGB", kSpaceRGB, true},
                                      {"CMYK", kSpaceCMYK, true},
                                      {"LAB", kSpaceLab, true},
                                      {"MULTICHANNEL", kSpaceMultichannel, true},
                                      {"XYZ", kSpaceXYZ, false}};
    // The suffix is accepted but not reported: "rgb16" is folded to RGB16 and gives kSpaceRGB,
    // while "gray16" gives kSpaceNone because GRAY takes no suffix.
    for (const Word& w : kWords) {
        const std::string base = w.base;
        if (word == base || (w.precisions && (word == base + "16" || word == base + "32")))
            return w.space;
    }
    // These names come from the table and must match whole; the loop relies on NCHA5 to NCHA12
    // having consecutive codes.
    for (int32_t space = kSpaceNCHA5; space <= kSpaceNCHA12; ++space)
        if (word == SpaceName(space))
            return space;
    return kSpaceNone;
}

int32_t FormatOfSpace(int32_t space, int32_t bits)
{
    const SpaceRow* row = FindSpace(space);
    if (row == nullptr)
        return 0;
    switch (bits) {
    case 8:
        return row->format8;
    case 16:
        return row->format16;
    case 32:
        return row->format32;
    default:
        return 0;
    }
}

int32_t BitsOfFormat(int32_t format)
{
    if (format < kJovCMMFormatGreyFloat || format > kJovCMMFormatNChannelWideLast)
        return 0;
    // The numbers between grey and RGB name no format; packed Lab and the host's own
    // formats have no plain depth.
    if ((format > kJovCMMFormatGrey16 && format < kJovCMMFormatRGBFloat) ||
        format == kJovCMMFormatLabPacked || format == kJovCMMFormatHostLab16 ||
        (format >= kJovCMMFormatHostRGB16 && format <= kJovCMMFormatHostCMYK8))
        return 0;
    for (const SpaceRow& row : kSpaces) {
        if (row.format8 == format)
            return 8;
        if (row.format16 == format)
            return 16;
    }
    // Only the 8-bit and 16-bit columns were searched; a number that passed the range tests and is
    // in neither is taken as a float format.
    return 32;
}

int32_t SpaceOfFormat(int32_t format)
{
    // The test against 0 keeps the empty format cells from matching; without it, format 0 would
    // find the XYZ row.
    for (const SpaceRow& row : kSpaces)
        if (format != 0 && (row.format8 == format || row.format16 == format || row.format32 == format))
            return row.space;
    return kSpaceNone;
}

int32_t SpaceToProfileClass(int32_t space)
{
    const SpaceRow* row = FindSpace(space);
    return row != nullptr ? row->profileClass : 0xFFFF;
}

int32_t SpaceFromProfileClass(int32_t profileClass)
{
    // No row has class 3, so it needs this case; the way back differs, as RGB gives class 0.
    if (profileClass == 3)
        return kSpaceRGB;
    for (const SpaceRow& row : kSpaces)
        if (row.profileClass == profileClass)
            return row.space;
    return kSpaceNone;
}

int32_t SpaceToColorMode(int32_t space)
{
    switch (space) {
    case kSpaceRGB:
        return 0;
    case kSpaceCMYK:
        return 2;
    case kSpaceLab:
        return 3;
    case kSpaceGray:
        return 4;
    case kSpaceHSL:
        return 5;
    case kSpaceXYZ:
        return 6;
    // The answer is -1 and not 0, since 0 is the mode of RGB; HSB, LCH, the multichannel and the
    // n-channel spaces end here.
    default:
        return -1;
    }
}

int32_t ColorModeToSpace(int32_t mode)
{
    switch (mode) {
    case 0:
        return kSpaceRGB;
    case 2:
        return kSpaceCMYK;
    case 3:
        return kSpaceLab;
    case 4:
        return kSpaceGray;
    case 5:
        return kSpaceHSL;
    case 6:
        return kSpaceXYZ;
    default:
        return kSpaceNone;
    }
}
