/*
 * Fills layout elements from a coloration or the document properties and stores edited elements
 * back, choosing the value by the key's text. A handler first views the element as a field item
 * and does nothing when it is none. In the coloration scope a key with an item prefix goes on to
 * FillItemField or StoreItemField, which split off the item index and work on that item's record.
 * The fill side knows more keys than the store side: counts, dates and document properties are
 * shown but not written back.
 */
#include "framework/extensions/ColorationLayoutFields.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/ColorationFieldText.h"
#include "framework/extensions/ColorationProfileInfo.h"
#include "framework/filters/BoundedText.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NIData.h"
#include "libs/color/NTexture.h"
#include "libs/utilities/NString.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The method alone decides: an item at opacity 0 still counts as active.
bool IsDisabled(const NColorationItem& item)
{
    return NColorationItem::ParseChannelMethod(RecordText(item, "Method")) == NColorationItem::kMethodDisable;
}

// Counts by position, so passing 1 leaves out the first item whatever its method. With four items
// of which only the one at position 2 is disabled, from 0 gives 3 and from 1 gives 2.
uint32_t CountActive(const NColoration& coloration, size_t from)
{
    uint32_t count = 0;
    size_t position = 0;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it, ++position)
        if (position >= from && !IsDisabled(**it))
            ++count;
    return count;
}

// The broken-down time counts months from 0 and years from 1900, so tm_mon 11 is packed as month
// 12. Seconds can reach 60 on a leap second and are held to 59.
void FillDate(CLayoutFieldItem& field, bool date)
{
    const std::time_t now = LayoutFieldNow();
    std::tm local{};
    localtime_r(&now, &local);
    if (date)
        field.SetDate(
            PackFieldDate(uint32_t(local.tm_mday), uint32_t(local.tm_mon + 1), local.tm_year + 1900));
    else
        field.SetTime(PackFieldTime(uint32_t(local.tm_hour), uint32_t(local.tm_min),
                                    uint32_t(std::min(local.tm_sec, 59))));
}

// "Color" and "Gradient" as the item prints at its opacity, the "Full" forms at full ink;
// a texture item shows its file.
void FillItemColor(CLayoutElement& element, NColoration& coloration, NColorationItem& item, bool gradient,
                   bool withOpacity)
{
    // The casts to the gradient and colour element types below rest on this check; an element of
    // another kind is left as it is. It also comes before the texture case, so a texture's path is
    // shown only in an element of the fitting kind.
    const uint32_t kind = element.GetKind();
    if ((gradient && kind != kLayoutKindGradient) || (!gradient && kind != kLayoutKindFilterColor))
        return;
    if (NColorationItem::ParseChannelMethod(RecordText(item, "Method")) == NColorationItem::kMethodTexture) {
        NString path;
        item.GetTexture().GetString("Path", path);
        // Without an owner there is nothing to resolve the path against, and it is shown as the
        // record holds it.
        if (NColorations* owner = coloration.GetOwner())
            owner->MakeAbsolutePath(path);
        static_cast<CLayoutFieldItem&>(element).SetPath(path.GetUtf8().c_str());
        return;
    }
    int16_t mode = 0;
    std::string profile;
    bool inks = false;
    if (gradient) {
        // 1280 bytes, the same table size StoreItemField uses on the way back.
        std::vector<uint8_t> table(256 * 4 + 256);
        GetColorationItemPreviewTable8(&coloration, item, table.data(), mode, profile, inks, withOpacity);
        // The chip receives pointers to the two sources inside this object, so it has to stay
        // alive until the call returns.
        const ColorationChipSettings settings(coloration);
        static_cast<CLayoutGradientItem&>(element).SetGradient8(table.data(), mode, profile.c_str(),
                                                                &settings.conversion, &settings.proof);
        return;
    }
    uint8_t color[4] = {};
    GetColorationItemColorBytes(&coloration, item, color, mode, profile, inks, withOpacity);
    // A colour in mode 0 or 2 without a profile of its own is labelled with the working profile
    // for that mode; in other modes the name stays empty.
    if (profile.empty() && (mode == 0 || mode == 2)) {
        NString working;
        GetWorkingProfileName(mode, working);
        profile = working.GetUtf8();
    }
    const ColorationChipSettings settings(coloration);
    static_cast<CLayoutFilterColorItem&>(element).SetColor8(color, mode, profile.c_str(),
                                                            &settings.conversion, &settings.proof);
}

// The key arrives with the item prefix already removed and still starts with the index;
// SplitIndexPrefix takes that off, leaving a bare name such as "Opacity" to compare.
void FillItemField(CLayoutElement& element, CLayoutFieldItem& field, const std::string& key,
                   NColoration& coloration)
{
    std::string name = key;
    const int32_t n = SplitIndexPrefix(name, true);
    NColorationItem* item = n >= 0 ? coloration.GetItemAt(n) : nullptr;
    // Unlike the other early exits, a missing item does change the field: its data flag is
    // cleared. For an existing item the flag is set before the name is looked at, so an unknown
    // name also leaves it set.
    if (item == nullptr) {
        field.ClearDataFlag();
        return;
    }
    field.SetDataFlag();
    // The colour-library lookup fills these two and is part of its branch condition. When it finds
    // nothing, no later branch matches either and the field keeps its value.
    NString value;
    int32_t kind = 0;
    if (name == "Index")
        field.SetULong(uint32_t(n));
    else if (name == "ChannelName")
        SetFieldText(field, RecordText(*item, "ChannelName"));
    else if (name == "ChannelNo")
        field.SetShort(int16_t(item->GetChannelNumber()));
    else if ((name == "ColorName" || name == "ColorCode") &&
             item->GetColorLibData().GetInfo(NString(name == "ColorName" ? "Name" : "Code"), value, &kind))
        SetFieldText(field, value.GetUtf8());
    else if (name == "Active")
        field.SetBoolean(!IsDisabled(*item));
    else if (name == "Opacity")
        field.SetShort(int16_t(NString(RecordText(*item, "Opacity")).ToInt()));
    else if (name == "Method" || name == "Comments")
        SetFieldText(field, RecordText(*item, name.c_str()));
    else if (name == "Color" || name == "FullColor")
        FillItemColor(element, coloration, *item, false, name == "Color");
    else if (name == "Gradient" || name == "FullGradient")
        FillItemColor(element, coloration, *item, true, name == "Gradient");
}

// Names without a branch, such as "Index" and "Active", are ignored, and a missing item makes the
// call do nothing. The colour branches also need the matching element kind, since they cast the
// element.
void StoreItemField(CLayoutElement& element, CLayoutFieldItem& field, const std::string& key,
                    NColoration& coloration)
{
    std::string name = key;
    const int32_t n = SplitIndexPrefix(name, true);
    NColorationItem* item = n >= 0 ? coloration.GetItemAt(n) : nullptr;
    if (item == nullptr)
        return;
    char profile[257] = {};
    int16_t mode = 0;
    if ((name == "Color" || name == "FullColor") && element.GetKind() == kLayoutKindFilterColor) {
        uint8_t color[4] = {};
        static_cast<CLayoutFilterColorItem&>(element).GetColor8(color, mode, profile, sizeof profile);
        SetColorationItemColorBytes(*item, color, mode, profile, false, false);
        // "Color" was shown with the opacity worked in, so the stored colour already contains it.
        // Keeping an opacity of 128, say, would apply it a second time, hence the reset to 255.
        // "FullColor" is shown at full ink and leaves the opacity alone.
        if (name == "Color")
            item->SetInt("Opacity", 255);
    } else if ((name == "Gradient" || name == "FullGradient") && element.GetKind() == kLayoutKindGradient) {
        std::vector<uint8_t> table(256 * 4 + 256);
        static_cast<CLayoutGradientItem&>(element).GetGradient8(table.data(), mode, profile, sizeof profile);
        item->SetGradientFromTable(table.data(), mode, profile, false);
        // The same rule as for "Color": the table already includes the opacity, while
        // "FullGradient" keeps the item's own.
        if (name == "Gradient")
            item->SetInt("Opacity", 255);
    } else if (name == "ChannelName") {
        StoreRecordText(*item, "ChannelName", FieldText(field));
    } else if (name == "ChannelNo") {
        item->SetInt("ChannelNo", field.GetShort());
    } else if (name == "ColorName" || name == "ColorCode") {
        item->GetColorLibData().SetInfo(NString(name == "ColorName" ? "Name" : "Code"),
                                        NString(FieldText(field), NString::kEncodingUTF8), 19);
    } else if (name == "Opacity") {
        item->SetInt("Opacity", field.GetShort());
    } else if (name == "Method") {
        // A code without a method name gives an empty text, and the record then keeps its method.
        if (const std::string method = NColorationItem::ChannelMethodName(field.GetShort()); !method.empty())
            StoreRecordText(*item, "Method", method);
    }
}

} // namespace

// Properties and coloration are checked only in the branches that use them, so date and time are
// filled even when both are null. A key that matches no fixed name is passed to the properties as
// a property name; a nonzero answer leaves the field as it was.
int16_t FillHeaderField(CLayoutElement& element, const std::string& key, CPSProperties* properties,
                        NColoration* coloration)
{
    CLayoutFieldItem* field = AsLayoutField(element);
    if (field == nullptr)
        return 0;
    // Zeroed, and read back with strnlen, so a text that fills all 256 bytes without a terminator
    // still ends at the buffer.
    char text[256] = {};
    if (key == "DocumentName") {
        if (properties != nullptr && properties->GetDocumentName(text, sizeof text) == 0)
            SetFieldText(*field, std::string(text, strnlen(text, sizeof text)));
    } else if (key == "ColorationName" || key == "Comments") {
        if (coloration != nullptr)
            SetFieldText(*field, RecordText(*coloration, key == "Comments" ? "Comments" : "Name"));
    } else if (key == "Date" || key == "Time") {
        FillDate(*field, key == "Date");
    } else if (properties != nullptr && properties->GetPropertyText(key.c_str(), 0, text, sizeof text) == 0) {
        SetFieldText(*field, std::string(text, strnlen(text, sizeof text)));
    }
    return 0;
}

// Just the name and the comments are taken back; other header keys leave the coloration as it is.
int16_t StoreHeaderField(CLayoutElement& element, const std::string& key, NColoration* coloration)
{
    CLayoutFieldItem* field = AsLayoutField(element);
    if (field == nullptr || coloration == nullptr)
        return 0;
    if (key == "ColorationName")
        StoreRecordText(*coloration, "Name", FieldText(*field));
    else if (key == "Comments")
        StoreRecordText(*coloration, "Comments", FieldText(*field));
    return 0;
}

int16_t FillColorationField(CLayoutElement& element, const std::string& key, NColoration* coloration)
{
    CLayoutFieldItem* field = AsLayoutField(element);
    if (field == nullptr || coloration == nullptr)
        return 0;
    std::string name = key;
    // The prefix is cut from the local copy in place, and 0 means it was there. Item keys have to
    // be split off first, as a name such as "Comments" exists for items and for the coloration.
    if (StripItemPrefix(name, true) == 0) {
        FillItemField(element, *field, name, *coloration);
        return 0;
    }
    const uint32_t count = uint32_t(coloration->GetItemCount());
    if (name == "Name" || name == "Comments" || name == "Location") {
        SetFieldText(*field, RecordText(*coloration, name.c_str()));
    } else if (name == "CountItems") {
        field->SetULong(count);
    } else if (name == "CountActiveItems") {
        field->SetULong(CountActive(*coloration, 0));
    } else if (name == "CountNoBackgItems") {
        // The first item is taken as the background. The check for 0 matters because the count is
        // unsigned: 0 - 1 would wrap to 4294967295.
        field->SetULong(count > 0 ? count - 1 : 0);
    } else if (name == "CountActiveNoBackgItems") {
        field->SetULong(CountActive(*coloration, 1));
    } else if (name == "ColorSpace") {
        SetFieldText(*field, RecordText(coloration->GetProfile(), "Space"));
    } else if (name == "ColorProfile") {
        std::string profile = RecordText(coloration->GetProfile(), "ProfileName");
        // A record that names no profile shows the one resolved for the coloration's colour mode;
        // the name that GetColorationProfileMode returns beside the mode is not used.
        if (profile.empty()) {
            int16_t mode = 0;
            std::string ignored;
            GetColorationProfileMode(*coloration, mode, ignored);
            NString resolved;
            ResolveProfileNameC("", mode, resolved);
            profile = resolved.GetUtf8();
        }
        SetFieldText(*field, profile);
    }
    return 0;
}

int16_t StoreColorationField(CLayoutElement& element, const std::string& key, NColoration* coloration)
{
    CLayoutFieldItem* field = AsLayoutField(element);
    if (field == nullptr || coloration == nullptr)
        return 0;
    std::string name = key;
    if (StripItemPrefix(name, true) == 0)
        StoreItemField(element, *field, name, *coloration);
    else if (name == "Name" || name == "Comments")
        StoreRecordText(*coloration, name.c_str(), FieldText(*field));
    return 0;
}

// The key is tried as it stands, then with "__USR_CLR_" in front: "Shift" is looked up as "Shift"
// and after that as "__USR_CLR_Shift". When neither exists the field keeps its value.
int16_t FillUserColorationField(CLayoutElement& element, const std::string& key, NColoration* coloration)
{
    CLayoutFieldItem* field = AsLayoutField(element);
    if (field == nullptr || coloration == nullptr)
        return 0;
    NString value;
    int32_t kind = 0;
    NIData& data = coloration->GetIData();
    if (data.GetInfo(NString(key, NString::kEncodingUTF8), value, &kind) ||
        data.GetInfo(NString("__USR_CLR_" + key, NString::kEncodingUTF8), value, &kind))
        field->SetValueFromText(value.GetUtf8().c_str());
    return 0;
}

int16_t StoreUserColorationField(CLayoutElement& element, const std::string& key, NColoration* coloration)
{
    CLayoutFieldItem* field = AsLayoutField(element);
    if (field == nullptr || coloration == nullptr)
        return 0;
    NIData& data = coloration->GetIData();
    NString ignored;
    int32_t kind = 0;
    std::string stored = key;
    // An entry that exists only under the prefixed name is updated there; in any other case the
    // bare key is written. UserColoration fills try the bare key first, so a bare entry added
    // beside a prefixed one would hide it.
    if (!data.GetInfo(NString(key, NString::kEncodingUTF8), ignored, &kind) &&
        data.GetInfo(NString("__USR_CLR_" + key, NString::kEncodingUTF8), ignored, &kind))
        stored = "__USR_CLR_" + key;
    std::string text = FieldText(*field);
    // A limit of 0 or less means the text is stored whole. Otherwise it is cut through
    // Utf8PrefixLength rather than at the raw limit, so that a multi-byte character is not split.
    if (const int32_t limit = field->GetMaxLength(); limit > 0)
        text.resize(Utf8PrefixLength(text, size_t(limit)));
    data.SetInfo(NString(stored, NString::kEncodingUTF8), NString(text, NString::kEncodingUTF8), 19);
    return 0;
}
