/*
 * Adds a column of check marks at the left of a scrolling container pane. The checked state is a
 * mark in the shared model, and each change made here is broadcast with its row. Init builds the
 * drawer that paints the column, Draw places it below the rulers before the base class draws the
 * rest, and Track turns presses and drags in the column into marks. Events the column does not use
 * up go on to the base class.
 */
#include "framework/panes/ViewContainerCheckPaneDD.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CPICheckViewContainerDrawerGW.h"
#include "framework/layout/PainterParams.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/utilities/gui/NDrawer.h"

namespace {

constexpr int32_t kChecked = CContainerMarked::kEnabled;
constexpr uint32_t kAltOnly = 128;

} // namespace

ViewContainerCheckPaneDD::ViewContainerCheckPaneDD(wxControl* item, CMemoryController* controller,
                                                   CContainerMarked* model, CLayout* layout,
                                                   CLayoutFillData* filler, int32_t checkKind, void* userData)
    : ViewContainerPaneDD(item, controller, model, layout, filler, userData), m_checkKind(checkKind)
{
    // The column takes this width plus one horizontal gap: with m_gapH at 2 it is 22 + 2 * 1 = 24
    // wide. Draw and ColumnRow use the same sum, so painting and hit testing agree.
    m_leftColumnWidth = 22;
    m_leftColumnGaps = 1;
}

ViewContainerCheckPaneDD::~ViewContainerCheckPaneDD()
{
    ReleaseCheckDrawer();
}

ItemPane* ViewContainerCheckPaneDD::Clone()
{
    auto* pane = new ViewContainerCheckPaneDD(CloneADMItem(), m_controller, m_model, m_layout, m_filler,
                                              m_checkKind, nullptr);
    pane->CopyFrom(this);
    return pane;
}

// The check drawer is left out on purpose: each pane deletes its own, and sharing the pointer
// would delete it twice. A clone gets a drawer from its own Init.
void ViewContainerCheckPaneDD::CopyFrom(ViewContainerCheckPaneDD* other)
{
    ViewContainerPaneDD::CopyFrom(other);
    m_checkKind = other->m_checkKind;
    m_checkWidth = other->m_checkWidth;
    m_leftColumnWidth = other->m_leftColumnWidth;
    m_leftColumnGaps = other->m_leftColumnGaps;
    m_checkedMessage = other->m_checkedMessage;
    m_uncheckedMessage = other->m_uncheckedMessage;
}

// Clearing the pointer makes a second call harmless and tells Draw that there is no drawer to use.
void ViewContainerCheckPaneDD::ReleaseCheckDrawer()
{
    delete m_checkDrawer;
    m_checkDrawer = nullptr;
}

void ViewContainerCheckPaneDD::RemapMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_checkedMessage, oldMessage, newMessage);
    RenumberMessage(m_uncheckedMessage, oldMessage, newMessage);
    ViewContainerPaneDD::RemapMessage(oldMessage, newMessage);
}

void ViewContainerCheckPaneDD::BroadcastChecked(int32_t row)
{
    BroadcastQuietly(m_checkedMessage, &row);
}

void ViewContainerCheckPaneDD::BroadcastUnchecked(int32_t row)
{
    BroadcastQuietly(m_uncheckedMessage, &row);
}

int32_t ViewContainerCheckPaneDD::Init()
{
    auto colour = [&](int32_t which) {
        const NRGBColor* c = GetStoredColor(which);
        return c ? _t_ADMRGBColor{c->red, c->green, c->blue} : *GetPanelColor(0);
    };
    const _t_ADMRGBColor grid = colour(2), cell = colour(1), selection = colour(3);
    // Init can run again, for instance after a colour change; the old drawer is released first so
    // that it does not leak.
    ReleaseCheckDrawer();
    m_checkDrawer = new CPICheckViewContainerDrawerGW(m_checkKind, &grid, &cell, &selection);
    return ViewContainerPaneDD::Init();
}

void ViewContainerCheckPaneDD::Draw(NDrawer* drawer)
{
    if (!BeginContainerDraw(drawer))
        return;
    jovADMDrawerSuite5 draw;
    const VRect inner = InnerRect();
    // Coordinates are in units of 72 per inch, and an unset resolution counts as 72, giving a
    // scale of 1. At 144 the column is rendered at twice the size.
    const double r = GetPanelResolution() > 0 ? GetPanelResolution() : 72.0;
    const int32_t rulesHeight = GetRulesHeight();
    if (m_model && m_checkDrawer) {
        const int32_t leftColumn = m_leftColumnWidth + m_gapH * m_leftColumnGaps;
        // The rectangle is in content coordinates and therefore starts at the scroll position.
        // With m_scrollV 100, an inner height of 300 and rulers of 20, it runs from 100 to 380.
        VRect column{m_scrollV, m_scrollH, m_scrollV + (inner.bottom - inner.top) - rulesHeight,
                     m_scrollH + leftColumn};
        ScaleRectChecked(column, r / 72.0);
        CheckColumnPainterParams params;
        params.plugin = sADMItem.GetPluginRef(m_item);
        params.items = m_model;
        params.checkWidth = m_checkWidth;
        // A cell's height includes the gap below it, so the gap is taken off to get the item
        // alone.
        params.itemHeight = GetCellHeight() - m_gapV;
        params.gapH = m_gapH;
        params.gapV = m_gapV;
        params.scale = r / 72.0;
        const NRGBColor* bg = GetStoredColor(0);
        const _t_ADMRGBColor background =
            bg ? _t_ADMRGBColor{bg->red, bg->green, bg->blue} : _t_ADMRGBColor{};
        // An empty column, as in a pane lower than its rulers, is not rendered.
        if (column.right > column.left && column.bottom > column.top)
            m_checkDrawer->Render(column, &params, bg ? &background : nullptr);
        m_checkDrawer->DrawToPort(static_cast<int16_t>(inner.left),
                                  static_cast<int16_t>(inner.top + rulesHeight), drawer);
    } else {
        const _t_ADMRect area{inner.left, inner.top, inner.right, inner.bottom};
        draw.ClearRect(drawer, &area);
    }
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    draw.SetRGBColor(drawer, GetPanelColor(11));
    draw.DrawRect(drawer, &local, 1.0f, 0);
    ViewContainerPaneDD::Draw(drawer);
}

// Returns the row under a point in the check column, or -1 outside the column or past the last
// row. With the rows starting at 30, a scroll of 50 and cells 20 high, v = 45 gives (45 + 50 - 30)
// / 20 = 3. The model must not be null; Track checks that before calling.
int32_t ViewContainerCheckPaneDD::ColumnRow(int32_t h, int32_t v)
{
    const VRect inner = InnerRect();
    const int32_t leftColumn = m_leftColumnWidth + m_gapH * m_leftColumnGaps;
    const int32_t top = inner.top + GetRulesHeight();
    if (h < inner.left || h > inner.left + leftColumn || v < top || v > inner.bottom)
        return -1;
    const int32_t cellH = GetCellHeight();
    // Without a cell height there are no rows to hit, and the division below would fail.
    if (cellH <= 0)
        return -1;
    const int32_t row = (v + m_scrollV - top) / cellH;
    return row >= 0 && row <= m_model->GetCount() - 1 ? row : -1;
}

// The model changes before the broadcast, so a listener that looks at it finds the new state.
void ViewContainerCheckPaneDD::SetChecked(int32_t row, bool checked)
{
    if (checked) {
        m_model->Mark(row, kChecked);
        BroadcastChecked(row);
    } else {
        m_model->Unmark(row, kChecked);
        BroadcastUnchecked(row);
    }
}

bool ViewContainerCheckPaneDD::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    const uint32_t modifiers = trackers.GetModifiers(tracker);
    if (!m_model || !m_layout)
        return BaseADMItem::Track(tracker);
    // A drag in progress takes the event before any check handling, so dragging across the column
    // does not alter marks.
    if (TrackDrag(tracker)) {
        if (m_editOutstanding)
            BroadcastQuietly(GetMessages().endEdit, nullptr);
        return true;
    }
    const ADMAction action = trackers.GetAction(tracker);
    _t_ADMPoint at{};
    trackers.GetPoint(tracker, &at);
    const int32_t row = ColumnRow(at.h, at.v);

    if (action == kADMButtonDownAction) {
        // A press anywhere in the pane makes it the target, also outside the check column.
        SetTarget(this);
        if (row != -1) {
            // The press flips its row and remembers the result, which a following drag applies to
            // every row it reports. Starting on an unchecked row therefore checks the rows passed
            // over, and one already checked stays so instead of flipping.
            m_pendingCheck = !m_model->IsMarked(row, kChecked);
            SetChecked(row, m_pendingCheck);
            sADMItem.Invalidate(m_item);
            return BaseADMItem::Track(tracker);
        }
    } else if (action == kADMButtonUpAction && modifiers == kAltOnly) {
        // A release with exactly this modifier leaves the cell under the mouse as the sole checked
        // one, or none if it hits no cell. NextMarked is given an index that was just unmarked, so
        // it has to search onward by position.
        for (int32_t c = m_model->FirstMarked(kChecked); c != -1; c = m_model->NextMarked(c, kChecked)) {
            m_model->Unmark(c, kChecked);
            BroadcastUnchecked(c);
        }
        int32_t contentH = 0, contentV = 0, cell = -1, before = -1, after = -1;
        HitTest(PackPanePoint(at.h, at.v), contentH, contentV, cell, before, after);
        // The valid range starts at the model's first index: with first index 10 and 5 items,
        // cells 10 to 14 pass.
        if (cell != -1 && cell >= m_model->GetFirstIndex() &&
            cell < m_model->GetFirstIndex() + m_model->GetCount()) {
            m_model->Mark(cell, kChecked);
            BroadcastChecked(cell);
        }
        sADMItem.Invalidate(m_item);
    } else if (action == kADMMouseMovedDownAction && row != -1) {
        // Each move inside the column sets and broadcasts the row again, even when its state is
        // unchanged, so listeners must tolerate repeats.
        SetChecked(row, m_pendingCheck);
        sADMItem.Invalidate(m_item);
        return BaseADMItem::Track(tracker);
    }
    return ViewContainerPaneDD::Track(tracker);
}
