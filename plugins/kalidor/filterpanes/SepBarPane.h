#pragma once
// A bar under a curve of the filter editor that shows what the curve's horizontal axis
// means in colour, with a padlock at its right end for the bound filter's curve: a double
// click on the padlock locks or unlocks the curve (its active flag, which the automatic
// selections leave alone). The lock is part of the filter, so it records no undo state.

#include "framework/panes/ItemADMPane.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "plugins/kalidor/filterpanes/SepFilterCurves.h"

class CCurveBezier;
class CSeparationItem;

class SepBarPane : public ItemADMPane
{
public:
    static constexpr int32_t kIconSize = 14;

    // The icons are borrowed: the locked and the unlocked padlock.
    SepBarPane(wxControl* item, SepCurveAxis axis, NNativeBitmap activeIcon, NNativeBitmap inactiveIcon);

    bool Track(jovADMTracker* tracker) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    CCurveBezier* GetBoundCurve() const { return m_curve; }
    SepCurveAxis GetAxis() const { return m_axis; }

protected:
    // The item's new colour; a null item leaves the bar as it is.
    virtual void ItemColorChanged(const CSeparationItem* item) = 0;
    // The frame in the panel's line colour and the inside cleared; the drawing area is
    // what lies 2 pixels inside the item.
    void DrawFrame(NDrawer* drawer, _t_ADMRect& area);
    // The padlock of the bound curve, none without one.
    void DrawLock(NDrawer* drawer);
    _t_ADMPoint IconCorner() const;

private:
    SepCurveAxis m_axis;
    NNativeBitmap m_activeIcon;
    NNativeBitmap m_inactiveIcon;
    CCurveBezier* m_curve = nullptr;
};
