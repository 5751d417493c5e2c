#pragma once
// A check box drawn in the panel look; every user change is reported with the new state.

#include "framework/panes/ToggleItemPane.h"

class CheckBoxPane : public ToggleItemPane
{
public:
    CheckBoxPane(wxControl* item, uint8_t checked, void* userData);
    ~CheckBoxPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;

protected:
    bool ReportsUserChange(uint8_t checked) const override;
};
