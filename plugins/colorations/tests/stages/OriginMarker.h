#pragma once
// What the layout layer's tests draw with: a cell item that marks the corner of the
// cell being drawn, and the RGB record with transparency the layer renders into.
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutElement.h"

namespace tvrk::porttest {

// Writes kValue into plane 0 at the layout engine's output origin, the corner of the
// cell being drawn.
class OriginMarker : public CLayoutElement
{
public:
    static constexpr uint8_t kValue = 7;
    using CLayoutElement::CLayoutElement;
    uint32_t GetKind() const override { return 0x6D61726B; }
    CLayoutElement* Clone(CLayoutElement* parent) const override
    {
        return new OriginMarker(m_controller, parent);
    }
    void Draw(NDrawer*, double) override {}
    int16_t RenderToOutput(const LayoutRenderPass& pass) override
    {
        const auto& tile = *static_cast<const TImageRect*>(pass.destination);
        const int32_t h = GetOutputOriginH(72.0, pass.scale), v = GetOutputOriginV(72.0, pass.scale);
        if (h >= tile.Bounds.left && h < tile.Bounds.right && v >= tile.Bounds.top && v < tile.Bounds.bottom)
            *At(tile, v - tile.Bounds.top, h - tile.Bounds.left, 0) = kValue;
        return 0;
    }
};

inline ChannelSelection RgbWithTransparency()
{
    ChannelSelection s = EmptyChannelSelection();
    s.mode = kRgb;
    s.mask[kChannelListComposite] = 0b111;
    s.mask[kChannelListTransparency] = 0b1;
    return s;
}

} // namespace tvrk::porttest
