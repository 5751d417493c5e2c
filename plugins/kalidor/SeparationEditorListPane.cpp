/*
 * Gives two checked lists their shared selection, menu and editing behaviour. The selection lives
 * as kSelected marks in the container model, and SelectOnly or a deletion ends by telling the
 * editor through NotifySelection. Name edits, deletions and moves run inside a SeparationUndoStep
 * on the separation from UndoSeparation, opened before the change and committed after it. Menu
 * choices go to RunCommand, where the derived list gives the entry index its meaning.
 */
#include "plugins/kalidor/SeparationEditorListPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/StdContextualPopup.h"
#include "framework/separation/CContainerMarked.h"
#include "framework/separation/CSeparation.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SeparationUndoStep.h"

#include <cstring>
#include <wx/control.h>
#include <wx/dialog.h>

// The ten scroll codes keep their order: 18023 goes out as scrollFirst + 3. The range scrollFirst
// to scrollFirst + 9 is therefore taken, and the other five codes must lie outside it to stay
// distinguishable.
SeparationEditorListPane::SeparationEditorListPane(wxControl* item, CMemoryController* controller,
                                                   CContainerMarked* model, CLayout* layout,
                                                   CLayoutFillData* fill, ListMenu menu, const Codes& codes,
                                                   int32_t pictureBase)
    : ViewContainerCheckPaneDD(item, controller, model, layout, fill, pictureBase, nullptr),
      CCommander(controller), m_menu(menu)
{
    // Several rows can be selected (Shift ranges, Ctrl toggles).
    SetSingleSelection(false);
    // Own message numbers, so the editor's panes can tell the two lists apart.
    for (int32_t i = 0; i < 10; ++i)
        RemapMessage(18020 + i, codes.scrollFirst + i);
    RemapMessage(18201, codes.selection);
    RemapMessage(18204, codes.editRequest);
    RemapMessage(18075, codes.cellEdited);
    RemapMessage(18206, codes.checked);
    RemapMessage(18207, codes.unchecked);
}

SeparationEditorListPane::~SeparationEditorListPane() = default;

void SeparationEditorListPane::BroadcastCellSelected(int32_t)
{
    NotifySelection();
}

void SeparationEditorListPane::BroadcastCellDeselected(int32_t)
{
    NotifySelection();
}

const char* SeparationEditorListPane::EditedText(const ViewCellRecord& record)
{
    const char* text = record.value.text;
    // The result points into the record's own text, not at a copy. strncmp stops at a terminator,
    // so a text shorter than three bytes simply does not match.
    return std::strncmp(text, "\xEF\xBB\xBF", 3) == 0 ? text + 3 : text;
}

void SeparationEditorListPane::Redraw()
{
    sADMItem.Invalidate(m_item);
}

void SeparationEditorListPane::SelectOnly(int32_t row)
{
    if (!m_model)
        return;
    // Clearing all marks first is what makes row -1 mean an empty selection.
    m_model->Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected);
    if (row >= 0)
        m_model->Mark(row, CContainerMarked::kSelected);
    m_anchor = row;
    NotifySelection();
    if (row >= 0)
        MakeCellVisible(row);
    Redraw();
}

void SeparationEditorListPane::RunCommandQuietly(int32_t command)
{
    // The old value is put back rather than true, so a call made while the list was already deaf
    // leaves it deaf.
    const bool was = listening;
    listening = false;
    RunCommand(command);
    listening = was;
}

void SeparationEditorListPane::ApplyNameEdit(void* parameter)
{
    if (!parameter)
        return;
    auto& record = *static_cast<ViewCellRecord*>(parameter);
    // The edit counts as answered even when the record brings no change or its row is no longer
    // valid.
    m_editOutstanding = false;
    if (record.changeFlags != 0 && IsValidCell(record.cell)) {
        SeparationUndoStep<CSeparation> step(UndoSeparation(), true);
        BroadcastCellChanged(record);
        step.Commit();
    }
    Redraw();
}

void SeparationEditorListPane::DeleteSelected(int32_t questionID,
                                              const std::function<void(int32_t row)>& removeRow)
{
    const int32_t sel = CContainerMarked::kSelected;
    if (!m_model || m_model->CountMarked(sel) == 0)
        return;
    SPPlugin* plugin = sADMItem.GetPluginRef(m_item);
    if (AskQuestionResource(plugin, questionID, sADMItem.GetDialog(m_item)) != 1)
        return;
    SeparationUndoStep<CSeparation> step(UndoSeparation(), true);
    // Going from the last row down keeps the remaining indices right: with rows 2 and 5 selected,
    // removing 5 leaves 2 in place, while removing 2 first would turn 5 into 4.
    for (int32_t r = m_model->LastMarked(sel); r != -1; r = m_model->PreviousMarked(r, sel))
        removeRow(r);
    step.Commit();
    // The anchor could name a row that has just gone.
    m_anchor = -1;
    NotifySelection();
    UpdateScrollBars();
    Redraw();
}

void SeparationEditorListPane::MoveSelected(RowMove move)
{
    if (!m_model)
        return;
    SeparationUndoStep<CSeparation> step(UndoSeparation(), false);
    const int32_t reached = MoveSelectedRows(*m_model, move);
    // Nothing moved, so the step is left without a commit and nothing is announced.
    if (reached < 0)
        return;
    step.Commit();
    BroadcastQuietly(KalidorMessages::kSepChanged, UndoSeparation());
    UpdateScrollBars();
    MakeCellVisible(reached);
    Redraw();
}

void SeparationEditorListPane::BroadcastCellContext(ViewCellRecord& record)
{
    if (!m_model)
        return;
    // The selection follows the click before the menu opens.
    if (!IsValidCell(record.cell)) {
        // An empty selection is left alone, which avoids a needless notification.
        if (m_model->CountMarked(CContainerMarked::kSelected) > 0)
            SelectOnly(-1);
    } else if (!m_model->IsMarked(record.cell, CContainerMarked::kSelected)) {
        // A click on an already selected row keeps the whole selection, so the command can act on
        // several rows.
        SelectOnly(record.cell);
    }
    StdContextualPopup menu(sADMItem.GetDialog(m_item));
    // The enabled states are asked for here, after the selection has changed, so they match the
    // clicked row.
    FillListMenu(menu.GetList(), sADMItem.GetPluginRef(m_item), m_menu,
                 [this](int32_t index) { return IsCommandEnabled(index); });
    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(m_item, &bounds);
    // The click position is relative to the item, so the item's corner is added to it.
    const int32_t chosen = menu.Display(bounds.left + record.contextH, bounds.top + record.contextV);
    if (chosen >= 0)
        RunCommand(chosen);
}
