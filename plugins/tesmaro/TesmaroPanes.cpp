/*
 * Implements the guides colour button, the preview group that carries it, and the offset preset
 * buttons. The colour button holds a 16-bit colour and broadcasts it on its first drawing, after
 * each click that reaches the picker, and when it is set from code. The preview group passes every
 * move, resize and visibility change to its base class first and then brings the button along, so
 * the button keeps its place beside the preview.
 */
#include "plugins/tesmaro/TesmaroPanes.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/HostColorPicker.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PreviewPane.h"
#include "libs/adm/jovADMDrawerSuite5.h"

namespace {

constexpr uint32_t kPanelLineColor = 11;
constexpr int16_t kRGBSpace = 0;

} // namespace

ColorButtonPane::ColorButtonPane(wxControl* item, const _t_ADMRGBColor& color, void* userData)
    : ItemADMPane(item, userData), m_color(color)
{
}

ColorButtonPane::~ColorButtonPane() = default;

// The caller owns the new pane. It takes the colour but no user data, and its first-draw flag
// starts set, so the clone announces its colour itself when first drawn.
ItemPane* ColorButtonPane::Clone()
{
    auto* pane = new ColorButtonPane(CloneADMItem(), m_color, nullptr);
    pane->CopyValues(*this);
    return pane;
}

int32_t ColorButtonPane::Init()
{
    // The first drawing tells the listeners the colour they start with.
    BroadcastColor();
    m_firstDraw = 0;
    return 0;
}

void ColorButtonPane::Draw(NDrawer* drawer)
{
    // Comes before the visibility test, so listeners get the starting colour even if the button is
    // hidden at its first drawing.
    if (m_firstDraw)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 draw;
    const _t_ADMRect local = LocalRect();
    draw.SetRGBColor(drawer, GetPanelColor(kPanelLineColor));
    draw.DrawRect(drawer, &local, 1.0f, 0);
    // One unit in on each side keeps the frame visible around the fill: a local rectangle of 0, 0,
    // 20, 12 is filled from 1, 1 to 19, 11.
    const _t_ADMRect inside{local.left + 1, local.top + 1, local.right - 1, local.bottom - 1};
    draw.SetRGBColor(drawer, &m_color);
    draw.FillRect(drawer, &inside);
}

void ColorButtonPane::Notify(jovADMNotifier* notifier)
{
    if (!IsUserChanged(notifier))
        return;
    // The picker works on bytes: the high byte of each 16-bit value goes in, and a picked
    // byte comes back as the high byte with the low one 0.
    uint8_t color[4] = {uint8_t(m_color.red >> 8), uint8_t(m_color.green >> 8), uint8_t(m_color.blue >> 8),
                        0};
    wxDialog* dialog = sADMItem.GetDialog(m_item);
    // The dialog is disabled while the picker is open, so it takes no input in between, and
    // enabled again whatever the picker returns.
    if (dialog)
        sADMDialog.Enable(dialog, 0);
    uint8_t gamut = 0;
    const int32_t result = HostPickColor8(color, kRGBSpace, &gamut);
    if (dialog)
        sADMDialog.Enable(dialog, 1);
    // Only a result of 0 replaces the colour. Picking rounds to the high byte, so 0x12FF goes in
    // as 0x12 and returns as 0x1200, while any other result keeps the full 0x12FF.
    if (result == 0)
        m_color = {uint16_t(color[0] << 8), uint16_t(color[1] << 8), uint16_t(color[2] << 8)};
    sADMItem.Invalidate(m_item);
    BroadcastColor();
}

void ColorButtonPane::BroadcastColor()
{
    // Listeners receive the address of the member itself, so one that needs this colour later has
    // to copy it.
    BroadcastQuietly(kColorMessage, &m_color);
}

void ColorButtonPane::CopyValues(const ColorButtonPane& other)
{
    m_color = other.m_color;
}

// Redraws and announces even when the colour is the one already held.
void ColorButtonPane::SetColor(const _t_ADMRGBColor& color)
{
    m_color = color;
    sADMItem.Invalidate(m_item);
    BroadcastColor();
}

// Everything except the colour item and its colour goes straight to the base group.
TesmaroPreviewGroup::TesmaroPreviewGroup(
    const Items& items, wxControl* colorItem, const _t_ADMRGBColor& guidesColor, wxControl* infoItem,
    wxControl* optionsItem, const std::vector<std::string>& channelNames, int32_t initialEntry,
    const VRect& document, const ChannelSelection& viewData, int32_t mode, const char* profileName,
    int32_t documentWidth, int32_t documentHeight, double resolution, const ChannelSelection& tileState,
    CPIPixelDisplay* colourDrawer, int32_t rulerUnit, CPILayerFilterCTNR* chain,
    CPIPreviewComponentCTNR* tool)
    : OndavelPreviewGroup(items, infoItem, optionsItem, channelNames, initialEntry, document, viewData, mode,
                          profileName, documentWidth, documentHeight, resolution, tileState, colourDrawer,
                          rulerUnit, chain, tool),
      m_colorButton(new ColorButtonPane(colorItem, guidesColor, nullptr))
{
}

TesmaroPreviewGroup::~TesmaroPreviewGroup()
{
    // The group owns the button; the pointer GetColorButton hands out ends with it.
    delete m_colorButton;
}

void TesmaroPreviewGroup::MoveBy(int32_t dh, int32_t dv)
{
    OndavelPreviewGroup::MoveBy(dh, dv);
    m_colorButton->MoveBy(dh, dv);
}

void TesmaroPreviewGroup::ResizeBy(int32_t dw, int32_t dh)
{
    OndavelPreviewGroup::ResizeBy(dw, dh);
    // In the bar under the preview: down by the growth, never sideways.
    m_colorButton->MoveBy(0, dh);
}

void TesmaroPreviewGroup::MoveTo(int32_t h, int32_t v)
{
    // The target is the group's position, not the button's, so the button follows by the distance
    // the preview pane really travelled: from left 200, top 50 to 230, 40 it moves by 30, -10.
    PaneRect before{}, after{};
    GetPreviewPane()->GetBounds(before);
    OndavelPreviewGroup::MoveTo(h, v);
    GetPreviewPane()->GetBounds(after);
    m_colorButton->MoveBy(after.left - before.left, after.top - before.top);
}

void TesmaroPreviewGroup::Show(bool show)
{
    OndavelPreviewGroup::Show(show);
    m_colorButton->Show(show);
}

void TesmaroPreviewGroup::Hide()
{
    OndavelPreviewGroup::Hide();
    m_colorButton->Hide();
}

OffsetPresetPushButtonPane::OffsetPresetPushButtonPane(wxControl* item, int32_t picture, int32_t message)
    : PicturePushButtonPane(item, picture, picture, picture, nullptr, true, true)
{
    // Each preset class supplies its own message number, so a listener can tell the four buttons
    // apart without comparing panes.
    ChangeMessage(kPaneClicked, message);
}
