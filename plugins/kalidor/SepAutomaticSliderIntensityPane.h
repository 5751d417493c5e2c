#pragma once
// An intensities slider for the automatic-separation options: drawn in four parts over
// 0..4, it shows a bound integer and writes every change of its value into it, without
// broadcasting anything.

#include "framework/panes/SliderPartsPane.h"

#include <cstdint>

class SepAutomaticSliderIntensityPane : public SliderPartsPane
{
public:
    static constexpr int32_t kParts = 4;
    static constexpr int32_t kMaximum = 4;

    // The bound integer must outlive the pane.
    SepAutomaticSliderIntensityPane(wxControl* item, int32_t* boundValue);
    ~SepAutomaticSliderIntensityPane() override;

    // Writes the value into the bound integer instead of broadcasting it.
    void Broadcast(int32_t value) override;

private:
    int32_t* m_bound;
};
