/*
 * Writes items and filters into a drag as address and serial pairs, and finds the live objects
 * again from such pairs. Reading keeps one entry per record, even for a bad one, because address
 * and serial are matched by ordinal. The Find functions then walk the items of the live
 * separations and compare, so a received address is used only as a number.
 */
#include "framework/separation/SepDragFlavors.h"

#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/CDataContainer.h"

namespace {

uint32_t SerialFlavorOf(uint32_t flavor)
{
    // Any flavour other than the item's gets the filter serial, so callers should pass only those
    // two.
    return flavor == kSepItemFlavor ? kSepItemSerialFlavor : kSepFilterSerialFlavor;
}

// Only a match of both numbers is the object; its own serial is read once its
// address is known to be live.
template <class Object> bool Names(const Object* object, const ObjectIdentity& identity)
{
    // The address is compared first. As the callers refuse address 0, a null object fails here
    // before its serial is read.
    return reinterpret_cast<uintptr_t>(object) == identity.address && object->GetSerial() == identity.serial;
}

} // namespace

int16_t AddSepItemFlavor(CDataContainer& drag, const CSeparationItem& item)
{
    return PutIdentity(drag, kSepItemFlavor, kSepItemSerialFlavor, "SeparationData", &item, item.GetSerial(),
                       kSepDragId);
}

int16_t AddSepFilterFlavor(CDataContainer& drag, const CSeparationFilter& filter)
{
    return PutIdentity(drag, kSepFilterFlavor, kSepFilterSerialFlavor, "FilterData", &filter,
                       filter.GetSerial(), kSepDragId);
}

std::vector<uint64_t> SepFlavorAddresses(CDataContainer& drag, uint32_t flavor)
{
    std::vector<uint64_t> addresses;
    const int32_t count = drag.CountRecords(flavor, kSepDragId);
    // Record ordinals start at 1. An unreadable record adds 0 instead of being skipped, which
    // would pair later addresses with the wrong serials.
    for (int32_t ordinal = 1; ordinal <= count; ++ordinal)
        addresses.push_back(Entry64(drag, flavor, kSepDragId, ordinal).value_or(0));
    return addresses;
}

std::vector<ObjectIdentity> SepFlavorIdentities(CDataContainer& drag, uint32_t flavor)
{
    std::vector<ObjectIdentity> identities;
    int32_t ordinal = 0;
    for (const uint64_t address : SepFlavorAddresses(drag, flavor))
        identities.push_back(
            {address, Entry64(drag, SerialFlavorOf(flavor), kSepDragId, ++ordinal).value_or(0)});
    return identities;
}

CSeparationItem* FindLiveSepItem(const ObjectIdentity& identity)
{
    // 0 stands for a number that could not be read, so an identity with either half missing
    // matches nothing.
    if (identity.address == 0 || identity.serial == 0)
        return nullptr;
    for (const CSeparation* separation : CSeparation::LiveSeparations())
        for (int32_t i = 0; i < separation->GetCount(); ++i)
            if (CSeparationItem* item = separation->GetSepItem(i); Names(item, identity))
                return item;
    return nullptr;
}

CSeparationFilter* FindLiveSepFilter(const ObjectIdentity& identity)
{
    if (identity.address == 0 || identity.serial == 0)
        return nullptr;
    for (const CSeparation* separation : CSeparation::LiveSeparations())
        for (int32_t i = 0; i < separation->GetCount(); ++i) {
            const CSeparationItem* item = separation->GetSepItem(i);
            for (int32_t f = 0; f < item->GetCount(); ++f)
                if (CSeparationFilter* filter = item->GetFilter(f); Names(filter, identity))
                    return filter;
        }
    return nullptr;
}
