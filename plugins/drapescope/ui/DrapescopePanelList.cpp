/*
 * Runs the panel list of the dialog and the group of controls around it. Menu commands, picked
 * rows, drawn grids and eyedropper colours arrive in ListenToMessage, which passes them to the
 * method that changes the model. Changes of the selection go through marks on the panels:
 * SelectRow sets them, SelectionChanged reads them back, updates m_current and tells the
 * listeners. m_creating spans the time between asking for a drawn grid and its end, and a
 * selection change in between cancels the drawing. DrapescopeViewGroup creates, connects, places
 * and deletes the panes.
 */
#include "plugins/drapescope/ui/DrapescopePanelList.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/EditLayoutTextPane.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/StdContextualPopup.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/CFGridSelection.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "plugins/drapescope/CDrapescopeDataMarked.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/DrapescopeModel.h"
#include "plugins/drapescope/tools/CPIGridCreatorComponent.h"
#include "plugins/drapescope/ui/CLayoutFillFromDrapescope.h"
#include "plugins/drapescope/ui/DrapescopeBars.h"
#include "plugins/drapescope/ui/DrapescopeDialogRules.h"
#include "plugins/drapescope/ui/DrapescopeNewPanelDialog.h"
#include "plugins/drapescope/ui/DrapescopePanelCommands.h"
#include "plugins/drapescope/ui/DrapescopePanelPanes.h"

#include <wx/dialog.h>

#include <cstring>

using namespace drapescope_list;

namespace {

constexpr uint32_t kUpArrow = 30;
constexpr uint32_t kDownArrow = 31;

// Also checks the status of GetTexturePath, so a path that could not be read is not opened.
void OpenFile(CPIFileSharedList* files, const CDrapescopePanel& panel)
{
    std::string path;
    if (files && panel.GetTexturePath(path) == 0 && !path.empty())
        files->Open(NPath(path.c_str()));
}

FileDialogFilter ModelFilter()
{
    FileDialogFilter filter{};
    std::strcpy(filter.description, "xvm");
    std::strcpy(filter.extension, "xvm");
    return filter;
}

} // namespace

// The base class shows the rows through marked, using the kListed mark, while this class reads and
// changes the model itself through m_data. The model is not deleted here and has to outlive the
// list.
DrapescopeViewContainerPane::DrapescopeViewContainerPane(wxControl* item, CMemoryController* controller,
                                                         CDrapescopeData* model,
                                                         CDrapescopeDataMarked* marked, CLayout* layout,
                                                         CLayoutFillFromDrapescope* filler,
                                                         DrapescopeListSources sources)
    : ViewContainerCheckPaneDD(item, controller, marked, layout, filler, drapescope_marks::kListed, nullptr),
      CCommander(GetGlobalDataController()), m_data(model), m_sources(std::move(sources))
{
    if (filler)
        filler->SetSource(model);
    SetSingleSelection(true);
    SetReorderAllowed(true);
}

DrapescopeViewContainerPane::~DrapescopeViewContainerPane() = default;

int32_t DrapescopeViewContainerPane::Init()
{
    const int32_t result = ViewContainerCheckPaneDD::Init();
    // Sent after the base class is set up, so that listeners receive the model once at the start
    // and not only after the first regrouping.
    BroadcastQuietly(kModelRegrouped, m_data);
    return result;
}

int32_t DrapescopeViewContainerPane::FirstSelectedRow() const
{
    for (int32_t i = 0; i < m_data->GetCount(); ++i)
        if (const CDrapescopePanel* panel = m_data->GetPanel(i);
            panel && panel->HasMark(drapescope_marks::kSelected))
            return i;
    return -1;
}

// Has to run after the marks are changed, because it works from them alone. With two or more
// panels selected, m_current keeps its value and no kCurrentPanel is sent; with none selected,
// null is sent.
void DrapescopeViewContainerPane::SelectionChanged()
{
    const std::vector<CDrapescopePanel*> selected = SelectedPanels(*m_data);
    if (selected.size() <= 1) {
        m_current = selected.empty() ? nullptr : selected.front();
        BroadcastQuietly(drapescope_messages::kCurrentPanel, m_current);
    }
    // A change of selection while a grid is being drawn gives the drawing up. The flag is cleared
    // before the message goes out, so a listener that changes the selection in reply does not
    // cause a second one.
    if (m_creating) {
        m_creating = false;
        BroadcastQuietly(kDrawingEnded, nullptr);
    }
}

void DrapescopeViewContainerPane::BroadcastCellSelected(int32_t)
{
    SelectionChanged();
}

void DrapescopeViewContainerPane::BroadcastCellDeselected(int32_t)
{
    SelectionChanged();
}

// The check column stands for the panel's visibility: the flag is stored first, so a listener to
// kShown already finds the panel visible. BroadcastUnchecked is its counterpart.
void DrapescopeViewContainerPane::BroadcastChecked(int32_t row)
{
    if (CDrapescopePanel* panel = m_data->GetPanel(row)) {
        panel->SetVisible(true);
        BroadcastQuietly(kShown, panel);
    }
}

void DrapescopeViewContainerPane::BroadcastUnchecked(int32_t row)
{
    if (CDrapescopePanel* panel = m_data->GetPanel(row)) {
        panel->SetVisible(false);
        BroadcastQuietly(kHidden, panel);
    }
}

bool DrapescopeViewContainerPane::ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData,
                                              int32_t modifiers, int32_t point)
{
    if (GetDropKind() == kDropReorder)
        BroadcastQuietly(drapescope_messages::kModelChanged, m_data);
    return ViewContainerCheckPaneDD::ReceiveDrop(source, dragData, modifiers, point);
}

void DrapescopeViewContainerPane::Refresh(int32_t row)
{
    // The scroll bars are brought up to date with the number of rows before a row is scrolled to.
    // A row of -1 keeps the scroll position and just repaints.
    UpdateScrollBars();
    if (row >= 0)
        MakeCellVisible(row);
    sADMItem.Invalidate(m_item);
}

void DrapescopeViewContainerPane::SelectRow(int32_t row)
{
    ::ClearSelection(*m_data);
    // A row of -1, or one without a panel, leaves nothing selected, and SelectionChanged then
    // makes the current panel null.
    if (CDrapescopePanel* panel = row >= 0 ? m_data->GetPanel(row) : nullptr)
        panel->AddMarks(drapescope_marks::kSelected);
    m_anchor = row;
    SelectionChanged();
    Refresh(row);
}

void DrapescopeViewContainerPane::New()
{
    // Clearing the selection comes before m_creating is set; the other way round, SelectionChanged
    // would see the flag and cancel the drawing that is about to begin. If an earlier drawing is
    // still open, this call ends it.
    SelectRow(-1);
    ShowInfoOnce(m_sources.plugin, kNewPanelInfoDialog, kNewPanelInfoKey);
    m_creating = true;
    BroadcastQuietly(kDrawingBegins, nullptr);
}

void DrapescopeViewContainerPane::Duplicate()
{
    // The free function has already selected the copies and cleared the sources, so SelectRow is
    // not needed here, only SelectionChanged.
    const std::vector<CDrapescopePanel*> copies =
        DuplicateSelected(*m_data, m_sources.copyWord, m_sources.files);
    if (copies.empty())
        return;
    // Copies are appended, so the last one is in the model's last row. That is the copy shown,
    // announced and scrolled to.
    const int32_t last = m_data->GetCount() - 1;
    m_anchor = last;
    SelectionChanged();
    CDrapescopePanel* copy = copies.back();
    copy->AddMarks(drapescope_marks::kListed);
    copy->SetVisible(true);
    BroadcastQuietly(kShown, copy);
    BroadcastQuietly(drapescope_messages::kPanelAdded, copy);
    Refresh(last);
}

void DrapescopeViewContainerPane::Delete()
{
    if (SelectedPanels(*m_data).empty())
        return;
    // OK and Cancel only.
    sADMBasic.SetAlertButtonText(nullptr, nullptr, "");
    const int32_t answer = AskQuestionResource(m_sources.plugin, kDeleteQuestion, nullptr);
    // The button texts are set back before the answer is looked at, so both outcomes leave later
    // alerts unaffected.
    sADMBasic.SetAlertButtonText(nullptr, nullptr, nullptr);
    if (answer != 1)
        return;
    // m_current must not point to a panel that is about to be removed, since the messages sent
    // during the deletion may lead back to code that uses it.
    if (m_current && m_current->HasMark(drapescope_marks::kSelected))
        m_current = nullptr;
    // kPanelGoing is sent while the panel still exists, which gives listeners the chance to drop
    // their pointers to it.
    const int32_t row = DeleteSelected(
        *m_data, m_sources.files, [this](CDrapescopePanel& panel) { BroadcastQuietly(kPanelGoing, &panel); });
    // The row is -1 when the list is now empty; SelectRow then reports that there is no current
    // panel.
    SelectRow(row);
}

int32_t DrapescopeViewContainerPane::Load(const std::string& path)
{
    // The question is asked only when there are panels to lose. An answer other than yes keeps
    // them and appends the file's panels.
    const bool removeFirst =
        m_data->GetCount() > 0 &&
        sADMBasic.YesNoAlert(AlertMessageText(GetPluginString(m_sources.plugin, kRemoveAllQuestion)).c_str(),
                             nullptr) == 1;
    // The current panel is among those to be deleted, so it is given up here and listeners are
    // told before LoadPanels removes it.
    if (removeFirst) {
        m_current = nullptr;
        BroadcastQuietly(drapescope_messages::kCurrentPanel, nullptr);
    }
    // The path goes through UnmarkedText, as panel names do, so that a leading byte-order mark
    // does not become part of the file name.
    const int32_t status = LoadPanels(*m_data, UnmarkedText(path.c_str()), removeFirst, m_sources.files);
    if (status != 0) {
        ShowErrorAlertResourceNumber(m_sources.plugin, kLoadFailed, status, nullptr);
        // The repaint is needed on failure too, because the old panels may already have been
        // removed.
        Refresh(-1);
        return status;
    }
    // The check gets the model by reference and runs before the messages below, so listeners see
    // the panels as it leaves them.
    if (m_sources.checkLoaded)
        m_sources.checkLoaded(*m_data);
    // One message with the last panel stands for the whole load; a file that leaves the model
    // empty sends none.
    if (m_data->GetCount() > 0)
        BroadcastQuietly(drapescope_messages::kPanelAdded, m_data->GetPanel(m_data->GetCount() - 1));
    BroadcastQuietly(drapescope_messages::kModelChanged, m_data);
    Refresh(-1);
    return 0;
}

int32_t DrapescopeViewContainerPane::Save(const std::string& path)
{
    const int32_t status = drapescope::SaveModelFile(*m_data, UnmarkedText(path.c_str()));
    if (status != 0)
        ShowErrorAlertResourceNumber(m_sources.plugin, kSaveFailed, status, nullptr);
    return status;
}

void DrapescopeViewContainerPane::NewGrid(const void* parameter)
{
    const auto* result = static_cast<const DrapescopeCreatorResult*>(parameter);
    // A null result, a non-zero status or a missing side means that there is no grid to use. The
    // four sides are dereferenced below, so each must be present.
    const bool drawn = result && result->status == 0 && result->sides[0] && result->sides[1] &&
                       result->sides[2] && result->sides[3];
    // Cleared before any return and before SelectRow further down, which would otherwise report
    // this finished drawing as cancelled.
    m_creating = false;
    if (!drawn)
        return;
    CFGridSelection grid(m_controller);
    if (grid.BuildFromBorders(*result->sides[0], *result->sides[1], *result->sides[2], *result->sides[3]) !=
        0)
        return;
    CDrapescopePanel* panel = m_data->AddPanelWithModelGrid(grid);
    if (!panel)
        return;
    // NameNewPanel counts on the new panel being the last one in the model, so it has to follow
    // the add directly. The dialog then opens with the suggested name and channel filled in.
    NameNewPanel(*m_data, *panel, m_sources.channels, m_sources.defaultName);
    DrapescopeNewPanelDialog settings(*panel, m_sources.channels);
    // The panel is already in the model while the dialog is open, so any answer but 1 has to take
    // it out again. Its texture file is opened only afterwards, so there is no reference to
    // release here.
    if (settings.Modal(m_sources.plugin, nullptr, DrapescopeNewPanelDialog::kDialogID, 0, 0, nullptr) != 1) {
        m_data->RemovePanel(panel);
        return;
    }
    OpenFile(m_sources.files, *panel);
    const CDrapescopePanel* first = m_data->GetPanel(0);
    // With the "All" box on, the panels share their light settings, so the new one takes them from
    // the first. When it is itself the first, it keeps its own.
    if (m_allPanels && first && first != panel) {
        panel->SetBrightness(first->GetBrightness());
        panel->SetContrast(first->GetContrast());
        panel->SetLight(first->GetLight());
    }
    const int32_t row = m_data->GetCount() - 1;
    panel->AddMarks(drapescope_marks::kListed);
    // Selecting the panel first means that it is already the current one when listeners hear that
    // it was added.
    SelectRow(row);
    BroadcastQuietly(drapescope_messages::kPanelAdded, panel);
}

void DrapescopeViewContainerPane::Eyedropper(const DrapescopeEyedropperColor& color)
{
    if (!m_current)
        return;
    uint8_t bytes[4] = {};
    // A sample that cannot be turned into colour bytes leaves the panel as it is and sends
    // nothing.
    if (!EyedropperBytes(color.kind, color.values, color.space, color.depth, bytes))
        return;
    ApplyEyedropperColor(*m_current, bytes, color.space);
    // The current panel is the same as before; it is sent again so that listeners can read its new
    // colour.
    BroadcastQuietly(drapescope_messages::kCurrentPanel, m_current);
    BroadcastQuietly(drapescope_messages::kPanelChanged, nullptr);
}

void DrapescopeViewContainerPane::ListenToMessage(int32_t message, void* parameter)
{
    // The message number decides what parameter points to, so each case makes its own cast and
    // those that dereference it test for null first. Numbers not listed here belong to the base
    // class.
    switch (message) {
    case kMenuCommand: {
        if (!parameter)
            return;
        const int32_t command = *static_cast<const int32_t*>(parameter);
        if (command == 0) {
            New();
        } else if (command == 1) {
            Duplicate();
        } else if (command == 2) {
            Delete();
        } else if (command == 4 || command == 5) {
            const FileDialogFilter filter = ModelFilter();
            wxWindow* owner = sADMItem.GetDialog(m_item);
            // Saving starts from the document's title as the suggested name, loading from an empty
            // one. The dialog writes the chosen path back into the same string.
            std::string path = command == 5 ? m_sources.documentTitle : std::string();
            const int16_t chosen = command == 4
                                       ? RunOpenFileDialog(owner, nullptr, path, &filter, 1, 1, nullptr)
                                       : RunSaveFileDialog(owner, nullptr, path, &filter, 1, 1, nullptr);
            // Zero means that a file was chosen. The status of Load and Save can be dropped, as
            // both have already shown their own alert.
            if (chosen == 0)
                command == 4 ? Load(path) : Save(path);
        }
        return;
    }
    case kPickRow:
        if (parameter)
            SelectRow(*static_cast<const int32_t*>(parameter));
        return;
    case kRefresh:
        sADMItem.Invalidate(m_item);
        return;
    case kDrawingEnded:
        // Null is passed on without a test because NewGrid takes it as a cancelled drawing and has
        // to clear m_creating for it.
        NewGrid(parameter);
        return;
    case kEyedropperColor:
        if (parameter)
            Eyedropper(*static_cast<const DrapescopeEyedropperColor*>(parameter));
        return;
    case kAllPanels:
        if (parameter)
            m_allPanels = *static_cast<const uint8_t*>(parameter) != 0;
        return;
    default:
        ViewContainerCheckPaneDD::ListenToMessage(message, parameter);
    }
}

DrapescopeContextMenu ContextMenuFor(const CDrapescopeData& model, const CDrapescopePanel* panel)
{
    DrapescopeContextMenu menu;
    std::vector<int32_t> groups;
    for (int32_t i = 0; i < model.GetCount(); ++i)
        if (const CDrapescopePanel* p = model.GetPanel(i))
            groups.push_back(p->GetGroupID());
    // Worked out even without a panel, so the menu always has its group entries; the flags left
    // false keep them disabled.
    menu.groupEntries = GroupMenuEntries(groups);
    if (!panel)
        return menu;
    menu.undo = panel->CanUndo();
    menu.redo = panel->CanRedo();
    menu.duplicate = true;
    menu.groups = true;
    // The entry follows from the group number: group 3 checks entry 13, and group 0 checks entry
    // 10, "Sin grupo".
    menu.checkedEntry = DrapescopeContextMenu::kNoGroup + panel->GetGroupID();
    return menu;
}

void DrapescopeViewContainerPane::ActOnContextChoice(int32_t entry, CDrapescopePanel* panel)
{
    using Menu = DrapescopeContextMenu;
    // Menu entries count the separators and command codes do not, so the two are matched by this
    // table; entry 7, for example, becomes command 4. It is searched before the null test below
    // because these commands do not use the clicked panel.
    const int32_t commands[][2] = {
        {Menu::kNew, 0}, {Menu::kDuplicate, 1}, {Menu::kDelete, 2}, {Menu::kLoad, 4}, {Menu::kSave, 5}};
    for (const auto& [choice, command] : commands)
        if (entry == choice) {
            int32_t code = command;
            ListenToMessage(kMenuCommand, &code);
            return;
        }
    if (!panel)
        return;
    if (entry == Menu::kUndo || entry == Menu::kRedo) {
        // A status other than 0 means that nothing was undone or redone, so there is a beep and no
        // message.
        if ((entry == Menu::kUndo ? panel->Undo() : panel->Redo()) != 0) {
            sADMBasic.Beep();
            return;
        }
        for (CDrapescopePanel* selected : SelectedPanels(*m_data))
            BroadcastQuietly(drapescope_messages::kPanelChanged, selected);
        sADMItem.Invalidate(m_item);
        return;
    }
    // What remains below 10 is a separator's index. From 10 on the entry gives the group, so 12
    // puts the panel into group 2.
    if (entry < Menu::kNoGroup)
        return;
    const int32_t group = entry - Menu::kNoGroup;
    // False means that the panel was in that group already, and then neither the message nor the
    // repaint is needed.
    if (PutIntoGroup(*m_data, *panel, group, m_sources.files, [this](CDrapescopePanel& p) {
            BroadcastQuietly(drapescope_messages::kPanelChanged, &p);
        })) {
        BroadcastQuietly(kModelRegrouped, m_data);
        sADMItem.Invalidate(m_item);
    }
}

void DrapescopeViewContainerPane::BroadcastCellContext(ViewCellRecord& record)
{
    CDrapescopePanel* panel = record.cell >= 0 ? m_data->GetPanel(record.cell) : nullptr;
    // A click on a panel that is already selected keeps a selection of several panels together, so
    // that the menu can act on all of it.
    if (panel && !panel->HasMark(drapescope_marks::kSelected)) {
        SelectRow(record.cell);
        // Draws the new selection at once, before the menu opens and holds up the normal
        // repainting.
        sADMItem.Update(m_item, false);
    }
    const DrapescopeContextMenu menu = ContextMenuFor(*m_data, panel);
    StdContextualPopup popup(sADMItem.GetDialog(m_item));
    if (!popup.IsAvailable())
        return;
    SPPlugin* plugin = m_sources.plugin;
    // The index given here is what Display returns, so it must agree with the constants in
    // DrapescopeContextMenu. Adding or moving an entry means changing both.
    const auto entry = [&](int32_t stringID, int32_t index) {
        popup.InsertEntryFromString(stringID, index, nullptr, 0);
    };
    entry(17155, 0);
    entry(17156, 1);
    popup.InsertSeparator(2);
    entry(16020, 3);
    entry(16021, 4);
    entry(16024, 5);
    popup.InsertSeparator(6);
    entry(16022, 7);
    entry(16023, 8);
    popup.InsertSeparator(9);
    entry(16026, DrapescopeContextMenu::kNoGroup);
    const std::string word = GetPluginString(plugin, 16027);
    for (int32_t n = 1; n <= menu.groupEntries; ++n)
        popup.InsertEntry((word + " " + std::to_string(n)).c_str(), DrapescopeContextMenu::kNoGroup + n,
                          nullptr, 0);
    const auto enable = [&](int32_t index, bool on) {
        on ? popup.EnableEntry(index) : popup.DisableEntry(index);
    };
    enable(DrapescopeContextMenu::kUndo, menu.undo);
    enable(DrapescopeContextMenu::kRedo, menu.redo);
    enable(DrapescopeContextMenu::kDuplicate, menu.duplicate);
    // Starts at 0 to include "Sin grupo", which is enabled and disabled together with the numbered
    // groups.
    for (int32_t n = 0; n <= menu.groupEntries; ++n)
        enable(DrapescopeContextMenu::kNoGroup + n, menu.groups);
    if (menu.checkedEntry >= 0)
        popup.CheckEntry(menu.checkedEntry);
    const int32_t chosen =
        popup.Display(record.itemBounds.left + record.contextH, record.itemBounds.top + record.contextV);
    popup.DestroyMenu();
    // A negative result means that the menu was closed without a choice. The menu is destroyed
    // first, as the choice may open a dialog.
    if (chosen >= 0)
        ActOnContextChoice(chosen, panel);
}

bool DrapescopeViewContainerPane::ObeyCommand(uint32_t command, void* parameter)
{
    const uint32_t key = command >> 16;
    if (key != kUpArrow && key != kDownArrow)
        return CCommander::ObeyCommand(command, parameter);
    const int32_t first = FirstSelectedRow();
    const int32_t row = ArrowRow(first, m_data->GetCount(), key == kUpArrow);
    // At either end ArrowRow gives back the same row, and selecting it again would only repeat the
    // messages. The key still counts as handled.
    if (row >= 0 && row != first)
        SelectRow(row);
    return true;
}

namespace {

PaneRect BoundsOf(ItemPane* pane)
{
    PaneRect r{};
    pane->GetBounds(r);
    return r;
}

} // namespace

DrapescopeViewGroup::DrapescopeViewGroup(BaseADMDialog* dialog, const DrapescopeListItems& items,
                                         CMemoryController* controller, CDrapescopeData* model,
                                         CDrapescopeDataMarked* marked, CLayout* layout,
                                         CLayoutFillFromDrapescope* filler, DrapescopeListSources sources,
                                         CStPrefFileXML* preferences, double resolution)
    : GroupPane(dialog)
{
    // Read before sources is moved into the list on the next line; the buttons below still need
    // the plugin.
    SPPlugin* plugin = sources.plugin;
    list = new DrapescopeViewContainerPane(items.list, controller, model, marked, layout, filler,
                                           std::move(sources));
    // The list speaks with its scroll bar and its name editor on numbers of its own.
    const std::pair<int32_t, int32_t> scrolls[] = {{kPreviewScrollH, 17200},  {kPreviewScrollV, 17201},
                                                   {kPreviewMinimumH, 17202}, {kPreviewMinimumV, 17203},
                                                   {kPreviewMaximumH, 17204}, {kPreviewMaximumV, 17205},
                                                   {kPreviewPageH, 17206},    {kPreviewPageV, 17207},
                                                   {kPreviewStepH, 17208},    {kPreviewStepV, 17209}};
    for (const auto& [from, to] : scrolls)
        list->RemapMessage(from, to);
    list->RemapMessage(18204, 17214);
    list->RemapMessage(18075, 17220);
    m_panes.push_back(list);
    if (items.scrollBar) {
        scrollBar = new ScrollBarVPane(items.scrollBar, nullptr);
        // The scroll bar gets the same table as the list. If only one side were changed, the two
        // would no longer hear each other.
        for (const auto& [from, to] : scrolls)
            scrollBar->ChangeMessage(from, to);
        m_panes.push_back(scrollBar);
    }
    if (items.newButton) {
        newButton = new DrapescopeNewBtnPane(items.newButton, items.newPictures[0], items.newPictures[1],
                                             items.newPictures[2]);
        m_panes.push_back(newButton);
    }
    if (items.preferencesButton) {
        preferencesButton = new DrapescopePrefBtnPane(
            items.preferencesButton, plugin, preferences, resolution, items.preferencesPictures[0],
            items.preferencesPictures[1], items.preferencesPictures[2]);
        m_panes.push_back(preferencesButton);
    }
    if (items.information) {
        information = new DrapescopeInfoSTextPane(items.information, ADMFont(0), ADMJustify(0), plugin);
        m_panes.push_back(information);
    }
    if (items.editField) {
        editField = new EditLayoutTextPane(items.editField, nullptr);
        // These two pairs must match the list's own above, for the same reason.
        editField->RemapMessage(18204, 17214);
        editField->RemapMessage(18075, 17220);
        m_panes.push_back(editField);
    }
    // These panes talk with the list in both directions. Any of them may be absent, and the casts
    // give the loop one common pointer type.
    for (ItemPane* pane : {static_cast<ItemPane*>(scrollBar), static_cast<ItemPane*>(newButton),
                           static_cast<ItemPane*>(editField)})
        if (pane) {
            list->AddListener(pane);
            pane->AddListener(list);
        }
    for (ItemPane* pane : {static_cast<ItemPane*>(list), static_cast<ItemPane*>(scrollBar),
                           static_cast<ItemPane*>(newButton), static_cast<ItemPane*>(preferencesButton)})
        if (pane)
            pane->AddListener(this);
    for (ItemPane* pane : m_panes)
        AddPane(pane);

    // The new button 2 pixels under the list, flush with its right edge; the preferences
    // button to its left, their borders overlapping by a pixel.
    const PaneRect l = BoundsOf(list);
    if (newButton) {
        const PaneRect n = BoundsOf(newButton);
        newButton->MoveTo(l.right - (n.right - n.left), l.bottom + 2);
        if (preferencesButton) {
            // The bounds are read again because the button has just moved. With the list ending at
            // 200 across and 300 down and both buttons 20 wide, the new button starts at 180, 302
            // and the preferences button at 161, so its right edge is at 181.
            const PaneRect placed = BoundsOf(newButton);
            const PaneRect p = BoundsOf(preferencesButton);
            preferencesButton->MoveTo(placed.left + 1 - (p.right - p.left), placed.top);
        }
    }
}

DrapescopeViewGroup::~DrapescopeViewGroup()
{
    // The group owns the panes it created. Each is taken out before it is deleted, so the group is
    // not left with a pointer to a deleted pane.
    for (ItemPane* pane : m_panes) {
        RemovePane(pane);
        delete pane;
    }
}

void DrapescopeViewGroup::ResizeBy(int32_t dw, int32_t dh)
{
    list->ResizeBy(dw, dh);
    if (scrollBar) {
        // The bar takes only the change in height; the change in width shifts it sideways, which
        // keeps it beside the list's right edge.
        scrollBar->ResizeBy(0, dh);
        scrollBar->MoveBy(dw, 0);
    }
    for (ItemPane* pane : {static_cast<ItemPane*>(newButton), static_cast<ItemPane*>(preferencesButton),
                           static_cast<ItemPane*>(information)})
        if (pane)
            pane->MoveBy(0, dh);
}

void DrapescopeViewGroup::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kMenuCommand) {
        list->ListenToMessage(message, parameter);
        return;
    }
    FollowGeometryMessage(message, parameter, kPaneMoveBy, kPaneResizeBy);
}
