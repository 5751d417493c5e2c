/*
 * Draws the frame and padlock shared by the colour bars and turns a double click on the padlock
 * into a switch of the bound curve's active flag. The binding arrives by message: the
 * filter-current message looks up the curve for this pane's axis, and both drawing and tracking do
 * without the padlock while there is none. Derived panes supply the colour through
 * ItemColorChanged.
 */
#include "plugins/kalidor/filterpanes/SepBarPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/separation/CSeparationFilter.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/CCurveBezier.h"
#include "plugins/kalidor/KalidorMessages.h"

SepBarPane::SepBarPane(wxControl* item, SepCurveAxis axis, NNativeBitmap activeIcon,
                       NNativeBitmap inactiveIcon)
    : ItemADMPane(item, nullptr), m_axis(axis), m_activeIcon(activeIcon), m_inactiveIcon(inactiveIcon)
{
}

_t_ADMPoint SepBarPane::IconCorner() const
{
    // The 2 added to the height sets the icon just below the middle. In a bar 100 wide and 20 high
    // at the origin the corner is (84, 5), so 2 pixels stay free at the right.
    const _t_ADMRect local = LocalRect();
    return _t_ADMPoint{local.right - kIconSize - 2,
                       local.top + (local.bottom - local.top) / 2 - kIconSize / 2 + 2};
}

void SepBarPane::DrawFrame(NDrawer* drawer, _t_ADMRect& area)
{
    jovADMDrawerSuite5 drawers;
    const _t_ADMRect local = LocalRect();
    drawers.SetRGBColor(drawer, GetPanelColor(11));
    drawers.DrawRect(drawer, &local, 1.0f, 0);
    const _t_ADMRect inside{local.left + 1, local.top + 1, local.right - 1, local.bottom - 1};
    drawers.ClearRect(drawer, &inside);
    area = _t_ADMRect{local.left + 2, local.top + 2, local.right - 2, local.bottom - 2};
}

void SepBarPane::DrawLock(NDrawer* drawer)
{
    if (!m_curve)
        return;
    NNativeBitmap icon = m_curve->IsActive() ? m_activeIcon : m_inactiveIcon;
    if (!icon)
        return;
    const _t_ADMPoint corner = IconCorner();
    jovADMDrawerSuite5().DrawRecoloredIcon(drawer, icon, &corner, ADMRecolorStyle(0));
}

bool SepBarPane::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    if (m_curve && trackers.TestAction(tracker, kADMButtonUpAction) &&
        trackers.TestModifier(tracker, kADMDoubleClickModifier)) {
        _t_ADMPoint point{};
        trackers.GetPoint(tracker, &point);
        const _t_ADMPoint corner = IconCorner();
        // Tests against the same corner DrawLock uses, so the clickable square follows the drawn
        // icon; both edges count as inside.
        if (point.h >= corner.h && point.h <= corner.h + kIconSize && point.v >= corner.v &&
            point.v <= corner.v + kIconSize) {
            if (m_curve->IsActive())
                m_curve->Deactivate();
            else
                m_curve->Activate();
            UpdateAndInvalidate();
        }
    }
    // The base class gets the event even after a toggle.
    return ItemADMPane::Track(tracker);
}

void SepBarPane::ListenToMessage(int32_t message, void* parameter)
{
    using M = KalidorMessages;
    switch (message) {
    case M::kSepCurrentItem:
    case M::kSepItemColor:
        ItemColorChanged(static_cast<const CSeparationItem*>(parameter));
        UpdateAndInvalidate();
        return;
    // The curve is borrowed from the filter, so this message must arrive whenever the filter
    // changes.
    case M::kFilterCurrent:
        // The padlock follows at the next redraw.
        m_curve = SepFilterCurve(static_cast<const CSeparationFilter*>(parameter), m_axis);
        return;
    default:
        ItemADMPane::ListenToMessage(message, parameter);
    }
}
