/*
 * Moves values between layout fields and a colour record with two user-value containers, in both
 * directions. The element functions walk a container through WalkElement and call the single-field
 * functions for each field found; the filler class chooses between filling and storing by
 * direction. A field's name decides its route: a name without a scope word is looked up in the
 * record itself, and the rest go to the prefix functions. The filler keeps plain pointers and owns
 * none of its sources.
 */
#include "plugins/colorations/cards/CLayoutFillFromNInformation.h"

#include "framework/extensions/ColorationFieldPrefix.h"
#include "framework/extensions/ColorationFieldText.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutRepeat.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "framework/layout/LayoutKinds.h"
#include "libs/color/NColoration.h"
#include "libs/color/NInformation.h"

#include <string>

namespace {

constexpr uint8_t kTypeText = 19;
constexpr uint8_t kTypeShortText = 92;

// Plain names are exchanged only with text fields (types 19 and 92).
bool IsPlainText(const CLayoutFieldItem& item)
{
    // Both tests are needed: an element of another kind is refused even when its type is 19.
    const uint8_t type = item.GetFieldType();
    return item.GetKind() == kLayoutKindField && (type == kTypeText || type == kTypeShortText);
}

// The name of a field without a scope word, or empty when it carries one.
bool UnscopedName(CLayoutFieldItem& field, std::string& name)
{
    name = field.GetNameUTF8();
    // The parser gets a copy, so name keeps the field's full text whatever happens to the
    // argument. An empty name returns false and so takes the prefix route.
    std::string probe = name;
    return !name.empty() && ParseNameScopePrefix(probe, false) == kLayoutScopeNone;
}

// A plain name's value: an information record's entry of that key, any other record's
// keyed value.
bool RecordValue(const NColorBaseXML& record, const std::string& name, std::string& text)
{
    NString value;
    const auto* information = dynamic_cast<const NInformation*>(&record);
    const bool found = information != nullptr
                           ? information->GetInfo(NString(name, NString::kEncodingUTF8), value, nullptr)
                           : record.GetString(name, value);
    // On a miss text stays as it was, and the false result tells the caller to leave the field
    // alone.
    if (found)
        text = StripTextMark(value.GetUtf8());
    return found;
}

// An entry keeps its kind; a new one is plain text.
void StoreRecordValue(NColorBaseXML& record, const std::string& name, const std::string& text)
{
    auto* information = dynamic_cast<NInformation*>(&record);
    if (information == nullptr) {
        StoreRecordText(record, name.c_str(), text);
        return;
    }
    const NString key(name, NString::kEncodingUTF8);
    NString old;
    int32_t kind = 0;
    // The old value is fetched only for its kind. SetInfo takes a kind with each write, so without
    // this lookup an existing entry would be rewritten with kind 0.
    information->GetInfo(key, old, &kind);
    information->SetInfo(key, NString(text, NString::kEncodingUTF8), kind);
}

// Visits children in order, entering repeats, and stops at the first status other than 0. Fields
// handled before that point keep their changes.
template <class Step>
int16_t WalkElement(CLayoutContainer* element, bool fill, NColorBaseXML* record, const Step& step)
{
    if (element == nullptr)
        return -109;
    for (int32_t i = 0; i < element->GetChildCount(); ++i) {
        CLayoutElement* child = element->GetChild(i);
        if (child == nullptr)
            continue;
        int16_t result = 0;
        // Only repeats are entered; a child that is neither a repeat nor a field is passed over
        // with its contents.
        if (child->GetKind() == kLayoutKindRepeat) {
            auto& repeat = static_cast<CLayoutRepeat&>(*child);
            // The row count is set before the walk goes inside, so that the children visited are
            // those of the new count. Storing keeps the rows as they are.
            if (fill)
                result = repeat.SetCount(GetFieldRowCount(&repeat, dynamic_cast<NColoration*>(record)));
            if (result == 0)
                result = WalkElement(&repeat, fill, record, step);
        } else if (AsLayoutField(*child) != nullptr) {
            result = step(child);
        }
        if (result != 0)
            return result;
    }
    return 0;
}

} // namespace

int16_t FillFieldFromSources(CLayoutElement* field, CPSProperties* properties, NColorBaseXML* record,
                             CDataContainer* documentValues, CDataContainer* systemValues)
{
    if (field == nullptr)
        return -109;
    CLayoutFieldItem* item = AsLayoutField(*field);
    std::string name;
    // The cast gives null when the record is not a coloration, for example an NInformation; the
    // prefix function then works without one.
    if (item == nullptr || !UnscopedName(*item, name))
        return FillFieldByPrefix(field, properties, dynamic_cast<NColoration*>(record), documentValues,
                                 systemValues);
    std::string text;
    // A plain name that finds no value leaves the field unchanged and still returns 0, so one
    // unknown key does not end a whole walk.
    if (record != nullptr && IsPlainText(*item) && RecordValue(*record, name, text))
        SetFieldText(*item, text);
    return 0;
}

int16_t StoreFieldToSources(CLayoutElement* field, NColorBaseXML* record, CDataContainer* documentValues,
                            CDataContainer* systemValues)
{
    if (field == nullptr)
        return -109;
    CLayoutFieldItem* item = AsLayoutField(*field);
    std::string name;
    if (item == nullptr || !UnscopedName(*item, name))
        return StoreFieldByPrefix(field, dynamic_cast<NColoration*>(record), documentValues, systemValues);
    // Unlike filling, storing does not ask whether the record already holds the key.
    if (record != nullptr && IsPlainText(*item))
        StoreRecordValue(*record, name, StripTextMark(item->GetCString()));
    return 0;
}

int16_t FillElementFromSources(CLayoutContainer* element, CPSProperties* properties, NColorBaseXML* record,
                               CDataContainer* documentValues, CDataContainer* systemValues)
{
    // The lambda captures by reference, which holds because WalkElement calls it only before
    // returning.
    return WalkElement(element, true, record, [&](CLayoutElement* field) {
        return FillFieldFromSources(field, properties, record, documentValues, systemValues);
    });
}

int16_t StoreElementToSources(CLayoutContainer* element, NColorBaseXML* record,
                              CDataContainer* documentValues, CDataContainer* systemValues)
{
    return WalkElement(element, false, record, [&](CLayoutElement* field) {
        return StoreFieldToSources(field, record, documentValues, systemValues);
    });
}

void CLayoutFillFromNInformation::SetSource(void* source)
{
    // A cast from void* adjusts no address, so the caller must pass a pointer already converted to
    // NColorBaseXML*.
    m_information = static_cast<NColorBaseXML*>(source);
}

bool CLayoutFillFromNInformation::FillContainer(int32_t, CLayoutContainer* container, int32_t direction)
{
    if (container == nullptr)
        return false;
    // A null record is allowed here, unlike in FillItem: scoped names still go to the prefix
    // functions, while plain names are skipped. A status other than 0 becomes false.
    if (direction == 0)
        return FillElementFromSources(container, m_properties, m_information, m_userDocument, m_userSystem) ==
               0;
    return StoreElementToSources(container, m_information, m_userDocument, m_userSystem) == 0;
}

bool CLayoutFillFromNInformation::FillItem(int32_t, CLayoutElement* child, int32_t direction, int32_t)
{
    if (m_information == nullptr || child == nullptr)
        return false;
    // Elements that are not fields have nothing to exchange and count as done.
    if (AsLayoutField(*child) == nullptr)
        return true;
    // The status of the exchange is dropped, so true does not prove that a value moved.
    if (direction == 0)
        FillFieldFromSources(child, m_properties, m_information, m_userDocument, m_userSystem);
    else
        StoreFieldToSources(child, m_information, m_userDocument, m_userSystem);
    return true;
}
