/*
 * Makes the panel under a click the current one and tells the listeners its index. Track turns the
 * mouse-down into an image position and passes it to Select at the mouse-up; Draw goes through the
 * model and calls DrawPanel for each visible panel but the current one. The texture selector
 * replaces just these two steps, adding the panel's angle and the ratio of resolutions. Both share
 * m_current, which Select changes and message 17213 overwrites. Without a model nothing is drawn
 * or selected.
 */
#include "plugins/drapescope/tools/CPIGridSelectorComponent.h"

#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/GridAlgorithms.h"
#include "plugins/drapescope/tools/GridDrawing.h"

#include <cmath>

namespace {

// The point inside a panel's texture grid turned by its texture angle about its corner.
bool InsideTurnedTexture(const CDrapescopePanel& panel, PointF point)
{
    const CFGridSelection& grid = panel.GetTextureGrid();
    return grid.RotatedOutlineContains(point, GridCorner(grid), panel.GetAngle());
}

// Resolutions are used as divisors here, so zero, negative, infinite and NaN values are all
// refused.
bool Usable(double resolution)
{
    return resolution > 0 && std::isfinite(resolution);
}

} // namespace

CPIGridSelectorComponent::CPIGridSelectorComponent() = default;

CPIGridSelectorComponent::~CPIGridSelectorComponent() = default;

void CPIGridSelectorComponent::ReplaceMessage(int32_t oldMessage, int32_t newMessage)
{
    if (m_message == oldMessage)
        m_message = newMessage;
}

// Panels are compared by address; no model, no panel or a panel outside the model gives -1.
int32_t CPIGridSelectorComponent::IndexOf(const CDrapescopePanel* panel) const
{
    if (!m_model || !panel)
        return -1;
    for (int32_t i = 0; i < m_model->GetCount(); ++i)
        if (m_model->GetPanel(i) == panel)
            return i;
    return -1;
}

// The listeners get the address of a local variable, so they must read the index during the
// broadcast and not keep the pointer.
void CPIGridSelectorComponent::Announce(const CDrapescopePanel* panel)
{
    int32_t index = IndexOf(panel);
    BroadcastQuietly(m_message, &index);
}

int16_t CPIGridSelectorComponent::Draw(const VRect& visible, double zoom, int32_t, NDrawer* drawer, void*,
                                       void*)
{
    if (!drawer || !m_model)
        return 0;
    const _t_ADMRGBColor pale = LightenedTwoThirds(m_color);
    const VPoint origin{visible.top, visible.left};
    for (int32_t i = 0; i < m_model->GetCount(); ++i) {
        const CDrapescopePanel* panel = m_model->GetPanel(i);
        if (panel && panel != m_current && panel->IsVisible())
            DrawPanel(*panel, pale, origin, zoom, drawer);
    }
    return 0;
}

void CPIGridSelectorComponent::DrawPanel(const CDrapescopePanel& panel, const _t_ADMRGBColor& color,
                                         VPoint origin, double zoom, NDrawer* drawer) const
{
    DrawGridOutline(panel.GetModelGrid(), color, origin, zoom, drawer);
}

bool CPIGridSelectorComponent::Track(VPoint scrollOrigin, double zoom, int32_t, uint8_t& continueFlag,
                                     uint8_t&, jovADMTracker* tracker, void*, void*)
{
    continueFlag = 1;
    jovADMTrackerSuite trackers;
    if ((trackers.GetModifiers(tracker) & kADMSpaceKeyModifier) || !(zoom > 0))
        return false;
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    const ADMAction action = trackers.GetAction(tracker);
    bool handled = false;
    if (action == kADMButtonDownAction) {
        // The sum is formed in double, so a large scroll origin cannot overflow it. With zoom 2, a
        // point at 50 and an origin of 150 give the image position 100.
        m_down = VPoint{grid::To32((double(point.v) + scrollOrigin.v) / zoom),
                        grid::To32((double(point.h) + scrollOrigin.h) / zoom)};
        m_tracking = true;
    } else if (action == kADMButtonUpAction && m_tracking) {
        // A mouse-up counts only after a mouse-down seen here, for example not when Space was held
        // at the press. The position of the press decides, wherever the mouse is released.
        m_tracking = false;
        handled = m_model && Select(m_down);
    }
    continueFlag = handled ? 0 : 1;
    return handled;
}

bool CPIGridSelectorComponent::Select(VPoint position)
{
    const PointF at{float(position.v), float(position.h)};
    // The current panel is asked first, so where panels overlap a click keeps it even if another
    // one comes earlier in the list. False leaves the event unhandled.
    if (m_current && m_current->GetModelGrid().OutlineContains(at))
        return false;
    const CDrapescopePanel* before = m_current;
    m_current = nullptr;
    for (int32_t i = 0; i < m_model->GetCount(); ++i) {
        CDrapescopePanel* panel = m_model->GetPanel(i);
        if (panel && panel->IsVisible() && panel->GetModelGrid().OutlineContains(at)) {
            m_current = panel;
            break;
        }
    }
    // A click on empty ground with no current panel is taken but not broadcast, since nothing
    // changed.
    if (m_current != before)
        Announce(m_current);
    return true;
}

void CPIGridSelectorComponent::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kCurrentPanel) {
        // The panel is only stored and shown, not broadcast again, so the dialog's answer to a
        // selection does not start another round.
        m_current = static_cast<CDrapescopePanel*>(parameter);
        RefreshStage(-1, true);
        return;
    }
    if (message == kColorMessage) {
        if (TakeGridColor(message, parameter, m_color))
            RefreshStage(-1, false);
        return;
    }
    CPIPreviewComponent::ListenToMessage(message, parameter);
}

double CPIGridTextureSelectorComponent::ResolutionOf(const CDrapescopePanel* panel)
{
    return panel ? panel->GetTextureResolution() : 72.0;
}

void CPIGridTextureSelectorComponent::DrawPanel(const CDrapescopePanel& panel, const _t_ADMRGBColor& color,
                                                VPoint origin, double zoom, NDrawer* drawer) const
{
    const double own = panel.GetTextureResolution();
    // A panel without a texture resolution has no scale in this view.
    if (!Usable(own))
        return;
    // Brings the panel to the scale of the current one. With 144 for the current panel and 72 for
    // this one the factor is 2 times the zoom, so a point at 10 is drawn where the current panel
    // has its 20.
    DrawTextureGridOutline(panel.GetTextureGrid(), panel.GetAngle(), color, origin,
                           ResolutionOf(m_current) / own * zoom, drawer);
}

bool CPIGridTextureSelectorComponent::Select(VPoint position)
{
    const PointF at{float(position.v), float(position.h)};
    if (m_current && InsideTurnedTexture(*m_current, at))
        return false;
    // Taken before m_current changes, because the click is measured in the resolution of the panel
    // that was current when it was made.
    const double from = ResolutionOf(m_current);
    const CDrapescopePanel* before = m_current;
    CDrapescopePanel* found = nullptr;
    // If the current panel's resolution is unusable the loop does not run, and the click ends with
    // no panel selected.
    for (int32_t i = 0; i < m_model->GetCount() && Usable(from); ++i) {
        CDrapescopePanel* panel = m_model->GetPanel(i);
        if (!panel || panel == before || !panel->IsVisible() || !Usable(panel->GetTextureResolution()))
            continue;
        // The reverse of the ratio in DrawPanel: with 144 current and 72 here, a click at 20 is
        // tested at 10, so the hit agrees with what is drawn.
        const double ratio = panel->GetTextureResolution() / from;
        if (InsideTurnedTexture(*panel, PointF{float(at.v * ratio), float(at.h * ratio)})) {
            found = panel;
            break;
        }
    }
    m_current = found;
    Announce(m_current);
    return true;
}
