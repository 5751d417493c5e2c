#pragma once
// A page of one tone curve over its ramp: the lightness page of white filters and the
// saturation page of HSL and HSB filters. Menu: every value of the curve selected (0) or
// cleared (1).

#include "plugins/kalidor/pages/SepFilterViewGroup.h"

template <class Curve, class Bar> class SepFilterToneViewGroup : public SepFilterViewGroup
{
public:
    SepFilterToneViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data, int32_t frame,
                           const ToneRow& row, const double* histogram)
        : SepFilterViewGroup(dialog, frame)
    {
        m_curve = AddToneRow<Curve>(row, histogram, data, m_bar);
    }

    void RunMenuEntry(int32_t entry) override
    {
        if (entry == 0 || entry == 1)
            RunCurvePreset(m_curve, entry + 1, 0, kToneTableEntries, true);
    }

    Curve* GetCurve() const { return m_curve; }
    Bar* GetBar() const { return m_bar; }

private:
    Curve* m_curve = nullptr;
    Bar* m_bar = nullptr;
};
