/*
 * Shows a two-dimensional slice of a colour space with a ring on the current colour and turns
 * mouse movement into position messages. A colour message reaches SetSpectrum through
 * ListenToMessage; SetSpectrum places the ring, has the painter render the slice and asks for a
 * redraw, and Draw then paints frame, image and ring. Track works the other way: it moves the ring
 * and broadcasts the cell without rendering the field again. Init makes the painter and runs late,
 * from the first SetSpectrum, Draw or Notify. Ring places are in cells 1 to 256, position messages
 * in 0 to 255.
 */
#include "framework/panes/ColorSpectrumPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CPIColorSpectrumGW.h"
#include "framework/layout/PainterParams.h"
#include "framework/panes/ColorSpec.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr ADMFont kPaneFont = ADMFont(2);

// Which channel of the component's space is fixed, runs across and runs down, and which
// channels give the ring's place (y counted from the bottom).
struct FieldLayout
{
    int32_t roles[3];
    int markerX;
    int markerY;
};

// Each row agrees with itself: markerX is the channel whose role is horizontal, markerY the
// vertical one, and the fixed channel is the component modulo 3. A changed role needs its marker
// index changed too, or the ring leaves its colour.
constexpr FieldLayout kFieldLayouts[9] = {
    {{kSpectrumFixed, kSpectrumHorizontal, kSpectrumVertical}, 1, 2},  // H
    {{kSpectrumHorizontal, kSpectrumFixed, kSpectrumVertical}, 0, 2},  // S
    {{kSpectrumHorizontal, kSpectrumVertical, kSpectrumFixed}, 0, 1},  // B
    {{kSpectrumFixed, kSpectrumVertical, kSpectrumHorizontal}, 2, 1},  // R
    {{kSpectrumVertical, kSpectrumFixed, kSpectrumHorizontal}, 2, 0},  // G
    {{kSpectrumHorizontal, kSpectrumVertical, kSpectrumFixed}, 0, 1},  // B
    {{kSpectrumFixed, kSpectrumHorizontal, kSpectrumVertical}, 1, 2},  // L
    {{kSpectrumVertical, kSpectrumFixed, kSpectrumHorizontal}, 2, 0},  // a
    {{kSpectrumVertical, kSpectrumHorizontal, kSpectrumFixed}, 1, 0}}; // b

int32_t RoundHalfAway(double x)
{
    return static_cast<int32_t>(std::lround(x));
}

} // namespace

int16_t ComponentSpace(int32_t component)
{
    if (component >= 0 && component <= 2)
        return 1;
    if (component >= 3 && component <= 5)
        return 0;
    if (component >= 6 && component <= 8)
        return 3;
    return -1;
}

bool SpectrumAxes(int32_t component, int& across, int& down)
{
    if (component < 0 || component > 8)
        return false;
    across = kFieldLayouts[component].markerX;
    down = kFieldLayouts[component].markerY;
    return true;
}

bool ReadColorMessage(const void* parameter, uint8_t bytes[4], int16_t& space,
                      char (&profile)[kSpectrumProfileLength + 1])
{
    if (!parameter)
        return false;
    const auto& spec = *static_cast<const ColorSpec*>(parameter);
    if (!ColorSpecToBytes(spec, bytes))
        return false;
    space = spec.space;
    // The record's name need not be terminated when it fills its 256 bytes.
    const size_t length = strnlen(spec.profileName, sizeof spec.profileName);
    std::memcpy(profile, spec.profileName, length);
    profile[length] = 0;
    return true;
}

ColorSpectrumPane::ColorSpectrumPane(wxControl* item, void* userData) : ItemADMPane(item, userData)
{
    if (m_item) {
        jovADMItemSuite::SetFont(m_item, kPaneFont);
        sADMItem.SetMask(m_item, -1);
    }
}

ColorSpectrumPane::~ColorSpectrumPane()
{
    delete m_painter;
}

int32_t ColorSpectrumPane::Init()
{
    // A second Init keeps the painter and the ring's place but puts the component back to 0.
    if (!m_painter)
        m_painter = new CPIColorSpectrumGW;
    m_needsInit = false;
    m_lastAction = 0;
    m_markerShown = true;
    m_component = 0;
    return 0;
}

ItemPane* ColorSpectrumPane::Clone()
{
    // The clone starts without a painter and makes its own in Init. CopyValues leaves the painter
    // pointer out, since each pane deletes the one it holds.
    auto* pane = new ColorSpectrumPane(CloneADMItem(), nullptr);
    pane->CopyValues(this);
    return pane;
}

void ColorSpectrumPane::CopyValues(ColorSpectrumPane* source)
{
    CopyFrom(source);
    m_moveMessage = source->m_moveMessage;
    m_resizeMessage = source->m_resizeMessage;
    m_positionMessage = source->m_positionMessage;
}

void ColorSpectrumPane::SetClientData(void* data)
{
    m_clientData = data;
}

void* ColorSpectrumPane::GetClientData()
{
    return m_clientData;
}

int32_t ColorSpectrumPane::GetComponent()
{
    return m_component;
}

void ColorSpectrumPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_moveMessage, oldMessage, newMessage);
    RenumberMessage(m_resizeMessage, oldMessage, newMessage);
    RenumberMessage(m_positionMessage, oldMessage, newMessage);
}

void ColorSpectrumPane::BroadcastPosition(int32_t x, int32_t y)
{
    PanePoint point{static_cast<int16_t>(y - 1), static_cast<int16_t>(x - 1)};
    BroadcastQuietly(m_positionMessage, &point);
}

void ColorSpectrumPane::SetMarker(int32_t x, int32_t y)
{
    m_markerX = x + 1;
    m_markerY = y + 1;
}

void ColorSpectrumPane::SetSpectrum(int32_t component, const uint8_t color[4], int16_t, const char* profile)
{
    // Init must come first, because it sets the component to 0 and would undo the next assignment.
    if (m_needsInit)
        Init();
    m_component = component;
    if (component < 0 || component > 8)
        return;
    const FieldLayout& layout = kFieldLayouts[component];
    SpectrumPainterParams params;
    SetSpectrumProfileName(params.profileName, profile);
    params.mode = ComponentSpace(component);
    for (int k = 0; k < 3; ++k) {
        params.channels[k].value = color[k];
        params.channels[k].role = layout.roles[k];
        if (layout.roles[k] == kSpectrumHorizontal) {
            params.channels[k].from = 0;
            params.channels[k].to = 255;
        } else if (layout.roles[k] == kSpectrumVertical) {
            // The vertical channel runs from 255 at the top down to 0, which is why the ring's y
            // is 255 minus the value. For component 3 with bytes 200, 100, 50, blue 50 gives x 51
            // and green 100 gives y 156 once SetMarker has added 1.
            params.channels[k].from = 255;
            params.channels[k].to = 0;
        }
    }
    params.channels[3].role = -1; // not used
    SetMarker(color[layout.markerX], 255 - color[layout.markerY]);
    if (!m_item)
        return;
    const _t_ADMRect local = LocalRect();
    // The image is 2 smaller each way than the item, which leaves room for the one-pixel frame
    // that Draw puts around it.
    m_painter->Render(VRect{local.top, local.left, local.bottom - 2, local.right - 2}, &params, nullptr);
    UpdateAndInvalidate();
}

void ColorSpectrumPane::Draw(NDrawer* drawer)
{
    if (m_needsInit)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    BaseADMItem::Draw(drawer);
    jovADMDrawerSuite5 drawers;
    const _t_ADMRect local = LocalRect();
    drawers.SetRGBColor(drawer, GetPanelColor(11));
    drawers.DrawRect(drawer, &local, 1.0f, 0);
    m_painter->DrawToPort(static_cast<int16_t>(local.left + 1), static_cast<int16_t>(local.top + 1), drawer);
    if (!m_markerShown)
        return;
    // A cell becomes a pixel by the item's size over 256: in an item 128 wide, cell 51 is at 25.5
    // and rounds to 26.
    const double sx = (local.right - local.left) / 256.0;
    const double sy = (local.bottom - local.top) / 256.0;
    const int32_t cx = RoundHalfAway(m_markerX * sx);
    const int32_t cy = RoundHalfAway(m_markerY * sy);
    bool dark = false;
    if (NOffscreen* image = m_painter->GetOffscreen()) {
        const int32_t w = image->GetWidth(), h = image->GetHeight();
        if (w > 0 && h > 0) {
            // Cell 256 lands on the item's far edge, outside the smaller image, so the sample
            // point is held inside it.
            const _t_ADMPoint at{std::clamp(cx, 0, w - 1), std::clamp(cy, 0, h - 1)};
            _t_ADMRGBColor pixel{};
            jovADMImageSuite2().GetPixel(image, &at, &pixel);
            // The largest channel as a percentage decides the ring's colour: 202 of 255 rounds to
            // 79 and counts as dark, 203 rounds to 80 and doesn't. Without an image the ring is
            // drawn as on a light field.
            const int32_t v = std::max({pixel.red, pixel.green, pixel.blue}) >> 8;
            dark = RoundHalfAway(v * 100.0 / 255.0) < 80;
        }
    }
    drawers.SetADMColor(drawer, ADMColor(dark ? 1 : 0));
    const _t_ADMRect ring{cx - 5, cy - 5, cx + 5, cy + 5};
    drawers.DrawOval(drawer, &ring, 1.0f, 0);
}

bool ColorSpectrumPane::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    const _t_ADMRect local = LocalRect();
    const ADMAction action = trackers.GetAction(tracker);
    // 2 is a press, 1 a drag, -2 a release and 0 anything else; a 0 leaves the ring alone and
    // sends nothing from here.
    m_lastAction = 0;
    if (action == kADMButtonDownAction)
        m_lastAction = 2;
    else if (action == kADMMouseMovedDownAction)
        m_lastAction = 1;
    else if (action == kADMButtonUpAction)
        m_lastAction = -2;
    if (m_lastAction == 1 || m_lastAction == 2) {
        const double sx = (local.right - local.left) / 256.0;
        const double sy = (local.bottom - local.top) / 256.0;
        // A drag outside the item stays on the edge cells, and an item without size gives cell 1.
        // With 128 pixels across, point 40 is cell 80, broadcast as 79.
        const int32_t x = sx > 0 ? std::clamp(RoundHalfAway(point.h / sx), 1, 256) : 1;
        const int32_t y = sy > 0 ? std::clamp(RoundHalfAway(point.v / sy), 1, 256) : 1;
        if (m_markerShown) {
            m_markerShown = false;
            UpdateAndInvalidate();
        }
        const bool moved = x != m_markerX || y != m_markerY;
        // The new place is stored before the broadcast, so a listener that asks the pane for it
        // gets this cell. A press on the cell already held hides the ring but sends no position.
        m_markerX = x;
        m_markerY = y;
        if (moved)
            BroadcastPosition(x, y);
    } else if (m_lastAction == -2) {
        if (!m_markerShown) {
            m_markerShown = true;
            UpdateAndInvalidate();
        }
        BroadcastQuietly(kPaneSpectrumReleased, nullptr);
    }
    sADMBasic.SetCursor(m_item, sADMItem.GetPluginRef(m_item),
                        m_markerShown ? "Cursor_Picker_MouseUp" : "Cursor_Picker_MouseDown", "png", 9, 9);
    return BaseADMItem::Track(tracker);
}

void ColorSpectrumPane::Notify(jovADMNotifier* notifier)
{
    if (m_needsInit)
        Init();
    BaseADMItem::Notify(notifier);
}

void ColorSpectrumPane::ListenToMessage(int32_t message, void* parameter)
{
    if (!parameter)
        return;
    if (FollowGeometryMessage(message, parameter, m_moveMessage, m_resizeMessage))
        return;
    if (message == kPaneColorChanged)
        SpectrumFromColorMessage(*this, parameter);
}
