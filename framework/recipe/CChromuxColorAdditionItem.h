#pragma once
// One colour-addition entry (BLACK_ADD= or COLOR_ADDnn=amount,p0,p1,...,enable):
// where its channel carries more than `amount` percent ink, every channel k gains
// pk percent of the excess. Value 1 is pct(amount); the index is the entry
// number, -1 for the black entry.

#include "framework/recipe/CChromuxTransformation.h"

#include <cstdint>
#include <memory>

class CChromuxColorAdditionItem : public CChromuxTransformation
{
public:
    static constexpr int32_t kChannelAmounts = 16;

    CChromuxColorAdditionItem();
    ~CChromuxColorAdditionItem() override;

    void Initialize() override;
    // Index 0; table 3 and the channel amounts cleared.
    void Reset() override;

    // P = inv(pct(knee(amount))). Table 1 rises from 0 at full ink to 65535 at P
    // and stays there; table 2 falls from 65535 at full ink to 0 at P and stays.
    virtual void BuildTables12(int32_t amount);
    // Table 3: 65535 where the channel carries at most `amount` percent ink,
    // falling linearly to 0 at full ink.
    virtual void BuildTable3(int32_t amount);
    virtual uint16_t* GetTable3();
    virtual void SetColour(int32_t colour);
    virtual int32_t GetColour() const;
    // Copies min(count, 16) values; the others keep theirs.
    virtual void SetChannelAmounts(const uint16_t* values, int32_t count);
    // 0 for k outside 0..15.
    virtual uint16_t ChannelAmountAt(int32_t k) const;
    virtual uint16_t* GetChannelAmounts();

    uint16_t Table3At(uint16_t v) const { return m_table3[v]; }
    const uint16_t* Table3() const { return m_table3.get(); }

private:
    std::unique_ptr<uint16_t[]> m_table3;
    int32_t m_colour = 0;
    uint16_t m_channelAmounts[kChannelAmounts] = {};
};
