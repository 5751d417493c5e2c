#pragma once
// The page of CMY filters: the cyan, magenta and yellow sliders with their number fields
// (-200 to 200 %, codes 16301, 16302 and 16303). Menu: every component back to 0 (0), as
// one undo step.

#include "framework/panes/EditTextIntValuePane.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderCianPane.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderMagentaPane.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderYellowPane.h"
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

#include <array>

class SepFilterCMYViewGroup : public SepFilterViewGroup
{
public:
    static constexpr int32_t kFrame = 71;
    static constexpr std::array<int32_t, 3> kSliders{40, 41, 42};
    static constexpr std::array<int32_t, 3> kFields{46, 47, 48};
    static constexpr std::array<int32_t, 3> kCaptions{43, 44, 45};
    static constexpr std::array<int32_t, 3> kUnits{49, 50, 51};

    explicit SepFilterCMYViewGroup(BaseADMDialog* dialog);

    void RunMenuEntry(int32_t entry) override;

    // 0 cyan, 1 magenta, 2 yellow.
    SepFilterSliderPane* GetSlider(int32_t component) const { return m_sliders[size_t(component)]; }
    EditTextIntValuePane* GetField(int32_t component) const { return m_fields[size_t(component)]; }

private:
    void ResetComponents();

    std::array<SepFilterSliderPane*, 3> m_sliders{};
    std::array<EditTextIntValuePane*, 3> m_fields{};
};
