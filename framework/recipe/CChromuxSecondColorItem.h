#pragma once
// One second-colour entry: the target channel takes no ink while the source
// channel (the entry number) carries at most p1 percent ink, then gains ink up
// to p2 percent at full source ink. With p1 and p2 both 0 the target is a copy
// of the source. Value 1 and value 2 are p1 and p2.

#include "framework/recipe/CChromuxTransformation.h"

#include <cstdint>
#include <memory>

class CChromuxSecondColorItem : public CChromuxTransformation
{
public:
    CChromuxSecondColorItem();
    ~CChromuxSecondColorItem() override;

    void Initialize() override;
    // Clears the copy flag and table 3.
    void Reset() override;

    virtual void SetCopy(int32_t on);
    // No ink up to p1 percent source ink, then a straight rise to sqrt(p2 / 100)
    // of full ink at full source ink (percentages clamped to 0..100). Drawn over
    // the table's former entries.
    virtual void BuildTable3(int32_t p1, int32_t p2);
    // Only the low byte of the flag counts.
    virtual bool IsCopy() const;
    virtual uint16_t Table3At(uint16_t v) const;

    const uint16_t* GetTable3() const { return m_table3.get(); }

private:
    std::unique_ptr<uint16_t[]> m_table3;
    int32_t m_copy = 0;
};
