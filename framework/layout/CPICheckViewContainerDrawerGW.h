#pragma once
// The check column of a checkable list: one cell per entry with its selection fill,
// its check picture (checked: the next picture id) and a separator under it.

#include "framework/layout/CPIDrawerGW.h"

class CPICheckViewContainerDrawerGW : public CPIDrawerGW
{
public:
    // Any colour may be null: white separators, no fill of unselected cells, and the
    // dialog manager's highlight colour for selected ones.
    CPICheckViewContainerDrawerGW(int32_t pictureBase, const _t_ADMRGBColor* separatorColour,
                                  const _t_ADMRGBColor* unselectedFill, const _t_ADMRGBColor* selectedFill);

protected:
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;

private:
    int32_t m_pictureBase;
    _t_ADMRGBColor m_separatorColour;
    _t_ADMRGBColor m_selectedFill;
    bool m_hasUnselectedFill;
    _t_ADMRGBColor m_unselectedFill;
};
