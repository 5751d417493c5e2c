#pragma once
// What the separation list and the filter list share: a checked list view with several
// rows selectable, its own message numbers, a menu (button and context menu) whose entry
// index is the command, the name editor's answer applied as one undo step, and the keys
// both lists use. Each list says what a row is, which commands are enabled and how they run.

#include "framework/panes/ViewContainerCheckPaneDD.h"
#include "libs/utilities/CCommander.h"
#include "plugins/kalidor/MarkedRowMoves.h"
#include "plugins/kalidor/SeparationViewMenus.h"

#include <cstdint>
#include <functional>

class CSeparation;

class SeparationEditorListPane : public ViewContainerCheckPaneDD, public CCommander
{
public:
    // The list's renumbered messages: ten scroll codes from scrollFirst, then the codes of
    // selection, edit request, edited cell, checked and unchecked.
    struct Codes
    {
        int32_t scrollFirst, selection, editRequest, cellEdited, checked, unchecked;
    };

    // pictureBase: the check column's unchecked picture; the checked one follows it.
    SeparationEditorListPane(wxControl* item, CMemoryController* controller, CContainerMarked* model,
                             CLayout* layout, CLayoutFillData* fill, ListMenu menu, const Codes& codes,
                             int32_t pictureBase);
    ~SeparationEditorListPane() override;

    void BroadcastCellSelected(int32_t cell) override;
    void BroadcastCellDeselected(int32_t cell) override;
    void BroadcastCellContext(ViewCellRecord& record) override;

    virtual void RunCommand(int32_t command) = 0;
    virtual bool IsCommandEnabled(int32_t command) const = 0;

protected:
    static constexpr int32_t kShift = 0x20;
    static constexpr int32_t kCtrl = 0x40;
    static constexpr int32_t kAlt = 0x80;
    static constexpr uint16_t kHomeKey = 4;
    static constexpr uint16_t kEndKey = 5;
    static constexpr uint16_t kLeftKey = 28;
    static constexpr uint16_t kRightKey = 29;
    static constexpr uint16_t kUpKey = 30;
    static constexpr uint16_t kDownKey = 31;

    // Tells the editor what is selected now.
    virtual void NotifySelection() = 0;
    // The separation whose undo history the list's changes go to.
    virtual CSeparation* UndoSeparation() const = 0;

    // The text of an edited cell without the UTF-8 mark the editors put before it.
    static const char* EditedText(const ViewCellRecord& record);

    void Redraw();
    // Makes row the only selected row (-1: none), notifies, scrolls to it and redraws.
    void SelectOnly(int32_t row);
    // A command run from a key, the list not hearing its own messages meanwhile.
    void RunCommandQuietly(int32_t command);
    // The name editor's answer: the edit applied (BroadcastCellChanged) as one undo step.
    void ApplyNameEdit(void* parameter);
    // After the yes/no question of the plug-in string, and only on yes: removeRow runs for
    // each selected row, the last first, as one undo step; then nothing is selected.
    void DeleteSelected(int32_t questionID, const std::function<void(int32_t row)>& removeRow);
    // The selected rows moved as one undo step (none when nothing moved); then the whole
    // separation is announced.
    void MoveSelected(RowMove move);

private:
    ListMenu m_menu;
};
