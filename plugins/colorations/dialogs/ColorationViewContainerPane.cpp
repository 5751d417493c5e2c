/*
 * Shows a coloration's channels as rows and turns mouse, key, drop and message input into changes
 * of the marks or the channels. The marked set counts the rows and holds the coloration, so
 * handlers look both up afresh through Shown and ChannelAt. Channel edits, library colours and the
 * hue dialog push an undo state first, then keep or discard it. A held row saves the channels'
 * visibility in members that EndSolo writes back, which has to happen before another coloration is
 * set. Marks moved by key pass through the select-row message, so marking, announcing and
 * scrolling stay in one place.
 */
#include "plugins/colorations/dialogs/ColorationViewContainerPane.h"

#include "plugins/colorations/dialogs/ChannelChangeColor.h"
#include "plugins/colorations/dialogs/ChannelChangeTexture.h"
#include "plugins/colorations/dialogs/ChannelOptionsDialog.h"

#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DragRegistry.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CDataContainer.h"
#include "plugins/colorations/core/ColorationUndo.h"
#include "plugins/colorations/dialogs/ColorationHSLDialog.h"
#include "plugins/colorations/library/LibraryColorations.h"

#include <wx/dialog.h>

namespace {

constexpr int32_t kSelected = CContainerMarked::kSelected;
constexpr uint16_t kPlusKey = 237, kMinusKey = 236;

} // namespace

ColorationViewContainerPane::ColorationViewContainerPane(wxControl* item, CMemoryController* controller,
                                                         NColorationCommonMarked* marked, CLayout* layout,
                                                         CLayoutFillFromNColoration* filler,
                                                         const std::array<int32_t, 5>& context)
    : ViewContainerPaneDD(item, controller, marked, layout, filler, nullptr), CCommander(controller),
      m_fill(filler), m_context(context)
{
    RemapMessage(18201, kRowMarked);
    RemapMessage(18202, kRowUnmarked);
    RemapMessage(18204, kCellEdit);
    RemapMessage(18075, kChannelChanged);
    // The default editors capture nothing and take the view as an argument, so they can be
    // replaced by the setters without leaving a stored pointer behind.
    m_colorChooser = [](ColorationViewContainerPane& view, NColoration& coloration, NColorationItem& channel,
                        int32_t modifiers) {
        ChannelChangeColor change(&coloration, &channel);
        change.AddListener(&view);
        return change.Run(sADMItem.GetPluginRef(view.m_item), modifiers);
    };
    m_textureChooser = [](ColorationViewContainerPane& view, NColoration& coloration,
                          NColorationItem& channel, int32_t modifiers) {
        ChannelChangeTexture change(&coloration, &channel);
        change.AddListener(&view);
        return int32_t(
            change.Run(sADMItem.GetPluginRef(view.m_item), sADMItem.GetDialog(view.m_item), modifiers));
    };
    m_optionsDialog = [](ColorationViewContainerPane& view, NColoration& coloration, NColorationItem& channel,
                         const std::vector<NColorationItem*>& all) {
        // The measures are read when the dialog opens, so values set after construction still
        // count.
        const DocumentMeasures& d = view.m_measures;
        ChannelOptionsDialog dialog(&coloration, &channel, d.repeatWidth, d.repeatHeight, d.resolution);
        dialog.channels = all;
        return dialog.Modal(sADMItem.GetPluginRef(view.m_item), nullptr, kChannelOptionsDialogID, 0, 0,
                            sADMItem.GetDialog(view.m_item));
    };
    m_hslRunner = [](ColorationViewContainerPane& view, ColorationHSLDialog& dialog) {
        return dialog.Modal(sADMItem.GetPluginRef(view.m_item), nullptr, kHSLDialogID, 0, 0,
                            sADMItem.GetDialog(view.m_item));
    };
    m_questions = PluginLockQuestions(item);
}

const std::string& ColorationViewContainerPane::PreviewRowLayoutText()
{
    // The chip starts at 1 and is 13 wide, so it ends at 14 and leaves a margin of 1 on each side
    // of the 15 wide cell.
    static const std::string text = "<TITLE\tSTRING=\"Channel\">"
                                    "<BODY\tWIDTH=\"15\"\tHEIGHT=\"15\"\t"
                                    "<FILTERCOLOR\t\tNAME=\"Color\"\t\tTOP=\"1\"\t\tLEFT=\"1\"\t\t"
                                    "WIDTH=\"13\"\t\tHEIGHT=\"13\"\t>>";
    return text;
}

ColorationViewContainerPane::~ColorationViewContainerPane()
{
    // A hold the view does not see released must not leave one channel showing.
    EndSolo(false);
}

NColorationCommonMarked* ColorationViewContainerPane::Marked() const
{
    // The cast holds because the constructor accepts only this type of marked set and hands it to
    // the base as the model; a model of another type would break it.
    return static_cast<NColorationCommonMarked*>(m_model);
}

NColoration* ColorationViewContainerPane::Shown() const
{
    return Marked() ? Marked()->GetColoration() : nullptr;
}

int32_t ColorationViewContainerPane::RowCount() const
{
    return m_model ? m_model->GetCount() : 0;
}

NColorationItem* ColorationViewContainerPane::ChannelAt(int32_t row) const
{
    NColoration* coloration = Shown();
    // Cells from events may be -1 or past the end; they give null here, so callers test the
    // channel instead of the row.
    if (!coloration || row < 0 || row >= RowCount())
        return nullptr;
    return coloration->GetItemAt(row);
}

void ColorationViewContainerPane::Redraw()
{
    sADMItem.Invalidate(m_item);
}

int32_t ColorationViewContainerPane::FirstMarked() const
{
    for (int32_t row = 0; row < RowCount(); ++row)
        if (m_model->IsMarked(row, kSelected))
            return row;
    return -1;
}

int32_t ColorationViewContainerPane::LastMarked() const
{
    for (int32_t row = RowCount() - 1; row >= 0; --row)
        if (m_model->IsMarked(row, kSelected))
            return row;
    return -1;
}

int32_t ColorationViewContainerPane::Init()
{
    const int32_t result = ViewContainerPaneDD::Init();
    // Set after the base's own initialisation, and whatever its result was.
    listening = true;
    return result;
}

// --- Showing a coloration --------------------------------------------------------------

void ColorationViewContainerPane::ShowColoration(NColoration* coloration)
{
    // Must come before the marked set changes: EndSolo restores visibility only while the held
    // coloration is still the one shown. Showing the held coloration again leaves the hold in
    // force.
    if (coloration != m_soloColoration)
        EndSolo(true);
    if (Marked())
        Marked()->SetColoration(coloration);
    if (m_fill)
        m_fill->SetColoration(coloration);
    // Sent after both the marked set and the filler have the new coloration, so a listener that
    // asks the view sees the new state.
    BroadcastQuietly(kChannelChanged, nullptr);
    AnnounceProofing();
    UpdateScrollBars();
    ClampScroll();
    Redraw();
}

void ColorationViewContainerPane::AnnounceProofing()
{
    NColoration* coloration = Shown();
    // With no coloration shown the proofing is announced as off, so listeners do not keep the
    // state of the previous one.
    const bool on = coloration && IsRecordFlagOn(coloration->GetProofing(), "Active");
    BroadcastQuietly(on ? kProofingOn : kProofingOff, nullptr);
}

void ColorationViewContainerPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kColorationCommand:
        if (parameter && *static_cast<const int32_t*>(parameter) == kHueCommand)
            RunHueSaturationLightness();
        return;
    case kSelectRow: {
        if (!parameter || !m_model)
            return;
        int32_t row = *static_cast<const int32_t*>(parameter);
        // Selecting adds to the marks and clears none; callers that want a single mark unmark the
        // others first. A row of -1 or past the end marks nothing but is still announced below.
        if (row != -1 && row >= 0 && row < RowCount())
            m_model->Mark(row, kSelected);
        BroadcastQuietly(kRowMarked, &row);
        if (row >= 0 && row < RowCount())
            MakeCellVisible(row);
        Redraw();
        return;
    }
    case kClearRows: {
        if (!m_model)
            return;
        m_model->Unmark(CContainerMarked::kAllEntries, kSelected);
        // A row of -1 in this message tells listeners that no row is marked.
        int32_t none = -1;
        BroadcastQuietly(kRowMarked, &none);
        Redraw();
        return;
    }
    case kCurrentColoration:
        // This message does nothing when the coloration is already shown, while the changed
        // message below shows it again even if the pointer is the same.
        if (static_cast<NColoration*>(parameter) != Shown())
            ShowColoration(static_cast<NColoration*>(parameter));
        return;
    case kColorationChanged:
        ShowColoration(static_cast<NColoration*>(parameter));
        return;
    case kLockChanged:
    case kUndone:
    case kRefreshPreview:
        Redraw();
        return;
    default:
        ViewContainerPaneDD::ListenToMessage(message, parameter);
        return;
    }
}

// --- Channel edit ----------------------------------------------------------------------

void ColorationViewContainerPane::BroadcastItemEdit(ViewCellRecord& record)
{
    NColoration* coloration = Shown();
    NColorationItem* channel = ChannelAt(record.cell);
    if (!coloration || !channel)
        return;
    // Pushed before any unlocking, so the saved state predates the lock changes too. Each way out
    // from here on has to end in KeepState or DiscardState, or the pushed state would be left
    // open.
    ColorationUndoRegistry::PushState(coloration, false);
    const ColorationUnlock unlock =
        UnlockColorationForEdit(*coloration, m_questions, DefaultColorationLocation(m_settings));
    if (unlock.duplicated) {
        // The copy is the list's to make; this coloration did not change.
        ColorationUndoRegistry::DiscardState(coloration);
        // The message carries the address of this local, so a listener has to read the code during
        // the broadcast.
        int32_t code = kDuplicateCommand;
        BroadcastQuietly(kColorationCommand, &code);
        return;
    }
    if (unlock.changed) {
        Redraw();
        BroadcastQuietly(kRedraw, nullptr);
    }
    if (IsEditLocked(*channel)) {
        // The channel's question is put only when the coloration's unlock allows it, and a
        // question that was not supplied counts as a refusal.
        if (!unlock.mayUnlock || !m_questions.channel || !m_questions.channel()) {
            ColorationUndoRegistry::DiscardState(coloration);
            return;
        }
        channel->SetCString("LockEdit", "N");
        Redraw();
    }
    // Tested again because the unlock step may have left the coloration locked; no editor may open
    // then.
    if (IsEditLocked(*coloration)) {
        ColorationUndoRegistry::DiscardState(coloration);
        return;
    }
    bool kept = false;
    if (record.modifiers & kCtrl) {
        NString method;
        channel->GetString("Method", method);
        // The method text decides the chooser: a value that parses to 6 opens the texture chooser,
        // any other the colour chooser.
        const bool texture = NColorationItem::ParseChannelMethod(method.GetUtf8()) == kTextureMethod;
        const ChannelEditor& chooser = texture ? m_textureChooser : m_colorChooser;
        // The choosers report a change with 0 while the options dialog reports acceptance with 1,
        // so the two results are compared differently. An editor that is not set counts as not
        // accepted.
        kept = chooser && chooser(*this, *coloration, *channel, record.modifiers) == 0;
    } else {
        std::vector<NColorationItem*> all;
        // Filled in row order, so the index in the list equals the row.
        for (int32_t row = 0; row < RowCount(); ++row)
            all.push_back(coloration->GetItemAt(row));
        kept = m_optionsDialog && m_optionsDialog(*this, *coloration, *channel, all) == 1;
    }
    if (kept) {
        ColorationUndoRegistry::KeepState(coloration);
        Redraw();
    } else {
        ColorationUndoRegistry::DiscardState(coloration);
    }
}

void ColorationViewContainerPane::BroadcastCellContext(ViewCellRecord& record)
{
    NColorationItem* channel = ChannelAt(record.cell);
    if (!channel)
        return;
    // Listeners first hear that nothing is marked and then the one row, so they can drop the old
    // marks before taking the new one.
    m_model->Unmark(CContainerMarked::kAllEntries, kSelected);
    int32_t none = -1;
    BroadcastQuietly(kRowMarked, &none);
    int32_t row = record.cell;
    m_model->Mark(row, kSelected);
    m_anchor = row;
    BroadcastQuietly(kRowMarked, &row);
    // The command sits in the upper 16 bits, matching the split in ObeyCommand; the lower half is
    // zero, meaning no modifiers.
    CCommander::DispatchCommand(uint32_t(kLibraryColorRequest) << 16, channel);
    BroadcastQuietly(kChannelChanged, channel);
    Redraw();
}

void ColorationViewContainerPane::BroadcastCellChanged(ViewCellRecord& record)
{
    BroadcastQuietly(kChannelChanged, ChannelAt(record.cell));
}

// --- Solo preview ----------------------------------------------------------------------

void ColorationViewContainerPane::BroadcastHeld(int32_t cell)
{
    NColoration* coloration = Shown();
    // A second hold is ignored while one is in force; otherwise the solo state would be saved over
    // the real visibility.
    if (m_solo || !coloration || cell < 0 || cell >= RowCount())
        return;
    const NColorations* owner = coloration->GetOwner();
    const bool composite = owner && IsRecordFlagOn(*owner, "UseCompositeChannels");
    const int32_t count = RowCount();
    m_savedVisible.assign(size_t(count), false);
    for (int32_t row = 0; row < count; ++row) {
        NColorationItem* item = coloration->GetItemAt(row);
        if (!item)
            continue;
        // Each flag is saved before it is overwritten. With channels at Y, N, Y and row 1 held,
        // the saved list is true, false, true and the channels become N, Y, N; the release writes
        // Y, N, Y back.
        m_savedVisible[size_t(row)] = IsRecordFlagOn(*item, "Visible");
        item->SetCString("Visible", row == cell ? "Y" : "N");
    }
    // True only if the owner uses composite channels and the flag was on, so EndSolo turns it back
    // on just where it was turned off here.
    m_savedCopySource = composite && IsRecordFlagOn(*coloration, "CopySource");
    if (m_savedCopySource)
        coloration->SetCString("CopySource", "N");
    m_solo = true;
    m_soloColoration = coloration;
    BroadcastQuietly(kChannelChanged, nullptr);
    Redraw();
}

void ColorationViewContainerPane::BroadcastHoldReleased(int32_t)
{
    EndSolo(true);
}

void ColorationViewContainerPane::EndSolo(bool announce)
{
    if (!m_solo)
        return;
    // Cleared before anything is broadcast, so a listener that leads back here finds no hold and
    // returns at once.
    m_solo = false;
    NColoration* coloration = m_soloColoration;
    m_soloColoration = nullptr;
    // The view never shows a coloration other than the held one while the hold lasts.
    if (!coloration || coloration != Shown())
        return;
    // The row count may have changed during the hold; the smaller count keeps the loop inside the
    // saved list, and later rows stay as they are.
    const int32_t count = std::min(RowCount(), int32_t(m_savedVisible.size()));
    for (int32_t row = 0; row < count; ++row)
        if (NColorationItem* item = coloration->GetItemAt(row))
            item->SetCString("Visible", m_savedVisible[size_t(row)] ? "Y" : "N");
    if (m_savedCopySource)
        coloration->SetCString("CopySource", "Y");
    m_savedVisible.clear();
    m_savedCopySource = false;
    if (announce) {
        BroadcastQuietly(kChannelChanged, nullptr);
        Redraw();
    }
}

// --- Keys and commands -----------------------------------------------------------------

void ColorationViewContainerPane::StepTo(int32_t row, bool extend)
{
    if (!extend)
        m_model->Unmark(CContainerMarked::kAllEntries, kSelected);
    m_anchor = row;
    // Goes through the message handler so that an arrow key marks, announces and scrolls just as a
    // select message from outside does.
    ListenToMessage(kSelectRow, &row);
}

void ColorationViewContainerPane::MoveFirstMarkTo(int32_t row)
{
    const int32_t first = FirstMarked();
    // A row the coloration does not have leaves the marks as they were.
    if (row < 0 || row >= RowCount())
        return;
    // Only the first mark moves: with rows 1 and 3 marked, a move to 5 leaves 3 and 5. If the
    // target is the first marked row itself, it is unmarked here and marked again below.
    if (first != -1)
        m_model->Unmark(first, kSelected);
    m_anchor = row;
    ListenToMessage(kSelectRow, &row);
}

bool ColorationViewContainerPane::ObeyCommand(uint32_t command, void* parameter)
{
    if (!m_model)
        return CCommander::ObeyCommand(command, parameter);
    // The key or command number is the upper half and the modifiers the lower: Ctrl with '5'
    // arrives as 53 shifted left by 16, plus 0x40.
    const uint16_t key = uint16_t(command >> 16);
    const uint32_t modifiers = command & 0xFFFFu;
    const int32_t count = RowCount();
    switch (key) {
    case kLeftArrow:
    case kRightArrow: {
        if (modifiers & kAdvance)
            break;
        int32_t target = 0;
        // Left steps from the first mark and right from the last. With rows 1 and 3 of five
        // marked, left goes to 0 and right to 4; with no marks, left starts at 4 and right at 0.
        if (key == kLeftArrow) {
            const int32_t first = FirstMarked();
            target = first == -1 ? count - 1 : first - 1;
        } else {
            const int32_t last = LastMarked();
            target = last == -1 ? 0 : last + 1;
        }
        // There is no wrapping: at either end the key is taken but the marks stay as they are.
        if (target >= 0 && target < count)
            StepTo(target, (modifiers & kShift) != 0);
        return true;
    }
    case kPlusKey:
    case kMinusKey: {
        if ((modifiers & (kCtrl | kShift)) != (kCtrl | kShift))
            break;
        // Leaves before the remainder below, which would divide by zero for an empty coloration.
        if (count <= 0)
            return true;
        const int32_t first = FirstMarked();
        int32_t target = 0;
        // These keys wrap round. Adding the count keeps the remainder from going negative: from
        // row 0 of five, minus gives (0 - 1 + 5) % 5 = 4.
        if (key == kPlusKey)
            target = first == -1 ? 0 : (first + 1) % count;
        else
            target = first == -1 ? count - 1 : (first - 1 + count) % count;
        MoveFirstMarkTo(target);
        return true;
    }
    case kApplyLibraryColor:
        return ApplyLibraryColor(static_cast<CDataContainer*>(parameter), modifiers);
    default:
        // Two key ranges stand for the same ten rows, counted from zero: '5' (53 - 48) and 229
        // (229 - 224) both mean row 5. The key is taken even if there is no such row.
        if ((modifiers & kCtrl) && ((key >= '0' && key <= '9') || (key >= 224 && key <= 233))) {
            MoveFirstMarkTo(key >= 224 ? key - 224 : key - '0');
            return true;
        }
        break;
    }
    return CCommander::ObeyCommand(command, parameter);
}

// --- Library colour --------------------------------------------------------------------

int16_t ColorationViewContainerPane::ApplyLibraryColorToRow(int32_t row, CDataContainer& record)
{
    NColorationItem* channel = ChannelAt(row);
    // Returns -1 for a row without a channel, so the caller's test for 0 treats it like a failed
    // read.
    return channel ? ContainerToColorationItem(record, *channel) : int16_t(-1);
}

bool ColorationViewContainerPane::ApplyLibraryColor(CDataContainer* record, uint32_t modifiers)
{
    NColoration* coloration = Shown();
    if (!coloration)
        return false;
    if (IsEditLocked(*coloration)) {
        sADMBasic.Beep();
        // A locked coloration still counts as handled, so the command is not reported as refused.
        return true;
    }
    ColorationUndoRegistry::PushState(coloration, false);
    bool changed = false;
    // All marked channels are changed under one undo state. A null record skips the loop, so
    // nothing counts as changed and the state is discarded.
    for (int32_t row = 0; record && row < RowCount(); ++row) {
        NColorationItem* channel = ChannelAt(row);
        // A locked channel is passed over without a beep, and the other marked channels still get
        // the colour.
        if (!m_model->IsMarked(row, kSelected) || !channel || IsEditLocked(*channel))
            continue;
        if (ApplyLibraryColorToRow(row, *record) != 0)
            continue;
        changed = true;
        BroadcastQuietly(kChannelChanged, channel);
    }
    if (changed)
        ColorationUndoRegistry::KeepState(coloration);
    else
        ColorationUndoRegistry::DiscardState(coloration);
    // The arrow is sent with no modifier bits. ObeyCommand passes an arrow that carries the
    // advance bit on to the base, so sending the bit along would stop the view from stepping. With
    // Shift the down arrow goes out, which this view does not handle itself.
    if (m_advance && (modifiers & kAdvance))
        CCommander::DispatchCommand(uint32_t((modifiers & kShift) ? kDownArrow : kRightArrow) << 16, nullptr);
    Redraw();
    return true;
}

// --- Drops -----------------------------------------------------------------------------

bool ColorationViewContainerPane::ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData,
                                              int32_t modifiers, int32_t point)
{
    NColoration* coloration = Shown();
    if (!coloration || IsEditLocked(*coloration)) {
        sADMBasic.Beep();
        return false;
    }
    // Drops that do not land on an element or cell have no target channel to test, so the base
    // decides about them.
    if (m_dropKind != kDropOnElement && m_dropKind != kDropOnCell)
        return ViewContainerPaneDD::ReceiveDrop(source, dragData, modifiers, point);
    // Tested before the target's lock because the swap makes its own check of both channels.
    if (source == this && (modifiers & kCtrl))
        return SwapChannels(dragData);
    NColorationItem* target = ChannelAt(m_dropRecord.cell);
    if (!target)
        return false;
    if (IsEditLocked(*target)) {
        sADMBasic.Beep();
        return false;
    }
    const bool dropped = ViewContainerPaneDD::ReceiveDrop(source, dragData, modifiers, point);
    if (dropped) {
        Redraw();
        BroadcastQuietly(kRedraw, nullptr);
    }
    return dropped;
}

bool ColorationViewContainerPane::SwapChannels(CDataContainer* dragData)
{
    NColoration* coloration = Shown();
    const int32_t targetRow = m_dropRecord.cell, draggedRow = m_dragRecord.cell;
    NColorationItem* target = ChannelAt(targetRow);
    NColorationItem* dragged = ChannelAt(draggedRow);
    if (!coloration || !target || !dragged)
        return false;
    if (IsEditLocked(*target) || IsEditLocked(*dragged)) {
        sADMBasic.Beep();
        return false;
    }
    // Only a container this view put into this process's drag answers, and only the one
    // of the row it is dragging: drag data from anywhere else is never read as an address.
    CDataContainer* item = GetDragItem(dragData, 1);
    // A row dropped on itself is refused here, before any undo state is saved.
    if (!item || ViewContainerPaneDD::DraggedCellIndex(item) != draggedRow || targetRow == draggedRow)
        return false;
    // The first of the two drops overwrites the target, so its contents are taken from a copy
    // beforehand. With red in target row 1 and blue in dragged row 4, held keeps red, row 1
    // receives blue and row 4 then receives red.
    NColoration copy(*coloration);
    NColorationCommonMarked before(m_controller, &copy);
    CDataContainer held(m_controller, kDragDataName);
    // Collecting the target's data can still fail, so it is done before the undo state is saved
    // and the channels are touched.
    if (before.AddDragData(targetRow, held) != 0)
        return false;
    SaveUndoState(true);
    const unsigned char whole[1] = {0};
    // The dragged data has to go onto the target first; if that fails, the second drop is not
    // tried and the dragged row keeps its contents.
    if (Marked()->ReceiveDrop(targetRow, *item, 0, whole) != 0 ||
        Marked()->ReceiveDrop(draggedRow, held, 0, whole) != 0) {
        Redraw();
        return false;
    }
    BroadcastQuietly(kChannelChanged, target);
    Redraw();
    return true;
}

// --- Hue, saturation and lightness -----------------------------------------------------

void ColorationViewContainerPane::RunHueSaturationLightness()
{
    NColoration* coloration = Shown();
    if (!coloration || !m_hslRunner)
        return;
    ColorationHSLDialog dialog;
    dialog.coloration = coloration;
    // Bounded by the dialog's flag array as well as by the rows, so rows beyond the array are not
    // passed on. Rows 0 and 2 of three marked give the flags 1, 0, 1.
    for (int32_t row = 0; row < RowCount() && size_t(row) < dialog.channelFlags.size(); ++row)
        dialog.channelFlags[size_t(row)] = m_model->IsMarked(row, kSelected) ? 1 : 0;
    dialog.AddListener(this);
    // Pushed before the dialog runs, so the state to go back to is the one from before the dialog;
    // a result other than 1 discards the step.
    ColorationUndoRegistry::PushState(coloration, false);
    if (m_hslRunner(*this, dialog) == 1)
        ColorationUndoRegistry::KeepState(coloration);
    else
        ColorationUndoRegistry::DiscardState(coloration);
}
