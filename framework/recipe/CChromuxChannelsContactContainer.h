#pragma once
// The channel contacts of a recipe (CHANNEL_CONTACTnn=a,b;).

#include "framework/recipe/CChromuxContainer.h"
#include "framework/recipe/ChromuxFixedPoint.h"

#include <cstdint>
#include <vector>

class CChromuxChannelsContactContainer : public CChromuxContainer
{
public:
    CChromuxChannelsContactContainer();
    ~CChromuxChannelsContactContainer() override;

    uint32_t GetType() const override;
    // Reads the CHANNEL_CONTACT entries: contact channels a and b (NString::ToInt,
    // no variables). Every entry read adds an item, also when one of the same
    // number exists. -1 for an entry with fewer than two fields (the entries
    // read before stay), else 0.
    int32_t Parse(const char* text, int32_t length) override;
    // Empties the section and keeps the variables link.
    void Init() override;

    // The contact step of one pixel. Every item (enabled or not) starts from the
    // snapshot of the channel values taken before the step: the channel's ink is
    // reduced by its overlap with contact a, then with contact b, each scaled by
    // the ink-limit weight (0..32767) and the black weight (0..65535); the result
    // goes to `out`. When two items name one channel the later result stands.
    // At most 16 channels (the most a pixel has). Each thread keeps the prepared
    // items between calls, made again whenever an item or the section changes.
    void ApplyStep(const uint16_t* snapshot, uint16_t* out, int channels, int inkLimitWeight,
                   int blackWeight) const;

    // The snapshot slot a prepared contact outside the pixel reads: it holds 65535
    // (no ink) in a snapshot of kSnapshotSlots values.
    static constexpr int32_t kNoInkSlot = 16;
    static constexpr int32_t kSnapshotSlots = kNoInkSlot + 1;
    // One item ready for a run of pixels: its channel and the snapshot slots of its
    // contacts.
    struct PreparedContact
    {
        int32_t channel, a, b;
    };
    // The items whose channel lies within `channels`, in the step's order.
    void Prepare(int channels, std::vector<PreparedContact>& prepared) const;
    // The ink-limit and black weights as the step holds them.
    static int64_t HeldInkLimitWeight(int w) { return w < 0 ? 0 : (w > 32767 ? 32767 : w); }
    static int64_t HeldBlackWeight(int m) { return m < 0 ? 0 : (m > 65535 ? 65535 : m); }
    // The contact step of one pixel from prepared items, with held weights; the
    // snapshot has kSnapshotSlots values.
    static void ApplyPrepared(const PreparedContact* contacts, size_t count, const uint16_t* snapshot,
                              uint16_t* out, int64_t w, int64_t m)
    {
        for (size_t i = 0; i < count; ++i) {
            const PreparedContact& contact = contacts[i];
            const uint32_t v1 = HoldBack(snapshot[contact.channel], snapshot[contact.a], w, m);
            out[contact.channel] = static_cast<uint16_t>(HoldBack(v1, snapshot[contact.b], w, m));
        }
    }

private:
    // False for an item whose channel lies outside the pixel.
    static bool PrepareOne(const CChromuxItem& entry, int channels, PreparedContact& contact);
    // The value v held back by its overlap with a contact channel's value s.
    static uint32_t HoldBack(uint32_t v, uint32_t s, int64_t w, int64_t m)
    {
        // The overlap lies within 0..65535 - v, w within 0..32767 and m within
        // 0..65535: every product and sum fits 32 bits unsigned.
        using namespace chromux;
        const uint32_t shared = inv(mul(inv(v), s)) - v;
        const uint32_t step = ((((shared * uint32_t(w) + 65535u) >> 16) * uint32_t(m)) + 65535u) >> 16;
        return static_cast<uint16_t>(v + step);
    }

    // What the per-pixel entry keeps of the items: the prepared items, and whether one
    // reads the no-ink slot (else the snapshot itself can be read).
    struct Kept
    {
        std::vector<PreparedContact> contacts;
        bool readsNoInk = false;
    };
    // Tells this section's records from other sections' in each thread's keep.
    const uint64_t m_section;
};
