/*
 * Runs the coloration list of the panel: it turns key presses, cell edits, drops, button messages
 * and menu choices into changes of the set of colorations. ListenToMessage is the entry for window
 * messages and passes numbered commands to RunCommand, which the context menu also uses, so both
 * take the same path. Row marks in the model decide what a command works on, and m_current holds
 * the one coloration announced to the window. An edit first pushes an undo step on the coloration,
 * then keeps it or discards it by its outcome. Colorations read from a file or returned by a
 * server go through TakeIncomingColorations before they reach the set. Questions to the user go
 * through callables set up in the constructor, so a host can replace them.
 */
#include "plugins/colorations/ColorationsViewContainerPane.h"

#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/extensions/DocumentChannels.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/LayoutSeparationExchange.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/StdContextualPopup.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "plugins/colorations/ColorationsNames.h"
#include "plugins/colorations/ColorationsPlugin.h"
#include "plugins/colorations/core/ColorationChecks.h"
#include "plugins/colorations/core/ColorationUndo.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/NColorationSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/core/NColorationsMarked.h"
#include "plugins/colorations/dialogs/ColorationNames.h"
#include "plugins/colorations/dialogs/ColorationOptionsDialog.h"
#include "plugins/colorations/dialogs/ColorationsFileLoad.h"
#include "plugins/colorations/dialogs/ColorationsProfileCheckDialogs.h"
#include "plugins/colorations/panes/ColorationsSyncBtnPane.h"
#include "plugins/colorations/web/CServerActions.h"
#include "plugins/colorations/web/CStServerActions.h"
#include "plugins/colorations/web/WebService.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <wx/dialog.h>

namespace {

// ObeyCommand gets the key code in the upper 16 bits of the command and these modifier bits in the
// lower 16. Shift with the down key is therefore 31 << 16 plus 0x20, or 0x1F0020.
constexpr int32_t kShift = 0x20;
constexpr int32_t kAlt = 0x80;
constexpr uint16_t kHomeKey = 4, kEndKey = 5, kPageUpKey = 6, kPageDownKey = 7, kUpKey = 30, kDownKey = 31;
constexpr int32_t kSelected = CContainerMarked::kSelected;
constexpr const char* kItemFieldPrefix = "__CLR_ITM_";

// Only the first letter counts, in either case, so "Y", "y" and "Yes" all lock. A missing or empty
// field means unlocked.
bool IsLocked(const NColoration& coloration)
{
    NString value;
    return coloration.GetString("LockEdit", value) && !value.GetUtf8().empty() &&
           (value.GetUtf8()[0] == 'Y' || value.GetUtf8()[0] == 'y');
}

std::string NameOf(const NColoration& coloration)
{
    NString name;
    return coloration.GetString("Name", name) ? name.GetUtf8() : std::string();
}

// The editors put the UTF-8 mark before the text.
const char* EditedText(const ViewCellRecord& record)
{
    // The result points into the record's own text, so it is good only as long as the record is.
    const char* text = record.value.text;
    return std::strncmp(text, "\xEF\xBB\xBF", 3) == 0 ? text + 3 : text;
}

// The item number of a layout field of a coloration item ("__CLR_ITM_" n "_" field), or -1.
int32_t ItemNumberOfField(const char* name)
{
    // "__CLR_ITM_12_Name" gives 12. Without a digit after the prefix, or without the underscore
    // after the digits, the answer is -1.
    const size_t prefix = std::strlen(kItemFieldPrefix);
    if (std::strncmp(name, kItemFieldPrefix, prefix) != 0)
        return -1;
    int32_t number = 0;
    const char* at = name + prefix;
    // At least one digit is required here, because the loop below would otherwise leave 0 and the
    // field would pass for one of item 0.
    if (*at < '0' || *at > '9')
        return -1;
    for (; *at >= '0' && *at <= '9'; ++at) {
        // The bound is tested before the multiplication, so the number stays at 1000009 or below
        // and cannot overflow, however many digits the name has.
        if (number > 100000)
            return -1;
        number = number * 10 + (*at - '0');
    }
    return *at == '_' ? number : -1;
}

// The run's history of the coloration, or none without a registry.
NUndo<NColoration>* HistoryOf(NColoration* coloration)
{
    // Null stands for no history, both for a null coloration and when no registry is current, so
    // callers must test the result before they ask it for undo or redo.
    ColorationUndoRegistry* registry = ColorationUndoRegistry::GetCurrent();
    return coloration && registry ? &registry->GetUndo(*coloration) : nullptr;
}

// Used after PushState when the edit was refused, cancelled or changed nothing.
void DiscardUndoStep(NColoration* coloration)
{
    ColorationUndoRegistry::DiscardState(coloration);
}

// The counterpart of DiscardUndoStep: called once an edit with a pushed step has been accepted.
void ClearColorationRedo(NColoration* coloration)
{
    ColorationUndoRegistry::KeepState(coloration);
}

// The rows come in ascending order, whatever order they were selected in. A null model gives an
// empty list.
std::vector<int32_t> SelectedRows(const CContainerMarked* model)
{
    std::vector<int32_t> rows;
    const int32_t count = model ? model->GetCount() : 0;
    for (int32_t row = 0; row < count; ++row)
        if (model->IsMarked(row, CContainerMarked::kSelected))
            rows.push_back(row);
    return rows;
}

} // namespace

// The constructor maps the window's message numbers to the list's own and fills the callables with
// their default dialogs. These capture the item's window or this pane, so they must not be called
// after either is gone.
ColorationsViewContainerPane::ColorationsViewContainerPane(ColorationsPlugin* plugin, wxControl* item,
                                                           CMemoryController* controller,
                                                           NColorationsMarked* marked, CLayout* layout,
                                                           CLayoutFillData* filler, const Names& names,
                                                           int32_t storageFolders)
    : ViewContainerPaneDD(item, controller, marked, layout, filler, nullptr), CCommander(controller),
      m_plugin(plugin), m_names(names), m_storageFolders(storageFolders)
{
    // Ten consecutive window messages, 18020 to 18029, become the ten scroll messages in the same
    // order.
    for (int32_t i = 0; i < 10; ++i)
        RemapMessage(18020 + i, kScrollFirst + i);
    RemapMessage(18201, kCurrentColoration);
    RemapMessage(18203, kSelectionCount);
    RemapMessage(18204, kStartEdit);
    RemapMessage(18075, kEdited);
    m_optionsDialog = [](ColorationsViewContainerPane& list, NColoration& coloration) {
        return list.RunOptionsDialog(coloration);
    };
    // The engine is static: it is seeded once, at the first call, and shared by all lists of the
    // process. A second list continues the same sequence instead of repeating it.
    m_random = [] {
        static std::mt19937 engine(uint32_t(std::time(nullptr)));
        return uint32_t(engine());
    };
    SPPlugin* ref = sADMItem.GetPluginRef(m_item);
    wxDialog* window = sADMItem.GetDialog(m_item);
    m_lockDialogs = PluginLockQuestions(m_item);
    m_saveChooser = [window](std::string& path, const std::string& extension) {
        FileDialogFilter filter{};
        // snprintf cuts a long text to the field's size and keeps the terminating zero, so an
        // extension cannot run over the filter's fixed arrays.
        std::snprintf(filter.description, sizeof filter.description, "%s", extension.c_str());
        std::snprintf(filter.extension, sizeof filter.extension, "%s", extension.c_str());
        const int16_t result = RunSaveFileDialog(window, nullptr, path, &filter, 1, 1, nullptr);
        // A chosen path comes marked as UTF-8.
        if (result == 0 && path.rfind("\xEF\xBB\xBF", 0) == 0)
            path.erase(0, 3);
        return result;
    };
    m_loadChooser = [window](std::string& path) {
        FileDialogFilter filters[3]{};
        const char* kinds[] = {"xcm", "xcl", "ccl"};
        for (int i = 0; i < 3; ++i) {
            std::snprintf(filters[i].description, sizeof filters[i].description, "%s", kinds[i]);
            std::snprintf(filters[i].extension, sizeof filters[i].extension, "%s", kinds[i]);
        }
        // Zero means that a file was chosen. Other results go back unchanged and leave the path to
        // be ignored by LoadColorations.
        const int16_t result = RunOpenFileDialog(window, nullptr, path, filters, 3, 1, nullptr);
        if (result == 0 && path.rfind("\xEF\xBB\xBF", 0) == 0)
            path.erase(0, 3);
        return result;
    };
    // Asks the user for a file that the loader could not find. The prompt shows only the file name
    // of the missing path, and on cancel the function returns false with chosen untouched.
    m_missingFileQuestion = [ref, window](const std::string& missing, std::string& chosen) {
        FileDialogFilter filter{};
        std::snprintf(filter.description, sizeof filter.description, "*.*");
        std::snprintf(filter.extension, sizeof filter.extension, "*.*");
        const std::string prompt = GetPluginString(ref, kLocateFileText) + " '" +
                                   NPath(NString(missing, NString::kEncodingUTF8)).GetFileName().GetUtf8() +
                                   "'";
        std::string path;
        if (RunOpenFileDialog(window, nullptr, path, &filter, 1, 1, prompt.c_str()) != 0)
            return false;
        if (path.rfind("\xEF\xBB\xBF", 0) == 0)
            path.erase(0, 3);
        chosen = path;
        return true;
    };
    // The menu answers with its active entry: what Display returns is not the choice.
    m_menuShower = [](StdContextualPopup& popup, int32_t h, int32_t v) {
        if (popup.Display(h, v) != 0)
            return int32_t(-1);
        return popup.GetSelectedIndex();
    };
    // Until a host installs its own dialogs, these two show nothing and answer 2.
    m_informationDialog = [](ColorationsViewContainerPane&) { return int32_t(2); };
    m_outputDialog = [](const std::vector<int32_t>&, uint16_t, uint16_t, uint16_t) { return int32_t(2); };
    m_serverAction = [](int32_t action, NColorations& set, NString& message) {
        return RunServerAction(action, &set, message, nullptr);
    };
    // Only the answer 1 of the alert counts as consent, so closing it in another way deletes
    // nothing.
    m_deleteQuestion = [this] {
        const std::string text = GetPluginString(sADMItem.GetPluginRef(m_item), kDeleteQuestion);
        return sADMBasic.YesNoAlert(AlertMessageText(text).c_str(), sADMItem.GetDialog(m_item)) == 1;
    };
}

ColorationsViewContainerPane::~ColorationsViewContainerPane() = default;

// The cast is unchecked. It holds because the constructor hands the base an NColorationsMarked as
// its model; a model of another type put there later would break every method that calls this.
NColorations* ColorationsViewContainerPane::Colorations() const
{
    auto* marked = static_cast<NColorationsMarked*>(m_model);
    return marked ? marked->GetColorations() : nullptr;
}

// Compares addresses only and does not read through the pointer. That lets ListenToMessage pass in
// a parameter whose type it does not know yet.
bool ColorationsViewContainerPane::IsColorationOfSet(const void* pointer) const
{
    NColorations* set = Colorations();
    for (int32_t row = 0; set && row < int32_t(set->GetColorationCount()); ++row)
        if (set->GetColorationAt(row) == pointer)
            return true;
    return false;
}

// Row numbers outside the set give null, including the -1 that FirstSelected returns for an empty
// selection. Callers rely on that instead of testing the row first.
NColoration* ColorationsViewContainerPane::ColorationAt(int32_t row) const
{
    NColorations* set = Colorations();
    if (!set || row < 0 || size_t(row) >= set->GetColorationCount())
        return nullptr;
    return set->GetColorationAt(row);
}

void ColorationsViewContainerPane::Redraw()
{
    sADMItem.Invalidate(m_item);
}

int32_t ColorationsViewContainerPane::Init()
{
    // The base has to be set up before the set is announced, since listeners may answer by asking
    // the list for its state.
    const int32_t result = ViewContainerPaneDD::Init();
    BroadcastQuietly(kSetAnnounced, Colorations());
    return result;
}

void ColorationsViewContainerPane::Draw(NDrawer* drawer)
{
    // Filling the cells must not reach the list's own handlers.
    const bool was = listening;
    // The previous value is put back afterwards, not simply true, so a draw that happens while
    // listening is already off does not switch it on early.
    listening = false;
    ViewContainerPaneDD::Draw(drawer);
    listening = was;
}

// The hit test is made before the base class handles the event, and the notification is sent after
// it, when the marks have their final state.
bool ColorationsViewContainerPane::Track(jovADMTracker* tracker)
{
    // A release outside the rows keeps the selection (the list's option) and still
    // tells the window which coloration is current.
    bool outside = false;
    if (m_model && m_layout && m_keepSelection) {
        jovADMTrackerSuite trackers;
        if (trackers.GetAction(tracker) == kADMButtonUpAction) {
            _t_ADMPoint at{};
            trackers.GetPoint(tracker, &at);
            int32_t h = 0, v = 0, cell = -1, before = -1, after = -1;
            HitTest(PackPanePoint(at.h, at.v), h, v, cell, before, after);
            int32_t oh = 0, ov = 0;
            GetBodyOrigin(oh, ov);
            const VRect body = GetBodyRect();
            // The body's right and bottom are used as width and height from the origin. A release
            // on a scroll bar or outside the pane thus does not count as a click on empty space.
            const bool inBody =
                at.h >= oh && at.h <= oh + body.right && at.v >= ov && at.v <= ov + body.bottom;
            outside = inBody && !IsValidCell(cell);
        }
    }
    const bool handled = ViewContainerPaneDD::Track(tracker);
    // With -1 and one row still selected, NotifyRowSelected announces the current coloration again
    // without changing it.
    if (outside)
        NotifyRowSelected(-1);
    return handled;
}

void ColorationsViewContainerPane::BroadcastCellSelected(int32_t cell)
{
    NotifyRowSelected(cell);
}

// Decides from the number of selected rows what the window hears. With several rows nothing is
// sent and m_current stays as it was; with none m_current becomes null. With exactly one it
// becomes the coloration of the given row, or stays for row -1. Marks must be set before this is
// called, because it counts them.
void ColorationsViewContainerPane::NotifyRowSelected(int32_t row)
{
    const int32_t count = m_model ? m_model->CountMarked(kSelected) : 0;
    if (count > 1)
        return;
    if (count == 0)
        m_current = nullptr;
    else if (row != -1)
        m_current = ColorationAt(row);
    BroadcastQuietly(kCurrentColoration, m_current);
}

int32_t ColorationsViewContainerPane::FirstSelected() const
{
    const int32_t count = m_model ? m_model->GetCount() : 0;
    for (int32_t row = 0; row < count; ++row)
        if (m_model->IsMarked(row, kSelected))
            return row;
    return -1;
}

int32_t ColorationsViewContainerPane::LastSelected() const
{
    for (int32_t row = m_model ? m_model->GetCount() - 1 : -1; row >= 0; --row)
        if (m_model->IsMarked(row, kSelected))
            return row;
    return -1;
}

// Needs a model, which ObeyCommand has checked. With extend the other marks stay, so as soon as
// two rows are marked NotifyRowSelected keeps silent.
void ColorationsViewContainerPane::SelectRow(int32_t row, bool extend)
{
    if (!extend)
        m_model->Unmark(CContainerMarked::kAllEntries, kSelected);
    m_model->Mark(row, kSelected);
    m_anchor = row;
    NotifyRowSelected(row);
    MakeCellVisible(row);
    Redraw();
}

// Returns true when the key was used up, even if the selection could not move further. Other keys
// and Alt with an arrow go on to the base commander.
bool ColorationsViewContainerPane::ObeyCommand(uint32_t command, void* parameter)
{
    if (!m_model)
        return CCommander::ObeyCommand(command, parameter);
    const uint16_t key = uint16_t(command >> 16);
    const int32_t modifiers = int32_t(command & 0xFFFFu);
    const int32_t count = m_model->GetCount();
    // At least one row, so the page keys still move the list when the pane is too low to show a
    // whole cell.
    const int32_t inView = std::max(1, GetVisibleCellCount());
    switch (key) {
    case kHomeKey:
        ScrollToCell(0);
        Redraw();
        return true;
    case kEndKey:
        if (count > 0)
            ScrollToCell(count - 1);
        Redraw();
        return true;
    case kPageUpKey:
        ScrollToCell(std::max(0, GetFirstVisibleCell() - inView));
        Redraw();
        return true;
    case kPageDownKey:
        // With 20 rows, 8 in view and row 15 on top, 23 is limited to 19. In an empty list count -
        // 1 is -1, which the outer max raises to 0.
        ScrollToCell(std::max(0, std::min(count - 1, GetFirstVisibleCell() + inView)));
        Redraw();
        return true;
    case kUpKey:
    case kDownKey: {
        if (modifiers & kAlt)
            break;
        int32_t target = 0;
        if (key == kUpKey) {
            const int32_t first = FirstSelected();
            // Up starts above the topmost selected row, or at the last row when nothing is
            // selected. In an empty list that gives -1, and the key ends without a change.
            target = first == -1 ? count - 1 : first - 1;
            if (target < 0)
                return true;
        } else {
            const int32_t last = LastSelected();
            // Down starts below the lowest selected row. With rows 3 to 5 selected, Down goes to 6
            // while Up goes to 2.
            target = last == -1 ? 0 : last + 1;
            if (target >= count)
                return true;
        }
        SelectRow(target, (modifiers & kShift) != 0);
        return true;
    }
    default:
        break;
    }
    return CCommander::ObeyCommand(command, parameter);
}

// Ends a cell edit in progress before a command changes the rows, since the editor belongs to a
// row number that may soon mean another coloration. The return value is the set, or null without a
// model, so callers can test both in one step.
NColorations* ColorationsViewContainerPane::CloseEditorOn()
{
    if (m_editOutstanding)
        BroadcastQuietly(m_messages.endEdit, nullptr);
    return m_model ? Colorations() : nullptr;
}

// Edits of the name go to the editor in the cell, edits of other fields open the options dialog.
// The name's undo step stays open here and is settled later in ItemEdited, when the editor reports
// its text.
void ColorationsViewContainerPane::BroadcastItemEdit(ViewCellRecord& record)
{
    CloseEditorOn();
    NColoration* coloration = ColorationAt(record.cell);
    if (!coloration)
        return;
    // The step is pushed before the lock is dealt with, because unlocking already changes fields
    // of the coloration. UnlockForEdit discards it again if the coloration stays locked.
    ColorationUndoRegistry::PushState(coloration, false);
    if (!UnlockForEdit(*coloration))
        return;
    if (LayoutNameIs(record.element.dataName, "Name")) {
        ViewContainerPaneDD::BroadcastItemEdit(record);
        return;
    }
    if (m_optionsDialog(*this, *coloration) == 1) {
        ClearColorationRedo(coloration);
        Redraw();
        BroadcastQuietly(kLockChanged, nullptr);
        // The flag lives on the stack, so a listener has to read it during the broadcast and must
        // not keep the pointer.
        uint8_t flag = 1;
        BroadcastQuietly(kOptionsAccepted, &flag);
    } else {
        DiscardUndoStep(coloration);
    }
}

// The dialog works directly on the coloration and the set, which it only borrows for the length of
// the modal run. Without a plugin it gets no settings folder.
int32_t ColorationsViewContainerPane::RunOptionsDialog(NColoration& coloration)
{
    ColorationOptionsDialog dialog;
    dialog.colorations = Colorations();
    dialog.coloration = &coloration;
    dialog.settingsFolder = m_plugin ? m_plugin->Run().settings.get() : nullptr;
    dialog.storageFlags = m_storageFolders;
    dialog.forcedSettings = ForcedSettings();
    dialog.changeMessage = kEdited;
    // Every change reaches the window's previews at once, with the list's listening off.
    dialog.announce = [this](int32_t message, NColoration* changed) { BroadcastQuietly(message, changed); };
    return dialog.Modal(sADMItem.GetPluginRef(m_item), nullptr, kColorationOptionsDialogID, 0, 0,
                        sADMItem.GetDialog(m_item));
}

// Finishes an edit or a drop on a cell. BroadcastItemEdit or ReceiveDrop must have pushed an undo
// step before, as the name branch settles one.
void ColorationsViewContainerPane::ItemEdited(ViewCellRecord& record)
{
    NColoration* coloration = ColorationAt(record.cell);
    if (!coloration)
        return;
    if (LayoutNameIs(record.element.dataName, "Name")) {
        const std::string oldName = NameOf(*coloration);
        const NString newName(EditedText(record), NString::kEncodingUTF8);
        // The new name is stored before it is checked, so the old one was read first and is put
        // back if the check refuses the new one.
        coloration->SetString("Name", newName);
        Redraw();
        if (ValidateColorationName(Colorations(), coloration, newName, sADMItem.GetDialog(m_item))) {
            // Typing the same name again is no edit: the step is dropped, so undo does not gain an
            // entry that changes nothing.
            if (newName.GetUtf8() != oldName)
                ClearColorationRedo(coloration);
            else
                DiscardUndoStep(coloration);
        } else {
            coloration->SetString("Name", NString(oldName, NString::kEncodingUTF8));
            DiscardUndoStep(coloration);
        }
    }
    const int32_t item = ItemNumberOfField(record.element.dataName);
    // The test for -1 must stand before the conversion to size_t, which would turn it into a huge
    // number. An item number past the coloration's last item is ignored as well.
    if (item >= 0 && size_t(item) < coloration->GetItemCount())
        BroadcastQuietly(kUndone, nullptr);
    Redraw();
}

// The target is the row recorded in m_dropRecord. A locked coloration or a place without a row
// refuses the drop before any undo step is pushed.
bool ColorationsViewContainerPane::ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData,
                                               int32_t modifiers, int32_t point)
{
    NColoration* target = ColorationAt(m_dropRecord.cell);
    if (!target || IsLocked(*target))
        return false;
    // The step stays also when the drop is refused below.
    ColorationUndoRegistry::PushState(target, false);
    const bool accepted = ViewContainerPaneDD::ReceiveDrop(source, dragData, modifiers, point);
    if (accepted) {
        ViewCellRecord record = m_dropRecord;
        ItemEdited(record);
        Redraw();
    }
    return accepted;
}

// Adds a coloration made for the open document and selects it. The view is only tested for null.
// The returned pointer belongs to the set, and null means that nothing was added.
NColoration* ColorationsViewContainerPane::NewColorationFromDocument(void* view)
{
    NColorations* set = Colorations();
    if (!view || !set || !m_plugin)
        return nullptr;
    const NString name = NameForDocumentColoration(*set, m_names.newName);
    auto coloration = std::make_unique<NColoration>(set->GetSpace(), nullptr);
    m_plugin->PrepareColorationForDocument(*coloration, true, true);
    // The name was chosen against the set before the document was applied. Setting it after the
    // preparation makes sure this name is the one that remains.
    coloration->SetString("Name", name);
    // The unique_ptr gives up the coloration here, so it must not be used afterwards. The next
    // line takes the added coloration to be the last row.
    set->AddColoration(coloration.release(), false);
    const int32_t last = int32_t(set->GetColorationCount()) - 1;
    m_model->Unmark(CContainerMarked::kAllEntries, kSelected);
    m_model->Mark(last, kSelected);
    NotifyRowSelected(last);
    BroadcastQuietly(kAdded, set);
    BroadcastQuietly(kSetAnnounced, set);
    UpdateScrollBars();
    MakeCellVisible(last);
    Redraw();
    return set->GetColorationAt(last);
}

// Messages not listed here go to the base class. Several parameters are untyped pointers whose
// meaning depends on the message number, so each case casts only to what its sender passes.
void ColorationsViewContainerPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kSelectRow: {
        // A null parameter counts as row -1, which marks nothing but still lets the window learn
        // the current coloration.
        const int32_t row = parameter ? *static_cast<const int32_t*>(parameter) : -1;
        if (row != -1 && ColorationAt(row))
            m_model->Mark(row, kSelected);
        NotifyRowSelected(row);
        if (row != -1 && ColorationAt(row))
            MakeCellVisible(row);
        Redraw();
        return;
    }
    case kRedraw:
    case 17318:
    case kUndone:
    case 17321:
    case 17322:
    case 18100:
        Redraw();
        return;
    case kEdited:
        // The window sends the same number with a coloration of the set when one changed:
        // that is no edited cell, only a reason to redraw.
        if (!parameter || IsColorationOfSet(parameter)) {
            Redraw();
            return;
        }
        // The flag is cleared before the edit is processed. CloseEditorOn would otherwise ask an
        // editor to end that has already reported its text.
        m_editOutstanding = false;
        ItemEdited(*static_cast<ViewCellRecord*>(parameter));
        Redraw();
        return;
    case kListCommand:
        if (parameter)
            RunCommand(*static_cast<const int32_t*>(parameter));
        return;
    case kPaneMoveBy:
    case kPaneResizeBy:
        // The list group places the list; the window's own size changes reach it there.
        return;
    case kOutput: {
        // The preview shows what it showed before the dialog, whatever the dialog did.
        const ColorationsPrefs::GuideRGB guide = ColorationsPrefs::ReadGuideColor();
        m_outputDialog(SelectedRows(m_model), guide.red, guide.green, guide.blue);
        return;
    }
    case kLibraryCommand:
        if (parameter)
            RunLibraryCommand(*static_cast<const int32_t*>(parameter));
        return;
    default:
        ViewContainerPaneDD::ListenToMessage(message, parameter);
        return;
    }
}

// --- List commands -------------------------------------------------------------------

void ColorationsViewContainerPane::RunCommand(int32_t command)
{
    switch (command) {
    case kNew:
        NewColoration();
        break;
    case kDuplicate:
        DuplicateSelected();
        break;
    case kDelete:
        DeleteSelected();
        break;
    case kSort:
        SortByName();
        break;
    case kInformation:
        if (m_model)
            m_informationDialog(*this);
        break;
    case kLoad:
        LoadColorations();
        break;
    case 11:
    case 12:
    case 13:
    case 14:
        // The codes 11 to 14 pass through unchanged, and SaveColorations works out from them what
        // to save and in which depth.
        SaveColorations(command);
        break;
    default:
        break;
    }
}

bool ColorationsViewContainerPane::ForcedSettings() const
{
    return m_plugin && HasForcedSettings(m_plugin->Run());
}

// New, converted and loaded colorations are stored where the held settings say. Without settings,
// or with an empty entry there, the place is the document itself.
std::string ColorationsViewContainerPane::DefaultLocation() const
{
    NString location;
    if (m_plugin && m_plugin->Run().settings)
        if (const NColorationSettings* held = m_plugin->Run().settings->GetHeldColoration())
            if (held->GetString("Location", location) && !location.GetUtf8().empty())
                return location.GetUtf8();
    return NColoration::LocationName(NColoration::kLocationEmbedded);
}

// Rows first to last, both included, become the new selection, and last becomes the anchor and is
// scrolled into view. With more than one row NotifyRowSelected stays silent, so the window learns
// of them through the two broadcasts that follow.
void ColorationsViewContainerPane::ShowAddedRows(int32_t first, int32_t last)
{
    NColorations* set = Colorations();
    m_model->Unmark(CContainerMarked::kAllEntries, kSelected);
    for (int32_t row = first; row <= last; ++row)
        m_model->Mark(row, kSelected);
    m_anchor = last;
    NotifyRowSelected(last);
    BroadcastQuietly(kAdded, set);
    BroadcastQuietly(kSetAnnounced, set);
    UpdateScrollBars();
    MakeCellVisible(last);
    Redraw();
}

namespace {

// Both lock fields are reset together, though IsLocked looks at LockEdit alone. Undo steps are
// left to the caller.
void Unlock(NColoration& coloration)
{
    coloration.SetCString("LockEdit", "N");
    coloration.SetString("Password", NString(""));
}

int32_t RowOf(const NColorations& set, const NColoration* coloration)
{
    for (int32_t row = 0; row < int32_t(set.GetColorationCount()); ++row)
        if (set.GetColorationAt(row) == coloration)
            return row;
    return -1;
}

// A coloration without a Location field counts as embedded, so it behaves like one stored in the
// document.
int32_t LocationOf(const NColoration& coloration)
{
    NString location;
    return coloration.GetString("Location", location) ? NColoration::ParseLocation(location.GetUtf8())
                                                      : NColoration::kLocationEmbedded;
}

} // namespace

// Makes one coloration, either from the default settings alone or as a recoloured copy of the
// first selected row. Settings, name, document and ink set are then applied in that order, and the
// result is selected.
void ColorationsViewContainerPane::NewColoration()
{
    NColorations* set = CloseEditorOn();
    if (!set)
        return;
    const NString name = NewColorationName(*set, m_names.newName);
    // Default settings on the stack stand in when there is no settings folder, so the rest of the
    // method can use held in both cases.
    NColorationSettings fallback;
    const NColorationSettings* held = &fallback;
    if (m_plugin && m_plugin->Run().settings)
        held = m_plugin->Run().settings->GetHeldColoration();
    NColoration* source = ColorationAt(FirstSelected());
    std::unique_ptr<NColoration> made;
    if (!source) {
        made = std::make_unique<NColoration>(set->GetSpace(), nullptr);
        made->GetProfile().CopyRetagged(const_cast<NColorationSettings&>(*held).GetProfile(), "ProfileInfo");
    } else {
        made = std::make_unique<NColoration>(*source);
        Unlock(*made);
        // The copy starts over on its own profile: its ramps through it, no ink set.
        NProfile own(made->GetProfile(), nullptr);
        made->ConvertToProfile(own, true, made->GetSpace(), 0, false);
        // Items of channel numbers above 31 multiply over the others, but in an old
        // binary coloration they stay as they were.
        if (LocationOf(*source) != NColoration::kLocationBinary)
            for (auto it = made->ItemsBegin(); it != made->ItemsEnd(); ++it) {
                NString channel;
                // Channel "32" gets the method, channel "31" does not. A missing field or a text
                // without a number leaves the item alone, since atol gives 0 for it.
                if ((*it)->GetString("ChannelNo", channel) && std::atol(channel.GetUtf8().c_str()) > 31)
                    (*it)->SetCString("Method", "Multiply");
            }
    }
    ApplySettingsToColoration(*held, *made);
    // Set after the settings are applied, and so replaces the name that a copy brought along from
    // its source.
    made->SetString("Name", name);
    if (m_plugin)
        m_plugin->PrepareColorationForDocument(*made, true, true);
    // The ink set is stored by name only, so it is looked up among the global ones and then
    // applied to the coloration.
    if (made->GetInkSetting().HasName()) {
        NString scheme;
        made->GetInkSetting().GetString("Name", scheme);
        made->ApplyInkSchemeOrProfile(NInkSchemeFolder::FindGlobal(scheme));
    }
    // The shift lies between 10 and 349, so a copy is never left with a shift of zero. A random
    // value of 1000, for example, gives 1000 % 340 + 10 = 330. A coloration made without a source
    // keeps its hue.
    if (source)
        made->AdjustHue(double(m_random() % 340 + 10));
    set->AddColoration(made.release(), false);
    const int32_t last = int32_t(set->GetColorationCount()) - 1;
    ShowAddedRows(last, last);
}

// Appends an unlocked copy of each selected row and selects the copies. With five rows and rows 1
// and 3 selected, the copies become rows 5 and 6.
void ColorationsViewContainerPane::DuplicateSelected()
{
    NColorations* set = CloseEditorOn();
    if (!set)
        return;
    // The count is taken once before the loop. The set grows inside it, and a live count would
    // make the loop run over the copies too.
    const int32_t before = int32_t(set->GetColorationCount());
    for (int32_t row = 0; row < before; ++row) {
        if (!m_model->IsMarked(row, kSelected))
            continue;
        const NColoration& source = *set->GetColorationAt(row);
        // The name is taken against the set as it grows, copies included.
        const NString name = DuplicateColorationName(*set, source, m_names.copyWord);
        auto copy = std::make_unique<NColoration>(source);
        Unlock(*copy);
        const int32_t location = LocationOf(source);
        // A copy of a remote or old binary coloration is moved to the default place. Copies of
        // embedded and local ones stay in the place of their source.
        if (location == NColoration::kLocationRemote || location == NColoration::kLocationBinary)
            copy->SetCString("Location", DefaultLocation().c_str());
        // The copy drops the source's path, so the two do not refer to the same file.
        copy->SetPath(NPath());
        copy->SetString("Name", name);
        set->AddColoration(copy.release(), false);
    }
    const int32_t after = int32_t(set->GetColorationCount());
    if (after > before)
        ShowAddedRows(before, after - 1);
}

// Removes the selected colorations that are not locked, after asking once. Locked ones stay and
// remain selected, with a beep to say so.
void ColorationsViewContainerPane::DeleteSelected()
{
    NColorations* set = Colorations();
    if (!set || !m_model)
        return;
    bool anyUnlocked = false, anySelected = false;
    for (int32_t row = 0; row < int32_t(set->GetColorationCount()); ++row)
        if (m_model->IsMarked(row, kSelected)) {
            anySelected = true;
            anyUnlocked = anyUnlocked || !IsLocked(*set->GetColorationAt(row));
        }
    // Without anything that could be removed there is no question, only a beep.
    if (!anySelected || !anyUnlocked) {
        sADMBasic.Beep();
        return;
    }
    if (!m_deleteQuestion())
        return;
    // The locked ones stay; the marks go with the colorations that are removed.
    std::vector<NColoration*> kept;
    int32_t lastRemoved = -1;
    for (int32_t row = 0; row < int32_t(set->GetColorationCount());) {
        NColoration* coloration = set->GetColorationAt(row);
        if (!m_model->IsMarked(row, kSelected)) {
            ++row;
        } else if (IsLocked(*coloration)) {
            kept.push_back(coloration);
            ++row;
        } else {
            // Cleared before the removal, because m_current would otherwise point to a coloration
            // that is gone from the set.
            if (coloration == m_current)
                m_current = nullptr;
            set->RemoveColorationAt(row);
            // The row is not advanced, as the next coloration has moved into this place. Skipping
            // ahead here would leave out every neighbour of a removed row.
            lastRemoved = row;
        }
    }
    BroadcastQuietly(kDeleted, set);
    m_model->Unmark(CContainerMarked::kAllEntries, kSelected);
    if (!kept.empty()) {
        for (NColoration* coloration : kept) {
            // The kept colorations were remembered by address because the removals shifted their
            // row numbers, so each row is looked up again.
            const int32_t row = RowOf(*set, coloration);
            if (row < 0)
                continue;
            m_model->Mark(row, kSelected);
            NotifyRowSelected(row);
        }
        sADMBasic.Beep();
    } else if (set->GetColorationCount() > 0) {
        // The selection moves to what followed the last removal. With rows 1 and 3 of five
        // removed, the second removal happens at row 2, three rows remain, and row 2 is the former
        // row 4.
        const int32_t row = std::min(lastRemoved, int32_t(set->GetColorationCount()) - 1);
        m_model->Mark(row, kSelected);
        m_anchor = row;
        NotifyRowSelected(row);
    } else {
        NotifyRowSelected(-1);
    }
    UpdateScrollBars();
    // The list may now be shorter than its scroll position, so the position is brought back into
    // range before the redraw.
    ClampScroll();
    Redraw();
}

// Sorts a list of pointers first and then moves the set's entries into that order one by one. From
// C, A, B the first move gives A, C, B and the second A, B, C. std::sort does not keep the order
// of equal names, so those may change places.
void ColorationsViewContainerPane::SortByName()
{
    NColorations* set = Colorations();
    if (!set)
        return;
    std::vector<NColoration*> order;
    for (auto it = set->ColorationsBegin(); it != set->ColorationsEnd(); ++it)
        order.push_back(it->get());
    std::sort(order.begin(), order.end(), CompareColorationNames);
    // The marks belong to the colorations and move with them.
    for (int32_t target = 0; target < int32_t(order.size()); ++target)
        for (int32_t at = target; at < int32_t(set->GetColorationCount()); ++at)
            if (set->GetColorationAt(at) == order[size_t(target)]) {
                if (at != target)
                    set->MoveColoration(at, target);
                break;
            }
    Redraw();
}

// --- Edit lock -----------------------------------------------------------------------

void ColorationsViewContainerPane::ConvertOldColoration(NColoration& coloration)
{
    coloration.SetString("Name", NString(WithoutLastCharacter(NameOf(coloration)), NString::kEncodingUTF8));
    Unlock(coloration);
    coloration.SetCString("Location", DefaultLocation().c_str());
    coloration.SetCString("v80tov81", "Y");
}

// Answers whether the edit may go on, asking the user where needed. The caller must have pushed an
// undo step before; it is taken back here when the coloration remains locked.
bool ColorationsViewContainerPane::UnlockForEdit(NColoration& coloration)
{
    // A remote coloration is not unlocked here. If it is locked, the method skips the questions
    // and refuses the edit.
    bool mayUnlock = LocationOf(coloration) != NColoration::kLocationRemote;
    if (LocationOf(coloration) == NColoration::kLocationBinary) {
        switch (m_lockDialogs.oldFormat()) {
        case 0:
            // The recorded step stays with the coloration the copies were made of.
            DuplicateSelected();
            return false;
        case 1:
            ConvertOldColoration(coloration);
            Redraw();
            BroadcastQuietly(kLockChanged, nullptr);
            break;
        default:
            mayUnlock = false;
            break;
        }
    }
    if (IsLocked(coloration) && mayUnlock) {
        NString password;
        coloration.GetString("Password", password);
        NString typed;
        // Without a password a plain question is enough. Otherwise the dialog gets the password
        // along, and only its answer 1 lifts the lock.
        const bool unlocked = password.GetUtf8().empty() ? m_lockDialogs.noPassword()
                                                         : m_lockDialogs.unlock({password}, typed) == 1;
        if (unlocked) {
            Unlock(coloration);
            Redraw();
            BroadcastQuietly(kLockChanged, nullptr);
        }
    }
    if (IsLocked(coloration)) {
        DiscardUndoStep(&coloration);
        return false;
    }
    return true;
}

// One password is asked for once and given to every selected coloration that is still unlocked.
// Those already locked are skipped and keep their own password.
void ColorationsViewContainerPane::LockSelected()
{
    NColorations* set = Colorations();
    if (!set || !m_model)
        return;
    NString password;
    if (m_lockDialogs.lock(password) != 1)
        return;
    for (int32_t row = 0; row < int32_t(set->GetColorationCount()); ++row) {
        NColoration* coloration = set->GetColorationAt(row);
        if (!m_model->IsMarked(row, kSelected) || IsLocked(*coloration))
            continue;
        ColorationUndoRegistry::PushState(coloration, false);
        coloration->SetCString("LockEdit", "Y");
        coloration->SetString("Password", password);
    }
    Redraw();
    BroadcastQuietly(kLockChanged, nullptr);
}

// Works on the whole selection with a single question. If all selected colorations are old binary
// ones, the question is whether to copy or convert them; a mixed selection takes the password way
// below.
void ColorationsViewContainerPane::UnlockSelected()
{
    NColorations* set = Colorations();
    if (!set || !m_model)
        return;
    std::vector<NColoration*> selected;
    std::vector<NString> passwords;
    bool allOld = true, anyPassword = false;
    for (int32_t row = 0; row < int32_t(set->GetColorationCount()); ++row)
        if (m_model->IsMarked(row, kSelected)) {
            NColoration* coloration = set->GetColorationAt(row);
            selected.push_back(coloration);
            NString password;
            coloration->GetString("Password", password);
            anyPassword = anyPassword || !password.GetUtf8().empty();
            passwords.push_back(password);
            allOld = allOld && LocationOf(*coloration) == NColoration::kLocationBinary;
        }
    // This test must come before allOld is used, since allOld starts as true and would hold for an
    // empty selection.
    if (selected.empty())
        return;
    if (allOld) {
        switch (m_lockDialogs.oldFormat()) {
        case 1:
            for (NColoration* coloration : selected) {
                ColorationUndoRegistry::PushState(coloration, false);
                ConvertOldColoration(*coloration);
            }
            Redraw();
            BroadcastQuietly(kLockChanged, nullptr);
            break;
        case 0:
            DuplicateSelected();
            break;
        default:
            break;
        }
        return;
    }
    NString typed;
    // The dialog appears only if some selected coloration has a password. If none has, typed stays
    // empty and matches them all.
    if (anyPassword && m_lockDialogs.unlock(passwords, typed) != 1)
        return;
    for (NColoration* coloration : selected) {
        NString password;
        coloration->GetString("Password", password);
        // Byte for byte, case counting; a wrong one says nothing.
        if (!IsLocked(*coloration) || password.GetStdString() != typed.GetStdString())
            continue;
        ColorationUndoRegistry::PushState(coloration, false);
        Unlock(*coloration);
    }
    Redraw();
    BroadcastQuietly(kLockChanged, nullptr);
}

// --- Context menu --------------------------------------------------------------------

std::array<bool, ColorationsViewContainerPane::kMenuEntries>
ColorationsViewContainerPane::ContextEnabling() const
{
    std::array<bool, kMenuEntries> on{};
    NColorations* set = Colorations();
    int32_t selected = 0, locked = 0, unlocked = 0;
    NColoration* q = nullptr;
    for (int32_t row = 0; set && m_model && row < int32_t(set->GetColorationCount()); ++row)
        if (m_model->IsMarked(row, kSelected)) {
            // With several rows q ends up as the last of them. It is then used only to know that
            // something is selected, as the rules for a single coloration apply when multi is
            // false.
            q = set->GetColorationAt(row);
            ++selected;
            (IsLocked(*q) ? locked : unlocked)++;
        }
    const bool multi = selected > 1;
    const bool qLocked = q && IsLocked(*q);
    const int32_t location = q ? LocationOf(*q) : NColoration::kLocationEmbedded;
    const bool localFolder = (m_storageFolders & 1) != 0;
    const bool any = set && set->GetColorationCount() > 0;
    const NUndo<NColoration>* history = q ? HistoryOf(q) : nullptr;
    on[kMenuUndo] = q && !multi && history && history->CanUndo();
    on[kMenuRedo] = q && !multi && history && history->CanRedo();
    on[kMenuNew] = true;
    on[kMenuDuplicate] = q != nullptr;
    // With several rows one unlocked coloration is enough, because DeleteSelected passes over the
    // locked ones. The lock and store entries follow the same idea.
    on[kMenuDelete] = q && (multi ? unlocked > 0 : !qLocked);
    on[kMenuSort] = any;
    on[kMenuInformation] = !multi;
    on[kMenuHue] = q && !multi && !qLocked;
    on[kMenuLoad] = true;
    on[kMenuSaveSelection16] = on[kMenuSaveSelection8] = q != nullptr;
    on[kMenuSaveAll16] = on[kMenuSaveAll8] = any;
    on[kMenuLock] = q && (multi ? unlocked > 0 : !qLocked);
    // For a single row a remote coloration cannot be unlocked from the menu. With several rows the
    // locations are not looked at.
    on[kMenuUnlock] = q && (multi ? locked > 0 : qLocked && location != NColoration::kLocationRemote);
    on[kMenuStoreEmbedded] =
        q && (multi ? unlocked > 0 : !qLocked && location == NColoration::kLocationLocal);
    // Storing locally also needs bit 0 of the storage flags. For a single row the coloration must
    // still be embedded, while a mixed selection is sorted out in RunContextEntry.
    on[kMenuStoreLocally] =
        q && localFolder && (multi ? unlocked > 0 : !qLocked && location == NColoration::kLocationEmbedded);
    return on;
}

void ColorationsViewContainerPane::RunContextEntry(int32_t entry)
{
    NColorations* set = Colorations();
    if (!set || !m_model)
        return;
    NColoration* q = nullptr;
    for (int32_t row = 0; row < int32_t(set->GetColorationCount()); ++row)
        if (m_model->IsMarked(row, kSelected))
            q = set->GetColorationAt(row);
    // Menu entries take the way of the window's buttons through ListenToMessage. The address of
    // code is good only during that call.
    const auto listCommand = [this](int32_t code) { ListenToMessage(kListCommand, &code); };
    switch (entry) {
    case kMenuUndo:
    case kMenuRedo: {
        NUndo<NColoration>* history = q ? HistoryOf(q) : nullptr;
        // The history is asked again here, so the method does not depend on the menu having
        // disabled the entry.
        if (!history || !(entry == kMenuUndo ? history->CanUndo() : history->CanRedo()))
            return;
        const NColoration restored = entry == kMenuUndo ? history->Undo(*q) : history->Redo(*q);
        // The state is copied into the existing object. Its address stays the same, so m_current
        // and the pointers held by the set remain good.
        q->CopyFrom(restored);
        BroadcastQuietly(kUndone, nullptr);
        Redraw();
        return;
    }
    case kMenuNew:
        return listCommand(kNew);
    case kMenuDuplicate:
        return listCommand(kDuplicate);
    case kMenuDelete:
        return listCommand(kDelete);
    case kMenuSort:
        return listCommand(kSort);
    case kMenuInformation:
    case kMenuLoad:
    case kMenuSaveSelection16:
    case kMenuSaveSelection8:
    case kMenuSaveAll16:
    case kMenuSaveAll8: {
        static constexpr int32_t kCodes[] = {6, 0, 0, 0, 10, 11, 12, 13, 14};
        // The distance from the information entry is the index. Distances 4 to 8 give the codes 10
        // to 14, and shorter ones fall back to the first code, 6. Moving entries in the menu means
        // changing this table as well.
        return listCommand(kCodes[entry - kMenuInformation > 3 ? entry - kMenuInformation : 0]);
    }
    case kMenuHue: {
        int32_t code = 8;
        // Sent out to the window, not to ListenToMessage, because the hue is handled outside the
        // list.
        BroadcastQuietly(kListCommand, &code);
        return;
    }
    case kMenuLock:
        return LockSelected();
    case kMenuUnlock:
        return UnlockSelected();
    case kMenuStoreEmbedded:
    case kMenuStoreLocally: {
        const int32_t from =
            entry == kMenuStoreEmbedded ? NColoration::kLocationLocal : NColoration::kLocationEmbedded;
        const int32_t to =
            entry == kMenuStoreEmbedded ? NColoration::kLocationEmbedded : NColoration::kLocationLocal;
        for (int32_t row = 0; row < int32_t(set->GetColorationCount()); ++row) {
            NColoration* coloration = set->GetColorationAt(row);
            // The menu may offer this for a mixed selection, so each coloration is checked again.
            // Only unlocked ones that are at the starting place are moved, each with its own undo
            // step.
            if (!m_model->IsMarked(row, kSelected) || IsLocked(*coloration) ||
                LocationOf(*coloration) != from)
                continue;
            ColorationUndoRegistry::PushState(coloration, false);
            coloration->SetCString("Location", NColoration::LocationName(to).c_str());
        }
        Redraw();
        BroadcastQuietly(kLockChanged, nullptr);
        return;
    }
    default:
        // Numbers from kMenuFirstServerAction on are positions in m_menuActions, which was filled
        // when the menu was opened. A number past its end is ignored.
        if (entry >= kMenuFirstServerAction &&
            size_t(entry - kMenuFirstServerAction) < m_menuActions.size()) {
            RunServerActionOnSelection(m_menuActions[size_t(entry - kMenuFirstServerAction)]);
            Redraw();
            BroadcastQuietly(kLockChanged, nullptr);
        }
        return;
    }
}

// Builds the menu, shows it and runs the choice. An editor still open is closed first, as a menu
// command may change or remove its row.
void ColorationsViewContainerPane::BroadcastCellContext(ViewCellRecord& record)
{
    CloseEditorOn();
    if (!m_layout || !m_model)
        return;
    // A click on an unselected row makes it the only selection. On a row that is already selected
    // the whole selection stays, so the menu can act on all of it.
    if (ColorationAt(record.cell) && !m_model->IsMarked(record.cell, kSelected)) {
        m_model->Unmark(CContainerMarked::kAllEntries, kSelected);
        m_model->Mark(record.cell, kSelected);
        m_anchor = record.cell;
        NotifyRowSelected(record.cell);
        Redraw();
    }
    wxDialog* dialog = sADMItem.GetDialog(m_item);
    StdContextualPopup popup(dialog);
    static constexpr int32_t kStrings[kMenuEntries] = {17154, 17155, 0, 16020, 16021, 16022, 0,     16023,
                                                       0,     16024, 0, 16025, 0,     16026, 16027, 16036,
                                                       16028, 16037, 0, 16172, 16173, 0,     16230, 16231};
    static constexpr const char* kKeys[kMenuEntries] = {"Z", "Z", nullptr, "N", "D", "Del"};
    static constexpr int32_t kKeyFlags[kMenuEntries] = {0x40, 0x60, 0, 0x40, 0x40, 0};
    // The loop index is both the place in the menu and the entry's number, and separators use up a
    // number too. The tables and the kMenu constants must therefore keep the same order.
    for (int32_t entry = 0; entry < kMenuEntries; ++entry) {
        if (kStrings[entry] == 0)
            popup.InsertSeparator(entry);
        else
            popup.InsertEntryFromString(
                kStrings[entry], entry,
                entry < 6 ? kKeys[entry] : (entry == kMenuInformation ? "I" : nullptr),
                entry < 6 ? kKeyFlags[entry] : (entry == kMenuInformation ? 0x40 : 0));
    }
    const std::array<bool, kMenuEntries> on = ContextEnabling();
    for (int32_t entry = 0; entry < kMenuEntries; ++entry)
        if (kStrings[entry] != 0) {
            if (on[size_t(entry)])
                popup.EnableEntry(entry);
            else
                popup.DisableEntry(entry);
        }
    // The server actions, only for a coloration to send.
    m_menuActions.clear();
    if (LastSelected() != -1) {
        const std::vector<std::pair<int32_t, std::string>> actions = MenuServerActions();
        if (!actions.empty())
            popup.InsertSeparator(kMenuEntries);
        for (const auto& [index, name] : actions) {
            // Server entries are numbered without gaps while m_menuActions keeps each one's index
            // in the full list. If actions 0 and 2 are listed, the second entry leads to index 2.
            const int32_t entry = kMenuFirstServerAction + int32_t(m_menuActions.size());
            popup.InsertEntry(name.c_str(), entry, nullptr, 0);
            popup.EnableEntry(entry);
            m_menuActions.push_back(index);
        }
    }
    const int32_t chosen = m_menuShower(popup, record.contextH, record.contextV);
    popup.DestroyMenu();
    // Nothing chosen gives -1 and ends here. Fixed entries are also checked against their
    // enabling, and the range test must come first so that on is not read past its end.
    if (chosen >= 0 && (chosen >= kMenuFirstServerAction || (chosen < kMenuEntries && on[size_t(chosen)])))
        RunContextEntry(chosen);
}

// --- Saving --------------------------------------------------------------------------

int32_t ColorationsViewContainerPane::SaveColorations(int32_t command)
{
    NColorations* set = Colorations();
    if (!set || !m_model || command < 11 || command > 14)
        return -1;
    const bool all = command >= 13;
    const int flags = command == 11 || command == 13 ? 16 : 8;
    std::vector<NColoration*> selected;
    for (int32_t row = 0; row < int32_t(set->GetColorationCount()); ++row)
        if (m_model->IsMarked(row, kSelected))
            selected.push_back(set->GetColorationAt(row));
    NString setName;
    std::string name = set->GetString("Name", setName) ? setName.GetUtf8() : std::string();
    // For a set named "Autumn" with only "Red" selected the suggestion is "Autumn_Red". Some but
    // not all rows add the word for a part, and a selection of every row leaves the set's name
    // alone.
    if (!all && selected.size() == 1)
        name += "_" + NameOf(*selected.front());
    else if (!all && selected.size() != set->GetColorationCount())
        name += "_" + GetPluginString(sADMItem.GetPluginRef(m_item), kPartWord, 64);
    // The suggestion comes from names anyone may have typed: no reserved character in it.
    // A '/' would make a folder of the path: it goes first, the path class then replaces
    // the other reserved characters.
    std::replace(name.begin(), name.end(), '/', '_');
    NPath suggested(NString(name, NString::kEncodingUTF8));
    suggested.HasValidFileName();
    const int32_t format = ColorationsPrefs::ReadInt(ColorationsKeys::kSaveFormat, 1);
    const std::string extension = format == 0 ? "xcl" : "xcm";
    std::string path = suggested.GetStdString();
    // A nonzero answer ends the save without an alert, as no file was chosen.
    if (const int16_t chosen = m_saveChooser(path, extension))
        return chosen;
    NPath target(NString(path, NString::kEncodingUTF8));
    target.SetExtension(NString(extension));
    int32_t result = -1;
    if (format != 0) {
        if (all) {
            result = set->SaveFile(target, NColorations::kSaveAll, flags);
        } else {
            // The selection is saved from a temporary set of copies. Lock and location are changed
            // on these, so the colorations in the list stay as they are.
            NColorations copies(set->GetSpace());
            copies.SetString("Name", setName);
            // The working profiles go along, so the saved colorations keep the profiles that they
            // were made against.
            for (const std::unique_ptr<NProfile>& profile : set->GetWorkingProfiles())
                if (profile)
                    copies.SetWorkingProfile(*profile);
            for (NColoration* coloration : selected) {
                auto copy = std::make_unique<NColoration>(*coloration);
                Unlock(*copy);
                copy->SetCString("Location", NColoration::LocationName(NColoration::kLocationLocal).c_str());
                copies.AddColoration(copy.release(), false);
            }
            result = copies.SaveFile(target, NColorations::kSaveAll, flags);
        }
    }
    if (result != 0)
        ShowErrorAlertResourceNumber(sADMItem.GetPluginRef(m_item), kExportFailedText, result,
                                     sADMItem.GetDialog(m_item));
    return result;
}

// --- Colorations from outside ---------------------------------------------------------

void ColorationsViewContainerPane::TakeIncomingColorations(NColorations& incoming)
{
    if (ForcedSettings())
        if (const NColorationSettings* held = m_plugin->Run().settings->GetHeldColoration())
            for (auto it = incoming.ColorationsBegin(); it != incoming.ColorationsEnd(); ++it)
                ApplySettingsToColoration(*held, **it);
    TakeIncomingProfiles(incoming, IsAutoInstallProfiles());
    // The coloration profile dialog resolves a coloration's profile or ink set; headless
    // runs have it answered by the host's dialog hook.
    SPPlugin* ref = sADMItem.GetPluginRef(m_item);
    ColorationsProfileCheckDialogs asking(ref, sADMItem.GetDialog(m_item));
    // Dialogs set from outside take precedence over the ones that ask the user. The local object
    // must outlive the four checks below, as dialogs may refer to it.
    ColorationCheckDialogs& dialogs = m_checkDialogs ? *m_checkDialogs : asking;
    const ColorationsRunState* run = m_plugin ? &m_plugin->Run() : nullptr;
    CheckWorkingProfiles(
        incoming, NString(run ? run->rgbWorkingProfile : std::string(), NString::kEncodingUTF8),
        NString(run ? run->cmykWorkingProfile : std::string(), NString::kEncodingUTF8), dialogs);
    CheckColorationProfiles(incoming, dialogs);
    CheckInkSettings(incoming, dialogs);
    CheckChannelProfiles(incoming, dialogs);
}

// Returns 0 also when the user cancels or the file is of no known kind, so 0 does not prove that
// rows were added. A read error is shown and returned.
int32_t ColorationsViewContainerPane::LoadColorations()
{
    NColorations* set = CloseEditorOn();
    if (!set)
        return 0;
    std::string path;
    if (m_loadChooser(path) != 0 || ColorationsFileKindOf(path) == ColorationsFileKind::kNone)
        return 0;
    // The file is read into a set of its own, so a failure leaves the list untouched.
    NColorations loaded(set->GetSpace());
    for (const std::unique_ptr<NProfile>& profile : set->GetWorkingProfiles())
        if (profile)
            loaded.SetWorkingProfile(*profile);
    if (const int32_t result = ReadColorationsFileForLoad(path, loaded, m_missingFileQuestion)) {
        ShowErrorAlertResourceNumber(sADMItem.GetPluginRef(m_item), kImportFailedText, result,
                                     sADMItem.GetDialog(m_item));
        return result;
    }
    // The default settings' profile is what the loaded colorations are adapted to.
    NColorationSettings fallback;
    NColorationSettings* held = &fallback;
    if (m_plugin && m_plugin->Run().settings)
        held = m_plugin->Run().settings->GetHeldColoration();
    NString profileName;
    held->GetProfile().GetProfileName(profileName);
    const int32_t space = held->GetProfile().GetSpace();
    if (m_plugin)
        m_plugin->AdaptColorationsToDocument(loaded, space, profileName.GetUtf8());
    TakeIncomingColorations(loaded);
    NString composites;
    const bool useComposites = set->GetString("UseCompositeChannels", composites) &&
                               !composites.GetUtf8().empty() &&
                               (composites.GetUtf8()[0] == 'Y' || composites.GetUtf8()[0] == 'y');
    const std::string background = m_names.background.GetUtf8();
    const int32_t before = int32_t(set->GetColorationCount());
    // The callable captures local variables by reference and may be used only during this call. It
    // fits a copy's channels to the document, and without a plugin it does nothing.
    AppendLoadedColorations(*set, loaded, DefaultLocation(), useComposites,
                            [this, space, &profileName, &background](NColoration& copy, bool composite) {
                                if (!m_plugin)
                                    return;
                                const ColorationsRunState& run = m_plugin->Run();
                                ApplyDocumentChannels(copy, run.selection, run.channels, background,
                                                      composite, int16_t(space), profileName.GetUtf8(),
                                                      ColorationsProcessSettings::Module().GetColorEngine());
                            });
    const int32_t after = int32_t(set->GetColorationCount());
    // Only the last of the loaded colorations is selected: three added to a list of four select
    // row 6.
    if (after > before)
        ShowAddedRows(after - 1, after - 1);
    return 0;
}

// --- Colour library -------------------------------------------------------------------

void ColorationsViewContainerPane::RunLibraryCommand(int32_t code)
{
    NColorations* set = Colorations();
    if (!LibraryOpen() || !set || !m_model)
        return;
    SPPlugin* ref = sADMItem.GetPluginRef(m_item);
    wxDialog* window = sADMItem.GetDialog(m_item);
    if (code == 0 || code == 1) {
        NColoration* current = m_current;
        if (!current || !m_library.synchronise || !m_library.review)
            return;
        // The library works on a copy, so an error leaves the current coloration as it was and no
        // undo step has to be taken back.
        NColoration copy(*current);
        uint32_t notFound = 0;
        if (const int32_t result = m_library.synchronise(code, copy, notFound)) {
            ShowErrorAlertResourceNumber(ref, kLibrarySyncFailedText, result, window);
            return;
        }
        // The review receives the current coloration itself and may change it. This backup
        // restores it unless the answer is 1.
        const NColoration backup(*current);
        ColorationUndoRegistry::PushState(current, false);
        NColoration backupCopy(backup);
        if (m_library.review(code, backupCopy, copy, *current, notFound) == 1) {
            ClearColorationRedo(current);
        } else {
            DiscardUndoStep(current);
            current->CopyFrom(backup);
        }
        // Sent after acceptance and after refusal, so listeners also drop what they showed during
        // the review. The parameter is a coloration, which ListenToMessage tells apart from an
        // edited cell by its address.
        BroadcastQuietly(kEdited, current);
        return;
    }
    if (code == 3 && m_library.fromLibrary) {
        const int32_t before = int32_t(set->GetColorationCount());
        if (const int32_t result = m_library.fromLibrary(*set)) {
            ShowErrorAlertResourceNumber(ref, kLibrarySyncFailedText, result, window);
            return;
        }
        const int32_t after = int32_t(set->GetColorationCount());
        if (after > before)
            ShowAddedRows(after - 1, after - 1);
    }
}

// --- Server actions -------------------------------------------------------------------

std::vector<std::pair<int32_t, std::string>> ColorationsViewContainerPane::MenuServerActions()
{
    // Automatic actions are left out, yet each pair keeps the index in the full list, because
    // RunServerActionOnSelection looks the action up by it.
    std::vector<std::pair<int32_t, std::string>> listed;
    const CServerActions* actions = CStServerActions::List();
    for (int32_t j = 0; actions && j < actions->Count(); ++j) {
        std::string name;
        bool automatic = false;
        if (actions->GetAt(j, &name, nullptr, nullptr, nullptr, nullptr, &automatic) && !automatic)
            listed.emplace_back(j, name);
    }
    return listed;
}

// Takes the first answer for the given coloration and removes it from the answers. Calling this
// for a group in the order it was sent matches answers and colorations by position; if the answers
// run out, the remaining colorations stay unchanged.
void ColorationsViewContainerPane::TakeServerAnswer(NColoration& coloration, NColorations& answered)
{
    if (answered.GetColorationCount() == 0) {
        DiscardUndoStep(&coloration);
        return;
    }
    NColoration* first = answered.GetColorationAt(0);
    if (first->IsEqual(coloration)) {
        // The server sent back the same coloration, so the step pushed before sending is not
        // needed.
        DiscardUndoStep(&coloration);
    } else {
        coloration.CopyFrom(*first);
        // A local coloration of the same name would be written over the answer's file.
        NColorations* set = Colorations();
        NString name;
        coloration.GetString("Name", name);
        for (int32_t row = 0; set && row < int32_t(set->GetColorationCount()); ++row) {
            NColoration* other = set->GetColorationAt(row);
            NString otherName;
            if (other == &coloration || LocationOf(*other) != NColoration::kLocationLocal ||
                !other->GetString("Name", otherName) ||
                otherName.CompareNoCase(name.GetUtf8(), NString::kEncodingUTF8) != 0)
                continue;
            // The other local coloration gives way and gets a free name, while the answer keeps
            // its own. Names are compared without regard to case.
            other->SetString("Name", FreeColorationName(*set, otherName));
        }
        // The coloration's undo history ends here: after a changed answer, undo cannot bring back
        // the state before it.
        ColorationUndoRegistry::Forget(&coloration);
    }
    // After this first must not be used any more. Removing it puts the answer for the next
    // coloration in front.
    answered.RemoveColorationAt(0);
}

// An action that accepts several colorations gets the whole selection in one call; otherwise it is
// run once for each. In the second case an error concerns one coloration and the next is still
// sent.
void ColorationsViewContainerPane::RunServerActionOnSelection(int32_t action)
{
    NColorations* set = Colorations();
    const CServerActions* actions = CStServerActions::List();
    if (!set || !m_model || !actions)
        return;
    bool multiple = false;
    if (!actions->GetAt(action, nullptr, nullptr, nullptr, nullptr, &multiple, nullptr))
        return;
    // The pointers are collected before anything is sent. They stay usable throughout, because
    // answers are copied into the existing colorations.
    std::vector<NColoration*> selected;
    for (int32_t row : SelectedRows(m_model))
        if (NColoration* coloration = ColorationAt(row))
            selected.push_back(coloration);
    if (selected.empty())
        return;
    wxDialog* window = sADMItem.GetDialog(m_item);
    NColorations answered(set->GetSpace());
    for (const std::unique_ptr<NProfile>& profile : set->GetWorkingProfiles())
        if (profile)
            answered.SetWorkingProfile(*profile);
    const auto send = [&](const std::vector<NColoration*>& group, const std::string& label) {
        // The same set serves every call, first as what is sent and then as the answer, so the
        // leftovers of the call before have to go.
        answered.ClearColorations();
        for (NColoration* coloration : group) {
            ColorationUndoRegistry::PushState(coloration, false);
            answered.AddColoration(coloration, true);
        }
        NString message;
        const int16_t result = m_serverAction(action, answered, message);
        const std::string text = message.GetUtf8();
        if (result != 0) {
            // For the coloration "Red", the message "No reply" and the result 5 this reads "No
            // reply Red Err: 5". Without a message and a label only "Err: 5" remains.
            std::string alert = text.empty() ? std::string() : text + " ";
            alert += label.empty() ? "Err: " : label + " Err: ";
            alert += std::to_string(result);
            sADMBasic.ErrorAlert(alert.c_str(), window);
            for (NColoration* coloration : group)
                DiscardUndoStep(coloration);
            return;
        }
        if (!text.empty())
            ShowColorationsMessage(label.empty() ? text : label + ": " + text, window);
        // A server's answers pass through the same settings and profile checks as a loaded file,
        // before they are compared with the colorations that were sent.
        TakeIncomingColorations(answered);
        for (NColoration* coloration : group)
            TakeServerAnswer(*coloration, answered);
    };
    if (multiple) {
        send(selected, std::string());
    } else {
        for (NColoration* coloration : selected)
            send({coloration}, NameOf(*coloration));
    }
}
