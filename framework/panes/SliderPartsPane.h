#pragma once
// A slider that also keeps a parts count for its owner, drawn at the item's own size
// (without the panel transform).

#include "framework/panes/SliderPane.h"

class SliderPartsPane : public SliderPane
{
public:
    SliderPartsPane(wxControl* item, void* userData);
    ~SliderPartsPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;

    virtual void CopyValues(SliderPartsPane* source);
    virtual void SetParts(int32_t count);
    virtual int32_t GetParts();

private:
    int32_t m_parts = 1;
};
