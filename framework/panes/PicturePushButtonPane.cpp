/*
 * Gives a push button a picture that follows its enabled and pressed states. Track updates
 * m_pressed, and Draw reads it together with the item's enabled state to choose one of three
 * picture ids. The choice is then painted either through the shared button look or directly on the
 * item. The initial enabled state is applied by Init, called from Draw while m_firstTime is set.
 */
#include "framework/panes/PicturePushButtonPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ControlLooks.h"
#include "libs/adm/jovADMDrawerSuite5.h"

PicturePushButtonPane::PicturePushButtonPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                                             int32_t disabledPicture, void* userData, bool enabled,
                                             bool buttonStyle)
    : PushButtonPane(item, userData), m_initialEnabled(enabled ? 1 : 0), m_normalPicture(normalPicture),
      m_pressedPicture(pressedPicture), m_disabledPicture(disabledPicture), m_buttonStyle(buttonStyle ? 1 : 0)
{
}

PicturePushButtonPane::~PicturePushButtonPane() = default;

// The current enabled state becomes the clone's initial one, so the clone's own Init applies it
// again at its first drawing.
ItemPane* PicturePushButtonPane::Clone()
{
    auto* pane =
        new PicturePushButtonPane(CloneADMItem(), m_normalPicture, m_pressedPicture, m_disabledPicture,
                                  nullptr, sADMItem.IsEnabled(m_item) != 0, m_buttonStyle != 0);
    pane->CopyValues(this);
    return pane;
}

int32_t PicturePushButtonPane::Init()
{
    m_firstTime = 0;
    sADMItem.Enable(m_item, m_initialEnabled);
    return 0;
}

void PicturePushButtonPane::Draw(NDrawer* drawer)
{
    if (m_firstTime)
        Init();
    if (!BeginPanelDraw(drawer))
        return;
    const bool enabled = sADMItem.IsEnabled(m_item) != 0;
    const int32_t picture = !enabled ? m_disabledPicture : m_pressed ? m_pressedPicture : m_normalPicture;
    // With the button style the look helper paints the picture too, so it gets the id and the
    // pressed state; otherwise only the picture is drawn, one pixel in from the item's corner.
    if (m_buttonStyle) {
        DrawPictureButtonLook(m_item, drawer, picture, LookForItem(m_item, m_pressed != 0));
    } else {
        _t_ADMRect local{};
        sADMItem.GetLocalRect(m_item, &local);
        const _t_ADMPoint at{local.left + 1, local.top + 1};
        jovADMDrawerSuite5().DrawRecoloredResPicture(drawer, sADMItem.GetPluginRef(m_item), picture, &at,
                                                     ADMRecolorStyle(0));
    }
    EndPanelDraw(drawer);
}

bool PicturePushButtonPane::Track(jovADMTracker* tracker)
{
    FollowPress(tracker, m_pressed);
    return BaseADMItem::Track(tracker);
}

// The button style is not copied here: Clone passes it to the constructor, and any other caller
// keeps the target's own style.
void PicturePushButtonPane::CopyValues(PicturePushButtonPane* source)
{
    PushButtonPane::CopyValues(source);
    m_normalPicture = source->m_normalPicture;
    m_pressedPicture = source->m_pressedPicture;
    m_disabledPicture = source->m_disabledPicture;
}
