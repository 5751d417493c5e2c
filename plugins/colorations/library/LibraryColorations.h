#pragma once
// Library records and the items of colorations (NColorationItem): a colour transfer
// container onto an item, colorations built from a library's records, and a
// coloration's items matched to library records by colour or by name.

#include "plugins/colorations/library/VDBFields.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class CDataContainer;
class NColorLibData;
class NColoration;
class NColorationItem;
class NColorations;
class NString;

// The item's gradient from the container (first found: 'gPTR' / 'gXML'; a 4576-byte
// 'rRGB' ... 'rXYZ', then 'gRGB' ... 'gXYZ'; then, with 'gPrS' as the profile name when
// it is there, 'cPTR' / 'cXML' or a 16-byte 'fRGB' ... 'fXYZ' as a flat gradient) with
// the container's profile name, its colour-library data from 'fvBO' and its ink levels
// from 'fIkL' (cleared when missing or not applicable). An item without any colour
// source keeps its gradient. 0.
int16_t ContainerToColorationItem(CDataContainer& container, NColorationItem& item);

// The record stream's further fields into the item's colour-library data (kind 19), each
// entry's type first read by its size (AdjustStreamFieldType): "Color" and "Gradient" of
// their value sizes and "Profile" (90) are skipped; a text "Name" gets "-" and the suffix
// when one is given; booleans as "Y" / "N", integers in decimal, floats and doubles with
// two decimals, texts as they are (without their mark); other types are skipped. Read
// through the checked stream reader, never past size.
void CopyRecordExtraFieldsToItem(const unsigned char* stream, size_t size, const char* suffix,
                                 NColorLibData& data);

// Gives a new coloration its items, channels and options (the "UseCompositeChannels" of
// the set passed through); 0 or an error that ends the build.
using LibraryColorationSetup =
    std::function<int16_t(NColoration&, bool useCompositeChannels, int32_t options)>;

// One coloration item per record (the marked set in its order, else every record by
// "__Code"), colorations opened as needed: named baseName, then baseName-1, baseName-2
// ... (the number of colorations already in the set), in the library's space with its
// profile (or its RIP ink scheme's), every item "Disable" with the default gradient
// until a record fills it ("Multiply"). 0, a database error, -108 when a new
// coloration has no item to fill, -109 without a table.
int16_t BuildColorationsFromLibrary(const fbl::Set* marked, const VDBTableRef& table,
                                    NColorations& colorations, const LibraryColorationSetup& setup,
                                    const NString& baseName, int32_t options);

// Each item takes the library record nearest to its colour (colour difference method
// options & 7: 0 CIE76 ... 4 CIE94 textiles) among those with "__Status" set, the last
// such record at the minimum distance winning. Bit n of missing is set for each item n
// (below 32) that received none. The colour transforms are made once per call. 0, -50
// when the library has no colour or gradient field, -109 without a table.
int16_t SyncColorationWithLibraryByColor(const VDBTableRef& table, NColoration& coloration, uint32_t& missing,
                                         int32_t options);
// Each item takes the first record (by id) whose "Name" equals its library data's
// "Name" (without regard to case). Bit n of missing as above for an item without a
// name or a match. 0, -50 without a "Name" field, -109 without a table.
int16_t SyncColorationWithLibraryByName(const VDBTableRef& table, NColoration& coloration, uint32_t& missing);
