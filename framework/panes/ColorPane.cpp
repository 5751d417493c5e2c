#include "framework/panes/ColorPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/HostColorPicker.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <cstdio>
#include <cstring>

namespace {

void SetText(CLayoutFilterColorItem& item, const char* key, const std::string& value)
{
    item.SetAttribute(key, value.c_str(), static_cast<int32_t>(value.size()), nullptr);
}

} // namespace

std::string PaneLengthText(int32_t value)
{
    char text[8] = {};
    sADMBasic.ValueToString(static_cast<float>(value), text, 7, ADMUnits(0), 0, 0);
    return text;
}

bool TakeColorSpec(CLayoutFilterColorItem& item, const ColorSpec& spec)
{
    float components[4] = {};
    if (!ColorSpecToComponents(spec, components))
        return false;
    char name[257] = {};
    std::memcpy(name, spec.profileName, sizeof spec.profileName);
    item.SetColor(components, static_cast<int16_t>(spec.space & 0xFF), name, nullptr, nullptr);
    return true;
}

ColorPane::ColorPane(wxControl* item, void* userData)
    : ItemADMPane(item, userData),
      m_colorItem(std::make_unique<CLayoutFilterColorItem>(GetGlobalDataController(), nullptr))
{
}

ColorPane::~ColorPane() = default;

int32_t ColorPane::Init()
{
    SetText(*m_colorItem, "NAME=", "Color");
    SetText(*m_colorItem, "BORDER_WIDTH=", "1");
    SetText(*m_colorItem, "BORDER_HEIGHT=", "1");
    const _t_ADMRGBColor& frame = *GetPanelColor(11);
    char color[8];
    std::snprintf(color, sizeof color, "#%02X%02X%02X", frame.red >> 8, frame.green >> 8, frame.blue >> 8);
    SetText(*m_colorItem, "BORDER_COLOR=", color);
    m_colorItem->SetScale(GetPanelScaleX());
    UpdateGeometry();
    m_needsInit = false;
    return 0;
}

void SetColorItemGeometry(CLayoutFilterColorItem& item, const _t_ADMRect& local)
{
    SetText(item, "TOP=", "0");
    SetText(item, "LEFT=", "0");
    SetText(item, "WIDTH=", PaneLengthText(local.right - local.left));
    SetText(item, "HEIGHT=", PaneLengthText(local.bottom - local.top));
}

void ColorPane::UpdateGeometry()
{
    SetColorItemGeometry(*m_colorItem, LocalRect());
}

ColorPane::ShownColor ColorPane::ReadShownColor()
{
    ShownColor shown;
    GetColor8(shown.bytes, shown.space, shown.name, sizeof shown.name);
    return shown;
}

void ColorPane::Draw(NDrawer* drawer)
{
    if (m_needsInit)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    const _t_ADMRect local = LocalRect();
    NOffscreen* offscreen =
        m_offscreen.GetOffscreen(local.right - local.left, local.bottom - local.top, 72.0f);
    NDrawer* canvas = offscreen->GetDrawer();
    canvas->Erase();
    m_colorItem->Draw(canvas, 1.0);
    offscreen->ReleaseDrawer(canvas);
    m_offscreen.Draw(drawer, 0, 0, nullptr);
}

void ColorPane::Notify(jovADMNotifier* notifier)
{
    if (!IsUserChanged(notifier))
        return;
    ShownColor shown = ReadShownColor();
    uint8_t* color = shown.bytes;
    const int16_t space = shown.space;
    wxDialog* dialog = sADMItem.GetDialog(m_item);
    if (dialog)
        sADMDialog.Enable(dialog, 0);
    uint8_t gamut = 0;
    // The host colour is deleted on every way out of the call.
    const int32_t result = HostPickColor8(color, space, &gamut);
    if (dialog)
        sADMDialog.Enable(dialog, 1);
    if (result != 0)
        return;
    SetColor8(color, space, nullptr, nullptr, nullptr);
    sADMItem.Invalidate(m_item);
    Broadcast();
}

void ColorPane::MoveBy(int32_t dh, int32_t dv)
{
    ItemADMPane::MoveBy(dh, dv);
    UpdateGeometry();
}

void ColorPane::ResizeBy(int32_t dw, int32_t dh)
{
    ItemADMPane::ResizeBy(dw, dh);
    UpdateGeometry();
}

void ColorPane::MoveTo(int32_t h, int32_t v)
{
    ItemADMPane::MoveTo(h, v);
    UpdateGeometry();
}

void ColorPane::SizeTo(int32_t width, int32_t height)
{
    ItemADMPane::SizeTo(width, height);
    UpdateGeometry();
}

ItemPane* ColorPane::Clone()
{
    return CloneAs<ColorPane>();
}

void ColorPane::CopyValues(ColorPane* other)
{
    ItemADMPane::CopyFrom(other);
    m_moveMessage = other->m_moveMessage;
    m_resizeMessage = other->m_resizeMessage;
    m_colorMessage = other->m_colorMessage;
}

void ColorPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == m_colorMessage && parameter) {
        if (TakeColorSpec(*m_colorItem, *static_cast<const ColorSpec*>(parameter)))
            sADMItem.Invalidate(m_item);
        return;
    }
    FollowGeometryMessage(message, parameter, m_moveMessage, m_resizeMessage);
}

void ColorPane::SetColor8(const uint8_t color[4], int16_t space, const char* name,
                          const CLayoutConversionSource* conversion, const CLayoutProofingSource* proofing)
{
    m_colorItem->SetColor8(color, space, name, conversion, proofing);
    sADMItem.Invalidate(m_item);
}

void ColorPane::GetColor8(uint8_t color[4], int16_t& space, char* name, size_t capacity)
{
    m_colorItem->GetColor8(color, space, name, capacity);
}

void ColorPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_moveMessage, oldMessage, newMessage);
    RenumberMessage(m_resizeMessage, oldMessage, newMessage);
    RenumberMessage(m_colorMessage, oldMessage, newMessage);
}

void ColorPane::Broadcast()
{
    ShownColor shown = ReadShownColor();
    ColorSpec spec;
    spec.kind = kColorSpecBytes;
    spec.data = shown.bytes;
    spec.space = shown.space;
    std::memcpy(spec.profileName, shown.name, sizeof spec.profileName);
    // The reserved block carries the channel map 0, 1, ..., 55.
    for (uint16_t k = 0; k < 56; ++k)
        std::memcpy(spec.reserved + 2 * k, &k, 2);
    BroadcastQuietly(m_colorMessage, &spec);
}
