#pragma once
// Fills one row of the panel list's layout ("Panel.lyt") from a panel of the model, and
// stores an edited row back: "Visible" (a boolean field) is the panel's visible flag,
// "Name" (a text field) its name, and "GroupColor" shows the colour of its group, hidden
// for a panel in no group. Other elements are left as they are.

#include "framework/layout/CLayoutFillData.h"

#include <cstdint>
#include <string>

class CDrapescopeData;

class CLayoutFillFromDrapescope : public CLayoutFillData
{
public:
    // source: the CDrapescopeData (not owned).
    void SetSource(void* source) override;
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;
    // False without a model or an element, or for a row past the panels.
    bool Fill(int32_t index, CLayoutElement* element, bool store);

private:
    CDrapescopeData* m_model = nullptr;
};

// The panel list's row template "Panel.lyt" with its terminating zero: the panel's name and
// a 7 x 7 square of its group's colour.
const std::string& DrapescopePanelRowTemplate();
