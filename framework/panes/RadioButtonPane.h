#pragma once
// A radio button drawn in the panel look; a user change is reported only when it checks the button.

#include "framework/panes/ToggleItemPane.h"

class RadioButtonPane : public ToggleItemPane
{
public:
    RadioButtonPane(wxControl* item, uint8_t checked, void* userData);
    ~RadioButtonPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;

protected:
    bool ReportsUserChange(uint8_t checked) const override;
};
