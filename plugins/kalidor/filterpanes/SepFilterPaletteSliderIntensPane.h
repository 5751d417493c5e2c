#pragma once
// The intensity slider of the selected palette colours of an indexed-colour filter. It
// writes nothing itself: the palette list applies the reported percentage to its selected
// colours. The list tells it the row just selected (the slider shows that colour's
// intensity) and how many rows are selected (none disables it and its field).

#include "framework/panes/SliderPane.h"

class SepFilterPaletteSliderIntensPane : public SliderPane
{
public:
    explicit SepFilterPaletteSliderIntensPane(wxControl* item);
    ~SepFilterPaletteSliderIntensPane() override;

    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

private:
    void SetEnabled(bool enabled);
};
