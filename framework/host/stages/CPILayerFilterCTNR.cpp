/*
 * Runs an ordered list of stages as if it were one stage. A request travels backward from the last
 * active stage, each answer to DescribeSource becoming the request for the stage before; the
 * pixels then travel forward, each active stage's view port being the input of the next.
 * PullPixels has to succeed before ProcessViewRect, which reuses the selection, mode and scale
 * remembered there. Questions about the chain's output go to the last stage active in the view,
 * while marks and settings are passed along the list. The list is locked during these walks, and
 * RemoveStage refuses to work on a locked list.
 */
#include "framework/host/stages/CPILayerFilterCTNR.h"

#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/StageBusyScope.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CListLock.h"

#include <algorithm>
#include <cstring>

namespace {

// What a stage that is skipped in the backward pass answers.
struct SourceValues
{
    // The same structure also carries a request: in the backward passes the answer of one stage is
    // assigned to current and becomes the request for the stage before it.
    VRect rect{};
    ChannelSelection selection = EmptyChannelSelection();
    int32_t mode = 0;
    double scale = 0;
    // Read from answers only; Describe does not pass a request's count on to the stage.
    double count = 0;
};

// The two structures must be different objects. A stage may write its outputs before it reads the
// request: the shared-file reader clears the source rectangle first and then measures the
// requested one, which would count 0 pixels if both were the same.
int16_t Describe(CPILayerFilter& stage, SourceValues& out, const SourceValues& current,
                 const ChannelSelection& defaults, int32_t id)
{
    return stage.DescribeSource(&out.rect, &out.selection, &out.mode, &out.scale, &out.count, current.rect,
                                current.selection, current.mode, current.scale, defaults, id);
}

} // namespace

// The list stores entries by size, each a stage pointer with its rectangle. A null selection or
// record leaves the member at its initial value.
CPILayerFilterCTNR::CPILayerFilterCTNR(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                       const ChannelSelection* defaults, const AuxiliaryRecord* record)
    : CPILayerFilter(suite, controller), m_stages(controller, static_cast<int32_t>(sizeof(Entry)))
{
    if (defaults)
        m_defaults = *defaults;
    if (record)
        m_record = *record;
}

// The entries hold plain pointers and nothing here deletes the stages, so their lifetime is the
// business of whoever added them.
CPILayerFilterCTNR::~CPILayerFilterCTNR() = default;

int32_t CPILayerFilterCTNR::GetFilterType() const
{
    return kFilterType;
}

// The answer is not null even when the default selection is unset. A chain used as a stage of
// another chain therefore counts there as a stage that decides its selection.
const ChannelSelection* CPILayerFilterCTNR::GetOutputSelection() const
{
    return &m_defaults;
}

const void* CPILayerFilterCTNR::GetAuxiliaryRecord() const
{
    return &m_record;
}

// Calls the stages in list order from first on. A start at or past the count makes no call, which
// is how the From and After methods ignore a stage that is not in the list. Under the lock, a
// RemoveStage made from inside a call is refused, so the indices stay valid.
template <class Call> void CPILayerFilterCTNR::EachStage(const Call& call, int32_t first)
{
    const CListLock lock(m_stages);
    for (int32_t i = first; i < m_stages.GetCount(); ++i)
        call(*GetStage(i));
}

// Answers a copy, so changing it does not change the list. An index out of range gives a null
// stage and an empty rectangle, which lets the neighbour and index lookups below do without range
// tests of their own.
CPILayerFilterCTNR::Entry CPILayerFilterCTNR::EntryAt(int32_t index) const
{
    Entry entry{nullptr, {}};
    if (index >= 0 && index < m_stages.GetCount())
        m_stages.GetItem(index, &entry);
    return entry;
}

int32_t CPILayerFilterCTNR::GetStageCount() const
{
    return m_stages.GetCount();
}

CPILayerFilter* CPILayerFilterCTNR::GetStage(int32_t index) const
{
    return EntryAt(index).stage;
}

// This is what the backward half of ProcessRange last stored for the stage, and it is empty until
// then. A stage inactive in the processed view keeps its older rectangle.
VRect CPILayerFilterCTNR::GetStageRect(int32_t index) const
{
    return EntryAt(index).rect;
}

// A null stage fails the loop condition at once and gives -1. If a stage was added twice, its
// first place counts.
int32_t CPILayerFilterCTNR::IndexOfStage(const CPILayerFilter* stage) const
{
    for (int32_t i = 0; stage && i < m_stages.GetCount(); ++i)
        if (EntryAt(i).stage == stage)
            return i;
    return -1;
}

CPILayerFilter* CPILayerFilterCTNR::GetNextStage(const CPILayerFilter* stage) const
{
    const int32_t index = IndexOfStage(stage);
    // The test for a missing stage matters: -1 + 1 is 0, which would answer the first stage as the
    // successor of an unknown one. After the last stage the index equals the count and EntryAt
    // gives null.
    return index < 0 ? nullptr : GetStage(index + 1);
}

CPILayerFilter* CPILayerFilterCTNR::GetPreviousStage(const CPILayerFilter* stage) const
{
    const int32_t index = IndexOfStage(stage);
    // One test covers both the unknown stage at -1 and the first stage at 0.
    return index < 1 ? nullptr : GetStage(index - 1);
}

// The index itself is excluded: 3 looks at stages 2, 1 and 0. A larger index than the count is cut
// to it, so passing the count searches the whole chain.
CPILayerFilter* CPILayerFilterCTNR::LastActiveStageBefore(int32_t index, int32_t id) const
{
    for (int32_t i = std::min(index, m_stages.GetCount()) - 1; i >= 0; --i) {
        CPILayerFilter* stage = GetStage(i);
        if (stage->IsViewActive(id))
            return stage;
    }
    return nullptr;
}

int32_t CPILayerFilterCTNR::AddStage(CPILayerFilter* stage)
{
    if (!stage)
        return -1;
    const Entry entry{stage, {}};
    if (m_stages.AddItems(&entry, 1) < 0)
        return -1;
    // Done only once the entry is in the list, so a stage that could not be added keeps the
    // container it had.
    stage->SetContainer(this);
    return m_stages.GetCount() - 1;
}

CPILayerFilter* CPILayerFilterCTNR::RemoveStage(int32_t index)
{
    CPILayerFilter* stage = GetStage(index);
    // A locked list means that a walk over the stages is under way by index; taking an entry out
    // would shift the ones it has yet to visit.
    if (!stage || m_stages.IsLocked())
        return nullptr;
    m_stages.RemoveItems(index, 1);
    const CListLock lock(m_stages);
    // After the removal, index is already the place of the next stage: taking 1 out of four stages
    // leaves the former 2 and 3 at 1 and 2. Their pixels were computed with the removed stage in
    // front of them, so the active ones are invalidated.
    for (int32_t i = index; i < m_stages.GetCount(); ++i) {
        CPILayerFilter* later = GetStage(i);
        if (later->IsActive())
            later->InvalidateViews(true, nullptr);
    }
    return stage;
}

int32_t CPILayerFilterCTNR::AddView(CListener* listener, int32_t id)
{
    // The id is threaded through the stages. When -2 comes in, the first stage picks a fresh id
    // and the later ones are given that same id, so one id names the view across the chain.
    EachStage([&](CPILayerFilter& stage) { id = stage.AddView(listener, id); });
    return id;
}

void CPILayerFilterCTNR::DeleteView(int32_t id)
{
    EachStage([&](CPILayerFilter& stage) { stage.DeleteView(id); });
}

bool CPILayerFilterCTNR::HasView(int32_t id) const
{
    for (int32_t i = 0; i < m_stages.GetCount(); ++i)
        if (GetStage(i)->HasView(id))
            return true;
    return false;
}

void CPILayerFilterCTNR::PurgeView(int32_t id)
{
    EachStage([&](CPILayerFilter& stage) { stage.PurgeView(id); });
}

void CPILayerFilterCTNR::BroadcastViewChanged(int32_t id, bool flag)
{
    EachStage([&](CPILayerFilter& stage) { stage.BroadcastViewChanged(id, flag); });
}

void CPILayerFilterCTNR::SetTileDirty(bool dirty, int32_t column, int32_t row, int32_t id)
{
    // Stages that are off in this view are passed over and keep their old marks.
    // SetStageViewActive makes up for this by marking the whole view when it switches a stage.
    EachStage([&](CPILayerFilter& stage) {
        if (stage.IsViewActive(id))
            stage.SetTileDirty(dirty, column, row, id);
    });
}

void CPILayerFilterCTNR::SetTileDirtyInAllViews(bool dirty, int32_t column, int32_t row)
{
    SetTileDirtyInAllViewsFrom(dirty, GetStage(0), column, row);
}

void CPILayerFilterCTNR::SetViewRectDirty(bool dirty, int32_t id, const VRect* rect)
{
    EachStage([&](CPILayerFilter& stage) {
        if (stage.IsViewActive(id))
            stage.SetViewRectDirty(dirty, id, rect);
    });
}

// Covers the active stages from the first on. With an empty chain GetStage gives null, StartAt
// then answers the count and nothing is called.
void CPILayerFilterCTNR::InvalidateViews(bool dirty, const VRect* rect)
{
    InvalidateViewsFrom(dirty, GetStage(0), rect);
}

// The last stage active in the view holds the chain's output, so its marks speak for the chain.
// Without such a stage no tile counts as dirty.
bool CPILayerFilterCTNR::IsViewTileDirty(int32_t column, int32_t row, int32_t id) const
{
    const CPILayerFilter* last = LastActiveStageBefore(m_stages.GetCount(), id);
    return last && last->IsViewTileDirty(column, row, id);
}

bool CPILayerFilterCTNR::ViewNeedsRect(int32_t id, const VRect* rect) const
{
    const CPILayerFilter* last = LastActiveStageBefore(m_stages.GetCount(), id);
    return last && last->ViewNeedsRect(id, rect);
}

void CPILayerFilterCTNR::AddViewChannels(const ChannelSelection& selection)
{
    EachStage([&](CPILayerFilter& stage) { stage.AddViewChannels(selection); });
}

void CPILayerFilterCTNR::RemoveViewChannels(const ChannelSelection& selection)
{
    EachStage([&](CPILayerFilter& stage) { stage.RemoveViewChannels(selection); });
}

void CPILayerFilterCTNR::SetViewActive(bool active, int32_t id)
{
    EachStage([&](CPILayerFilter& stage) { stage.SetViewActive(active, id); });
    // Turning one view off does not clear the flag, as other views may still be on; SetActive is
    // what lowers it.
    if (active)
        m_active = true;
}

void CPILayerFilterCTNR::SetActive(bool active)
{
    EachStage([&](CPILayerFilter& stage) { stage.SetActive(active); });
    m_active = active;
}

bool CPILayerFilterCTNR::IsViewActive(int32_t id) const
{
    return LastActiveStageBefore(m_stages.GetCount(), id) != nullptr;
}

bool CPILayerFilterCTNR::IsActive() const
{
    return m_active;
}

void CPILayerFilterCTNR::SetTileSize(VPoint size)
{
    EachStage([&](CPILayerFilter& stage) { stage.SetTileSize(size); });
}

// Null when no stage is active in the view; the cursor methods of the base class then stop with
// their code for a missing port.
CPILayerPort* CPILayerFilterCTNR::GetViewPort(int32_t id) const
{
    const CPILayerFilter* last = LastActiveStageBefore(m_stages.GetCount(), id);
    return last ? last->GetViewPort(id) : nullptr;
}

CBitMap2D* CPILayerFilterCTNR::GetViewTileMap(int32_t id) const
{
    const CPILayerFilter* last = LastActiveStageBefore(m_stages.GetCount(), id);
    return last ? last->GetViewTileMap(id) : nullptr;
}

int16_t CPILayerFilterCTNR::GetOutputColorType() const
{
    return GetOutputColorTypeBefore(m_stages.GetCount());
}

bool CPILayerFilterCTNR::GetOutputProfileName(char* text, int32_t capacity) const
{
    return GetOutputProfileNameBefore(m_stages.GetCount(), text, capacity);
}

// The stages are asked as well as the chain's own flag, so work started directly on one stage also
// shows as the chain being busy.
bool CPILayerFilterCTNR::IsBusy() const
{
    if (CPILayerFilter::IsBusy())
        return true;
    for (int32_t i = 0; i < m_stages.GetCount(); ++i)
        if (GetStage(i)->IsBusy())
            return true;
    return false;
}

void CPILayerFilterCTNR::SetStageFlag(bool flag)
{
    const CListLock lock(m_stages);
    // This walk goes from the last stage to the first, unlike EachStage.
    for (int32_t i = m_stages.GetCount() - 1; i >= 0; --i)
        GetStage(i)->SetStageFlag(flag);
}

int16_t CPILayerFilterCTNR::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                           int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                           const VRect& rect, const ChannelSelection& selection, int32_t mode,
                                           double scale, const ChannelSelection& defaults, int32_t id)
{
    // Starts as the caller's own request. If no stage is active in the view, that request comes
    // back unchanged with a pixel count of 0.
    SourceValues current{rect, selection, mode, scale, 0};
    double total = 0;
    const CListLock lock(m_stages);
    for (int32_t i = m_stages.GetCount() - 1; i >= 0; --i) {
        CPILayerFilter* stage = GetStage(i);
        if (!stage->IsViewActive(id))
            continue;
        SourceValues answer;
        const int16_t result = Describe(*stage, answer, current, defaults, id);
        if (result != 0)
            return result;
        // The count sums the active stages rather than taking the first one's: two stages that
        // each need 65536 pixels make 131072.
        total += answer.count;
        current = answer;
    }
    *sourceRect = current.rect;
    *sourceSelection = current.selection;
    *sourceMode = current.mode;
    *sourceScale = current.scale;
    *pixelCount = total;
    return 0;
}

// Nothing to do for the chain as a whole: ProcessRange calls ApplyParameters on each stage it
// runs, just before that stage's pixels, and Finish right after them.
int16_t CPILayerFilterCTNR::ApplyParameters(const ChannelSelection&, int32_t)
{
    return 0;
}

int16_t CPILayerFilterCTNR::Finish(int32_t)
{
    return 0;
}

// A selection that is passed but not set counts as none. The stages' own output selections are not
// looked at here, as they are in PullRange.
ChannelSelection CPILayerFilterCTNR::DefaultsFor(const ChannelSelection* defaults) const
{
    return defaults && ChannelSelectionIsSet(*defaults) ? *defaults : m_defaults;
}

int16_t CPILayerFilterCTNR::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                       const ChannelSelection& selection, int32_t mode, double scale,
                                       const ChannelSelection* defaults, int32_t depth, bool* changed,
                                       int32_t id)
{
    const int16_t result = PullRange(m_stages.GetCount(), requestRect, viewRect, selection, mode, scale,
                                     defaults, depth, changed, id);
    // Remembered only on success, so a failed pull leaves the values of the last good one for
    // ProcessViewRect.
    if (result == 0) {
        m_lastRect = viewRect;
        m_lastSelection = selection;
        m_lastMode = mode;
        m_lastScale = scale;
    }
    return result;
}

// Prepares only the stages ahead of end and remembers nothing, so the values ProcessViewRect uses
// for the whole chain stay as they were. The caller gives the selection, mode and scale again to
// ProcessViewRectBefore.
int16_t CPILayerFilterCTNR::PullPixelsBefore(int32_t end, const VRect& requestRect, const VRect& viewRect,
                                             const ChannelSelection& selection, int32_t mode, double scale,
                                             const ChannelSelection* defaults, int32_t depth, bool* changed,
                                             int32_t id)
{
    return PullRange(end, requestRect, viewRect, selection, mode, scale, defaults, depth, changed, id);
}

int16_t CPILayerFilterCTNR::PullRange(int32_t end, const VRect& requestRect, const VRect& viewRect,
                                      const ChannelSelection& selection, int32_t mode, double scale,
                                      const ChannelSelection* defaults, int32_t depth, bool* changed,
                                      int32_t id)
{
    return tvrk::AtBoundary("CPILayerFilterCTNR::PullRange", -108, [&]() -> int16_t {
        if (changed)
            *changed = false;
        const CListLock lock(m_stages);
        end = std::min(end, m_stages.GetCount());
        ChannelSelection reference = m_defaults;
        if (defaults && ChannelSelectionIsSet(*defaults)) {
            reference = *defaults;
        } else {
            // The earliest active stage that decides its output selection wins; without
            // one the chain's default selection stands.
            for (int32_t i = end - 1; i >= 0; --i) {
                const CPILayerFilter* stage = GetStage(i);
                if (!stage->IsViewActive(id))
                    continue;
                // There is no break on purpose of order: the loop runs toward the first stage, so
                // a later assignment comes from an earlier stage and replaces it. The selection is
                // copied because the pointer may lead to a member that the stage overwrites on its
                // next call.
                if (const ChannelSelection* own = stage->GetOutputSelection())
                    reference = *own;
            }
        }
        SourceValues current{viewRect, selection, mode, scale, 0};
        for (int32_t i = end - 1; i >= 0; --i) {
            CPILayerFilter* stage = GetStage(i);
            // Once the rectangle is empty or the selection unset, current no longer changes, so
            // the remaining earlier stages are passed over too. This happens behind a stage that
            // needs no input, such as the shared-file reader.
            if (!stage->IsViewActive(id) || VRectIsEmpty(current.rect) ||
                !ChannelSelectionIsSet(current.selection))
                continue;
            bool stageChanged = false;
            // The request rectangle goes to the stages unchanged; the view rectangle, selection,
            // mode and scale are those the stage after this one asked for.
            int16_t result = stage->PullPixels(requestRect, current.rect, current.selection, current.mode,
                                               current.scale, &reference, depth, &stageChanged, id);
            if (result != 0)
                return result;
            // Gathered through a flag per stage, because a stage may reset the flag it is given,
            // as a nested chain does on entry. Handing over the caller's pointer would lose a
            // change reported by a later stage.
            if (stageChanged && changed)
                *changed = true;
            SourceValues answer;
            result = Describe(*stage, answer, current, reference, id);
            if (result != 0)
                return result;
            current = answer;
        }
        return 0;
    });
}

// The remembered selection, mode and scale are one set for the chain, not one per view. They are
// those of the latest successful PullPixels, so that call has to be the one made for the view
// processed here.
int16_t CPILayerFilterCTNR::ProcessViewRect(CPILayerPort* source, const VRect& rect,
                                            const ChannelSelection* defaults, bool* computed,
                                            double* progressCount, double* progressTotal, int32_t id)
{
    return ProcessRange(m_stages.GetCount(), source, rect, m_lastSelection, m_lastMode, m_lastScale, defaults,
                        computed, progressCount, progressTotal, id);
}

int16_t CPILayerFilterCTNR::ProcessViewRectBefore(int32_t end, CPILayerPort* source, const VRect& rect,
                                                  const ChannelSelection& selection, int32_t mode,
                                                  double scale, const ChannelSelection* defaults,
                                                  bool* computed, double* progressCount,
                                                  double* progressTotal, int32_t id)
{
    return ProcessRange(end, source, rect, selection, mode, scale, defaults, computed, progressCount,
                        progressTotal, id);
}

int16_t CPILayerFilterCTNR::ProcessRange(int32_t end, CPILayerPort* source, const VRect& rect,
                                         const ChannelSelection& selection, int32_t mode, double scale,
                                         const ChannelSelection* defaults, bool* computed,
                                         double* progressCount, double* progressTotal, int32_t id)
{
    return tvrk::AtBoundary("CPILayerFilterCTNR::ProcessRange", -108, [&]() -> int16_t {
        const StageBusyScope busy(*this);
        if (computed)
            *computed = false;
        const ChannelSelection reference = DefaultsFor(defaults);
        const CListLock lock(m_stages);
        end = std::min(end, m_stages.GetCount());
        // Decided once before the loop, since the first stage's count already makes the total
        // nonzero. A caller that comes with a total keeps it: an outer chain has counted this
        // chain's stages through DescribeSource, and adding them here would count them twice.
        const bool sumTotal = progressTotal && *progressTotal == 0;

        // Backward: the rectangle each stage must produce.
        SourceValues current{rect, selection, mode, scale, 0};
        for (int32_t i = end - 1; i >= 0; --i) {
            CPILayerFilter* stage = GetStage(i);
            if (!stage->IsViewActive(id))
                continue;
            SourceValues answer;
            // This answer stands when the stage has nothing to produce. Its empty rectangle and
            // zero count pass on to the earlier stages, which are then left out of the forward
            // pass as well.
            answer.selection = ChannelSelection{-1, 0, {}, {}};
            if (!VRectIsEmpty(current.rect) && ChannelSelectionIsSet(current.selection)) {
                const int16_t result = Describe(*stage, answer, current, reference, id);
                if (result != 0)
                    return result;
            }
            // Kept in the list entry because the forward pass needs the rectangles in the opposite
            // order. It is written even when empty, so that a rectangle from an earlier run cannot
            // be taken for this one. GetItemPtr reaches the entry itself, where EntryAt would give
            // a copy.
            static_cast<Entry*>(m_stages.GetItemPtr(i))->rect = current.rect;
            if (sumTotal)
                *progressTotal += answer.count;
            current = answer;
        }

        // Forward: the pixels flow from the first stage on; once a stage has been
        // processed every later one is, each computing only its dirty tiles.
        CPILayerPort* input = source;
        bool processing = false;
        for (int32_t i = 0; i < end; ++i) {
            CPILayerFilter* stage = GetStage(i);
            if (!stage->IsViewActive(id))
                continue;
            const VRect stageRect = EntryAt(i).rect;
            // The null rectangle asks about the whole view, so a dirty tile outside stageRect also
            // starts the processing. A stage with an empty rectangle neither runs nor starts it.
            if ((processing || stage->ViewNeedsRect(id, nullptr)) && !VRectIsEmpty(stageRect)) {
                processing = true;
                bool stageComputed = false;
                // The parameters go in before the pixels, and Finish runs only when both steps
                // succeeded. The first failure ends the pass with its code, and the later stages
                // are not run.
                int16_t result = stage->ApplyParameters(reference, id);
                if (result == 0)
                    result = stage->ProcessViewRect(input, stageRect, &reference, &stageComputed,
                                                    progressCount, progressTotal, id);
                if (result == 0)
                    result = stage->Finish(id);
                if (result != 0)
                    return result;
                if (stageComputed && computed)
                    *computed = true;
            }
            // Moves on even when the stage was not run, because its view then already holds the
            // pixels the next stage reads. An inactive stage does not get here, so the stage
            // behind it reads from the last active one.
            input = stage->GetViewPort(id);
        }
        return 0;
    });
}

// Only stores the selection; no view is invalidated by it. A null pointer changes nothing.
void CPILayerFilterCTNR::SetDefaultSelection(const ChannelSelection* selection)
{
    if (selection)
        m_defaults = *selection;
}

void CPILayerFilterCTNR::SetAuxiliaryRecord(const AuxiliaryRecord* record)
{
    if (record)
        m_record = *record;
}

// Gives the start index for EachStage. For the stage at index 2 of five, after makes it 3, so
// stages 3 and 4 are called; an unknown or null stage gives 5 and none is.
int32_t CPILayerFilterCTNR::StartAt(const CPILayerFilter* stage, bool after) const
{
    const int32_t index = IndexOfStage(stage);
    if (index < 0)
        return m_stages.GetCount();
    return after ? index + 1 : index;
}

// Includes the stage itself. The test is whether a stage is active at all, not whether it is
// active in this view as in SetTileDirtyAfter.
void CPILayerFilterCTNR::SetTileDirtyFrom(bool dirty, CPILayerFilter* stage, int32_t column, int32_t row,
                                          int32_t id)
{
    EachStage(
        [&](CPILayerFilter& later) {
            if (later.IsActive())
                later.SetTileDirty(dirty, column, row, id);
        },
        StartAt(stage, false));
}

void CPILayerFilterCTNR::SetTileDirtyInAllViewsFrom(bool dirty, CPILayerFilter* stage, int32_t column,
                                                    int32_t row)
{
    EachStage(
        [&](CPILayerFilter& later) {
            if (later.IsActive())
                later.SetTileDirtyInAllViews(dirty, column, row);
        },
        StartAt(stage, false));
}

void CPILayerFilterCTNR::SetViewRectDirtyFrom(bool dirty, CPILayerFilter* stage, int32_t id,
                                              const VRect* rect)
{
    EachStage(
        [&](CPILayerFilter& later) {
            if (later.IsActive())
                later.SetViewRectDirty(dirty, id, rect);
        },
        StartAt(stage, false));
}

// For a change in what the stage itself computes: its own views are included, and the stages
// behind it follow because they read from it.
void CPILayerFilterCTNR::InvalidateViewsFrom(bool dirty, CPILayerFilter* stage, const VRect* rect)
{
    EachStage(
        [&](CPILayerFilter& later) {
            if (later.IsActive())
                later.InvalidateViews(dirty, rect);
        },
        StartAt(stage, false));
}

// For a change the stage has already dealt with in its own view: only the stages behind it are
// marked, and only those active in this view.
void CPILayerFilterCTNR::SetTileDirtyAfter(bool dirty, CPILayerFilter* stage, int32_t column, int32_t row,
                                           int32_t id)
{
    EachStage(
        [&](CPILayerFilter& later) {
            if (later.IsViewActive(id))
                later.SetTileDirty(dirty, column, row, id);
        },
        StartAt(stage, true));
}

void CPILayerFilterCTNR::SetTileDirtyInAllViewsAfter(bool dirty, CPILayerFilter* stage, int32_t column,
                                                     int32_t row)
{
    EachStage(
        [&](CPILayerFilter& later) {
            if (later.IsActive())
                later.SetTileDirtyInAllViews(dirty, column, row);
        },
        StartAt(stage, true));
}

void CPILayerFilterCTNR::SetViewRectDirtyAfter(bool dirty, CPILayerFilter* stage, int32_t id,
                                               const VRect* rect)
{
    EachStage(
        [&](CPILayerFilter& later) {
            if (later.IsViewActive(id))
                later.SetViewRectDirty(dirty, id, rect);
        },
        StartAt(stage, true));
}

// Leaves the stage's own views alone, so the stage can invalidate them itself with another flag or
// rectangle.
void CPILayerFilterCTNR::InvalidateViewsAfter(bool dirty, CPILayerFilter* stage, const VRect* rect)
{
    EachStage(
        [&](CPILayerFilter& later) {
            if (later.IsActive())
                later.InvalidateViews(dirty, rect);
        },
        StartAt(stage, true));
}

// Inactive stages get the size too, so a stage switched on later has the same tile grid as its
// neighbours.
void CPILayerFilterCTNR::SetTileSizeAfter(VPoint size, CPILayerFilter* stage)
{
    EachStage([&](CPILayerFilter& later) { later.SetTileSize(size); }, StartAt(stage, true));
}

int16_t CPILayerFilterCTNR::GetOutputColorTypeFrom(CPILayerFilter* stage) const
{
    const int32_t index = IndexOfStage(stage);
    // The end of the search is exclusive, so index + 1 makes the stage itself the first one asked.
    return index < 0 ? int16_t{-1} : GetOutputColorTypeBefore(index + 1);
}

int16_t CPILayerFilterCTNR::GetOutputColorTypeBefore(int32_t index) const
{
    for (int32_t i = std::min(index, m_stages.GetCount()) - 1; i >= 0; --i) {
        const CPILayerFilter* stage = GetStage(i);
        if (!stage->IsActive())
            continue;
        const int16_t type = stage->GetOutputColorType();
        // A stage that answers -1 leaves the colour type open and the search goes on toward the
        // first stage. With types 2, 0 and -1 along the chain the result is 0.
        if (type != -1)
            return type;
    }
    return -1;
}

bool CPILayerFilterCTNR::GetOutputProfileNameFrom(CPILayerFilter* stage, char* text, int32_t capacity) const
{
    const int32_t index = IndexOfStage(stage);
    return index >= 0 && GetOutputProfileNameBefore(index + 1, text, capacity);
}

// The nearest active stage before index that can name a profile wins; one that answers false hands
// the question to the stage before it.
bool CPILayerFilterCTNR::GetOutputProfileNameBefore(int32_t index, char* text, int32_t capacity) const
{
    for (int32_t i = std::min(index, m_stages.GetCount()) - 1; i >= 0; --i) {
        const CPILayerFilter* stage = GetStage(i);
        if (stage->IsActive() && stage->GetOutputProfileName(text, capacity))
            return true;
    }
    return false;
}

// Differs from the search above in its filter: a stage counts when it is active in this one view,
// so two views of a chain can get different names.
bool CPILayerFilterCTNR::GetOutputProfileNameForView(char* text, int32_t capacity, int32_t id) const
{
    for (int32_t i = m_stages.GetCount() - 1; i >= 0; --i) {
        const CPILayerFilter* stage = GetStage(i);
        if (stage->IsViewActive(id) && stage->GetOutputProfileName(text, capacity))
            return true;
    }
    return false;
}

void CPILayerFilterCTNR::SetStageViewActive(bool active, CPILayerFilter* stage, int32_t id)
{
    const int32_t index = IndexOfStage(stage);
    if (index < 0)
        return;
    const CListLock lock(m_stages);
    stage->SetViewActive(active, id);
    // Needed for the stage itself because marks made through the chain passed it over while it was
    // off in this view, so its old marks say nothing about its pixels.
    stage->SetViewRectDirty(true, id, nullptr);
    // The stages behind now read from another input, whether the stage was switched on or off, so
    // their whole view is computed again.
    for (int32_t i = index + 1; i < m_stages.GetCount(); ++i)
        if (GetStage(i)->IsViewActive(id))
            GetStage(i)->SetViewRectDirty(true, id, nullptr);
}

// The counterpart for all views at once: the stage and the active stages behind it are invalidated
// whole. The chain's own active flag is not touched here.
void CPILayerFilterCTNR::SetStageActive(bool active, CPILayerFilter* stage)
{
    const int32_t index = IndexOfStage(stage);
    if (index < 0)
        return;
    const CListLock lock(m_stages);
    stage->SetActive(active);
    stage->InvalidateViews(true, nullptr);
    for (int32_t i = index + 1; i < m_stages.GetCount(); ++i)
        if (GetStage(i)->IsActive())
            GetStage(i)->InvalidateViews(true, nullptr);
}

// An index outside the list finds no stage and the call does nothing.
void CPILayerFilterCTNR::SetStageViewActiveAt(bool active, int32_t index, int32_t id)
{
    if (CPILayerFilter* stage = GetStage(index))
        SetStageViewActive(active, stage, id);
}

void CPILayerFilterCTNR::SetStageActiveAt(bool active, int32_t index)
{
    if (CPILayerFilter* stage = GetStage(index))
        SetStageActive(active, stage);
}

// Asks this one stage, where IsViewActive of the chain is content with any stage; an index outside
// the list answers false.
bool CPILayerFilterCTNR::IsStageViewActiveAt(int32_t index, int32_t id) const
{
    const CPILayerFilter* stage = GetStage(index);
    return stage && stage->IsViewActive(id);
}

bool CPILayerFilterCTNR::IsStageActiveAt(int32_t index) const
{
    const CPILayerFilter* stage = GetStage(index);
    return stage && stage->IsActive();
}
