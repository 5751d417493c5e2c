#pragma once
// The channel contacts of a recipe (CHANNEL_CONTACTnn=a,b;).

#include "framework/recipe/CChromuxContainer.h"

#include <cstdint>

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
    void ApplyStep(const uint16_t* snapshot, uint16_t* out, int channels, int inkLimitWeight,
                   int blackWeight) const;
};
