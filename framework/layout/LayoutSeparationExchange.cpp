/*
 * Moves one value between a separation item and the layout child that shows it. The child's data
 * name chooses the property and its field type must fit, otherwise nothing happens. Direction 0
 * fills the child from the item; any other direction stores the child's value in the item. Colours
 * and gradients go through their own helpers, which also check the child's class.
 */
#include "framework/layout/LayoutSeparationExchange.h"

#include "framework/cms/ColorConversion.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/LayoutFieldTypes.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/NString.h"

#include <array>
#include <cstring>

bool LayoutNameIs(const std::string& name, const char* key)
{
    return NString(name, NString::kEncodingUTF8).CompareNoCase(NString(key)) == 0;
}

namespace {

constexpr size_t kNameBytes = 256;

bool SameProfile(const char* a, const char* b)
{
    // A null profile name equals an empty one.
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

void FillColor(CSeparationItem& item, CLayoutFilterColorItem& child, int16_t workingType, const char* profile)
{
    uint8_t color[4];
    item.GetColor(color);
    // Conversion works in place on the local copy, so the item keeps its own type. The child is
    // labelled with the working type and profile in either case.
    if (item.GetColorType() != workingType) {
        ColorConversionArgs args(item.GetColorType(), workingType);
        args.m_destinationProfile = profile;
        StConvertColor8(color, args);
    }
    child.SetColor8(color, workingType, profile, nullptr, nullptr);
}

void StoreColor(CSeparationItem& item, const CLayoutFilterColorItem& child, int16_t workingType,
                const char* profile)
{
    uint8_t color[4];
    int16_t type = 0;
    char childProfile[kNameBytes] = {};
    child.GetColor8(color, type, childProfile, sizeof childProfile);
    // Type and profile must both match to skip the conversion; the same type under another profile
    // still has to be converted.
    if (type == workingType && SameProfile(childProfile, profile)) {
        item.SetColor(color, type);
        return;
    }
    ColorConversionArgs args(type, workingType);
    args.m_sourceProfile = childProfile;
    args.m_destinationProfile = profile;
    StConvertColor8(color, args);
    item.SetColor(color, workingType);
}

void FillGradient(CSeparationItem& item, CLayoutGradientItem& child)
{
    child.SetGradient8(item.GetColorData(), item.GetColorType(), nullptr);
}

void StoreGradient(CSeparationItem& item, const CLayoutGradientItem& child)
{
    // The gradient holds the ramp and its marks; the rest of the block stays.
    std::array<uint8_t, CSeparationItem::kColorBlockSize> block{};
    // The block starts as a copy of the item's data because SetColorData below hands back the
    // whole block, including the parts the gradient does not supply.
    std::memcpy(block.data(), item.GetColorData(), block.size());
    int16_t type = 0;
    char name[kNameBytes] = {};
    child.GetGradient8(block.data(), type, name, sizeof name);
    item.SetColorData(block.data(), type);
}

void ExchangeColor(CSeparationItem& item, CLayoutElement* child, int32_t direction, int16_t workingType,
                   const char* profile)
{
    // The caller chose this path by field type, which does not prove the class; a child of another
    // class, or null, ends the exchange here.
    auto* color = dynamic_cast<CLayoutFilterColorItem*>(child);
    if (!color)
        return;
    if (direction == 0)
        FillColor(item, *color, workingType, profile);
    else
        StoreColor(item, *color, workingType, profile);
}

void ExchangeGradient(CSeparationItem& item, CLayoutElement* child, int32_t direction)
{
    auto* gradient = dynamic_cast<CLayoutGradientItem*>(child);
    if (!gradient)
        return;
    if (direction == 0)
        FillGradient(item, *gradient);
    else
        StoreGradient(item, *gradient);
}

} // namespace

void ExchangeSeparationItem(CSeparationItem& item, CLayoutElement* child, int32_t direction,
                            int16_t workingType, const char* profileName)
{
    // This test has to come before the static_cast below, which checks nothing itself.
    if (!IsLayoutDataChild(child))
        return;
    auto& field = static_cast<CLayoutFieldItem&>(*child);
    const int32_t type = field.GetFieldType();
    const std::string& name = field.GetNameUTF8();
    if (LayoutNameIs(name, "Visible")) {
        // The type is tested inside the name's branch, so a "Visible" field of another type is
        // ignored and not tried against the later names.
        if (type != kFieldBoolean)
            return;
        if (direction == 0)
            field.SetBoolean(item.IsEnabled());
        else
            item.SetEnabled(field.GetBoolean());
    } else if (LayoutNameIs(name, "Name")) {
        if (type != kFieldText)
            return;
        if (direction == 0) {
            char buffer[kNameBytes] = {};
            item.CopyName(buffer, sizeof buffer);
            field.SetCString(buffer);
        } else {
            item.SetName(field.GetTextUTF8().c_str());
        }
    } else if (LayoutNameIs(name, "Opacity")) {
        if (type != kFieldLong)
            return;
        if (direction == 0)
            field.SetLong(item.GetOpacity());
        else
            item.SetOpacity(field.GetLong());
    } else if (LayoutNameIs(name, "ColorBase")) {
        // Takes colour or gradient types of whatever storage the two predicates accept, unlike
        // "GradientBase" below, which is held to fixed ranges.
        if (IsColorFieldType(type))
            ExchangeColor(item, child, direction, workingType, profileName);
        else if (IsGradientFieldType(type))
            ExchangeGradient(item, child, direction);
    } else if (LayoutNameIs(name, "GradientBase")) {
        // The two ranges adjoin: type 106 is still exchanged as a colour and 107 is the first
        // exchanged as a gradient. A type outside 100 to 113 does nothing.
        if (type >= 100 && type <= 106)
            ExchangeColor(item, child, direction, workingType, profileName);
        else if (type >= 107 && type <= 113)
            ExchangeGradient(item, child, direction);
    }
}
