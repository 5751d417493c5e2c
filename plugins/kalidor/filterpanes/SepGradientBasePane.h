#pragma once
// A bar of 256 colours under a brightness, lightness or saturation curve, built from the
// separation item's colour so that the bar shows the item's own hue. Before any item it
// shows a ramp of red.

#include "plugins/kalidor/filterpanes/SepBarPane.h"

#include <array>
#include <cstdint>

class SepGradientBasePane : public SepBarPane
{
public:
    using Table = std::array<std::array<uint8_t, 3>, 256>;

    void Draw(NDrawer* drawer) override;
    const Table& GetColorTable() const { return m_table; }

protected:
    SepGradientBasePane(wxControl* item, SepCurveAxis axis, NNativeBitmap activeIcon,
                        NNativeBitmap inactiveIcon);
    void ItemColorChanged(const CSeparationItem* item) override;
    // Entry i along the ramp of the axis: HSB (a, b, i) for brightness, HSL (a, b, i) for
    // lightness, HSB (a, i, b) for saturation.
    void FillRamp(SepCurveAxis ramp, uint8_t a, uint8_t b);

    Table m_table{};
};
