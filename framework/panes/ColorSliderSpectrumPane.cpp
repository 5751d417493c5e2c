/*
 * Draws a colour ramp for one component with a thumb below it and turns mouse drags into a value
 * from 0 to 255. SetSpectrum renders the ramp into the painter, and Draw later puts that picture
 * on the screen. Track and ListenToMessage both write m_value, which places the thumb without
 * rendering the ramp again. The painter exists only after Init, which SetSpectrum, Draw and Notify
 * run on first use.
 */
#include "framework/panes/ColorSliderSpectrumPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CPIColorSliderSpectrumGW.h"
#include "framework/layout/PainterParams.h"
#include "framework/panes/ColorSpectrumPane.h"
#include "framework/panes/ControlLooks.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr ADMFont kPaneFont = ADMFont(2);

} // namespace

ColorSliderSpectrumPane::ColorSliderSpectrumPane(wxControl* item, void* userData) : SliderPane(item, userData)
{
    if (m_item)
        jovADMItemSuite::SetFont(m_item, kPaneFont);
}

ColorSliderSpectrumPane::~ColorSliderSpectrumPane()
{
    delete m_painter;
}

int32_t ColorSliderSpectrumPane::Init()
{
    SliderPane::Init();
    // A repeated Init keeps the existing painter, which the destructor deletes.
    if (!m_painter)
        m_painter = new CPIColorSliderSpectrumGW;
    m_needsInit = false;
    m_component = 0;
    return 0;
}

ItemPane* ColorSliderSpectrumPane::Clone()
{
    auto* pane = new ColorSliderSpectrumPane(CloneADMItem(), nullptr);
    // The painter is not copied, since each pane deletes its own; the clone still has m_needsInit
    // set and makes one on first use.
    pane->CopyValues(this);
    return pane;
}

void ColorSliderSpectrumPane::CopyValues(ColorSliderSpectrumPane* source)
{
    SliderPane::CopyValues(source);
    m_moveMessage = source->m_moveMessage;
    m_resizeMessage = source->m_resizeMessage;
}

void ColorSliderSpectrumPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_moveMessage, oldMessage, newMessage);
    RenumberMessage(m_resizeMessage, oldMessage, newMessage);
}

void ColorSliderSpectrumPane::SetClientData(void* data)
{
    m_clientData = data;
}

void* ColorSliderSpectrumPane::GetClientData()
{
    return m_clientData;
}

void ColorSliderSpectrumPane::SetSpectrum(int32_t component, const uint8_t color[4], int16_t,
                                          const char* profile)
{
    // This has to come before m_component is stored, because Init sets it back to 0.
    if (m_needsInit)
        Init();
    m_component = component;
    // An unknown component is remembered, but the ramp rendered before stays.
    if (component < 0 || component > 8)
        return;
    SliderPainterParams params;
    SetSpectrumProfileName(params.profileName, profile);
    params.mode = ComponentSpace(component);
    if (component == 0) {
        // The hue ramp is the same for every colour.
        const uint8_t start[3] = {0, 255, 255};
        std::copy(start, start + 3, params.startColour);
        std::fill(params.endColour, params.endColour + 3, uint8_t(255));
    } else {
        // Components come in threes per space, so the remainder is the channel that runs. For
        // component 4, channel 1 goes from 0 to 255 while channels 0 and 2 keep the bytes of the
        // given colour.
        const int running = component % 3;
        std::copy(color, color + 3, params.startColour);
        std::copy(color, color + 3, params.endColour);
        params.startColour[running] = 0;
        params.endColour[running] = 255;
    }
    if (!m_item)
        return;
    // These insets must match Draw, which places the picture at left + 5, top + 2 with its frame
    // one pixel outside and keeps the bottom 12 pixels for the thumb.
    const _t_ADMRect local = LocalRect();
    m_painter->Render(VRect{local.top + 2, local.left + 5, local.bottom - 13, local.right - 5}, &params,
                      nullptr);
    UpdateAndInvalidate();
}

void ColorSliderSpectrumPane::Draw(NDrawer* drawer)
{
    if (m_needsInit)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    BaseADMItem::Draw(drawer);
    jovADMDrawerSuite5 drawers;
    const _t_ADMRect local = LocalRect();
    drawers.SetRGBColor(drawer, GetPanelColor(11));
    const _t_ADMRect frame{local.left + 4, local.top + 1, local.right - 4, local.bottom - 12};
    drawers.DrawRect(drawer, &frame, 1.0f, 0);
    m_painter->DrawToPort(static_cast<int16_t>(local.left + 5), static_cast<int16_t>(local.top + 2), drawer);
    DrawSliderThumbOnly(drawer, LookBox{local.left, local.bottom - 12, local.right, local.bottom}, 0, 255,
                        m_value);
}

bool ColorSliderSpectrumPane::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    sADMBasic.SetCursor(m_item, sADMItem.GetPluginRef(m_item), "Cursor_Move", "png", 6, 1);
    const ADMAction action = trackers.GetAction(tracker);
    if (action == kADMButtonDownAction || action == kADMMouseMovedDownAction) {
        _t_ADMPoint point{};
        trackers.GetPoint(tracker, &point);
        const _t_ADMRect local = LocalRect();
        const double step = (local.right - local.left - 10) / 256.0;
        // Cells count from 1 and the value from 0. In an item 266 wide step is 1, so h = 105 gives
        // cell 100 and value 99; positions beyond the ends clamp to 0 or 255. An item too narrow
        // for a ramp gives 0.
        const int32_t cell = step > 0 ? static_cast<int32_t>(std::lround(point.h / step)) - 5 : 1;
        m_value = std::clamp(cell, 1, 256) - 1;
        // Listeners get the address of a copy, so writing through it cannot change m_value.
        int32_t value = m_value;
        BroadcastQuietly(kPaneSliderTracking, &value);
        UpdateAndInvalidate();
    } else if (action == kADMButtonUpAction) {
        // The release does not read the mouse position; it reports the value left by the last
        // press or drag.
        int32_t value = m_value;
        BroadcastQuietly(kPaneValueChanged, &value);
    }
    return BaseADMItem::Track(tracker);
}

void ColorSliderSpectrumPane::Notify(jovADMNotifier* notifier)
{
    if (m_needsInit)
        Init();
    BaseADMItem::Notify(notifier);
}

void ColorSliderSpectrumPane::ListenToMessage(int32_t message, void* parameter)
{
    if (!parameter)
        return;
    if (FollowGeometryMessage(message, parameter, m_moveMessage, m_resizeMessage))
        return;
    if (message == m_messages.setAndReport) {
        // The value is taken as it comes, without the clamp used in Track, and only a redraw
        // follows.
        std::memcpy(&m_value, parameter, sizeof m_value);
        if (m_item)
            sADMItem.Invalidate(m_item);
    } else if (message == kPaneColorChanged) {
        SpectrumFromColorMessage(*this, parameter);
    }
}
