/*
 * Reads the contact entries of a recipe into items and applies them to one pixel at a time.
 * ApplyStep does not walk the items themselves: Prepare first turns them into plain slot numbers
 * for a given channel count, and these records are kept for the section and reused from pixel to
 * pixel. Contacts outside the pixel are sent to an extra slot holding no ink, so the inner loop
 * needs no range tests.
 */
#include "framework/recipe/CChromuxChannelsContactContainer.h"

#include "framework/recipe/CChromuxChannelContactItem.h"
#include "framework/recipe/CChromuxParser.h"
#include "framework/recipe/ChromuxFixedPoint.h"
#include "framework/recipe/ChromuxPreparedRecords.h"

#include <algorithm>
#include <cstring>

CChromuxChannelsContactContainer::CChromuxChannelsContactContainer() : m_section(chromux::NewSectionNumber())
{
}

CChromuxChannelsContactContainer::~CChromuxChannelsContactContainer() = default;

uint32_t CChromuxChannelsContactContainer::GetType() const
{
    return ChromuxFourCC("CCCC");
}

void CChromuxChannelsContactContainer::Init()
{
    Clear();
}

int32_t CChromuxChannelsContactContainer::Parse(const char* text, int32_t length)
{
    return CChromuxParser().ForEachEntry(
        text, length, "CHANNEL_CONTACT", CChromuxParser::kMaxEntryValue,
        [this](const char* t, int32_t l, const char* key) { return IsActive(t, l, key); },
        [this](int32_t nn, char** fields, int32_t count) -> int32_t {
            if (count < 2)
                return -1;
            auto item = std::make_unique<CChromuxChannelContactItem>();
            item->SetIndex(nn);
            item->SetContacts(CChromuxParser::ToInt(fields[0]), CChromuxParser::ToInt(fields[1]));
            // Nothing looks for an existing item of this number, so the order of the text decides
            // which result stands.
            Add(std::move(item));
            return 0;
        });
}

void CChromuxChannelsContactContainer::ApplyStep(const uint16_t* snapshot, uint16_t* out, int channels,
                                                 int inkLimitWeight, int blackWeight) const
{
    const Kept& kept = chromux::PreparedRecords<Kept>::For(m_section, channels, [this](int c, Kept& records) {
        Prepare(c, records.contacts);
        // Worked out once with the records, so a pixel whose contacts all lie inside it can skip
        // the copy below.
        records.readsNoInk =
            std::any_of(records.contacts.begin(), records.contacts.end(),
                        [](const PreparedContact& k) { return k.a == kNoInkSlot || k.b == kNoInkSlot; });
    });
    const int64_t w = HeldInkLimitWeight(inkLimitWeight);
    const int64_t m = HeldBlackWeight(blackWeight);
    // The items read the snapshot as it stood before the step: where the results go
    // into the snapshot itself, or an item reads the no-ink slot, from a copy.
    const auto at = [](const uint16_t* p) { return reinterpret_cast<uintptr_t>(p); };
    const size_t bytes = sizeof(uint16_t) * size_t(std::clamp(channels, 0, kNoInkSlot));
    // The snapshot is read directly only when the two byte ranges are disjoint. With 4 channels
    // each range is 8 bytes. If they overlapped, an item could read a contact value that an
    // earlier item had already reduced.
    if (!kept.readsNoInk && (at(out) + bytes <= at(snapshot) || at(snapshot) + bytes <= at(out))) {
        ApplyPrepared(kept.contacts.data(), kept.contacts.size(), snapshot, out, w, m);
        return;
    }
    // Slots from the channel count up to 15 stay unset; that is harmless because PrepareOne yields
    // only slots below the count or the no-ink slot.
    uint16_t slots[kSnapshotSlots];
    std::memcpy(slots, snapshot, bytes);
    slots[kNoInkSlot] = 65535;
    ApplyPrepared(kept.contacts.data(), kept.contacts.size(), slots, out, w, m);
}

void CChromuxChannelsContactContainer::Prepare(int channels, std::vector<PreparedContact>& prepared) const
{
    prepared.clear();
    PreparedContact contact{};
    for (const auto& entry : m_items)
        if (PrepareOne(*entry, channels, contact))
            prepared.push_back(contact);
}

bool CChromuxChannelsContactContainer::PrepareOne(const CChromuxItem& entry, int channels,
                                                  PreparedContact& contact)
{
    // The cast relies on the section holding only contact items, the type Parse adds. The
    // qualified calls below bypass virtual dispatch.
    const auto& item = static_cast<const CChromuxChannelContactItem&>(entry);
    const int32_t c = item.CChromuxChannelContactItem::GetIndex();
    // A write outside the pixel is dropped; a contact outside it reads as no ink.
    const int32_t within = channels < kNoInkSlot ? channels : kNoInkSlot;
    if (c < 0 || c >= within)
        return false;
    // With 4 channels, contact 3 stays 3, while 4 and the default 255 both become slot 16.
    auto slot = [within](int32_t k) { return k >= 0 && k < within ? k : kNoInkSlot; };
    contact = {c, slot(item.CChromuxChannelContactItem::GetContactA()),
               slot(item.CChromuxChannelContactItem::GetContactB())};
    return true;
}
