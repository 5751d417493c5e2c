#pragma once
// A colour with a level: the stop type of the gradients, which maintain the index.
#include "libs/color/NColor.h"

class NColorIndexed : public NColor
{
    N_DECLARE_CLASSINFO(NColorIndexed)

public:
    NColorIndexed() = default;
    NColorIndexed(const NColorIndexed& other) = default;
    NColorIndexed(const NColor& color, int32_t index) : NColor(color), m_index(index) {}
    ~NColorIndexed() override;
    NColorIndexed& operator=(const NColorIndexed& other) = default;
    static NBaseObject* CreateInstance();

    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }

private:
    int32_t m_index = 0;
};
