/*
 * Paints one picture into a dialog item between the base pane's begin and end calls; a picture
 * number and a frame flag are the whole state.
 */
#include "plugins/colorations/panes/IconPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMDrawerSuite5.h"

IconPane::IconPane(wxControl* item, int32_t pictureID, bool framed, void* userData)
    : ItemADMPane(item, userData), m_pictureID(pictureID), m_framed(framed ? 1 : 0)
{
}

IconPane::~IconPane() = default;

void IconPane::Draw(NDrawer* drawer)
{
    // A refused begin leaves without the closing EndPanelDraw.
    if (!BeginPanelDraw(drawer))
        return;
    jovADMDrawerSuite5 draw;
    const _t_ADMRect local = LocalRect();
    draw.ClearRect(drawer, &local);
    const _t_ADMPoint topLeft{local.left + 1, local.top + 1};
    draw.DrawResPicture(drawer, sADMItem.GetPluginRef(m_item), m_pictureID, &topLeft);
    // The outline comes after the picture, which would otherwise cover it.
    if (m_framed) {
        draw.SetRGBColor(drawer, GetPanelColor(11));
        draw.DrawRect(drawer, &local, 1.0f, 0);
    }
    EndPanelDraw(drawer);
}

void IconPane::CopySettings(IconPane* source)
{
    m_pictureID = source->m_pictureID;
    m_framed = source->m_framed;
}

ItemPane* IconPane::Clone()
{
    auto* pane = new IconPane(CloneADMItem(), m_pictureID, m_framed != 0, nullptr);
    pane->CopySettings(this);
    return pane;
}
