/*
 * Turns separation items into the two descriptions a result document needs: a host channel colour
 * for each item, and a coloration listing how the channels combine. Both look up an item's colour
 * type in one table, but they treat types outside it differently: ChannelSpec leaves the colour
 * out, while Build still picks a colour space. Opacities are clamped to 0..100 in both, and Build
 * then scales them to 0..255.
 */
#include "plugins/kalidor/results/KalidorResultColoration.h"

#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NProfile.h"
#include "platform/psapi/ImageModes.h"

#include <algorithm>
#include <cmath>

namespace {

// The position in kClasses is the colour type itself, so rows must not be reordered. Keys past
// count are 0 and are not read.
struct ColorClassOfType
{
    DescriptorClassID colorClass;
    int32_t count;
    DescriptorKeyID keys[4];
    int32_t space; // of the coloration's colour records
};

// By colour type 0..4; further types give no colour.
constexpr ColorClassOfType kClasses[] = {
    {FourCC("RGBC"), 3, {FourCC("Rd  "), FourCC("Grn "), FourCC("Bl  "), 0}, kSpaceRGB},
    {FourCC("HSBC"), 3, {FourCC("H   "), FourCC("Strt"), FourCC("Brgh"), 0}, kSpaceHSB},
    {FourCC("CMYC"), 4, {FourCC("Cyn "), FourCC("Mgnt"), FourCC("Ylw "), FourCC("Blck")}, kSpaceCMYK},
    {FourCC("LbCl"), 3, {FourCC("Lmnc"), FourCC("A   "), FourCC("B   "), 0}, kSpaceLab},
    {FourCC("Grsc"), 1, {FourCC("Gry "), 0, 0, 0}, kSpaceGray},
};

// Spaces of the colour types beyond the table, for the coloration's colour records.
int32_t SpaceOfType(int16_t type, int32_t& count)
{
    if (type >= 0 && type < int16_t(std::size(kClasses))) {
        count = kClasses[type].count;
        return kClasses[type].space;
    }
    // Types 5 and 6 have spaces of their own; any other type, negative ones included, is read as
    // three RGB components.
    count = 3;
    if (type == 5)
        return kSpaceHSL;
    if (type == 6)
        return kSpaceXYZ;
    return kSpaceRGB;
}

// The opacity is on the 0..255 scale here, not in per cent. The coloration takes ownership of the
// item; the returned pointer is only borrowed.
NColorationItem* AddItem(NColoration& coloration, const std::string& name, int32_t channel,
                         const char* method, int32_t opacity, const NColor& color)
{
    auto item = std::make_unique<NColorationItem>(coloration.GetSpace(), &coloration);
    item->SetString("ChannelName", NString(name));
    item->SetInt("ChannelNo", channel);
    item->SetString("Method", NString(method));
    item->SetInt("Opacity", opacity);
    item->GetGradient().SetFromColor(color, 0, false);
    // Taken before release, which empties the unique_ptr.
    NColorationItem* raw = item.get();
    coloration.AddItem(item.release(), false);
    return raw;
}

// A separation file may hold any opacity: what lies past 100 % is full, below 0 % none,
// as the views show it.
int32_t WithinPercent(int32_t percent)
{
    return std::clamp(percent, 0, 100);
}

} // namespace

KalidorChannelSpec KalidorResultColoration::ChannelSpec(const CSeparationItem& item)
{
    KalidorChannelSpec spec;
    spec.name = item.Name().substr(0, 255);
    spec.opacity = WithinPercent(item.GetOpacity());
    const int16_t type = item.GetColorType();
    // The spec returned here keeps its name and opacity, with class 0 and no components.
    if (type < 0 || type >= int16_t(std::size(kClasses)))
        return spec;
    const ColorClassOfType& c = kClasses[type];
    // Four bytes fit the largest colour in the table, CMYK; for smaller ones just the first count
    // bytes are used.
    uint8_t color[4];
    item.GetColor(color);
    spec.colorClass = c.colorClass;
    for (int32_t i = 0; i < c.count; ++i)
        spec.components.push_back(PSColorComponent{c.keys[i], 0, double(color[i])});
    return spec;
}

int32_t KalidorResultColoration::OpacityByte(int32_t percent)
{
    // 50 % gives 127.5 and so 128; 150 % is first cut to 100 and gives 255.
    return int32_t(std::lround(double(WithinPercent(percent)) * 255.0 / 100.0));
}

std::unique_ptr<NColoration> KalidorResultColoration::Build(const CSeparation& separation, bool hybrid,
                                                            int32_t modeCode, const std::string& profileName,
                                                            int32_t colorOption, const Texts& texts)
{
    auto coloration = std::make_unique<NColoration>(kSpaceRGB, nullptr);
    coloration->SetString("Name", NString(texts.colorationName));
    if (!profileName.empty())
        coloration->GetProfile().Assign(NProfile(NString(profileName), colorOption, coloration.get()));

    const uint8_t white[3] = {255, 255, 255};
    AddItem(*coloration, texts.noChannelName, kBackgroundChannel, "Disable", 255,
            NColor(kSpaceRGB, 3, white));

    // If the source mode has 3 colour channels, a hybrid's first item gets channel 3 and the next
    // 4; a separation document starts at 0.
    const int32_t base = hybrid ? psapi::ColorChannelCount(modeCode) : 0;
    int32_t n = 0;
    for (int32_t i = 0; i < separation.GetCount(); ++i) {
        const CSeparationItem& item = *separation.GetSepItem(i);
        // Skipped items use up no number: with base 3, items on, off, on get 3 and 4. The writer
        // of the result channels skips disabled items in the same way, which keeps numbers and
        // channels in step.
        if (!item.IsEnabled())
            continue;
        uint8_t bytes[4];
        item.GetColor(bytes);
        int32_t count = 3;
        const int32_t space = SpaceOfType(item.GetColorType(), count);
        AddItem(*coloration, item.Name(), base + n, hybrid ? "Pigment" : "Multiply",
                OpacityByte(item.GetOpacity()), NColor(space, uint32_t(count), bytes));
        ++n;
    }
    coloration->SetString("CopySource", NString(hybrid ? "Y" : "N"));
    return coloration;
}
