#pragma once
// Filling a template's FIELD, FILTERCOLOR and GRADIENT items by the scope their
// NAME begins with, and storing edited values back. A name without "__" is no
// data field (scope 255); after "__" the scope prefix is one of
//   (none) 0 general, "DOC_" 1 document, "CLR_" 2 coloration, "SYS_" 3 system,
//   "USR_DOC_" 4, "USR_CLR_" 5, "USR_SYS_" 6 user values.
// Inside scope 2, "ITM_" n "_" field addresses item n of the coloration.
// User values are CDataContainer records of type 'IDuD', 'IDuC' or 'IDuS', id 1,
// named by the bare field name, holding a length-prefixed UTF-8 text of at most
// 255 bytes (coloration values are also looked up under "__USR_CLR_" + name).

#include <cstdint>
#include <ctime>
#include <string>

class CColoration;
class CDataContainer;
class CLayoutContainer;
class CLayoutElement;
class CLayoutFieldDocument;
class CLayoutRepeat;

constexpr int32_t kLayoutScopeGeneral = 0;
constexpr int32_t kLayoutScopeDocument = 1;
constexpr int32_t kLayoutScopeColoration = 2;
constexpr int32_t kLayoutScopeSystem = 3;
constexpr int32_t kLayoutScopeUserDocument = 4;
constexpr int32_t kLayoutScopeUserColoration = 5;
constexpr int32_t kLayoutScopeUserSystem = 6;
constexpr int32_t kLayoutScopeNone = 255;

constexpr uint32_t kLayoutUserDocumentStore = 0x49447544;   // 'IDuD'
constexpr uint32_t kLayoutUserColorationStore = 0x49447543; // 'IDuC'
constexpr uint32_t kLayoutUserSystemStore = 0x49447553;     // 'IDuS'

// The scope; with strip, "__" and the scope prefix are removed from name.
int32_t ParseNameScopePrefix(std::string& name, bool strip);
// 0 when name begins with "ITM_" (removed with strip), else -1.
int32_t StripItemPrefix(std::string& name, bool strip);
// The decimal number before the first "_" (removed with the "_" when strip; nothing
// before it reads as 0); -1 when there is no "_" or what stands before it is not a
// number of 31 bits.
int32_t SplitIndexPrefix(std::string& name, bool strip);
// The item number of an element name after its "ITM_" prefix: the same reading as
// SplitIndexPrefix, under the name the element-name parsers of list rows use.
inline int32_t ParseNumberPrefix(std::string& name, bool strip)
{
    return SplitIndexPrefix(name, strip);
}
// Appends text to a length-prefixed string, never beyond 255 bytes and never
// cutting a UTF-8 character.
void AppendCStringToLengthPrefixed(uint8_t text[256], const char* append);

// "Date" and "Time" read this clock (the system's by default; null restores it).
void SetLayoutFieldClock(std::time_t (*clock)());
// The clock's time now: what every filler of date and time fields shows.
std::time_t LayoutFieldNow();

struct LayoutFieldSources
{
    const CLayoutFieldDocument* document = nullptr;
    CColoration* coloration = nullptr;
    CDataContainer* documentValues = nullptr;
    CDataContainer* colorationValues = nullptr;
    CDataContainer* systemValues = nullptr;
};

// 0, the first non-zero code of a source, or -109 for a null container or item.
int16_t FillLayoutFields(CLayoutContainer* container, const LayoutFieldSources& sources);
int16_t FillLayoutItem(CLayoutElement* item, const LayoutFieldSources& sources);
// The document and the system are read only: their fields are never stored.
int16_t StoreLayoutFields(CLayoutContainer* container, const LayoutFieldSources& sources);
int16_t StoreLayoutItem(CLayoutElement* item, const LayoutFieldSources& sources);
// The framework's own fillers of the document (1), system (3) and user-value (4, 5, 6)
// scopes, for data sources that serve the other scopes from records of their own; key
// is the name after its scope prefix. 0 for another scope or an item that is no data
// item.
int16_t FillScopeField(CLayoutElement* item, int32_t scope, const std::string& key,
                       const LayoutFieldSources& sources);
// The user-value readers (4, 5, 6); every other scope stores nothing.
int16_t StoreScopeField(CLayoutElement* item, int32_t scope, const std::string& key,
                        const LayoutFieldSources& sources);
// The user values of the document and of the system the running command installs for
// the data sources that reach them through no caller (null: none; not owned).
void SetLayoutUserValueStores(CDataContainer* document, CDataContainer* system);
CDataContainer* GetLayoutDocumentUserValues();
CDataContainer* GetLayoutSystemUserValues();
// Coloration scope: the coloration's item count (when there is one); user scopes:
// the template's own count; any other scope 1.
int32_t RepeatCountFromName(const CLayoutRepeat& repeat, const LayoutFieldSources& sources);
