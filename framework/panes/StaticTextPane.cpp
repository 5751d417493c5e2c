/*
 * Draws an item's text and optional frame in the panel's colours, and keeps the item's text, font
 * and justification as the data to draw from. Messages move or resize the pane or replace the
 * text, and Draw reads the item afresh each time. Each message number is a field, so a pane can be
 * renumbered to answer other messages.
 */
#include "framework/panes/StaticTextPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "libs/adm/jovADMDrawerSuite5.h"

StaticTextPane::StaticTextPane(wxControl* item, ADMFont font, ADMJustify justify, bool framed, void* userData)
    : ItemADMPane(item, userData), m_framed(framed ? 1 : 0)
{
    SetItemTextUTF8(m_item, "");
    jovADMItemSuite::SetFont(m_item, font);
    sADMItem.SetJustify(m_item, justify);
}

StaticTextPane::~StaticTextPane() = default;

ItemPane* StaticTextPane::Clone()
{
    // The constructor empties the text of the item it is given, so a clone starts blank and gets
    // its text later.
    auto* pane = new StaticTextPane(CloneADMItem(), jovADMItemSuite::GetFont(m_item),
                                    sADMItem.GetJustify(m_item), m_framed != 0, nullptr);
    pane->CopyValues(this);
    return pane;
}

void StaticTextPane::SetInsets(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    m_insetTop = top;
    m_insetLeft = left;
    m_insetBottom = bottom;
    m_insetRight = right;
}

void StaticTextPane::Draw(NDrawer* drawer)
{
    // This test comes before BeginPanelDraw so that the early return leaves no panel drawing open.
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 drawers;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    BeginPanelDraw(drawer);
    _t_ADMRect text{local.left + m_insetLeft, local.top + m_insetTop, local.right - m_insetRight,
                    local.bottom - m_insetBottom};
    const std::string marked = MarkedText(GetItemTextUTF8(m_item, 256));
    drawers.SetRGBColor(drawer, GetPanelColor(29));
    // The font goes in before GetFontInfo, because the height used for centring must be that of
    // the drawn font.
    drawers.SetFont(drawer, ADMFont(2));
    ADMFontInfo info{};
    drawers.GetFontInfo(drawer, &info);
    // Centres one line in the inset box: with top 2, bottom 22 and a font height of 12 the text
    // starts at 2 + 10 - 6 = 6.
    text.top = text.top + (text.bottom - text.top) / 2 - info.height / 2;
    switch (sADMItem.GetJustify(m_item)) {
    case 0:
        drawers.DrawTextLeft(drawer, marked.c_str(), &text);
        break;
    case 1:
        drawers.DrawTextCentered(drawer, marked.c_str(), &text);
        break;
    case 2:
        drawers.DrawTextRight(drawer, marked.c_str(), &text);
        break;
    default:
        break;
    }
    // The frame follows the whole local rectangle; the insets move only the text.
    if (m_framed) {
        drawers.SetRGBColor(drawer, GetPanelColor(11));
        drawers.DrawRect(drawer, &local, 1.0f, 0);
    }
    EndPanelDraw(drawer);
}

void StaticTextPane::ListenToMessage(int32_t message, void* parameter)
{
    FollowGeometryMessage(message, parameter, m_moveMessage, m_resizeMessage);
    if (message == m_setTextMessage && parameter)
        sADMItem.SetText(m_item, static_cast<const char*>(parameter));
}

void StaticTextPane::CopyValues(StaticTextPane* source)
{
    m_moveMessage = source->m_moveMessage;
    m_resizeMessage = source->m_resizeMessage;
    m_setTextMessage = source->m_setTextMessage;
    jovADMItemSuite::SetFont(m_item, jovADMItemSuite::GetFont(source->m_item));
    sADMItem.SetJustify(m_item, sADMItem.GetJustify(source->m_item));
    m_framed = source->m_framed;
}

void StaticTextPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_moveMessage, oldMessage, newMessage);
    RenumberMessage(m_resizeMessage, oldMessage, newMessage);
    RenumberMessage(m_setTextMessage, oldMessage, newMessage);
}
