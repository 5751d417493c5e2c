/*
 * Routes a layout element to the code that fills it, stores it or counts its rows, chosen by the
 * scope parsed from the element's name. Filling and storing follow the same path: read the name,
 * parse the scope, then hand the element and the parsed key to the handler for that scope, whose
 * status is returned as it is. For the document, system and user-value scopes the data containers
 * travel in a LayoutFieldSources built for that one call. When filling, a stack adapter also lets
 * the layout code query the command's properties as a document. Nothing is kept between calls.
 */
#include "framework/extensions/ColorationFieldPrefix.h"

#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/ColorationFieldText.h"
#include "framework/extensions/ColorationLayoutFields.h"
#include "framework/layout/CLayoutFieldDocument.h"
#include "framework/layout/CLayoutRepeat.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "libs/color/NColoration.h"

#include <string>

namespace {

// The document fields of the layout fillers, answered by the command's properties.
class PropertiesDocument final : public CLayoutFieldDocument
{
public:
    // Keeps a reference, not a copy, so the properties must outlive this object.
    explicit PropertiesDocument(CPSProperties& properties) : m_properties(properties) {}

    int16_t GetName(char name[256]) const override { return Status(m_properties.GetDocumentName(name, 256)); }
    int16_t GetWidth(double& pixels) const override { return Status(m_properties.GetWidth(pixels)); }
    int16_t GetHeight(double& pixels) const override { return Status(m_properties.GetHeight(pixels)); }
    int16_t GetResolution(double& ppi) const override { return Status(m_properties.GetResolution(ppi)); }
    // Success without a repeat record is turned into -1, so the outputs are written only when
    // there is a record to read them from.
    int16_t GetRepeat(uint8_t& direction, double& offset, int32_t& denominator) const override
    {
        const VRapport* repeat = nullptr;
        const int32_t result = m_properties.GetRepeatInfo(repeat);
        if (result != 0 || repeat == nullptr)
            return result != 0 ? Status(result) : -1;
        direction = repeat->tileType;
        offset = repeat->offsetNum;
        denominator = repeat->offsetDen;
        return 0;
    }
    int16_t GetProperty(const char* name, char value[256]) const override
    {
        return Status(m_properties.GetPropertyText(name, 0, value, 256));
    }

private:
    // The properties' codes are 32-bit; any failure that does not fit reads as -1.
    static int16_t Status(int32_t result)
    {
        // The range test comes before the cast because narrowing could turn a failure into another
        // code or even 0: 65536 would become 0, but here gives -1, while -108 passes unchanged.
        return result >= INT16_MIN && result <= INT16_MAX ? static_cast<int16_t>(result) : -1;
    }

    CPSProperties& m_properties;
};

// The element's name (a data item or a REPEAT); empty for other elements.
std::string NameOf(CLayoutElement& element)
{
    // The kind decides the cast: AsLayoutField covers field, colour-chip and gradient elements,
    // and a repeat is tested separately because it is reached through a different class.
    if (CLayoutFieldItem* field = AsLayoutField(element))
        return field->GetNameUTF8();
    if (element.GetKind() == kLayoutKindRepeat)
        return static_cast<CLayoutRepeat&>(element).GetNameUTF8();
    return {};
}

} // namespace

int16_t FillFieldByPrefix(CLayoutElement* element, CPSProperties* properties, NColoration* coloration,
                          CDataContainer* documentValues, CDataContainer* systemValues)
{
    if (element == nullptr)
        return -109;
    std::string key = NameOf(*element);
    const int32_t scope = ParseNameScopePrefix(key, true);
    switch (scope) {
    case kLayoutScopeGeneral:
        return FillHeaderField(*element, key, properties, coloration);
    case kLayoutScopeColoration:
        return FillColorationField(*element, key, coloration);
    case kLayoutScopeUserColoration:
        return FillUserColorationField(*element, key, coloration);
    case kLayoutScopeDocument:
    case kLayoutScopeSystem:
    case kLayoutScopeUserDocument:
    case kLayoutScopeUserSystem: {
        LayoutFieldSources sources;
        sources.documentValues = documentValues;
        sources.systemValues = systemValues;
        if (properties == nullptr)
            return FillScopeField(element, scope, key, sources);
        // The sources hold a bare pointer to this local, so the fill has to finish inside this
        // block; returning its result directly ensures that.
        PropertiesDocument document(*properties);
        sources.document = &document;
        return FillScopeField(element, scope, key, sources);
    }
    default:
        return 0;
    }
}

int16_t StoreFieldByPrefix(CLayoutElement* element, NColoration* coloration, CDataContainer* documentValues,
                           CDataContainer* systemValues)
{
    if (element == nullptr)
        return -109;
    std::string key = NameOf(*element);
    const int32_t scope = ParseNameScopePrefix(key, true);
    switch (scope) {
    case kLayoutScopeGeneral:
        return StoreHeaderField(*element, key, coloration);
    case kLayoutScopeColoration:
        return StoreColorationField(*element, key, coloration);
    case kLayoutScopeUserColoration:
        return StoreUserColorationField(*element, key, coloration);
    case kLayoutScopeUserDocument:
    case kLayoutScopeUserSystem: {
        LayoutFieldSources sources;
        sources.documentValues = documentValues;
        sources.systemValues = systemValues;
        return StoreScopeField(element, scope, key, sources);
    }
    // Document and system scopes land here along with unscoped names, so a store to them reports 0
    // although nothing was written.
    default:
        return 0;
    }
}

int32_t GetFieldRowCount(CLayoutElement* element, NColoration* coloration)
{
    // The negative status shares the return value with the count, so callers must test for it
    // before using the result as a number of rows.
    if (element == nullptr)
        return -109;
    std::string name = NameOf(*element);
    const int32_t scope = ParseNameScopePrefix(name, false);
    if (scope == kLayoutScopeColoration)
        return coloration != nullptr ? static_cast<int32_t>(coloration->GetItemCount()) : 1;
    // The range runs from 4 to 6 and so takes in user coloration (5) as well. The kind test guards
    // the cast: a plain field in these scopes counts as one row.
    if (scope >= kLayoutScopeUserDocument && scope <= kLayoutScopeUserSystem &&
        element->GetKind() == kLayoutKindRepeat)
        return static_cast<CLayoutRepeat&>(*element).GetCount();
    return 1;
}
