/*
 * Shows a zoom factor as a percentage and reports what the user types. Notify checks the typed
 * value against the zoom limits, then either broadcasts the factor or puts the last one back.
 * ListenToMessage shows a factor announced elsewhere without sending it on, so panes that share
 * the message do not echo each other.
 */
#include "framework/panes/EditTextZoomPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PreviewMessages.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/geometric/ZoomSteps.h"

#include <cstring>

namespace {

float PercentOf(double zoom)
{
    return static_cast<float>(zoom * 100.0);
}

} // namespace

EditTextZoomPane::EditTextZoomPane(wxControl* item, void* userData) : ItemADMPane(item, userData)
{
    sADMItem.SetUnits(m_item, ADMUnits(6));
    sADMItem.ShowUnits(m_item, 1);
    sADMItem.SetPrecision(m_item, 3);
    sADMItem.SetMinFloatValue(m_item, PercentOf(GetMinZoomFactor()));
    sADMItem.SetMaxFloatValue(m_item, PercentOf(GetMaxZoomFactor()));
    // Matches the initial m_zoom of 1.0.
    sADMItem.SetFloatValue(m_item, 100.0f);
    sADMItem.SetJustify(m_item, ADMJustify(1));
    sADMItem.SetMaxTextLength(m_item, 8);
}

EditTextZoomPane::~EditTextZoomPane() = default;

ItemPane* EditTextZoomPane::Clone()
{
    auto* pane = new EditTextZoomPane(CloneADMItem(), nullptr);
    pane->CopyFrom(this);
    return pane;
}

void EditTextZoomPane::Draw(NDrawer* drawer)
{
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 drawers;
    _t_ADMRect inner{};
    sADMItem.GetLocalRect(m_item, &inner);
    // Clips one pixel inside each edge, so an entry 80 wide draws in 78. The former clip is put
    // back afterwards for whoever uses the drawer next.
    inner.left += 1;
    inner.top += 1;
    inner.right -= 1;
    inner.bottom -= 1;
    _t_ADMRect saved{};
    drawers.GetClipRect(drawer, &saved);
    drawers.SetClipRect(drawer, &inner);
    sADMItem.DefaultDraw(m_item, drawer);
    drawers.SetClipRect(drawer, &saved);
}

void EditTextZoomPane::Notify(jovADMNotifier* notifier)
{
    if (m_firstTime && IsPreSelection(notifier)) {
        m_firstTime = 0;
        sADMItem.Activate(m_item, 0);
    }
    if (IsUserChanged(notifier)) {
        const float percent = sADMItem.GetFloatValue(m_item);
        sADMItem.Activate(m_item, 0);
        sADMItem.SetSelectionRange(m_item, 0, 0);
        // An empty field reads as 0, below every zoom: nothing to report.
        if (sADMItem.GetTextLength(m_item) == 0 || !(percent >= PercentOf(GetMinZoomFactor())) ||
            !(percent <= PercentOf(GetMaxZoomFactor()))) {
            sADMItem.SetFloatValue(m_item, PercentOf(m_zoom));
            sADMItem.Update(m_item, false);
        } else {
            // A typed 250 becomes the factor 2.5, which is kept before it is sent so that a later
            // refused entry falls back to it.
            double zoom = static_cast<double>(percent / 100.0f);
            m_zoom = zoom;
            sADMItem.Update(m_item, false);
            BroadcastQuietly(kPreviewZoom, &zoom);
        }
    }
    sADMItem.DefaultNotify(m_item, notifier);
}

void EditTextZoomPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kPreviewZoom && parameter) {
        std::memcpy(&m_zoom, parameter, sizeof m_zoom);
        sADMItem.SetFloatValue(m_item, PercentOf(m_zoom));
        return;
    }
    ItemPane::ListenToMessage(message, parameter);
}
