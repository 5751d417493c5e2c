/*
 * Paints one picture resource on an item, with an optional frame around it. Draw works from the
 * stored id and frame flag alone, and Clone hands both to a new pane that has no user data.
 */
#include "framework/panes/PicturePane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMDrawerSuite5.h"

PicturePane::PicturePane(wxControl* item, int32_t pictureID, void* userData, bool framed)
    : ItemADMPane(item, userData), m_pictureID(pictureID), m_framed(framed ? 1 : 0)
{
}

PicturePane::~PicturePane() = default;

ItemPane* PicturePane::Clone()
{
    auto* pane = new PicturePane(CloneADMItem(), m_pictureID, nullptr, m_framed != 0);
    pane->CopyValues(this);
    return pane;
}

void PicturePane::Draw(NDrawer* drawer)
{
    if (!BeginPanelDraw(drawer))
        return;
    jovADMDrawerSuite5 drawers;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    if (m_framed) {
        drawers.SetRGBColor(drawer, GetPanelColor(11));
        drawers.DrawRect(drawer, &local, 1.0f, 0);
    }
    const _t_ADMRect inner{local.left + 1, local.top + 1, local.right - 1, local.bottom - 1};
    // The clip is saved here and put back before EndPanelDraw, so the narrowed area does not
    // outlast the picture. For an item from 0,0 to 20,16 it runs from 1,1 to 19,15, which keeps an
    // oversized picture off the frame.
    _t_ADMRect saved{};
    drawers.GetClipRect(drawer, &saved);
    drawers.SetClipRect(drawer, &inner);
    const _t_ADMPoint topLeft{inner.left, inner.top};
    drawers.DrawRecoloredResPicture(drawer, sADMItem.GetPluginRef(m_item), m_pictureID, &topLeft,
                                    ADMRecolorStyle(0));
    drawers.SetClipRect(drawer, &saved);
    EndPanelDraw(drawer);
}

void PicturePane::CopyValues(PicturePane* source)
{
    m_pictureID = source->m_pictureID;
    m_framed = source->m_framed;
}
