#pragma once
// The dispatch of layout field names that carry a scope ("__" and a scope word, see
// ParseNameScopePrefix) for the data sources over colorations: the header, coloration
// and user-coloration scopes (0, 2, 5) go to the coloration fillers, the document (1),
// system (3) and user-value scopes (4, 6) to the layout's own fillers, the document
// through its properties. A name without "__" is no scoped field: 0, nothing done.
// Every pointer but the element may be null; a missing element answers -109.

#include <cstdint>

class CDataContainer;
class CLayoutElement;
class CPSProperties;
class NColoration;

int16_t FillFieldByPrefix(CLayoutElement* element, CPSProperties* properties, NColoration* coloration,
                          CDataContainer* documentValues, CDataContainer* systemValues);
// Scopes 1 and 3 are read only.
int16_t StoreFieldByPrefix(CLayoutElement* element, NColoration* coloration, CDataContainer* documentValues,
                           CDataContainer* systemValues);
// The rows of a repeated element by its name's scope: the coloration's channels for
// "CLR_" (1 without a coloration), the element's own count for the user scopes, else 1.
int32_t GetFieldRowCount(CLayoutElement* element, NColoration* coloration);
