/*
 * Moves values between one coloration of a set and a single layout element; direction 0 fills the
 * element, any other value stores from it. FillItem finds the coloration by record number, then
 * lets Exchange try the names it knows, matched together with the field type. What Exchange
 * declines goes on to FillFieldFromSources when filling and is left alone when storing. The set is
 * held by plain pointer and not owned, so it must stay alive while the filler uses it.
 */
#include "plugins/colorations/cards/CLayoutFillFromNColorations.h"

#include "framework/extensions/CPSProperties.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "framework/layout/LayoutKinds.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/cards/CLayoutFillFromNInformation.h"
#include "plugins/colorations/cards/CardFillers.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"

#include <string>

namespace {

// A name counts only at its own type: "LockEdit" on a text field (19) falls through Exchange and
// returns false.
constexpr uint8_t kTypeBoolean = 2;
constexpr uint8_t kTypeLong = 8;
constexpr uint8_t kTypeText = 19;

// The text of a value, without the mark of UTF-8 that record texts may carry.
std::string Text(const NColoration& coloration, const char* key)
{
    NString value;
    // A missing key gives an empty string, so callers cannot tell it from an empty value.
    if (!coloration.GetString(key, value))
        return {};
    std::string text = value.GetUtf8();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

// The boolean fields that stand for one "Location" word each.
const char* LocationWordOf(const std::string& name)
{
    // These words are compared with and written to the record exactly as spelled here; changing
    // "Embeded" would stop matching records that hold it.
    if (name == "EmbededLocation")
        return "Embeded";
    if (name == "LocalLocation")
        return "Local";
    if (name == "RemoteLocation")
        return "Remote";
    if (name == "BinaryLocation")
        return "Binary";
    return nullptr;
}

// True when the table holds the name at that type (and the value moved).
bool Exchange(NColoration& coloration, CLayoutFieldItem& field, bool store)
{
    const std::string name = field.GetNameUTF8();
    const uint8_t type = field.GetFieldType();
    if (type == kTypeText && (name == "Name" || name == "Comments" || name == "CurveName")) {
        // Storing "CurveName" writes nothing but still counts as handled.
        if (!store)
            field.SetCString(Text(coloration, name.c_str()).c_str());
        else if (name != "CurveName")
            coloration.SetString(name, NString(field.GetCString(), NString::kEncodingUTF8));
        return true;
    }
    if (type == kTypeBoolean && name == "LockEdit") {
        if (!store) {
            bool locked = false;
            coloration.GetBool("LockEdit", locked);
            field.SetBoolean(locked);
        } else {
            coloration.SetCString("LockEdit", field.GetBoolean() ? "Y" : "N");
        }
        return true;
    }
    if (type == kTypeLong && name == "Location") {
        if (!store)
            field.SetLong(LocationFieldNumber(NString(Text(coloration, "Location"), NString::kEncodingUTF8)));
        else
            coloration.SetCString("Location", LocationFieldText(field.GetLong()).c_str());
        return true;
    }
    // Four fields share one "Location" value, so storing false must write nothing. Storing
    // "LocalLocation" true and then "RemoteLocation" false leaves "Local" in place.
    if (const char* word = LocationWordOf(name); word != nullptr && type == kTypeBoolean) {
        if (!store)
            field.SetBoolean(Text(coloration, "Location") == word);
        else if (field.GetBoolean())
            coloration.SetCString("Location", word);
        return true;
    }
    return false;
}

} // namespace

void CLayoutFillFromNColorations::SetSource(void* source)
{
    m_set = static_cast<NColorations*>(source);
}

bool CLayoutFillFromNColorations::FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t)
{
    if (child == nullptr || m_set == nullptr)
        return false;
    NColoration* coloration = m_set->GetColorationAt(record);
    if (coloration == nullptr)
        return false;
    const bool store = direction != 0;
    const uint32_t kind = child->GetKind();
    // A rectangle has nothing to give back, so storing leaves it untouched and still succeeds.
    if (kind == kLayoutKindFilterRect) {
        if (!store)
            static_cast<CLayoutFilterRectItem*>(child)->SetItemDataIndex(record);
        return true;
    }
    if (kind != kLayoutKindFilterColor && kind != kLayoutKindField && kind != kLayoutKindGradient &&
        kind != kLayoutKindIcon)
        return true;
    // The cast can give null for an element that is not a field item; it then skips Exchange and
    // goes straight to the scope filler.
    auto* field = dynamic_cast<CLayoutFieldItem*>(child);
    if (field != nullptr && Exchange(*coloration, *field, store))
        return true;
    if (!store) {
        const ColorationsProcessSettings& run = ColorationsProcessSettings::Module();
        // The filler's status is not passed on: true means the coloration was found, not that a
        // value was written.
        FillFieldFromSources(child, GetCurrentPSProperties(), coloration, run.GetPrimaryDataContainer(),
                             run.GetSecondaryDataContainer());
    }
    return true;
}

int16_t ClearLayoutFields(CLayoutContainer* container)
{
    if (container == nullptr)
        return -109;
    // Clearing needs no coloration, so a temporary filler without a set is enough to reach the
    // inherited ClearContainer.
    CLayoutFillFromNColorations clearing(nullptr);
    clearing.ClearContainer(container);
    return 0;
}
