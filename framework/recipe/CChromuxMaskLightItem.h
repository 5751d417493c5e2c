#pragma once
// One light-mask entry: moves the light part of a source channel's ink (the
// entry number) to a light ink channel. Value 1 and value 2 are the
// percentages p1 and p2.

#include "framework/recipe/CChromuxTransformation.h"

#include <cstdint>

class CChromuxMaskLightItem : public CChromuxTransformation
{
public:
    CChromuxMaskLightItem();
    ~CChromuxMaskLightItem() override;

    void Initialize() override;
    void Reset() override;

    // Table 2: p2 percent ink wherever the source carries p1 percent ink or
    // more, falling linearly to no ink as the source ink goes to none.
    virtual void BuildTable2(int32_t p1, int32_t p2);
    // Table 1: 65535 where the source carries at most p1 percent ink, falling
    // linearly to 0 at knee(p1) percent ink; entries beyond keep what they held.
    virtual void BuildTable1(int32_t p1, int32_t ignored);
};
