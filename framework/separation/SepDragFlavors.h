#pragma once
// The drag flavours of the separation list views. 'pSEP' "SeparationData" and
// 'pFIL' "FilterData" carry one 8-byte object address in the host's byte
// order (the form the toolkit's panes exchange), each with the object's serial
// beside it at the same ordinal ('pSSn', 'pFSn'; libs/utilities'
// ObjectIdentity.h); 'fRGB' carries a colour as four floats. Every flavour is a
// record of id 0 in the drag container.
//
// An address that arrives in a drop may come from outside this list view, so
// it is only used when it equals a live object: an item or filter of a
// separation that exists in this process (CSeparation's registry) whose serial
// is the one beside the address. An address alone names no object, since the
// next object made after one is destroyed may take its address: one without its
// serial (a peer that sends only the address) or with another is ignored as a
// freed object's is, and no address is dereferenced before it matches.

#include "libs/utilities/ObjectIdentity.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <vector>

class CDataContainer;
class CSeparationFilter;
class CSeparationItem;

inline constexpr uint32_t kSepItemFlavor = FourCC("pSEP");
inline constexpr uint32_t kSepFilterFlavor = FourCC("pFIL");
inline constexpr uint32_t kSepItemSerialFlavor = FourCC("pSSn");
inline constexpr uint32_t kSepFilterSerialFlavor = FourCC("pFSn");
inline constexpr uint32_t kSepColorFlavor = FourCC("fRGB");
inline constexpr int16_t kSepDragId = 0;

// Appends the item's 'pSEP' flavour or the filter's 'pFIL' one, each with the
// serial beside it.
int16_t AddSepItemFlavor(CDataContainer& drag, const CSeparationItem& item);
int16_t AddSepFilterFlavor(CDataContainer& drag, const CSeparationFilter& filter);
// The addresses of every record of the flavour (0 for a record that does not
// hold 8 bytes).
std::vector<uint64_t> SepFlavorAddresses(CDataContainer& drag, uint32_t flavor);
// The identities of every record of the flavour ('pSEP' or 'pFIL') in order:
// address 0 for a record that does not hold 8 bytes, serial 0 (never a serial)
// where the serial beside it is missing or not 8 bytes.
std::vector<ObjectIdentity> SepFlavorIdentities(CDataContainer& drag, uint32_t flavor);
// The live item or filter with that address and serial, or null.
CSeparationItem* FindLiveSepItem(const ObjectIdentity& identity);
CSeparationFilter* FindLiveSepFilter(const ObjectIdentity& identity);
