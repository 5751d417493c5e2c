/*
 * Runs the separation list: adds, copies, reorders, loads, saves and generates items, and tells
 * the rest of the editor through quiet broadcasts. Commands and picked colours arrive in
 * ListenToMessage, keys in ObeyCommand and drops in ReceiveDrop. Commands that add, load or
 * regenerate items hold an UndoStep, which drops its saved state unless it is committed. Other
 * panes may keep pointers to items, so kSepItemDeleting goes out before an item is freed. After a
 * structural change the marks, the anchor, the current item and the scroll bars are brought back
 * in line with the rows.
 */
#include "plugins/kalidor/SeparationViewListPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/DragRegistry.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/CSeparationMarked.h"
#include "framework/separation/SeparationStream.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/AutomaticSeparationParams.h"
#include "plugins/kalidor/ChannelChangeColor.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/MaskedHistogramRun.h"
#include "plugins/kalidor/SepItemValues.h"
#include "plugins/kalidor/SeparationAutomaticDialog.h"
#include "plugins/kalidor/SeparationContrastDialog.h"
#include "plugins/kalidor/SeparationNames.h"
#include "plugins/kalidor/SeparationUndoStep.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <wx/control.h>
#include <wx/dialog.h>

namespace {

using Msg = KalidorMessages;
using UndoStep = SeparationUndoStep<CSeparationMarked>;

constexpr int32_t kSel = CContainerMarked::kSelected;
// Other bits are masked off so that tests for an exact combination, such as modifiers == kCtrl,
// are not upset by them.
constexpr int32_t kModifierMask = 0x20 | 0x40 | 0x80;

constexpr int32_t kDeleteQuestion = 16004;
constexpr char kFileType[] = "spt";

// The name without path separators or NUL, so a stored name can only suggest a file name.
std::string FileNameOf(const std::string& name)
{
    std::string out;
    // A separation named "a/b" suggests the file name "a_b".
    for (char c : name)
        out.push_back(c == '/' || c == '\\' || c == '\0' ? '_' : c);
    return out;
}

std::string WithoutMark(std::string path)
{
    // These three bytes are the UTF-8 byte order mark; left in place they would be taken as part
    // of the file name.
    if (path.rfind("\xEF\xBB\xBF", 0) == 0)
        path.erase(0, 3);
    return path;
}

FileDialogFilter SeparationFileFilter()
{
    FileDialogFilter filter{};
    std::strcpy(filter.description, "Separaciones (*.spt)");
    std::strcpy(filter.extension, kFileType);
    return filter;
}

int16_t RunSeparationFileDialog(wxWindow* owner, std::string& path, bool save)
{
    const FileDialogFilter filter = SeparationFileFilter();
    return save ? RunSaveFileDialog(owner, nullptr, path, &filter, 1, 1, nullptr)
                : RunOpenFileDialog(owner, nullptr, path, &filter, 1, 1, nullptr);
}

// Shared by all lists in the process; null selects RunSeparationFileDialog.
SeparationViewListPane::FileChooser sFileChooser = nullptr;

} // namespace

// The automatic separator exists from the start, with no histogram run and a size of zero until
// SetDocument replaces it, so m_auto can be used without a null test. GetSeparation reads m_data
// while the fields are being initialised, so m_data has to be declared before m_auto.
SeparationViewListPane::SeparationViewListPane(wxControl* item, CMemoryController* controller,
                                               CSeparationMarked* data, CLayout* layout,
                                               CLayoutFillData* fill, const Texts& texts,
                                               std::vector<std::string> channelNames, int32_t skipIndex,
                                               int32_t pictureBase)
    : SeparationEditorListPane(item, controller, data, layout, fill, ListMenu::Separation,
                               {Msg::kSepScrollFirst, Msg::kSepCurrentItem, Msg::kSepEditRequest,
                                Msg::kSepCellEdited, Msg::kSepItemChecked, Msg::kSepItemUnchecked},
                               pictureBase),
      m_data(data), m_texts(texts), m_channelNames(std::move(channelNames)), m_skipIndex(skipIndex),
      m_auto(std::make_unique<AutoSeparator>(GetSeparation(), nullptr, THistogramHSLB{}, 0.0, 0.0,
                                             texts.autoNames))
{
}

void SeparationViewListPane::SetDocument(const DocumentAnalysis& document,
                                         std::unique_ptr<MaskedHistogramRun> run)
{
    // Copied before the separator is replaced, so the options chosen earlier carry over to the new
    // document.
    const AutoSeparationOptions options = m_auto->Options();
    auto separator = std::make_unique<AutoSeparator>(GetSeparation(), run.get(), document.histograms,
                                                     document.width, document.height, m_texts.autoNames);
    separator->Options() = options;
    // The new separator knows nothing of a source set earlier, so it is handed over again from
    // m_indexedSource.
    separator->SetIndexedColorSource(m_indexedSource);
    // The separator was given a plain pointer to the run. Replacing the old separator before the
    // old run means the old one is gone by the time its run is freed.
    m_auto = std::move(separator);
    m_run = std::move(run);
    m_palette = document.palette;
}

void SeparationViewListPane::SetIndexedColorSource(CColorIndexed* source)
{
    m_indexedSource = source;
    m_auto->SetIndexedColorSource(source);
}

SeparationViewListPane::~SeparationViewListPane() = default;

CSeparation* SeparationViewListPane::GetSeparation() const
{
    // The cast is not checked: the marked data has to be built round a CSeparation.
    return m_data ? static_cast<CSeparation*>(m_data->GetContainer()) : nullptr;
}

CSeparationItem* SeparationViewListPane::ItemAt(int32_t row) const
{
    // A negative row gives null, so the -1 that FirstMarked returns when nothing is marked can be
    // passed straight in.
    CSeparation* separation = GetSeparation();
    return separation && row >= 0 ? separation->GetSepItem(row) : nullptr;
}

int32_t SeparationViewListPane::Init()
{
    const int32_t result = ViewContainerCheckPaneDD::Init();
    // Listeners start from a known state: no current item.
    Quietly(Msg::kSepCurrentItem, nullptr);
    return result;
}

// --- notifications ------------------------------------------------------------------

void SeparationViewListPane::NotifySelection()
{
    // There is a current item only when exactly one row is selected. The second message carries 0
    // or -1, not the row in this list: with row 5 alone selected the listeners get item 5 and then
    // 0, with rows 2 and 5 they get null and then -1.
    CSeparationItem* item = nullptr;
    int32_t row = -1;
    if (m_data && m_data->CountMarked(kSel) == 1) {
        item = ItemAt(m_data->FirstMarked(kSel));
        row = item ? 0 : -1;
    }
    Quietly(Msg::kSepCurrentItem, item);
    Quietly(Msg::kFilterSelectRow, &row);
}

void SeparationViewListPane::BroadcastCellMoved(int32_t cell)
{
    if (ItemAt(cell))
        Quietly(Msg::kSepChanged, GetSeparation());
}

void SeparationViewListPane::BroadcastChecked(int32_t row)
{
    if (CSeparationItem* item = ItemAt(row)) {
        // The item is changed before the broadcast, so listeners that look at it already see the
        // new state.
        item->SetEnabled(true);
        Quietly(Msg::kSepItemChecked, item);
    }
}

void SeparationViewListPane::BroadcastUnchecked(int32_t row)
{
    if (CSeparationItem* item = ItemAt(row)) {
        item->SetEnabled(false);
        Quietly(Msg::kSepItemUnchecked, item);
    }
}

void SeparationViewListPane::CheckRow(int32_t row)
{
    if (ItemAt(row))
        BroadcastChecked(row);
}

void SeparationViewListPane::UncheckRow(int32_t row)
{
    if (ItemAt(row))
        BroadcastUnchecked(row);
}

void SeparationViewListPane::CloseEditor()
{
    if (!m_editOutstanding)
        return;
    Quietly(Msg::kSepCloseEditor, nullptr);
    // The name editor commits what it holds; the list hears its answer and applies it
    // before the command runs.
    BroadcastMessage(GetMessages().endEdit, nullptr);
}

// --- in-place editing ---------------------------------------------------------------

void SeparationViewListPane::OpenNameEditor(int32_t row, bool outstanding)
{
    // The field is looked up before anything is closed, so a bad row leaves an edit in progress
    // untouched.
    ViewCellRecord record;
    // The row's first text field is its name.
    if (!ItemAt(row) || !EditNextField(-1, row, 0, record))
        return;
    // A name being typed elsewhere is applied, not lost.
    CloseEditor();
    BroadcastItemEdit(record);
    // With the flag cleared, a later CloseEditor returns at once and does not ask this edit to
    // finish.
    if (!outstanding)
        m_editOutstanding = false;
}

void SeparationViewListPane::BroadcastItemEdit(ViewCellRecord& record)
{
    CSeparationItem* item = ItemAt(record.cell);
    if (!item)
        return;
    // The clicked field decides what editing means: a colour opens the chooser, a name goes to the
    // base class for the in-place editor, and any other field is ignored.
    if (std::strcmp(record.element.dataName, "ColorBase") == 0)
        ChangeItemColor(item, record.modifiers);
    else if (std::strcmp(record.element.dataName, "Name") == 0)
        ViewContainerCheckPaneDD::BroadcastItemEdit(record);
}

void SeparationViewListPane::ChangeItemColor(CSeparationItem* item, int32_t modifiers)
{
    // Pushed before the chooser runs, so the saved state holds the old colour. When the chooser
    // returns anything but 0, the early return lets the step's destructor drop that state, and the
    // redo history is left for Commit to clear.
    UndoStep step(m_data, false);
    // The colour change announces the item (StageMessages::kInvalidateAlso) to this list,
    // which redraws and passes it on to the editor.
    ChannelChangeColor change(GetSeparation(), item);
    change.AddListener(this);
    if (change.ChooseColor(sADMItem.GetPluginRef(m_item), modifiers) != 0)
        return;
    step.Commit();
    Redraw();
}

void SeparationViewListPane::BroadcastCellChanged(ViewCellRecord& record)
{
    CSeparationItem* item = ItemAt(record.cell);
    if (!item)
        return;
    if (std::strcmp(record.element.dataName, "ColorBase") == 0) {
        Quietly(Msg::kSepItemColor, item);
    } else if (std::strcmp(record.element.dataName, "Name") == 0) {
        item->SetName(EditedText(record));
        Redraw();
    }
}

// --- undo ---------------------------------------------------------------------------

int16_t SeparationViewListPane::Undo()
{
    return AnnounceHistoryStep(ViewContainerCheckPaneDD::Undo());
}

int16_t SeparationViewListPane::Redo()
{
    return AnnounceHistoryStep(ViewContainerCheckPaneDD::Redo());
}

int16_t SeparationViewListPane::AnnounceHistoryStep(int16_t result)
{
    // A failed step has beeped already and changes nothing.
    if (result == 0) {
        // After an undo or redo the first selected row is sent as the current item, even when
        // several are selected; with none selected, ItemAt(-1) gives null. Listeners get the item
        // before they hear that the separation changed.
        Quietly(Msg::kSepCurrentItem, ItemAt(m_data->FirstMarked(kSel)));
        Quietly(Msg::kSepUndone, nullptr);
        Quietly(Msg::kSepChanged, GetSeparation());
    }
    return result;
}

// --- commands -----------------------------------------------------------------------

bool SeparationViewListPane::IsCommandEnabled(int32_t command) const
{
    const CSeparation* separation = GetSeparation();
    if (!separation)
        return false;
    const int32_t count = separation->GetCount();
    const bool selection = m_data->CountMarked(kSel) > 0;
    // Only the commands that add a single item or copies are tied to the limit.
    const bool room = count < CSeparation::kMaxItems;
    switch (command) {
    case kNew:
        return room;
    case kDuplicate:
        return selection && room;
    case kDelete:
    case kToStart:
    case kUp:
    case kDown:
    case kToEnd:
        return selection;
    case kUndo:
        return separation->CanUndo();
    case kRedo:
        return separation->CanRedo();
    case kSave:
        return count > 0;
    // Commands not listed above, such as loading, automatic separation and rebuilding, need a
    // separation but no items in it.
    default:
        return true;
    }
}

void SeparationViewListPane::RunCommand(int32_t command)
{
    // IsCommandEnabled is not asked here, so the handlers test their own limits, as AppendNewItem
    // does with the item count.
    if (!GetSeparation())
        return;
    switch (command) {
    case kNew:
        NewItem();
        break;
    case kDuplicate:
        Duplicate();
        break;
    case kDelete:
        Delete();
        break;
    case kUndo:
        // Undo and Redo do not close the editor themselves. Doing it first applies a name still
        // being typed before the history moves, not to the list that comes after.
        CloseEditor();
        Undo();
        break;
    case kRedo:
        CloseEditor();
        Redo();
        break;
    case kToStart:
    case kUp:
    case kDown:
    case kToEnd:
        Move(command);
        break;
    case kLoad:
        Load();
        break;
    case kSave:
        Save();
        break;
    case kAutoSeparate:
        AutoSeparate();
        break;
    case kRebuild:
        Rebuild();
        break;
    default:
        break;
    }
}

bool SeparationViewListPane::NameTaken(std::string_view name) const
{
    const CSeparation* separation = GetSeparation();
    for (int32_t i = 0; i < separation->GetCount(); ++i)
        if (const CSeparationItem* item = separation->GetSepItem(i); item && item->Name() == name)
            return true;
    return false;
}

CSeparationItem* SeparationViewListPane::AppendNewItem()
{
    CSeparation* separation = GetSeparation();
    if (separation->GetCount() >= CSeparation::kMaxItems)
        return nullptr;
    CSeparationItem* item = separation->AddItem(nullptr);
    // The count already includes the new item, so the fourth item's name ends in "-4".
    if (item)
        item->SetName((m_texts.newName + "-" + std::to_string(separation->GetCount())).c_str());
    return item;
}

void SeparationViewListPane::ShowAddedItem(CSeparationItem* item)
{
    // Relies on the item having just been appended: the last row is marked, whichever item is
    // passed in.
    const int32_t last = GetSeparation()->GetCount() - 1;
    m_data->Unmark(CContainerMarked::kAllEntries, kSel);
    m_data->Mark(last, kSel);
    m_anchor = last;
    NotifySelection();
    if (!item->IsEnabled())
        CheckRow(last);
    Quietly(Msg::kSepItemAdded, item);
    // The scroll range has to take in the new row before the list can scroll to it.
    UpdateScrollBars();
    MakeCellVisible(last);
    Redraw();
}

void SeparationViewListPane::NewItem()
{
    // Closed before the state is pushed, so a name just typed belongs to the saved state and
    // survives an undo of this command. The other commands that close the editor first keep the
    // same order.
    CloseEditor();
    UndoStep step(m_data, true);
    CSeparationItem* item = AppendNewItem();
    if (!item)
        return;
    step.Commit();
    ShowAddedItem(item);
}

void SeparationViewListPane::Duplicate()
{
    CloseEditor();
    CSeparation* separation = GetSeparation();
    UndoStep step(m_data, false);
    // The selected items are collected first because the loop below adds rows and changes marks,
    // which would disturb a walk over the marked rows.
    std::vector<CSeparationItem*> sources;
    for (int32_t r = m_data->FirstMarked(kSel); r != -1; r = m_data->NextMarked(r, kSel))
        sources.push_back(ItemAt(r));
    CSeparationItem* lastCopy = nullptr;
    for (CSeparationItem* source : sources) {
        // Reaching the limit ends the loop but keeps the copies already made: with three items
        // selected and room for two, two copies are added and the step is committed.
        if (!source || separation->GetCount() >= CSeparation::kMaxItems)
            break;
        // The name is chosen before the copy joins the list, so NameTaken does not find the copy
        // itself. Names given to earlier copies in this loop do count as taken.
        const std::string name = MakeDuplicateName(source->Name(), m_texts.copyWord,
                                                   [this](std::string_view n) { return NameTaken(n); });
        CSeparationItem* copy = separation->AddItem(source);
        if (!copy)
            break;
        m_data->Unmark(separation->GetCount() - 1, kSel);
        copy->SetName(name.c_str());
        lastCopy = copy;
    }
    if (!lastCopy)
        return;
    step.Commit();
    ShowAddedItem(lastCopy);
}

void SeparationViewListPane::Delete()
{
    CSeparation* separation = GetSeparation();
    DeleteSelected(kDeleteQuestion, [this, separation](int32_t row) {
        if (CSeparationItem* item = ItemAt(row)) {
            // Listeners let go of the item while it is still valid. RemoveItem only takes it out
            // of the separation, so the delete that follows is what frees it.
            Quietly(Msg::kSepItemDeleting, item);
            separation->RemoveItem(item);
            delete item;
        }
    });
}

void SeparationViewListPane::Move(int32_t command)
{
    // Indexed by the command's distance from kToStart, so the four command codes must stay
    // consecutive and in this order.
    static constexpr RowMove kMoves[] = {RowMove::ToStart, RowMove::Up, RowMove::Down, RowMove::ToEnd};
    MoveSelected(kMoves[command - kToStart]);
}

int16_t SeparationViewListPane::LoadFile(const std::string& path)
{
    CSeparation* separation = GetSeparation();
    UndoStep step(m_data, false);
    // A file that cannot be read must leave the list as it was: read into a copy first and
    // take its items only when the whole file was good (a reader stopped by a bad record
    // keeps the records before it). The items are taken as read, not copied: a copy would
    // start the indexed-colour filters' levels curves afresh.
    CSeparation loaded(m_controller);
    loaded.CopyFrom(*separation);
    int16_t result = loaded.LoadFromFile(path.c_str(), m_channelNames, m_skipIndex);
    // Both the reading and the taking must return 0. Any other result leaves through the return
    // below, where the step's destructor drops the pushed state.
    if (result == 0)
        result = separation->TakeItemsFrom(loaded);
    if (result != 0)
        return result;
    step.Commit();
    SetModel(m_data);
    Quietly(Msg::kSepChanged, separation);
    // The old anchor and marks refer to rows of the previous list, so the loaded one starts with
    // nothing selected and listeners are told there is no current item.
    m_anchor = -1;
    m_data->Unmark(CContainerMarked::kAllEntries, kSel);
    NotifySelection();
    ScrollToCell(0);
    UpdateScrollBars();
    Redraw();
    return 0;
}

void SeparationViewListPane::SetFileChooser(FileChooser chooser)
{
    sFileChooser = chooser;
}

void SeparationViewListPane::Load()
{
    CloseEditor();
    std::string path;
    // Any result but 0 from the chooser ends the command without a message; only a failed load is
    // reported.
    if ((sFileChooser ? sFileChooser : &RunSeparationFileDialog)(sADMItem.GetDialog(m_item), path, false) !=
        0)
        return;
    // A failed load leaves the list and its history as they were, and says so.
    const std::string file = WithoutMark(path);
    const int16_t result = LoadFile(file);
    if (result != 0)
        ShowErrorAlert(LoadFailureText(file, result).c_str(), sADMItem.GetDialog(m_item));
}

std::string SeparationViewListPane::LoadFailureText(const std::string& path, int16_t result)
{
    std::string reason;
    switch (result) {
    case -1:
        reason = "no se puede leer el archivo";
        break;
    case kSepStreamRefused:
        // The accented letters are written as UTF-8 bytes. The literal is split before "ado"
        // because a hex escape takes in every hex digit that follows, and "a" and "d" are hex
        // digits.
        reason = "el archivo no es una separaci\xC3\xB3n o est\xC3\xA1 da\xC3\xB1"
                 "ado";
        break;
    case psapi::kPSMemFullErr:
        reason = "no hay memoria suficiente";
        break;
    default:
        reason = "error " + std::to_string(result);
        break;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    return "No se pudo cargar la separaci\xC3\xB3n \"" + name + "\": " + reason + ".";
}

void SeparationViewListPane::Save()
{
    CloseEditor();
    CSeparation* separation = GetSeparation();
    // The path goes in as the suggested name and comes back as the chosen one.
    std::string path = FileNameOf(separation->Name()) + "." + kFileType;
    if ((sFileChooser ? sFileChooser : &RunSeparationFileDialog)(sADMItem.GetDialog(m_item), path, true) != 0)
        return;
    separation->SaveToFile(WithoutMark(path).c_str());
}

// --- automatic separation, rebuild and contrast -------------------------------------

void SeparationViewListPane::AutoSeparate()
{
    CloseEditor();
    // The dialog works on its own parameters, filled from the current options. The options are
    // written only after OK, so a cancelled dialog leaves them as they were.
    AutomaticSeparationParams params = ParamsFromOptions(m_auto->Options(), m_palette.paletteCount);
    SeparationAutomaticDialog dialog(params);
    const int32_t answer =
        dialog.Modal(sADMItem.GetPluginRef(m_item), nullptr, SeparationAutomaticDialog::kDialogID, 0, 0,
                     sADMItem.GetDialog(m_item));
    // Only an accepted dialog separates: a dialog that could not be shown is no consent.
    if (answer != SeparationAutomaticDialog::kOK)
        return;
    OptionsFromParams(params, m_auto->Options());
    // Mode 0 makes RunAutoSeparation add the palette's colours and leave the tolerance unused; the
    // intensities are set to 0 for it.
    if (m_auto->Options().mode == 0)
        m_auto->Options().intensities = 0;
    RunAutoSeparation();
}

int32_t SeparationViewListPane::RunAutoSeparation()
{
    SPPlugin* plugin = sADMItem.GetPluginRef(m_item);
    UndoStep step(m_data, true);
    // The removal comes after the push, so the saved state still holds the earlier automatic
    // items. Items that are not automatic stay in the list.
    RemoveAutomaticItems();
    sADMBasic.SetCursor(m_item, plugin, "Photoshop Cursor Watch", "png", 0, 0);
    const AutoSeparationOptions& options = m_auto->Options();
    const int32_t result = options.mode == 0 ? m_auto->AddPaletteSeparations(m_palette)
                                             : m_auto->AutoSeparate(options.tolerance);
    sADMBasic.SetCursor(m_item, plugin, "Photoshop Cursor Arrow", "png", 0, 0);
    // The removal of the earlier automatic items stays one step also when the separation
    // failed: one undo brings them back.
    step.Commit();
    ShowRebuiltList();
    return result;
}

void SeparationViewListPane::RemoveAutomaticItems()
{
    CSeparation* separation = GetSeparation();
    // Runs from the last row to the first, so removing a row does not shift those still to be
    // visited.
    for (int32_t row = separation->GetCount() - 1; row >= 0; --row)
        if (CSeparationItem* item = ItemAt(row); item && item->IsAutomatic()) {
            // Panes bound to the item or its filters let go of them first.
            Quietly(Msg::kSepItemDeleting, item);
            separation->RemoveItem(item);
            delete item;
        }
    Quietly(Msg::kSepChanged, separation);
    // Marks belong to rows, and after the removal a row may hold a different item; keeping them
    // could select something the user never chose.
    m_data->Unmark(CContainerMarked::kAllEntries, kSel);
    m_anchor = -1;
    NotifySelection();
    UpdateScrollBars();
    Redraw();
}

void SeparationViewListPane::RebuildSeparations()
{
    UndoStep step(m_data, true);
    m_auto->RebuildSeparations();
    step.Commit();
    ShowRebuiltList();
}

void SeparationViewListPane::Rebuild()
{
    // RebuildSeparations leaves the name editor alone, so the menu command closes it here.
    CloseEditor();
    RebuildSeparations();
}

void SeparationViewListPane::ShowRebuiltList()
{
    SetModel(m_data);
    // The rebuild puts copies in place of the items it reorders: the filter list and the
    // pages take the current item again instead of keeping the one that was freed.
    NotifySelection();
    UpdateScrollBars();
    // An empty list is skipped, since the last row would be -1.
    if (const int32_t count = GetSeparation()->GetCount(); count > 0)
        MakeCellVisible(count - 1);
    Redraw();
    Quietly(Msg::kSepChanged, GetSeparation());
}

void SeparationViewListPane::Contrast()
{
    struct Saved
    {
        CSeparationItem* item;
        int32_t level;
        bool plainInk;
    };
    // Holds each selected item's own values, because the dialog starts from one level and the
    // selected items may differ.
    std::vector<Saved> saved;
    for (int32_t r = m_data->FirstMarked(kSel); r != -1; r = m_data->NextMarked(r, kSel))
        if (CSeparationItem* item = ItemAt(r))
            saved.push_back({item, item->GetContrast(), item->IsPlainInk()});
    CSeparationItem* last = saved.empty() ? nullptr : saved.back().item;

    SeparationContrastDialog dialog;
    // The dialog opens with the values of the last selected item, or with level 0 and no plain ink
    // when nothing is selected. The items store levels, which LevelToContrast turns into the
    // dialog's scale.
    dialog.contrast = LevelToContrast(last ? last->GetContrast() : 0);
    dialog.plainInk = last && last->IsPlainInk() ? 1 : 0;
    dialog.item = last;
    dialog.target = this;
    dialog.message = Msg::kSepItemLevel;
    // Pushed before the dialog opens, so the saved state has the old levels. On cancel that state
    // is dropped, and the values come back from the saved list, written into the same items.
    UndoStep step(m_data, false);
    const int32_t answer = dialog.Modal(sADMItem.GetPluginRef(m_item), nullptr, m_contrastDialogID, 0, 0,
                                        sADMItem.GetDialog(m_item));
    if (answer != SeparationContrastDialog::kOK) {
        // Cancelled: each item gets its own values back, not the last one's.
        for (const Saved& s : saved) {
            s.item->SetContrast(s.level);
            s.item->SetPlainInk(s.plainInk);
        }
        Quietly(Msg::kSepItemLevel, last);
        Redraw();
        return;
    }
    step.Commit();
    Redraw();
}

// --- picked colours -----------------------------------------------------------------

void SeparationViewListPane::PickedColor(const EyedropperSample& sample, bool doubleClick)
{
    // A double click without modifiers adds an item in the picked colour, and with modifiers it
    // does nothing. For a single click, Shift without Ctrl hands the sample to the filter list,
    // Ctrl alone recolours the selected items, Alt alone sets their level, and Ctrl with Alt does
    // both. Without a modifier a single click changes nothing.
    const int32_t modifiers = sample.modifiers & kModifierMask;
    // The colour in the sample's own type: the items keep it so.
    uint8_t color[4] = {};
    ReduceSampleTo8(sample, color, false);
    if (doubleClick) {
        if (modifiers != 0)
            return;
        UndoStep step(m_data, true);
        CSeparationItem* item = AppendNewItem();
        if (!item)
            return;
        // Set before ShowAddedItem announces the item, so listeners see the picked colour from the
        // start.
        item->SetColor(color, sample.colorType);
        step.Commit();
        ShowAddedItem(item);
        // Comes after ShowAddedItem, which makes the new item current, so the filter command
        // follows that announcement. A preference below kFilterFirst adds no filter.
        const int32_t filter = kalidor_prefs::GetDefaultFilter();
        if (filter >= kalidor_prefs::kFilterFirst) {
            int32_t command = filter;
            Quietly(Msg::kFilterCommand, &command);
        }
        Redraw();
        return;
    }
    const bool shift = modifiers & kShift, ctrl = modifiers & kCtrl, alt = modifiers & kAlt;
    if (shift && !ctrl) {
        // The filter list adds the colour to its selected filters (or takes it away with Alt).
        Quietly(Msg::kFilterPick, const_cast<EyedropperSample*>(&sample));
        return;
    }
    std::vector<int32_t> rows;
    // The rows are gathered before the undo step is made, so a click with no selection returns
    // without pushing a state.
    for (int32_t r = m_data->FirstMarked(kSel); r != -1; r = m_data->NextMarked(r, kSel))
        rows.push_back(r);
    if ((!ctrl && !alt) || rows.empty())
        return;
    UndoStep step(m_data, false);
    if (ctrl && !shift) {
        for (int32_t r : rows)
            if (CSeparationItem* item = ItemAt(r)) {
                item->SetColor(color, sample.colorType);
                Quietly(Msg::kSepItemColor, item);
            }
    }
    if (alt) {
        // The colour's lightness through the colour services (a scratch item converts it).
        CSeparationItem scratch(m_controller, nullptr);
        scratch.SetColor(color, sample.colorType);
        uint8_t rgb[4];
        scratch.GetColorRGB(rgb);
        const int32_t largest = std::max({rgb[0], rgb[1], rgb[2]});
        const int32_t smallest = std::min({rgb[0], rgb[1], rgb[2]});
        // The mean of the largest and smallest component: red 200, green 100 and blue 50 give (200
        // + 50) / 2 = 125. The result lies between 0 and 255 and is stored directly as the item's
        // level, without the conversion used for the contrast dialog.
        const int32_t lightness = (largest + smallest) / 2;
        for (int32_t r : rows)
            if (CSeparationItem* item = ItemAt(r)) {
                item->SetContrast(lightness);
                Quietly(Msg::kSepItemLevel, item);
            }
    }
    step.Commit();
    Redraw();
}

// --- messages and keys --------------------------------------------------------------

void SeparationViewListPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case Msg::kSepCommand:
        if (parameter)
            RunCommand(*static_cast<const int32_t*>(parameter));
        break;
    case Msg::kSepContrast:
        Contrast();
        break;
    case Msg::kSepNameEdited:
        ApplyNameEdit(parameter);
        break;
    case Msg::kSepItemColor:
        Redraw();
        Quietly(Msg::kSepItemColor, parameter);
        break;
    case Msg::kSepRedraw:
        Redraw();
        break;
    case Msg::kSepOpenEditor:
    case Msg::kSepOpenEditorPlain:
        // Without a parameter the first selected row is used; with no selection that is -1, which
        // OpenNameEditor refuses.
        OpenNameEditor(parameter ? *static_cast<const int32_t*>(parameter) : m_data->FirstMarked(kSel),
                       message == Msg::kSepOpenEditor);
        break;
    // Taken here so that it does not reach the base class; a picked colour has its effect on
    // release.
    case Msg::kImagePickDrag:
        break;
    case Msg::kImagePickRelease:
    case Msg::kImagePickDoubleRelease:
        if (parameter)
            PickedColor(*static_cast<const EyedropperSample*>(parameter),
                        message == Msg::kImagePickDoubleRelease);
        break;
    default:
        ViewContainerCheckPaneDD::ListenToMessage(message, parameter);
        break;
    }
}

bool SeparationViewListPane::ObeyCommand(uint32_t command, void* parameter)
{
    if (!GetSeparation())
        return CCommander::ObeyCommand(command, parameter);
    // The key is in the high 16 bits, the modifiers in the low 16. Returning true claims the key;
    // what this list does not use goes on to CCommander.
    const uint16_t key = uint16_t(command >> 16);
    const int32_t modifiers = int32_t(command & 0xFFFF) & kModifierMask;
    const int32_t count = GetSeparation()->GetCount();
    if ((key == kHomeKey || key == kEndKey) && modifiers == kCtrl) {
        RunCommandQuietly(key == kHomeKey ? kToStart : kToEnd);
        return true;
    }
    if (key == kRightKey) {
        Quietly(Msg::kSepRightArrow, nullptr);
        return true;
    }
    if (key == kUpKey || key == kDownKey) {
        // An arrow with Alt is passed on. Ctrl alone moves the selected rows, and otherwise the
        // selection steps to the row beyond it; a negative row means there is none, and the key is
        // passed on.
        if (modifiers & kAlt)
            return CCommander::ObeyCommand(command, parameter);
        if (modifiers == kCtrl) {
            RunCommandQuietly(key == kUpKey ? kUp : kDown);
            return true;
        }
        const int32_t row = RowBeyondSelection(*m_data, key == kUpKey, count);
        if (row < 0)
            return CCommander::ObeyCommand(command, parameter);
        SelectOnly(row);
        return true;
    }
    // Two key ranges lead to rows 0 to 8: '3' gives '3' - '1' = 2, and 227 gives 227 - 225 = 2.
    const bool digit = (key >= '1' && key <= '9') || (key >= 225 && key <= 233);
    if (digit && (modifiers & kCtrl)) {
        const int32_t row = key >= 225 ? key - 225 : key - '1';
        // A digit past the end of the list is claimed all the same, but changes nothing.
        if (row >= count)
            return true;
        SelectOnly(row);
        // Adding Alt leaves the chosen row as the only checked one: the others are unchecked here,
        // and the row itself is checked below if it was not.
        if (modifiers & kAlt)
            for (int32_t r = m_data->FirstMarked(CContainerMarked::kEnabled); r != -1;
                 r = m_data->NextMarked(r, CContainerMarked::kEnabled))
                if (r != row)
                    UncheckRow(r);
        if (!ItemAt(row)->IsEnabled())
            CheckRow(row);
        Redraw();
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}

// --- drops --------------------------------------------------------------------------

bool SeparationViewListPane::ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData,
                                         int32_t modifiers, int32_t point)
{
    const bool onRow =
        (m_dropKind == kDropOnElement || m_dropKind == kDropOnCell) && ItemAt(m_dropRecord.cell);
    if (!onRow)
        return ViewContainerCheckPaneDD::ReceiveDrop(source, dragData, modifiers, point);
    // A plain drag within this list is left to the base class, as is any drop that is not on a
    // row. What remains merges the dragged entry into the target: something from elsewhere, or a
    // row of this list dragged with Shift or Ctrl.
    const bool fromHere = source == this;
    const bool shift = modifiers & kShift, ctrl = modifiers & kCtrl;
    if (fromHere && !shift && !ctrl)
        return ViewContainerCheckPaneDD::ReceiveDrop(source, dragData, modifiers, point);
    // The dragged entry must be a container of this process's drag data; the merge itself
    // uses only addresses of live items and filters.
    CDataContainer* dragged = GetDragItem(dragData, 1);
    if (!dragged)
        return false;
    const int32_t row = m_dropRecord.cell;
    CSeparationItem* target = ItemAt(row);
    UndoStep step(m_data, true);
    // A result other than 0 means the merge did not take place; the return then lets the step drop
    // its saved state.
    if (m_data->ReceiveDrop(row, *dragged, modifiers) != 0)
        return false;
    step.Commit();
    m_data->Unmark(CContainerMarked::kAllEntries, kSel);
    if (!shift) {
        Redraw();
        return false;
    }
    CSeparation* separation = GetSeparation();
    // Reached only with Shift held. The source item goes when Ctrl is held too and it came from
    // this list; an item dropped on itself is spared, because it is also the target.
    if (fromHere && ctrl) {
        // A move: the dragged item leaves its old row.
        if (CSeparationItem* moved = ItemAt(m_dragRecord.cell); moved && moved != target) {
            Quietly(Msg::kSepItemDeleting, moved);
            separation->RemoveItem(moved);
            delete moved;
        }
    }
    // The target is searched for by pointer because its row may have changed: after a move from
    // row 1 onto row 4, removing row 1 leaves the target at row 3.
    int32_t targetRow = -1;
    for (int32_t i = 0; i < separation->GetCount(); ++i)
        if (separation->GetSepItem(i) == target)
            targetRow = i;
    if (targetRow >= 0) {
        m_data->Mark(targetRow, kSel);
        m_anchor = targetRow;
        NotifySelection();
        if (!target->IsEnabled())
            CheckRow(targetRow);
    }
    Quietly(Msg::kSepCellEdited, nullptr);
    UpdateScrollBars();
    Redraw();
    return true;
}
