/*
 * Drives the percentage slider for palette entries. Selecting a row loads the slider from that
 * entry and reports the percentage, while a change of the selection count only switches the slider
 * on or off. During a drag only the readout is updated; other notifications take the base slider's
 * path.
 */
#include "plugins/kalidor/filterpanes/SepFilterPaletteSliderIntensPane.h"

#include "framework/colorfilters/CColorIndexedItem.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

SepFilterPaletteSliderIntensPane::SepFilterPaletteSliderIntensPane(wxControl* item)
    : SliderPane(item, nullptr)
{
    ChangeMessage(KalidorMessages::kSetValue, KalidorMessages::kPaletteIntensity);
    sADMItem.SetMinIntValue(m_item, 0);
    sADMItem.SetMaxIntValue(m_item, 100);
}

SepFilterPaletteSliderIntensPane::~SepFilterPaletteSliderIntensPane() = default;

void SepFilterPaletteSliderIntensPane::Notify(jovADMNotifier* notifier)
{
    if (jovADMNotifierSuite2().IsNotifierType(notifier, kADMIntermediateChangedNotifier)) {
        // The field follows the drag; the colours change once, when it ends.
        int32_t value = sADMItem.GetIntValue(m_item);
        BroadcastQuietly(KalidorMessages::kSetReadout, &value);
        // Returns before the base handler, which would otherwise process every step of the drag.
        return;
    }
    SliderPane::Notify(notifier);
}

void SepFilterPaletteSliderIntensPane::SetEnabled(bool enabled)
{
    // The slider is switched directly, then the same state is broadcast so that linked panes can
    // follow it.
    sADMItem.Enable(m_item, enabled ? 1 : 0);
    uint8_t flag = enabled ? 1 : 0;
    BroadcastQuietly(kPaneEnable, &flag);
}

void SepFilterPaletteSliderIntensPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == KalidorMessages::kPaletteRowSelected) {
        const auto* colour = static_cast<const CColorIndexedItem*>(parameter);
        // A null row leaves the value and the enabled state as they were.
        if (!colour)
            return;
        // The entry's ink intensity is its index; its "intensity" is the filter's percentage.
        int32_t value = PercentFromPaletteIntensity(colour->GetIndex());
        sADMItem.SetIntValue(m_item, value);
        sADMItem.Enable(m_item, 1);
        // Sends the converted percentage, not the index, under the code the constructor also gave
        // the slider for its own reports.
        BroadcastQuietly(KalidorMessages::kPaletteIntensity, &value);
        SetEnabled(true);
        return;
    }
    if (message == KalidorMessages::kPaletteSelectionCount) {
        // A missing count is taken as zero and disables the slider.
        const int32_t count = parameter ? *static_cast<const int32_t*>(parameter) : 0;
        SetEnabled(count != 0);
        return;
    }
    SliderPane::ListenToMessage(message, parameter);
}
