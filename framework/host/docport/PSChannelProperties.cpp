/*
 * Reads channels from the host property by property and turns them into PSChannelInfo records.
 * PSGetChannelList reads the document mode once, then walks the 1-based channel indexes through
 * PSGetPropertyByIndex. The 'AChn' options descriptor decides the branch: when a channel has one,
 * ReadOptions takes its opacity and colour from it; otherwise SetComponentColor derives a display
 * colour from mode and position.
 */
#include "framework/host/docport/PSChannelProperties.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSHeld.h"
#include "libs/rapport/RapportArithmetic.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// Ties a host colour class to the colour kind kept in the record. keys[k] feeds color[k], so
// reordering the keys would swap components; entries past count are not read.
struct ColorClass
{
    DescriptorClassID cls;
    int16_t kind;
    DescriptorKeyID keys[4];
    int count;
};

constexpr ColorClass kColorClasses[] = {
    {FourCC("RGBC"), 0, {FourCC("Rd  "), FourCC("Grn "), FourCC("Bl  ")}, 3},
    {FourCC("HSBC"), 1, {FourCC("H   "), FourCC("Strt"), FourCC("Brgh")}, 3},
    {FourCC("CMYC"), 2, {FourCC("Cyn "), FourCC("Mgnt"), FourCC("Ylw "), FourCC("Blck")}, 4},
    {FourCC("LbCl"), 3, {FourCC("Lmnc"), FourCC("A   "), FourCC("B   ")}, 3},
    {FourCC("Grsc"), 4, {FourCC("Gry ")}, 1},
};

// Component channels show as the colour they take away from white: channel i has its
// own component at 0 and the others of the first `components` at 255, for i up to
// `coloured`. Lab documents show their three channels as the first three CMYK inks.
struct ModeColors
{
    std::initializer_list<DescriptorEnumID> modes;
    int16_t kind;
    int components;
    int coloured;
};

const ModeColors kModeColors[] = {
    {{psapi::kModeCMYK, psapi::kModeCMYK16}, 2, 4, 4},
    {{psapi::kModeLab, psapi::kModeLab16}, 2, 4, 3},
    {{psapi::kModeRGB, psapi::kModeRGB16}, 0, 3, 3},
    {{psapi::kModeGrayscale, psapi::kModeGray16, psapi::kModeGrayscaleAlt}, 4, 0, 0},
};

// i is 1-based, so i = 2 in a CMYK document gives {255, 0, 255, 255}. A channel past m.coloured,
// such as the fourth in RGB, gets the kind but keeps the zeros of the fresh record. A mode without
// a row changes nothing.
void SetComponentColor(int32_t mode, int32_t i, PSChannelInfo& record)
{
    for (const ModeColors& m : kModeColors) {
        if (std::find(m.modes.begin(), m.modes.end(), static_cast<DescriptorEnumID>(mode)) == m.modes.end())
            continue;
        record.colorKind = m.kind;
        if (i <= m.coloured) {
            for (int c = 0; c < m.components; ++c)
                record.color[c] = 255;
            record.color[i - 1] = 0;
        }
        return;
    }
}

// Clamped before the cast, so 40000 becomes 32767 instead of wrapping to a negative number.
int16_t RoundToInt16(double value)
{
    return static_cast<int16_t>(std::clamp(rapport::RoundHalfAway(value), -32768, 32767));
}

SPErr ReadOptions(PIActionDescriptor options, PSChannelInfo& record)
{
    const PSActionDescriptorSuite5& d = RequireDescriptorSuite();
    SPErr err = d.GetInteger(options, FourCC("Opct"), &record.opacity);
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID indicates = 0;
    if (!err)
        err = d.GetEnumerated(options, FourCC("ClrI"), &type, &indicates);
    if (!err)
        record.colorIndicates = static_cast<int32_t>(indicates);
    DescriptorClassID cls = 0;
    PSHeldDescriptor color(d);
    if (!err)
        err = d.GetObject(options, FourCC("Clr "), &cls, color.Out());
    // Options without a colour are no error: the colour kind and components keep their zeros.
    if (err || !color)
        return err;
    for (const ColorClass& c : kColorClasses) {
        if (c.cls != cls)
            continue;
        // Collected aside so that a failing read leaves the record's colour as it was. The copy
        // below moves four values; a three-component class leaves the last at 0.
        int16_t components[4] = {};
        for (int k = 0; k < c.count; ++k) {
            double value = 0;
            if (const SPErr e = d.GetFloat(color.Get(), c.keys[k], &value))
                return e;
            components[k] = RoundToInt16(value);
        }
        record.colorKind = c.kind;
        std::memcpy(record.color, components, sizeof components);
    }
    return psapi::kNoErr;
}

} // namespace

SPErr PSGetChannelList(int32_t count, std::vector<PSChannelInfo>& out)
{
    out.clear();
    int32_t mode = 0;
    if (const SPErr err = PSGetDocumentMode(&mode))
        return err;
    const PSActionDescriptorSuite5& descriptors = RequireDescriptorSuite();
    for (int32_t i = 1; i <= count; ++i) {
        const auto index = static_cast<uint32_t>(i);
        PSChannelInfo record{};
        // The text read needs the buffer size; with a null pointer here it would answer 'Parm'.
        uint32_t size = sizeof record.name;
        SPErr err = PSGetPropertyByIndex(index, FourCC("Chnl"), FourCC("ChnN"), record.name, &size);
        if (!err)
            err = PSGetPropertyByIndex(index, FourCC("Chnl"), FourCC("ItmI"), &record.itemIndex, nullptr);
        if (!err)
            err = PSGetPropertyByIndex(index, FourCC("Chnl"), FourCC("Vsbl"), &record.visible, nullptr);
        PSHeldDescriptor options(descriptors);
        DescriptorClassID optionsClass = 0;
        // A missing 'AChn' key answers 0 and leaves options null, which is how a component channel
        // is recognised.
        if (!err)
            err = PSGetPropertyByIndex(index, FourCC("Chnl"), FourCC("AChn"), options.Out(), &optionsClass);
        if (!err && options) {
            err = ReadOptions(options.Get(), record);
            record.isAlpha = 1;
        } else if (!err) {
            SetComponentColor(mode, i, record);
        }
        // Returning before push_back keeps a half-read record out of the list.
        if (err)
            return err;
        out.push_back(record);
    }
    return psapi::kNoErr;
}
