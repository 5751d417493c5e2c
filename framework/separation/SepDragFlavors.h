#pragma once
// The drag flavours of the separation list views. 'pSEP' "SeparationData" and
// 'pFIL' "FilterData" carry one 8-byte object address in the host's byte
// order (the form the toolkit's panes exchange); 'fRGB' carries a colour as
// four floats. Every flavour is a record of id 0 in the drag container.
//
// An address that arrives in a drop may come from outside this list view, so
// it is only used when it equals a live object: an item or filter of a
// separation that exists in this process (CSeparation's registry). Any other
// address is ignored and never dereferenced.

#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <vector>

class CDataContainer;
class CSeparationFilter;
class CSeparationItem;

inline constexpr uint32_t kSepItemFlavor = FourCC("pSEP");
inline constexpr uint32_t kSepFilterFlavor = FourCC("pFIL");
inline constexpr uint32_t kSepColorFlavor = FourCC("fRGB");
inline constexpr int16_t kSepDragId = 0;

// Adds a flavour carrying the object's address.
int16_t AddSepAddressFlavor(CDataContainer& drag, uint32_t flavor, const char* name, const void* object);
// The addresses of every record of the flavour (0 for a record that does not
// hold 8 bytes).
std::vector<uint64_t> SepFlavorAddresses(CDataContainer& drag, uint32_t flavor);
// The live item or filter at an address, or null.
CSeparationItem* FindLiveSepItem(uint64_t address);
CSeparationFilter* FindLiveSepFilter(uint64_t address);
