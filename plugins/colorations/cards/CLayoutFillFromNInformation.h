#pragma once
// The fillers of names that carry a scope, over one colour record: names beginning with
// "__" and a scope word ("DOC_", "CLR_", "SYS_", "USR_DOC_", "USR_CLR_", "USR_SYS_" or
// none) go to the framework's dispatch with the document properties, the record when it
// is a coloration, and the document's and the system's user values; a name without "__"
// is the record's own value of that key (an information record's entry, another
// record's keyed value) for a text field of type 19 or 92, both ways; a key the record
// lacks leaves the field as it is. The element walks give each REPEAT its count
// (the coloration's channels for "CLR_" names, a user scope's own count, else 1) and
// walk into it. Every answer is 0 or -109 for a missing element.
//
// CLayoutFillFromNInformation is the card filler of an information record: cells and
// fields from it, the document properties and the two user-value containers.

#include "framework/layout/CLayoutFillData.h"

#include <cstdint>

class CDataContainer;
class CLayoutContainer;
class CPSProperties;
class NColorBaseXML;

int16_t FillFieldFromSources(CLayoutElement* field, CPSProperties* properties, NColorBaseXML* record,
                             CDataContainer* documentValues, CDataContainer* systemValues);
int16_t StoreFieldToSources(CLayoutElement* field, NColorBaseXML* record, CDataContainer* documentValues,
                            CDataContainer* systemValues);
int16_t FillElementFromSources(CLayoutContainer* element, CPSProperties* properties, NColorBaseXML* record,
                               CDataContainer* documentValues, CDataContainer* systemValues);
int16_t StoreElementToSources(CLayoutContainer* element, NColorBaseXML* record,
                              CDataContainer* documentValues, CDataContainer* systemValues);

class CLayoutFillFromNInformation : public CLayoutFillData
{
public:
    CLayoutFillFromNInformation() = default;

    // The source is the information record (not owned).
    void SetSource(void* source) override;
    void SetProperties(CPSProperties* properties) { m_properties = properties; }
    void SetUserDocument(CDataContainer* values) { m_userDocument = values; }
    void SetUserSystem(CDataContainer* values) { m_userSystem = values; }

    // The scope walk of the whole cell (false when a field answers an error); the record
    // index is not used: the cell shows the one record.
    bool FillContainer(int32_t record, CLayoutContainer* container, int32_t direction) override;
    // False without an information record or an item.
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;

private:
    CPSProperties* m_properties = nullptr;
    NColorBaseXML* m_information = nullptr;
    CDataContainer* m_userDocument = nullptr;
    CDataContainer* m_userSystem = nullptr;
};
