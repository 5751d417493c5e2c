/*
 * Turns a click on the swatch into a run of the colour picker: Notify has PickShownColor pass a
 * copy of the shown colour to PickColor8, then broadcasts.
 */
#include "framework/panes/ColorProfilePane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PickColor.h"

ColorProfilePane::ColorProfilePane(wxControl* item, void* userData) : ColorPane(item, userData) {}

ColorProfilePane::~ColorProfilePane() = default;

ItemPane* ColorProfilePane::Clone()
{
    return CloneAs<ColorProfilePane>();
}

void ColorProfilePane::Notify(jovADMNotifier* notifier)
{
    if (!IsUserChanged(notifier))
        return;
    PickShownColor();
    Broadcast();
}

int16_t ColorProfilePane::PickShownColor()
{
    ShownColor shown = ReadShownColor();
    // The picker works on the local copy, so the pane's stored colour is replaced only on result
    // 0.
    const int16_t result = PickColor8(shown.bytes, &shown.space, shown.name, nullptr, this, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr);
    if (result == 0) {
        SetColor8(shown.bytes, shown.space, nullptr, nullptr, nullptr);
        sADMItem.Invalidate(m_item);
    }
    return result;
}
