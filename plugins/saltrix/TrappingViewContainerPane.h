#pragma once
// The main dialog's channel list: one row per channel of the document's coloration,
// drawn from the row layout, with a check column that shows or hides a channel in the
// preview. Its messages:
//   16110 (to itself, a row index): select that row;
//   16111 (the CTrappingItem of the selected row, or null): the selected channel changed;
//   17314 (a cell record): a row's colour chip is to be edited;
//   17318 (the NColorationItem, or null): a channel's visibility changed; the
//         coloration stage recomputes the preview, where a channel whose "Visible" is
//         "N" takes no part.
// As a commander it selects rows from the keyboard: Control with "1" to "9" (or the
// codes 225 to 233) selects row 0 to 8; a row past the list keeps the selection.

#include "framework/panes/ViewContainerCheckPaneDD.h"
#include "libs/utilities/CCommander.h"

#include <cstdint>

class CTrapping;
class NColorationMarked;

class TrappingViewContainerPane : public ViewContainerCheckPaneDD, public CCommander
{
public:
    static constexpr int32_t kSelectRow = 16110;
    static constexpr int32_t kChannelSelected = 16111;
    static constexpr int32_t kEditColor = 17314;
    static constexpr int32_t kItemChanged = 17318;
    static constexpr uint32_t kControlKey = 0x40;

    // rows, layout, filler and set are the caller's and outlive the pane; pictureBase
    // names the check column's pictures (off, on).
    TrappingViewContainerPane(wxControl* item, CMemoryController* controller, NColorationMarked* rows,
                              CLayout* layout, CLayoutFillData* filler, int32_t pictureBase, CTrapping* set);
    ~TrappingViewContainerPane() override;

    // 16111 with the set's item at the row (null for -1 or past the set).
    void BroadcastCellSelected(int32_t row) override;
    // The colour editor tells colour changes; the list says nothing of a finished edit.
    void BroadcastCellChanged(ViewCellRecord& record) override;
    // "Visible" of the row's coloration item to "Y" or "N", then 17318 with the item.
    void BroadcastChecked(int32_t row) override;
    void BroadcastUnchecked(int32_t row) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    // The first selected row, -1 for none.
    int32_t SelectedRow() const;

private:
    void SetVisible(int32_t row, bool visible);

    NColorationMarked* m_rows;
    CTrapping* m_set;
};
