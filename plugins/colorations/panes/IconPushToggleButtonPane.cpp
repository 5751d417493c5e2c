/*
 * Turns the base icon button into a two-state switch by exchanging the pictures the base draws
 * from. Before a draw, the three pictures of the present state are copied into the base's fields,
 * and the base then paints as usual. A click flips the state in Notify and sends it through
 * ReportClick.
 */
#include "plugins/colorations/panes/IconPushToggleButtonPane.h"

#include "framework/host/module/ADMSuiteObjects.h"

IconPushToggleButtonPane::IconPushToggleButtonPane(wxControl* item, int32_t offNormal, int32_t offPressed,
                                                   int32_t offDisabled, int32_t onNormal, int32_t onPressed,
                                                   int32_t onDisabled, void* userData, bool enabled)
    : IconPushButtonPane(item, offNormal, offPressed, offDisabled, userData, enabled, false),
      m_offNormal(offNormal), m_offPressed(offPressed), m_offDisabled(offDisabled), m_onNormal(onNormal),
      m_onPressed(onPressed), m_onDisabled(onDisabled)
{
}

IconPushToggleButtonPane::~IconPushToggleButtonPane() = default;

ItemPane* IconPushToggleButtonPane::Clone()
{
    auto* pane =
        new IconPushToggleButtonPane(CloneADMItem(), m_offNormal, m_offPressed, m_offDisabled, m_onNormal,
                                     m_onPressed, m_onDisabled, nullptr, sADMItem.IsEnabled(m_item) != 0);
    // The state is not copied, so the new button starts off even when its source is on.
    pane->CopySettings(this);
    return pane;
}

void IconPushToggleButtonPane::TakeStatePictures()
{
    // Exactly 1 counts as on; another value gets the off pictures.
    const bool on = m_state == 1;
    m_normalPicture = on ? m_onNormal : m_offNormal;
    m_pressedPicture = on ? m_onPressed : m_offPressed;
    m_disabledPicture = on ? m_onDisabled : m_offDisabled;
}

void IconPushToggleButtonPane::Draw(NDrawer* drawer)
{
    // Because the pictures are taken anew here, SetState needs no more than storing the value and
    // invalidating the item.
    TakeStatePictures();
    IconPushButtonPane::Draw(drawer);
}

void IconPushToggleButtonPane::Notify(jovADMNotifier* notifier)
{
    if (m_firstDraw && IsPreSelection(notifier)) {
        m_firstDraw = 0;
        sADMItem.Activate(m_item, 0);
    }
    if (IsUserChanged(notifier)) {
        // Flipped before the report, so a click on an off button sends 1.
        m_state = m_state == 0 ? 1 : 0;
        ReportClick();
    }
}

void IconPushToggleButtonPane::ReportClick()
{
    // Listeners get the address of a copy and cannot change the button's state through it.
    int32_t state = m_state;
    BroadcastQuietly(m_message, &state);
}

void IconPushToggleButtonPane::CopySettings(IconPushToggleButtonPane* source)
{
    CopyValues(source);
    m_offNormal = source->m_offNormal;
    m_offPressed = source->m_offPressed;
    m_offDisabled = source->m_offDisabled;
    m_onNormal = source->m_onNormal;
    m_onPressed = source->m_onPressed;
    m_onDisabled = source->m_onDisabled;
}

void IconPushToggleButtonPane::SetState(int32_t state)
{
    m_state = state;
    sADMItem.Invalidate(m_item);
}
