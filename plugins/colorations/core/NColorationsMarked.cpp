/*
 * Presents a coloration set as a marked list, where the rows are colorations and the marks are
 * bits of their user tags, and handles dragging single items between such lists. Two process-wide
 * registries tie drags to drops: the constructor and destructor keep the list of live sets, and
 * AddDragData records the addresses it hands out. ReceiveDrop resolves a dragged item through
 * DraggedItem, which accepts an address only if it is in the second registry and belongs to an
 * item found through the first.
 */
#include "plugins/colorations/core/NColorationsMarked.h"

#include "framework/extensions/ColorationRecordTransfer.h"
#include "framework/extensions/TransferEntries.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "framework/separation/SepDragFlavors.h"
#include "libs/color/LiveColorationRecords.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CDataContainer.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// The marked sets alive now, and the item addresses this process has put into drags.
std::vector<const NColorationsMarked*>& LiveSets()
{
    static std::vector<const NColorationsMarked*> sets;
    return sets;
}

std::set<uint64_t>& IssuedAddresses()
{
    static std::set<uint64_t> issued;
    return issued;
}

uint64_t AddressOf(const NColorationItem* item)
{
    // The number serves for comparison and as a registry key; it is not turned back into a
    // pointer.
    return reinterpret_cast<uintptr_t>(item);
}

} // namespace

ColorationItemDragServices ColorationItemTransferServices()
{
    ColorationItemDragServices services;
    services.libraryBlock = [](const NColorationItem& item) {
        // The encoder reads the item only; it takes it as it comes from the list.
        return EncodeColorLibData(const_cast<NColorationItem&>(item));
    };
    // The dragged item is left unused because ReadColorationItem looks it up itself. ReceiveDrop
    // has by then already refused a drag whose item does not resolve.
    services.receiveDrop = [](NColorationItem& target, CDataContainer& drag, int32_t flags,
                              NColorationItem*) { return ReadColorationItem(target, drag, flags); };
    return services;
}

// The set is not owned and may be null, which makes an empty list. Registering here is what lets
// DraggedItem find the items of this set.
NColorationsMarked::NColorationsMarked(NColorations* set, ColorationItemDragServices services)
    : m_set(set), m_services(std::move(services))
{
    LiveSets().push_back(this);
}

NColorationsMarked::~NColorationsMarked()
{
    // Without this removal DraggedItem would go on to call a destroyed object.
    auto& sets = LiveSets();
    sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
}

int32_t NColorationsMarked::GetCount() const
{
    return m_set ? static_cast<int32_t>(m_set->GetColorationCount()) : 0;
}

NColoration* NColorationsMarked::ColorationAt(int32_t index) const
{
    return m_set ? m_set->GetColorationAt(index) : nullptr;
}

bool NColorationsMarked::MoveItem(int32_t from, int32_t to)
{
    return m_set && m_set->MoveColoration(from, to);
}

bool NColorationsMarked::IsMarked(int32_t index, int32_t bits) const
{
    const NColoration* coloration = ColorationAt(index);
    // One shared bit is enough: tag 5 with bits 6 shares bit 4 and counts as marked. With bits 0
    // the answer is false.
    return coloration && (coloration->GetUserTag() & bits) != 0;
}

// The two paths count differently: a single row returns 1 even when its tag stays the same, while
// all rows return the number of tags that really changed.
template <class Change> int32_t NColorationsMarked::ChangeMarks(int32_t index, int32_t bits, Change change)
{
    if (index != kAllEntries) {
        NColoration* coloration = ColorationAt(index);
        if (!coloration)
            return 0;
        change(*coloration, bits);
        return 1;
    }
    int32_t changed = 0;
    for (int32_t i = 0; i < GetCount(); ++i) {
        NColoration* coloration = ColorationAt(i);
        const int32_t before = coloration->GetUserTag();
        change(*coloration, bits);
        changed += coloration->GetUserTag() != before;
    }
    return changed;
}

int32_t NColorationsMarked::Mark(int32_t index, int32_t bits)
{
    // Marking every row changes only those that carry none of the bits yet.
    const bool all = index == kAllEntries;
    // With bits 3 and tags 0, 1 and 3, marking all rows gives 3, 1 and 3 and returns 1; marking
    // the second row alone would turn its 1 into 3.
    return ChangeMarks(index, bits, [all](NColoration& c, int32_t mask) {
        if (!all || (c.GetUserTag() & mask) == 0)
            c.SetUserTag(c.GetUserTag() | mask);
    });
}

int32_t NColorationsMarked::Unmark(int32_t index, int32_t bits)
{
    return ChangeMarks(index, bits,
                       [](NColoration& c, int32_t mask) { c.SetUserTag(c.GetUserTag() & ~mask); });
}

// Takes the name apart from the front, each parser removing what it recognised, so the order of
// the calls follows the order of the parts in the name. The remainder may be half parsed when the
// result is null, so use it only with an item.
NColorationItem* NColorationsMarked::ItemOfElement(int32_t index, const unsigned char* name,
                                                   std::string& remainder) const
{
    NColoration* coloration = ColorationAt(index);
    if (!coloration || !name)
        return nullptr;
    // The name is a Pascal string: "__CLR_ITM_3_" arrives as a length byte of 12 followed by the
    // text, and addresses item 3.
    remainder.assign(reinterpret_cast<const char*>(name) + 1, name[0]);
    if (ParseNameScopePrefix(remainder, true) != kLayoutScopeColoration ||
        StripItemPrefix(remainder, true) != 0)
        return nullptr;
    const int32_t item = ParseNumberPrefix(remainder, true);
    return item < 0 ? nullptr : coloration->GetItemAt(item);
}

int16_t NColorationsMarked::AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers,
                                        const unsigned char* name, int32_t, int32_t*, unsigned char*)
{
    std::string remainder;
    NColorationItem* item = ItemOfElement(index, name, remainder);
    if (!item)
        return 0;
    // Must be recorded for the drop to work, as DraggedItem refuses any address missing from this
    // registry.
    IssuedAddresses().insert(AddressOf(item));
    // Puts the address and the serial together; the serial later tells this item from another one
    // created at the same address.
    const int16_t added = transfer::PutIdentity(drag, kColorationItemFlavor, transfer::kSourceSerialTag,
                                                remainder.c_str(), item, LiveColorationRecordSerial(item));
    if (added != 0 || (modifiers & kAddressOnly) || !m_services.libraryBlock)
        return added;
    const std::vector<uint8_t> block = m_services.libraryBlock(*item);
    if (block.empty())
        return added;
    return drag.AddRecord(kColorationLibraryFlavor, kSepDragId, "ColorLibData", block.data(),
                          static_cast<uint32_t>(block.size()));
}

int16_t NColorationsMarked::ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                                        const unsigned char* name)
{
    std::string remainder;
    NColorationItem* item = ItemOfElement(index, name, remainder);
    if (!item)
        return 0;
    bool locked = false;
    // An item without a readable "LockEdit" counts as unlocked.
    if (item->GetBool("LockEdit", locked) && locked)
        return 0;
    NColorationItem* dragged = nullptr;
    // A drag without the item flavour goes on with a null item, so other flavours can still be
    // applied. One that has the flavour but does not resolve is refused as a whole.
    if (drag.CountRecords(kColorationItemFlavor, kSepDragId) > 0) {
        dragged = DraggedItem(drag);
        if (!dragged)
            return 0;
    }
    return m_services.receiveDrop ? m_services.receiveDrop(*item, drag, flags, dragged) : 0;
}

// The address is compared as a number with the items of the live sets; only a match
// whose serial is the one beside the address (the item the drag named, not one made at
// its address since) becomes a pointer again.
NColorationItem* NColorationsMarked::DraggedItem(CDataContainer& drag)
{
    const std::vector<uint64_t> addresses = SepFlavorAddresses(drag, kColorationItemFlavor);
    // Exactly one address is accepted, so a drag naming several items resolves to none.
    if (addresses.size() != 1 || addresses[0] == 0 || !IssuedAddresses().count(addresses[0]))
        return nullptr;
    const auto named = transfer::IdentityEntry(drag, kColorationItemFlavor, transfer::kSourceSerialTag);
    for (const NColorationsMarked* marked : LiveSets()) {
        for (int32_t c = 0; c < marked->GetCount(); ++c) {
            const NColoration* coloration = marked->ColorationAt(c);
            for (size_t i = 0; i < coloration->GetItemCount(); ++i) {
                NColorationItem* item = coloration->GetItemAt(static_cast<int32_t>(i));
                // The first equal address settles the search either way. If an item with serial 7
                // was deleted and one with serial 9 now sits at its address, the addresses match
                // but the serials do not, and the result is null.
                if (item && AddressOf(item) == addresses[0])
                    return named && LiveColorationRecordSerial(item) == named->serial ? item : nullptr;
            }
        }
    }
    // No live item has this address any more. Once forgotten, it is refused before the search
    // until AddDragData issues it again.
    IssuedAddresses().erase(addresses[0]);
    return nullptr;
}
