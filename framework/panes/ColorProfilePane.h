#pragma once
// A colour swatch like ColorPane whose click opens the system's own colour-picking
// routine (PickColor8: the colour picker, or the host's picker by preference) with the
// swatch following the picker live; a picked colour is kept. The colour message is
// broadcast after every click, also when the pick was cancelled.

#include "framework/panes/ColorPane.h"

class ColorProfilePane : public ColorPane
{
public:
    ColorProfilePane(wxControl* item, void* userData);
    ~ColorProfilePane() override;

    void Notify(jovADMNotifier* notifier) override;
    ItemPane* Clone() override;

protected:
    // Opens the colour-picking routine on the swatch's colour, this pane following it
    // live, and keeps an accepted colour; the routine's result (0 when accepted).
    int16_t PickShownColor();
};
