/*
 * Turns clicks, checks and key commands on the channel rows into changes of the row model and the
 * coloration, and tells listeners about them. Every selection made here goes through the
 * kSelectRow message: ObeyCommand clears the old mark and sends it to the pane itself, and
 * ListenToMessage marks the row and broadcasts its channel. A row index is used both for the
 * coloration and for the trapping set, so the two must list the channels in the same order.
 */
#include "plugins/saltrix/TrappingViewContainerPane.h"

#include "framework/extensions/NColorationMarked.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/utilities/NString.h"
#include "plugins/saltrix/CTrapping.h"

#include <cstring>

namespace {

// The key code of a row: "1" to "9", or the codes 225 to 233; -1 for other keys.
int32_t RowOfKey(uint32_t key)
{
    if (key >= 49 && key <= 57)
        return int32_t(key) - 49;
    if (key >= 225 && key <= 233)
        return int32_t(key) - 225;
    return -1;
}

} // namespace

TrappingViewContainerPane::TrappingViewContainerPane(wxControl* item, CMemoryController* controller,
                                                     NColorationMarked* rows, CLayout* layout,
                                                     CLayoutFillData* filler, int32_t pictureBase,
                                                     CTrapping* set)
    : ViewContainerCheckPaneDD(item, controller, rows, layout, filler, pictureBase, nullptr),
      CCommander(controller), m_rows(rows), m_set(set)
{
    RemapMessage(18201, kChannelSelected);
    RemapMessage(18204, kEditColor);
    RemapMessage(18075, kItemChanged);
    RemapMessage(18206, kItemChanged);
    RemapMessage(18207, kItemChanged);
}

TrappingViewContainerPane::~TrappingViewContainerPane() = default;

void TrappingViewContainerPane::BroadcastCellSelected(int32_t row)
{
    CTrappingItem* item = m_set && row >= 0 ? m_set->GetItem(row) : nullptr;
    BroadcastQuietly(kChannelSelected, item);
}

void TrappingViewContainerPane::BroadcastCellChanged(ViewCellRecord&) {}

void TrappingViewContainerPane::SetVisible(int32_t row, bool visible)
{
    NColoration* coloration = m_rows ? m_rows->GetColoration() : nullptr;
    NColorationItem* item = nullptr;
    // The sign is tested before the cast, since -1 as size_t would be a huge number.
    if (coloration && row >= 0 && size_t(row) < coloration->GetItemCount())
        item = coloration->GetItemAt(row);
    if (item)
        item->SetString("Visible", NString(visible ? "Y" : "N"));
    // Sent even when no item was found, so listeners must accept null.
    BroadcastQuietly(kItemChanged, item);
}

void TrappingViewContainerPane::BroadcastChecked(int32_t row)
{
    SetVisible(row, true);
}

void TrappingViewContainerPane::BroadcastUnchecked(int32_t row)
{
    SetVisible(row, false);
}

int32_t TrappingViewContainerPane::SelectedRow() const
{
    return m_model ? m_model->FirstMarked(CContainerMarked::kSelected) : -1;
}

bool TrappingViewContainerPane::ObeyCommand(uint32_t command, void* parameter)
{
    // The key sits in the upper 16 bits and the modifiers in the lower: 0x00330040 is key 51 with
    // Control, which selects row 2.
    const uint32_t key = command >> 16;
    const uint32_t modifiers = command & 0xFFFFu;
    const int32_t keyRow = RowOfKey(key);
    if (!(modifiers & kControlKey) || keyRow < 0 || !m_model)
        return CCommander::ObeyCommand(command, parameter);
    const int32_t previous = SelectedRow();
    // The old mark has to go first, because the kSelectRow branch only adds one.
    if (previous != -1)
        m_model->Unmark(previous, CContainerMarked::kSelected);
    // In a list of five rows, key "9" means row 8, so the previous row is marked again; if there
    // was none, row stays -1 and a null channel is broadcast.
    int32_t row = keyRow < m_model->GetCount() ? keyRow : previous;
    ListenToMessage(kSelectRow, &row);
    return true;
}

void TrappingViewContainerPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message != kSelectRow) {
        ViewContainerCheckPaneDD::ListenToMessage(message, parameter);
        return;
    }
    if (!parameter)
        return;
    int32_t row = -1;
    std::memcpy(&row, parameter, sizeof row);
    if (row != -1 && m_model)
        m_model->Mark(row, CContainerMarked::kSelected);
    // Also done for -1, which tells listeners that no channel is selected.
    BroadcastCellSelected(row);
    if (row != -1)
        MakeCellVisible(row);
    sADMItem.Invalidate(m_item);
}
