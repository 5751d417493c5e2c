// The container's mouse: selection on button up with the modifier keys,
// press-and-hold, edit requests by double click and Tab, the context request.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "framework/panes/ViewContainerPaneDD.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"

#include <string>

namespace {

constexpr int32_t kShift = 32;
constexpr int32_t kControl = 64;
constexpr int32_t kAlt = 128;
constexpr int32_t kDoubleClick = 2048;
constexpr uint32_t kHoldMilliseconds = 240;
constexpr uint32_t kEditNextMilliseconds = 10;
constexpr uint32_t kFieldKind = 0x4C494620u; // 'LIF '

// Parses a copy, so the caller's name stays whole whatever the parser does to its argument.
int32_t ScopeOf(const char* name)
{
    std::string n = name;
    return ParseNameScopePrefix(n, false);
}

} // namespace

// Handles one mouse event: a drag takes precedence, then come the hold timer, selection on button
// up and the context request. Without a model or layout only the base class tracks.
bool ViewContainerPaneDD::Track(jovADMTracker* tracker)
{
    if (!m_model || !m_layout)
        return BaseADMItem::Track(tracker);
    // A drag uses up the event, so the button up that ends it changes no selection. An edit still
    // outstanding is told to end.
    if (TrackDrag(tracker)) {
        if (m_editOutstanding)
            Quietly(m_messages.endEdit, nullptr);
        return true;
    }
    jovADMTrackerSuite trackers;
    const int32_t modifiers = static_cast<int32_t>(trackers.GetModifiers(tracker));
    const ADMAction action = trackers.GetAction(tracker);
    _t_ADMPoint at{};
    trackers.GetPoint(tracker, &at);

    int32_t contentH = 0, contentV = 0, cell = -1, before = -1, after = -1;
    HitTest(PackPanePoint(at.h, at.v), contentH, contentV, cell, before, after);
    int32_t oh = 0, ov = 0;
    GetBodyOrigin(oh, ov);
    const VRect body = GetBodyRect();
    const bool inBody = at.h >= oh && at.h <= oh + body.right && at.v >= ov && at.v <= ov + body.bottom;

    if (action == kADMButtonDownAction) {
        StartClickTimer(cell);
    } else {
        // Any action other than button down ends the hold, and if it had already been announced,
        // listeners get the release before the selection changes.
        AbortClickTimer();
        if (action == kADMButtonUpAction) {
            SetTarget(this);
            if (inBody)
                SelectionStep(cell, modifiers, contentH, contentV);
        } else if (action == kADMRightButtonUpAction && inBody) {
            ViewCellRecord record;
            record.contextV = static_cast<int16_t>(at.v);
            record.contextH = static_cast<int16_t>(at.h);
            HitTestCellRecord(contentH, contentV, cell, modifiers, record);
            // The tracker is aborted before the broadcast, so a listener that reacts at once does
            // so after tracking was told to stop.
            trackers.Abort(tracker);
            BroadcastCellContext(record);
        }
    }
    return BaseADMItem::Track(tracker);
}

// Valid indices start at the model's first index, not necessarily at 0: first 1 and count 3 allow
// 1 to 3. The model must exist, which Track checks beforehand.
bool ViewContainerPaneDD::IsValidCell(int32_t cell)
{
    const int32_t first = m_model->GetFirstIndex();
    return cell >= first && cell < first + m_model->GetCount();
}

// Announces each selected cell and only then removes the marks, because the walk needs them to
// find the next cell. The result of Unmark goes back to the callers, who subtract it from their
// selection delta.
int32_t ViewContainerPaneDD::ClearSelection()
{
    for (int32_t c = m_model->FirstMarked(CContainerMarked::kSelected); c != -1;
         c = m_model->NextMarked(c, CContainerMarked::kSelected))
        BroadcastCellDeselected(c);
    return m_model->Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected);
}

// Applies one click to the selection. Listeners hear of single cells first and then get the net
// change as one delta.
void ViewContainerPaneDD::SelectionStep(int32_t cell, int32_t modifiers, int32_t contentH, int32_t contentV)
{
    const int32_t kSel = CContainerMarked::kSelected;
    if (!IsValidCell(cell)) {
        // A click beside the cells clears the selection unless m_keepSelection is set; the
        // clearing is announced as a selection of cell -1.
        if (m_keepSelection)
            return;
        const int32_t cleared = m_model->Unmark(CContainerMarked::kAllEntries, kSel);
        m_anchor = -1;
        BroadcastCellSelected(-1);
        BroadcastSelectionDelta(-cleared);
        sADMItem.Invalidate(m_item);
        return;
    }
    bool toggle = false, range = false;
    // Control wins over shift, and alt suppresses both, which leaves a plain click.
    if (!(modifiers & kAlt)) {
        if (modifiers & kControl)
            toggle = true;
        else if (modifiers & kShift)
            range = true;
    }
    // In toggle mode every click that is not a range toggles, even a plain one or one with alt.
    if (m_toggleMode && !range)
        toggle = true;

    int32_t delta = 0;
    if (toggle) {
        m_anchor = cell;
        if (m_model->IsMarked(cell, kSel)) {
            delta = -m_model->Unmark(cell, kSel);
            BroadcastCellDeselected(cell);
        } else {
            // With single selection the old cell goes before the new one is marked, so the delta
            // of such a change is -1 + 1 = 0.
            if (m_singleSelection)
                delta -= ClearSelection();
            delta += m_model->Mark(cell, kSel);
            BroadcastCellSelected(cell);
        }
        BroadcastSelectionDelta(delta);
        sADMItem.Invalidate(m_item);
    } else if (range) {
        int32_t low = cell, high = cell;
        // An anchor whose entry the list no longer has (deleted since) starts no range.
        if (m_anchor != -1 && IsValidCell(m_anchor)) {
            // The anchor may lie on either side: anchor 5 and a click on 2 give the range 2 to 5.
            // It is not moved here, so the next shift click starts from the same cell.
            low = std::min(cell, m_anchor);
            high = std::max(cell, m_anchor);
        }
        // Only toggle mode with multiple selection adds the range to what is already selected;
        // otherwise the range replaces it.
        if (!m_toggleMode || m_singleSelection)
            delta -= ClearSelection();
        if (m_singleSelection)
            low = high;
        for (int32_t c = low; c <= high; ++c) {
            delta += m_model->Mark(c, kSel);
            BroadcastCellSelected(c);
        }
        BroadcastSelectionDelta(delta);
        sADMItem.Invalidate(m_item);
    } else {
        m_anchor = cell;
        // A plain click on the only selected cell changes nothing and is not announced.
        if (!(m_model->CountMarked(kSel) == 1 && m_model->IsMarked(cell, kSel))) {
            delta -= ClearSelection();
            delta += m_model->Mark(cell, kSel);
            BroadcastCellSelected(cell);
            BroadcastSelectionDelta(delta);
            sADMItem.Invalidate(m_item);
        }
    }

    // The second click of a double click has already gone through the selection above; the edit
    // request comes on top of it.
    if (modifiers & kDoubleClick) {
        ViewCellRecord record;
        HitTestCellRecord(contentH, contentV, cell, modifiers, record);
        if (m_userFieldsOnly) {
            // With m_userFieldsOnly set, a field whose scope lies outside the user range is
            // selected but not opened for editing.
            const int32_t scope = ScopeOf(record.element.dataName);
            if (scope < kLayoutScopeUserDocument || scope > kLayoutScopeUserSystem)
                return;
        }
        BroadcastItemEdit(record);
    }
}

// --- Press and hold ---------------------------------------------------------------

void ViewContainerPaneDD::StartClickTimer(int32_t cell)
{
    // Must come before m_clickCell is overwritten, since the release of an earlier hold is
    // announced with the old cell.
    AbortClickTimer();
    m_clickCell = cell;
    m_clickFired = false;
    m_clickTimer =
        sADMItem.CreateTimer(m_item, kHoldMilliseconds, 0, &ViewContainerPaneDD::ClickTimerFired, nullptr);
}

// Announces the hold once per press, guarded by m_clickFired. Answering 1 keeps the timer alive,
// so m_clickTimer stays valid until AbortClickTimer ends it.
int ViewContainerPaneDD::ClickTimerFired(wxControl* item, wxTimer*)
{
    ViewContainerPaneDD* pane = ContainerOf(item);
    if (pane && !pane->m_clickFired) {
        pane->m_clickFired = true;
        pane->BroadcastHeld(pane->m_clickCell);
    }
    return 1;
}

void ViewContainerPaneDD::AbortClickTimer()
{
    if (!m_clickTimer)
        return;
    sADMItem.AbortTimer(m_item, m_clickTimer);
    // Timer and flag are cleared before the broadcast, so a listener that leads back here finds
    // nothing left to stop. A press shorter than the hold time sends no release.
    m_clickTimer = nullptr;
    if (m_clickFired) {
        m_clickFired = false;
        BroadcastHoldReleased(m_clickCell);
    }
}

// --- Editing ----------------------------------------------------------------------

bool ViewContainerPaneDD::PrepareEdit(ViewCellRecord& record)
{
    if (!m_layout || !m_filler)
        return false;
    if (record.cell != -1 && record.element.index != -1) {
        FillBody(record.cell);
        if (CLayoutContainer* body = Body())
            body->GetChildValue(record.element.index, record.value);
    }
    record.accepted = 0;
    return true;
}

bool ViewContainerPaneDD::EditNextField(int32_t element, int32_t cell, int32_t modifiers,
                                        ViewCellRecord& record)
{
    CLayoutContainer* body = Body();
    if (!body)
        return false;
    const int32_t count = body->GetChildCount();
    for (int32_t step = 1; step <= count; ++step) {
        // Wraps round after the last child: with 4 children, element 3 leads to 0. Adding count
        // keeps a negative start in range, so -1 also begins at 0. The last step returns to the
        // starting element, and with no children the loop never divides.
        const int32_t i = ((element + step) % count + count) % count;
        LayoutChildInfo info;
        body->GetChildInfo(i, info, nullptr);
        if (info.kind != kFieldKind)
            continue;
        if (m_userFieldsOnly && ScopeOf(info.dataName) <= kLayoutScopeSystem)
            continue;
        FillCellRecord(i, cell, modifiers, record);
        return true;
    }
    return false;
}

// Runs the first step at once and creates a timer only if that step asks for another. The old
// timer is stopped first, so it cannot act on the new values.
void ViewContainerPaneDD::EditNextFieldLater(int32_t element, int32_t cell, int32_t modifiers)
{
    AbortEditTimer();
    m_editElement = element;
    m_editCell = cell;
    m_editModifiers = static_cast<int16_t>(modifiers);
    m_editSteps = 0;
    if (EditNextStep())
        m_editTimer = sADMItem.CreateTimer(m_item, kEditNextMilliseconds, 0,
                                           &ViewContainerPaneDD::EditNextTimerFired, nullptr);
}

// Answers true only if another step is needed: step 0 looks for the field and either opens it or
// waits for the scrolling, step 1 opens it.
bool ViewContainerPaneDD::EditNextStep()
{
    const int32_t step = m_editSteps++;
    if (step == 0) {
        if (!EditNextField(m_editElement, m_editCell, m_editModifiers, m_editRecord))
            return false;
        if (MakeCellVisible(m_editCell)) {
            // The cell moves into view first; the editor opens on the next step.
            sADMItem.Invalidate(m_item);
            return true;
        }
        BroadcastItemEdit(m_editRecord);
        return false;
    }
    if (step == 1) {
        // The record is filled again because scrolling has moved the cell since step 0 noted its
        // position.
        FillCellRecord(m_editRecord.element.index, m_editCell, m_editModifiers, m_editRecord);
        BroadcastItemEdit(m_editRecord);
    }
    return false;
}

int ViewContainerPaneDD::EditNextTimerFired(wxControl* item, wxTimer* timer)
{
    ViewContainerPaneDD* pane = ContainerOf(item);
    if (!pane)
        return 0;
    // Answering 1 would keep the timer for another step; the step after the scrolling answers
    // false, so one firing is normally enough.
    if (pane->EditNextStep())
        return 1;
    if (timer && timer == pane->m_editTimer)
        pane->m_editTimer = nullptr; // the dialog manager deletes a timer that answers 0
    else
        pane->AbortEditTimer(); // called from elsewhere: the running timer stops too
    return 0;
}

// Forgets the timer as it stops it, so repeated calls, such as those from BeginDrag and
// EditNextFieldLater, do no harm.
void ViewContainerPaneDD::AbortEditTimer()
{
    if (!m_editTimer)
        return;
    sADMItem.AbortTimer(m_item, m_editTimer);
    m_editTimer = nullptr;
}
