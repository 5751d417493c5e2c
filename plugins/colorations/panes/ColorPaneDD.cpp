/*
 * The chip holds the swatch's colour, profile name and inks, and the methods here read and write
 * them there. An accepted drop or picker choice is followed by BroadcastColor, which reads the
 * chip back into one ColorSpec. A spec that arrives by message updates the chip and repaints but
 * is not broadcast again, so swatches sharing a message number do not answer one another
 * endlessly. A click goes from Track through a user-changed notification to Notify, where the
 * picker opens.
 */
#include "plugins/colorations/panes/ColorPaneDD.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/ColorPane.h"
#include "framework/panes/ColorSpec.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/CDataContainer.h"
#include "plugins/colorations/panes/ColorDrop.h"

#include <cstring>

namespace {

constexpr uint32_t kProfileNameType = LayoutKind('f', 'v', 'P', 'f');

// One flag for all swatches, so a picker opened by one keeps the others from opening a second.
bool sPickerRunning = false;

} // namespace

ColorPaneDD::ColorPaneDD(wxControl* item, void* userData)
    : DragAndDropADMPane(item, userData),
      m_colorChip(std::make_unique<CLayoutFilterColorItem>(GetGlobalDataController(), nullptr))
{
}

ColorPaneDD::~ColorPaneDD() = default;

bool ColorPaneDD::IsPickerRunning()
{
    return sPickerRunning;
}

int32_t ColorPaneDD::Init()
{
    InitColorItemLook(*m_colorChip, LocalRect());
    m_needsInit = 0;
    return 0;
}

void ColorPaneDD::Draw(NDrawer* drawer)
{
    // Covers a first draw that comes before Init; Init clears the flag, so the look is not set up
    // again here.
    if (m_needsInit)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    DrawColorItemOffscreen(m_offscreen, *m_colorChip, LocalRect(), drawer);
}

bool ColorPaneDD::Track(jovADMTracker* tracker)
{
    // A gesture taken as a drag ends here, so its button release does not also count as a click
    // and open the picker.
    if (TrackDrag(tracker))
        return false;
    jovADMTrackerSuite trackers;
    if (trackers.GetAction(tracker) == kADMButtonUpAction && m_pickerEnabled)
        sADMItem.SendNotify(m_item, kADMUserChangedNotifier);
    return BaseADMItem::Track(tracker);
}

void ColorPaneDD::Notify(jovADMNotifier* notifier)
{
    if (!IsUserChanged(notifier) || !m_pickerEnabled || sPickerRunning)
        return;
    // Stays set until the broadcast has returned, so a notification caused by a listener cannot
    // open another picker.
    sPickerRunning = true;
    if (PickItemColor(m_item, *m_colorChip)) {
        sADMItem.Invalidate(m_item);
        BroadcastColor();
    }
    sPickerRunning = false;
}

// Adds the colour first and the profile name second; the name is tried only after the colour
// record returned 0, and the first nonzero result is passed back.
int16_t ColorPaneDD::GetDragData(CDataContainer* data)
{
    float color[4] = {};
    int16_t space = 0;
    char name[256] = {};
    GetColor(color, space, name, sizeof name);
    // The space is part of the record type, and the four floats make the 16 bytes that
    // ReadColorDrop expects of an 'f' flavour.
    int16_t result = data->AddRecord(LayoutColorDataType('f', space), 0, "Color", color, sizeof color);
    // The whole 256-byte buffer is stored, so the record size does not depend on the length of the
    // name.
    if (result == 0)
        result = data->AddRecord(kProfileNameType, 0, "Color", name, sizeof name);
    return result;
}

bool ColorPaneDD::CanAcceptDrop(DragAndDropADMPane* source, CDataContainer* data)
{
    return source != this && data != nullptr && HasColorFlavour(*data);
}

int16_t ColorPaneDD::ReceiveDropData(DragAndDropADMPane* source, CDataContainer* data, int32_t modifiers)
{
    const ColorDrop drop = ReadColorDropOn(this, source, data, modifiers);
    if (!drop.hasColor)
        return 0;
    // The inks follow different rules when the drop lacks them: missing levels switch the swatch's
    // levels off, while a missing table leaves the earlier table in place. The broadcast comes
    // last so that it carries the colour and inks together.
    SetColor(drop.components, drop.space, drop.profileName);
    SetInkLevels(drop.hasInkLevels ? &drop.inkLevels : nullptr);
    SetInkTable(drop.hasInkTable ? &drop.inkTable : nullptr);
    BroadcastColor();
    return 0;
}

int16_t ColorPaneDD::AddItemData(CDataContainer* item, int32_t, int32_t, void*, int32_t, int32_t)
{
    return GetDragData(item);
}

bool ColorPaneDD::CanAcceptItem(DragAndDropADMPane* source, CDataContainer* item, int32_t, int32_t)
{
    return CanAcceptDrop(source, item);
}

int16_t ColorPaneDD::ReceiveItem(DragAndDropADMPane* source, CDataContainer* item, int32_t modifiers, int32_t)
{
    ReceiveDropData(source, item, modifiers);
    // The drop is taken in every case: the registry's answer for a handled item.
    return 1;
}

// The spec points at the local component array, so a listener has to copy the four floats during
// the call; the pointer is dead once this method returns.
void ColorPaneDD::BroadcastColor()
{
    float color[4] = {};
    ColorSpec spec;
    spec.kind = kColorSpecDepthWithInks;
    spec.data = color;
    // A name of 256 bytes or more does not fit and goes out empty.
    GetColor(color, spec.space, spec.profileName, sizeof spec.profileName);
    spec.SetChannelOrderInOrder();
    spec.inkLevelsValid = HasInkLevels();
    // The cast below bypasses type checking, so this keeps the chip from writing past the level
    // table if either size changes.
    static_assert(sizeof spec.inkLevels == kLayoutInkSelectionBytes);
    m_colorChip->GetInkSelection(reinterpret_cast<uint8_t*>(&spec.inkLevels));
    spec.depth = 32;
    m_colorChip->GetInkTable(spec.inkTable);
    BroadcastQuietly(m_colorMessage, &spec);
}

void ColorPaneDD::UpdateGeometry()
{
    SetColorItemGeometry(*m_colorChip, LocalRect());
}

// Only the message number is taken over. The colour, the inks and the picker setting stay behind,
// so a clone does not start with this swatch's colour.
void ColorPaneDD::CopySettings(ColorPaneDD* other)
{
    m_colorMessage = other->m_colorMessage;
}

// Repaints but does not broadcast; a caller that wants listeners to know calls BroadcastColor
// afterwards, as ReceiveDropData does.
void ColorPaneDD::SetColor(const float components[4], int16_t space, const char* profileName)
{
    m_colorChip->SetColor(components, space, profileName, nullptr, nullptr);
    sADMItem.Invalidate(m_item);
}

int16_t ColorPaneDD::GetColor(float components[4], int16_t& space, char* profileName, size_t size)
{
    m_colorChip->GetColor(components, space, profileName, size);
    return space;
}

bool ColorPaneDD::HasInkLevels()
{
    return m_colorChip->GetShowInksB();
}

// Null only clears the flag that HasInkLevels reads and stores no new selection.
void ColorPaneDD::SetInkLevels(const InkLevelTable* table)
{
    m_colorChip->SetShowInksB(table != nullptr);
    if (table != nullptr)
        StoreInkLevels(*table);
}

void ColorPaneDD::StoreInkLevels(const InkLevelTable& table)
{
    static_assert(sizeof table == kLayoutInkSelectionBytes);
    uint8_t selection[kLayoutInkSelectionBytes];
    std::memcpy(selection, &table, sizeof selection);
    m_colorChip->SetInkSelection(selection);
}

void ColorPaneDD::SetInkTable(const InkSchemeTable* table)
{
    if (table != nullptr)
        m_colorChip->SetInkTable(*table);
}

void ColorPaneDD::GetInkTable(InkSchemeTable& table)
{
    m_colorChip->GetInkTable(table);
}

// The same number is used for listening and for broadcasting, so a change moves the swatch to
// another group in both directions.
void ColorPaneDD::ReplaceMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_colorMessage, oldMessage, newMessage);
}

ItemPane* ColorPaneDD::Clone()
{
    auto* pane = new ColorPaneDD(CloneADMItem(), nullptr);
    pane->CopySettings(this);
    return pane;
}

// The base class goes first here and in the three methods below, because UpdateGeometry reads
// LocalRect and would otherwise give the chip the old rectangle.
void ColorPaneDD::MoveBy(int32_t dh, int32_t dv)
{
    DragAndDropADMPane::MoveBy(dh, dv);
    UpdateGeometry();
}

void ColorPaneDD::ResizeBy(int32_t dw, int32_t dh)
{
    DragAndDropADMPane::ResizeBy(dw, dh);
    UpdateGeometry();
}

void ColorPaneDD::MoveTo(int32_t h, int32_t v)
{
    DragAndDropADMPane::MoveTo(h, v);
    UpdateGeometry();
}

void ColorPaneDD::SizeTo(int32_t width, int32_t height)
{
    DragAndDropADMPane::SizeTo(width, height);
    UpdateGeometry();
}

void ColorPaneDD::ListenToMessage(int32_t message, void* parameter)
{
    // A null parameter leaves the swatch as it is; the message still goes on to the base class.
    if (message == m_colorMessage && parameter != nullptr) {
        const auto& spec = *static_cast<const ColorSpec*>(parameter);
        TakeColorSpec(*m_colorChip, spec);
        TakeColorSpecInks(*m_colorChip, spec);
        sADMItem.Invalidate(m_item);
    }
    ItemPane::ListenToMessage(message, parameter);
}
