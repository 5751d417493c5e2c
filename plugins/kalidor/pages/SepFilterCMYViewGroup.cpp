/*
 * Ties three sliders to three number fields by a shared index, 0 to 2, and sets all components
 * back to 0 on request. The reset reads the filter first, then zeroes the controls, then sends the
 * value out slider by slider inside one undo step.
 */
#include "plugins/kalidor/pages/SepFilterCMYViewGroup.h"

#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSeparation.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SeparationUndoStep.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

namespace {

// Checks the type code before the cast, so a null filter or one of another kind gives null.
CSepFilterCMY* CmyFilter(CSeparationFilter* filter)
{
    return filter && filter->GetFilterType() == CSepFilterCMY::kType ? static_cast<CSepFilterCMY*>(filter)
                                                                     : nullptr;
}

} // namespace

SepFilterCMYViewGroup::SepFilterCMYViewGroup(BaseADMDialog* dialog) : SepFilterViewGroup(dialog, kFrame)
{
    m_sliders = {Own<SepFilterSliderPane>(new SepFilterSliderCianPane(Item(kSliders[0]))),
                 Own<SepFilterSliderPane>(new SepFilterSliderMagentaPane(Item(kSliders[1]))),
                 Own<SepFilterSliderPane>(new SepFilterSliderYellowPane(Item(kSliders[2])))};
    // Same order as m_sliders and kFields, because the loop joins the three by index.
    constexpr std::array<int32_t, 3> kCodes{KalidorMessages::kCyanComponent,
                                            KalidorMessages::kMagentaComponent,
                                            KalidorMessages::kYellowComponent};
    for (size_t i = 0; i < 3; ++i) {
        m_fields[i] = AddNumberField(kFields[i], -200, 200, kCodes[i]);
        Pair(m_sliders[i], m_fields[i]);
    }
    for (int32_t id : kCaptions)
        AddCaption(id);
    for (int32_t id : kUnits)
        AddUnitLabel(id);
}

void SepFilterCMYViewGroup::RunMenuEntry(int32_t entry)
{
    if (entry == 0)
        ResetComponents();
}

void SepFilterCMYViewGroup::ResetComponents()
{
    auto* filter = CmyFilter(m_sliders[0]->GetFilter());
    // Has to be worked out before the loops below, which write the zeros.
    const bool changes =
        filter && (filter->GetCyan() != 0 || filter->GetMagenta() != 0 || filter->GetYellow() != 0);
    // The command is one undo step: each slider's write below pushes a state of its own,
    // which it drops again at once.
    SeparationUndoStep<CSeparation> step(OwnerSeparation(filter), false);
    // Every slider and field shows 0 before the first broadcast goes out.
    for (size_t i = 0; i < 3; ++i) {
        sADMItem.SetIntValue(m_sliders[i]->GetItem(), 0);
        sADMItem.SetIntValue(m_fields[i]->GetItem(), 0);
    }
    for (SepFilterSliderPane* slider : m_sliders) {
        if (changes && CmyFilter(slider->GetFilter())) {
            slider->Broadcast(0);
            slider->CancelChange();
        } else {
            // Nothing to write: the value is only reported, since a slider's own undo
            // state would clear what can be redone.
            slider->SliderPartsPane::Broadcast(0);
        }
    }
    // changes still describes the state before the reset: cyan 30 makes it true, although the
    // component has been written back to 0 by now.
    step.Finish(changes);
}
