/*
 * Keeps a colour swatch in step with its layout colour item. The first Draw runs Init to give the
 * item its look, and drawing then goes through the offscreen. A colour enters through the colour
 * message, SetColor8 or the host picker opened from Notify, and only the picker path sends it on
 * with Broadcast. The moving and sizing overrides let the base act first and then refresh the
 * item's geometry. The free functions take the item as an argument and hold no state of their own.
 */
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
    // The buffer is zeroed and one byte longer than the 7 passed as its length, so the last byte
    // stays zero and ends the text.
    char text[8] = {};
    sADMBasic.ValueToString(static_cast<float>(value), text, 7, ADMUnits(0), 0, 0);
    return text;
}

bool TakeColorSpec(CLayoutFilterColorItem& item, const ColorSpec& spec)
{
    float components[4] = {};
    if (!ColorSpecToComponents(spec, components))
        return false;
    // A record's profile name may fill its field without a terminator. The extra zeroed byte here
    // ends the copy in that case.
    char name[257] = {};
    std::memcpy(name, spec.profileName, sizeof spec.profileName);
    // Only the low byte of the space is handed on, so 0x0103 would arrive as 3.
    item.SetColor(components, static_cast<int16_t>(spec.space & 0xFF), name, nullptr, nullptr);
    return true;
}

ColorPane::ColorPane(wxControl* item, void* userData)
    : ItemADMPane(item, userData),
      m_colorItem(std::make_unique<CLayoutFilterColorItem>(GetGlobalDataController(), nullptr))
{
}

// Defined here because the header only forward-declares the colour item, and the unique_ptr needs
// the complete type to delete it.
ColorPane::~ColorPane() = default;

void InitColorItemLook(CLayoutFilterColorItem& item, const _t_ADMRect& local)
{
    SetText(item, "NAME=", "Color");
    SetText(item, "BORDER_WIDTH=", "1");
    SetText(item, "BORDER_HEIGHT=", "1");
    const _t_ADMRGBColor& frame = *GetPanelColor(11);
    // Seven characters and the terminator fill the buffer exactly. The shift keeps the high byte
    // of a channel, so 0x80FF is written as 80.
    char color[8];
    std::snprintf(color, sizeof color, "#%02X%02X%02X", frame.red >> 8, frame.green >> 8, frame.blue >> 8);
    SetText(item, "BORDER_COLOR=", color);
    item.SetScale(GetPanelScaleX());
    SetColorItemGeometry(item, local);
}

void DrawColorItemOffscreen(ItemADMOffscreen& offscreen, CLayoutFilterColorItem& item,
                            const _t_ADMRect& local, NDrawer* drawer)
{
    NOffscreen* image = offscreen.GetOffscreen(local.right - local.left, local.bottom - local.top, 72.0f);
    NDrawer* canvas = image->GetDrawer();
    // Clears what an earlier draw may have left, so it can't show through where the item paints
    // nothing.
    canvas->Erase();
    item.Draw(canvas, 1.0);
    image->ReleaseDrawer(canvas);
    offscreen.Draw(drawer, 0, 0, nullptr);
}

bool PickItemColor(wxControl* dialogItem, CLayoutFilterColorItem& item)
{
    uint8_t color[4] = {};
    int16_t space = 0;
    char name[257] = {};
    item.GetColor8(color, space, name, sizeof name);
    wxDialog* dialog = sADMItem.GetDialog(dialogItem);
    if (dialog)
        sADMDialog.Enable(dialog, 0);
    uint8_t gamut = 0;
    // The host colour is deleted on every way out of the call.
    const int32_t result = HostPickColor8(color, space, &gamut);
    // Re-enabled before the result is examined, so a cancelled or failed pick also gives the
    // dialog back to the user.
    if (dialog)
        sADMDialog.Enable(dialog, 1);
    if (result != 0)
        return false;
    item.SetColor8(color, space, nullptr, nullptr, nullptr);
    return true;
}

void TakeColorSpecInks(CLayoutFilterColorItem& item, const ColorSpec& spec)
{
    if (spec.kind >= kColorSpecDepthWithInks && spec.inkLevelsValid) {
        item.SetShowInksA(true);
        item.SetShowInksB(true);
        uint8_t selection[kLayoutInkSelectionBytes];
        static_assert(sizeof selection == sizeof spec.inkLevels);
        std::memcpy(selection, &spec.inkLevels, sizeof selection);
        item.SetInkSelection(selection);
        item.SetInkTable(spec.inkTable);
        item.SetCompositionCompact(true);
        item.SetCompositionPercent(true);
    } else {
        // Only this switch is cleared; the ink selection and table set by an earlier record are
        // left as they were.
        item.SetShowInksB(false);
    }
}

int32_t ColorPane::Init()
{
    InitColorItemLook(*m_colorItem, LocalRect());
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

// Reads through the virtual GetColor8, so a subclass that overrides it also changes what Broadcast
// sends.
ColorPane::ShownColor ColorPane::ReadShownColor()
{
    ShownColor shown;
    GetColor8(shown.bytes, shown.space, shown.name, sizeof shown.name);
    return shown;
}

void ColorPane::Draw(NDrawer* drawer)
{
    // Comes before the visibility test, so a hidden pane is set up by its first draw call too.
    if (m_needsInit)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    DrawColorItemOffscreen(m_offscreen, *m_colorItem, LocalRect(), drawer);
}

void ColorPane::Notify(jovADMNotifier* notifier)
{
    if (!IsUserChanged(notifier))
        return;
    if (!PickItemColor(m_item, *m_colorItem))
        return;
    sADMItem.Invalidate(m_item);
    Broadcast();
}

void ColorPane::MoveBy(int32_t dh, int32_t dv)
{
    // The base has to act first, because UpdateGeometry reads the local rectangle that results.
    // The other three overrides keep the same order.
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

// Adds the three message numbers to what the base copies. The colour is not passed on here; the
// new pane has a colour item of its own.
void ColorPane::CopyValues(ColorPane* other)
{
    ItemADMPane::CopyFrom(other);
    m_moveMessage = other->m_moveMessage;
    m_resizeMessage = other->m_resizeMessage;
    m_colorMessage = other->m_colorMessage;
}

void ColorPane::ListenToMessage(int32_t message, void* parameter)
{
    // The parameter must point to a ColorSpec. A refused record causes no repaint, and the
    // geometry handling is skipped either way.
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

// The colour number serves both directions: renumbering it changes what the pane listens to and
// what Broadcast sends.
void ColorPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_moveMessage, oldMessage, newMessage);
    RenumberMessage(m_resizeMessage, oldMessage, newMessage);
    RenumberMessage(m_colorMessage, oldMessage, newMessage);
}

void ColorPane::Broadcast()
{
    // The record points at the bytes in this local, so listeners must copy the colour before the
    // broadcast returns.
    ShownColor shown = ReadShownColor();
    ColorSpec spec;
    spec.kind = kColorSpecBytes;
    spec.data = shown.bytes;
    spec.space = shown.space;
    std::memcpy(spec.profileName, shown.name, sizeof spec.profileName);
    spec.SetChannelOrderInOrder();
    BroadcastQuietly(m_colorMessage, &spec);
}
