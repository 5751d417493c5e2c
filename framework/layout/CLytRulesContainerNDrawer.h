#pragma once
// The header strip of a list view: the template's RULES drawn above each column.

#include "framework/layout/CLytNDrawer.h"

class CLytRulesContainerNDrawer : public CLytNDrawer
{
public:
    // Null colours: white lines, black text.
    CLytRulesContainerNDrawer(const NRGBColor* lineColour, const NRGBColor* textColour);

protected:
    int32_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;

private:
    NRGBColor m_lineColour;
    NRGBColor m_textColour;
};
