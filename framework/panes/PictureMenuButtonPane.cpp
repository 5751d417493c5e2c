/*
 * Draws a picture button with an entry list and turns the user's choice into a broadcast. Track
 * keeps the pressed state that Draw reads to pick a picture, Notify hands a chosen entry to
 * Broadcast, and ListenToMessage lets an owner swap or refill the menu. The enabled state given at
 * construction waits in a member until Init, which Draw calls while m_firstTime is still set.
 */
#include "framework/panes/PictureMenuButtonPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMListSuite.h"

PictureMenuButtonPane::PictureMenuButtonPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                                             int32_t disabledPicture, void* userData, bool enabled,
                                             bool framed)
    : ItemADMPane(item, userData), m_initialEnabled(enabled ? 1 : 0), m_normalPicture(normalPicture),
      m_pressedPicture(pressedPicture), m_disabledPicture(disabledPicture), m_framed(framed ? 1 : 0)
{
    sADMItem.SetMask(m_item, -1);
}

PictureMenuButtonPane::~PictureMenuButtonPane() = default;

// The clone takes the item's current enabled state as its initial one, gets no user data, and
// starts unpressed with m_firstTime set. CopyValues adds the two message numbers, which the
// constructor does not take.
ItemPane* PictureMenuButtonPane::Clone()
{
    auto* pane =
        new PictureMenuButtonPane(CloneADMItem(), m_normalPicture, m_pressedPicture, m_disabledPicture,
                                  nullptr, sADMItem.IsEnabled(m_item) != 0, m_framed != 0);
    pane->CopyValues(this);
    return pane;
}

int32_t PictureMenuButtonPane::Init()
{
    m_firstTime = 0;
    sADMItem.Enable(m_item, m_initialEnabled);
    return 0;
}

void PictureMenuButtonPane::Draw(NDrawer* drawer)
{
    if (m_firstTime)
        Init();
    // EndPanelDraw is reached only after BeginPanelDraw has succeeded; a return added between the
    // two would leave the drawing unfinished.
    if (!BeginPanelDraw(drawer))
        return;
    jovADMDrawerSuite5 drawers;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    const bool enabled = sADMItem.IsEnabled(m_item) != 0;
    // Disabled wins over pressed, so an item disabled while held down shows the disabled picture.
    const int32_t picture = !enabled ? m_disabledPicture : m_pressed ? m_pressedPicture : m_normalPicture;
    const _t_ADMPoint at{local.left + 1, local.top + 1};
    drawers.DrawRecoloredResPicture(drawer, sADMItem.GetPluginRef(m_item), picture, &at, ADMRecolorStyle(0));
    // The frame comes after the picture so that a picture as large as the item cannot cover it.
    if (m_framed) {
        drawers.SetRGBColor(drawer, GetPanelColor(11));
        drawers.DrawRect(drawer, &local, 1.0f, 0);
    }
    EndPanelDraw(drawer);
}

bool PictureMenuButtonPane::Track(jovADMTracker* tracker)
{
    FollowPress(tracker, m_pressed);
    return BaseADMItem::Track(tracker);
}

void PictureMenuButtonPane::Notify(jovADMNotifier* notifier)
{
    if (m_firstTime && IsPreSelection(notifier)) {
        m_firstTime = 0;
        sADMItem.Activate(m_item, 0);
    }
    int32_t index = 0;
    if (GetChosenEntry(notifier, index))
        Broadcast(index);
}

void PictureMenuButtonPane::ListenToMessage(int32_t message, void* parameter)
{
    if (parameter && message == m_setMenuIDMessage)
        SetMenuID(*static_cast<const int32_t*>(parameter));
    // The single 32-bit parameter carries both string ids. A handled message still goes on to
    // ItemPane below.
    if (parameter && message == m_fillMenuMessage) {
        int16_t first = 0, last = 0;
        SplitMenuRange(*static_cast<const int32_t*>(parameter), first, last);
        LoadMenuFromStrings(first, last);
    }
    ItemPane::ListenToMessage(message, parameter);
}

void PictureMenuButtonPane::Broadcast(int32_t index)
{
    BroadcastQuietly(kPaneEntryChosen, &index);
}

void PictureMenuButtonPane::CopyValues(PictureMenuButtonPane* source)
{
    m_setMenuIDMessage = source->m_setMenuIDMessage;
    m_fillMenuMessage = source->m_fillMenuMessage;
    m_normalPicture = source->m_normalPicture;
    m_pressedPicture = source->m_pressedPicture;
    m_disabledPicture = source->m_disabledPicture;
    m_framed = source->m_framed;
}

void PictureMenuButtonPane::GetPictureIDs(int32_t* normal, int32_t* pressed, int32_t* disabled)
{
    if (normal)
        *normal = m_normalPicture;
    if (pressed)
        *pressed = m_pressedPicture;
    if (disabled)
        *disabled = m_disabledPicture;
}

void PictureMenuButtonPane::SetMenuID(int32_t id)
{
    jovADMListSuite().SetMenuID(sADMItem.GetList(m_item), id);
    sADMItem.Enable(m_item, 1);
}

void PictureMenuButtonPane::LoadMenuFromStrings(int16_t first, int16_t last)
{
    // Clearing first makes this a replacement: in the emptied list -1 resolves to 0, so strings 5
    // to 7 land at indexes 0 to 2.
    ClearPopupEntries(m_item);
    if (first != 0 || last != 0)
        InsertPopupEntriesFromStrings(m_item, first, last, -1);
}
