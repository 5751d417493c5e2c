/*
 * Draws a three-picture button and turns a user's click on it into a pane message. Track keeps the
 * pressed state and asks for a redraw when it changes; Draw then takes the picture that fits the
 * item's enabled state and that pressed state. Notify broadcasts when the dialog manager reports a
 * user change. The first-draw flag, shared by Init, Draw and Notify, makes the starting state be
 * applied once.
 */
#include "framework/panes/IconPushButtonPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneMessages.h"
#include "libs/adm/jovADMDrawerSuite5.h"

IconPushButtonPane::IconPushButtonPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                                       int32_t disabledPicture, void* userData, bool enabled, bool framed)
    : ItemADMPane(item, userData), m_initiallyEnabled(enabled ? 1 : 0), m_normalPicture(normalPicture),
      m_pressedPicture(pressedPicture), m_disabledPicture(disabledPicture), m_framed(framed ? 1 : 0),
      m_message(kPaneClicked)
{
}

IconPushButtonPane::~IconPushButtonPane() = default;

ItemPane* IconPushButtonPane::Clone()
{
    // The enabled state is read from the item as it is now, not from the flag this pane was built
    // with. The user data is not carried over.
    auto* pane = new IconPushButtonPane(CloneADMItem(), m_normalPicture, m_pressedPicture, m_disabledPicture,
                                        nullptr, sADMItem.IsEnabled(m_item) != 0, m_framed != 0);
    // Brings over the message, which the constructor does not take.
    pane->CopyValues(this);
    return pane;
}

int32_t IconPushButtonPane::Init()
{
    m_firstDraw = 0;
    sADMItem.Enable(m_item, m_initiallyEnabled);
    return 0;
}

int32_t IconPushButtonPane::CurrentPicture() const
{
    // Tested first, so a disabled item shows its disabled picture even while m_pressed is still 1.
    if (!sADMItem.IsEnabled(m_item))
        return m_disabledPicture;
    return m_pressed ? m_pressedPicture : m_normalPicture;
}

void IconPushButtonPane::Draw(NDrawer* drawer)
{
    // Comes before the visibility test, so a hidden item too gets its starting enabled state at
    // the first draw call.
    if (m_firstDraw)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 draw;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    draw.ClearRect(drawer, &local);
    const _t_ADMPoint at{local.left + 1, local.top + 1};
    draw.DrawResPicture(drawer, sADMItem.GetPluginRef(m_item), CurrentPicture(), &at);
    if (m_framed) {
        // Drawn after the picture, so the frame lies on top where the two meet.
        draw.SetRGBColor(drawer, GetPanelColor(11));
        draw.DrawRect(drawer, &local, 1.0f, 0);
    }
}

bool IconPushButtonPane::Track(jovADMTracker* tracker)
{
    FollowPress(tracker, m_pressed);
    return BaseADMItem::Track(tracker);
}

void IconPushButtonPane::Notify(jovADMNotifier* notifier)
{
    // When this notifier comes before the first draw, it uses up the first time itself: Draw will
    // then not call Init.
    if (m_firstDraw && IsPreSelection(notifier)) {
        m_firstDraw = 0;
        sADMItem.Activate(m_item, 0);
    }
    if (IsUserChanged(notifier))
        Broadcast();
}

void IconPushButtonPane::Broadcast()
{
    BroadcastQuietly(m_message, nullptr);
}

void IconPushButtonPane::CopyValues(IconPushButtonPane* source)
{
    m_normalPicture = source->m_normalPicture;
    m_pressedPicture = source->m_pressedPicture;
    m_disabledPicture = source->m_disabledPicture;
    m_framed = source->m_framed;
    m_message = source->m_message;
}

void IconPushButtonPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_message, oldMessage, newMessage);
}
