#pragma once
// The stand-ins of the layout painter tests: a 4 x 4 item that paints itself red and
// notes the drawer's origin and the background it was handed, and a filler that notes
// the records it is asked for and may refuse them.

#include "framework/layout/CLayoutElement.h"
#include "framework/layout/CLayoutFillData.h"
#include "libs/utilities/gui/NDrawer.h"

#include <stdexcept>
#include <vector>

namespace colorationstest {

inline constexpr double kProbeResolution = 72.0;
// The background DrawOnColor notes when the item is drawn without one.
inline constexpr uint32_t kNoBackground = 0xDEADBEEF;

class PaintingProbe : public CLayoutElement
{
public:
    PaintingProbe(CMemoryController* controller, CLayoutElement* parent, int32_t left, int32_t top)
        : CLayoutElement(controller, parent)
    {
        SetLeft(left, 1);
        SetTop(top, 1);
        SetWidth(4, 1);
        SetHeight(4, 1);
    }
    uint32_t GetKind() const override { return 0x70726F62; }
    CLayoutElement* Clone(CLayoutElement*) const override { return nullptr; }
    void Draw(NDrawer* drawer, double scale) override { Paint(drawer, scale, kNoBackground); }
    void DrawOnColor(NDrawer* drawer, uint32_t packed, double scale) override
    {
        Paint(drawer, scale, packed);
    }

    bool fail = false;
    std::vector<NDrawerPoint> origins;
    std::vector<uint32_t> backgrounds;

private:
    void Paint(NDrawer* drawer, double scale, uint32_t background)
    {
        NDrawerPoint origin;
        drawer->GetOrigin(origin);
        origins.push_back(origin);
        backgrounds.push_back(background);
        if (fail)
            throw std::runtime_error("probe failed");
        const int32_t left = GetLeftPixels(kProbeResolution, scale),
                      top = GetTopPixels(kProbeResolution, scale);
        drawer->SetForeColor(NRGBColor{0xFFFF, 0, 0});
        drawer->PaintRect(NDrawerRect{top, left, top + 4, left + 4});
    }
};

class RecordingFiller : public CLayoutFillData
{
public:
    void SetSource(void*) override {}
    bool FillItem(int32_t, CLayoutElement*, int32_t, int32_t) override { return true; }
    bool FillContainer(int32_t record, CLayoutContainer*, int32_t) override
    {
        records.push_back(record);
        return !refuse;
    }
    bool refuse = false;
    std::vector<int32_t> records;
};

} // namespace colorationstest
