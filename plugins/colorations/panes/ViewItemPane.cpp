/*
 * Shows a layout in a scrolling dialog item and lets its fields be edited in place. Track turns a
 * point into layout coordinates and fills an edit record, which StartEdit broadcasts for an editor
 * to accept; the editor's answer comes back through ListenToMessage to CommitEdit, which may start
 * a timer that goes on to the next field. While m_editing is set, Draw leaves the picture alone.
 * Scroll position, extents and child positions count in 72 units per inch, and Draw scales them to
 * the panel's resolution. Layout and filler are held as plain pointers and may be null.
 */
#include "plugins/colorations/panes/ViewItemPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/PaneMessages.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/gui/NDrawer.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

constexpr int32_t kDoubleClick = 2048;
constexpr uint32_t kHoldMilliseconds = 240;
constexpr uint32_t kNextFieldMilliseconds = 30;
constexpr uint32_t kSkipPaintFlag = 2;

// Saturates where a plain cast would wrap: 40000 becomes 32767, so a point far to the right does
// not turn up on the left.
int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

NRGBColor ToNRGB(const _t_ADMRGBColor& c)
{
    return NRGBColor{c.red, c.green, c.blue};
}

int32_t ScopeOf(const char* name)
{
    std::string n = name;
    return ParseNameScopePrefix(n, false);
}

// The remainder of a division that rounds down, 0 for no divisor: a point left of the
// layout still lands in a whole extent.
int64_t FloorMod(int64_t a, int64_t b)
{
    if (b <= 0)
        return 0;
    // The remainder takes the sign of the dividend: -5 by 100 gives -5, which becomes 95 here.
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace

// --- The pane -------------------------------------------------------------------------

ViewItemPane::ViewItemPane(wxControl* item, CMemoryController* controller, CLayout* layout,
                           CLayoutFillData* filler, void* userData)
    : ItemADMPane(item, userData), m_controller(controller), m_layout(layout), m_filler(filler)
{
    // The timers find the pane through the item.
    sADMItem.SetCustomData(m_item, static_cast<void*>(this));
    sADMItem.SetMask(m_item, -1);
    if (m_layout && m_filler)
        FillBody(0);
}

ViewItemPane::~ViewItemPane()
{
    // Aborted directly, because StopHoldTimer could also broadcast the end of a hold from a pane
    // that is being destroyed.
    if (m_holdTimer)
        sADMItem.AbortTimer(m_item, m_holdTimer);
    StopNextFieldTimer();
}

uint16_t ViewItemPane::ShadeBackgroundComponent(uint16_t component)
{
    // Takes off 15 percent, with the deduction rounded down: 1000 becomes 850 and 65535 becomes
    // 55705. The product is formed in int, so it does not overflow 16 bits.
    return static_cast<uint16_t>(component - (component * 15) / 100);
}

ViewItemPane* ViewItemPane::PaneOf(wxControl* item)
{
    return item ? static_cast<ViewItemPane*>(sADMItem.GetCustomData(item)) : nullptr;
}

ItemPane* ViewItemPane::Clone()
{
    // The clone works on the same layout, filler and controller objects as its source, not on
    // copies. Its scroll position and any running edit are not taken over.
    auto* pane = new ViewItemPane(CloneADMItem(), m_controller, m_layout, m_filler, nullptr);
    pane->CopySettings(this);
    return pane;
}

int32_t ViewItemPane::Init()
{
    // Without a body colour of its own the pane takes panel colour 0. Panel colour 11 is also the
    // one Draw uses for the outline.
    const NRGBColor first = m_bodyColorSet ? m_bodyColor : ToNRGB(*GetPanelColor(0));
    const NRGBColor frame = ToNRGB(*GetPanelColor(11));
    m_painter = std::make_unique<CLytBodyItemNDrawer>(&first, &frame,
                                                      m_itemTextColorSet ? &m_itemTextColor : nullptr);
    m_needsInit = false;
    return 0;
}

void ViewItemPane::DeletePainter()
{
    // Draw clears the content while there is no painter. The init mark is left as it is, so this
    // call does not by itself cause a new painter to be built.
    m_painter.reset();
}

void ViewItemPane::Notify(jovADMNotifier* notifier)
{
    // Set-up waits for the first notice or drawing, whichever comes first; Draw makes the same
    // test.
    if (m_needsInit)
        Init();
    BaseADMItem::Notify(notifier);
}

// --- Body and records -------------------------------------------------------------------

CLayoutContainer* ViewItemPane::Body() const
{
    return m_layout && m_layout->HasBody() ? m_layout->GetBody() : nullptr;
}

bool ViewItemPane::FillBody(int32_t record)
{
    return FillLayoutCell(m_filler, Body(), record);
}

int32_t ViewItemPane::GetItemInfo(int32_t index, LayoutChildInfo& info)
{
    // When -1 is returned, info has not been touched.
    CLayoutContainer* body = Body();
    if (!body || !body->GetChild(index))
        return -1;
    body->GetChildInfo(index, info, nullptr);
    return index;
}

int32_t ViewItemPane::FindItemAt(int32_t h, int32_t v, LayoutChildInfo& info)
{
    CLayoutContainer* body = Body();
    if (!body)
        return -1;
    info = LayoutChildInfo{};
    // The vertical coordinate goes first here, against the order of this method's own parameters.
    const int32_t found = body->FindChildAt(Clamp16(v), Clamp16(h), info);
    // The miss is also noted in info, since a record is passed on without this return value.
    if (found < 0)
        info.index = -1;
    return found;
}

// Fills what the two callers share and leaves the element marked as none, so that a failed lookup
// afterwards still gives a valid record. The cell's corner is in item coordinates and is clamped
// to 16 bits along with its far edges.
void ViewItemPane::BeginEditRecord(ViewCellRecord& record, int32_t modifiers, int64_t cellLeft,
                                   int64_t cellTop)
{
    _t_ADMRect b{};
    sADMItem.GetBoundsRect(m_item, &b);
    record.itemBounds = ViewCellRect{Clamp16(b.top), Clamp16(b.left), Clamp16(b.bottom), Clamp16(b.right)};
    record.cell = 0;
    record.modifiers = static_cast<uint16_t>(modifiers);
    record.cellRect = ViewCellRect{Clamp16(cellTop), Clamp16(cellLeft), Clamp16(cellTop + GetExtentHeight()),
                                   Clamp16(cellLeft + GetExtentWidth())};
    FillBody(0);
    record.element = LayoutChildInfo{};
    record.element.index = -1;
}

// The index comes by value, so a caller may pass the element index of the very record that is
// reset here.
int32_t ViewItemPane::FillEditRecordForItem(int32_t index, int32_t modifiers, ViewCellRecord& record)
{
    const VRect content = GetContentRectLocal();
    BeginEditRecord(record, modifiers, int64_t{content.left} - m_scrollH, int64_t{content.top} - m_scrollV);
    return GetItemInfo(index, record.element);
}

int32_t ViewItemPane::FillEditRecordAt(int32_t x, int32_t y, int32_t modifiers, ViewCellRecord& record)
{
    const VRect content = GetContentRectLocal();
    // Finds the left and top edge of the cell around the point. With an extent of 100, a scroll
    // position of 220 and no inset, x = 250 lies 50 into a cell that starts at 200, which is drawn
    // at -20: 0 + 250 - 50 - 220.
    BeginEditRecord(record, modifiers, int64_t{content.left} + x - FloorMod(x, GetExtentWidth()) - m_scrollH,
                    int64_t{content.top} + y - FloorMod(y, GetExtentHeight()) - m_scrollV);
    return FindItemAt(x, y, record.element);
}

bool ViewItemPane::FindNextField(int32_t from, int32_t modifiers, ViewCellRecord& record)
{
    CLayoutContainer* body = Body();
    if (!body)
        return false;
    const int32_t count = body->GetChildCount();
    // Goes round the children once, starting behind the given one: from 4 of 5 the first tried is
    // 0, and a start of -1 also begins at 0. The last step comes back to the start, so a lone
    // field follows itself. The record is written just when a field is found.
    for (int32_t step = 1; step <= count; ++step) {
        const auto i = static_cast<int32_t>(FloorMod(int64_t{from} + step, count));
        LayoutChildInfo info;
        body->GetChildInfo(i, info, nullptr);
        if (info.kind != kLayoutKindField)
            continue;
        // With this setting on, system fields and those of a lower scope are passed over.
        if (m_userFieldsOnly && ScopeOf(info.dataName) <= kLayoutScopeSystem)
            continue;
        FillEditRecordForItem(i, modifiers, record);
        return true;
    }
    return false;
}

bool ViewItemPane::PrepareEditRecord(ViewCellRecord& record)
{
    if (!m_layout || !m_filler)
        return false;
    // The body is filled for the record's cell first, so the value read below belongs to that
    // cell. Kinds other than the three named leave the record's value as it was.
    FillBody(record.cell);
    if (CLayoutContainer* body = Body()) {
        const uint32_t kind = record.element.kind;
        if (body->GetChild(record.element.index) &&
            (kind == kLayoutKindField || kind == kLayoutKindFilterColor || kind == kLayoutKindGradient))
            body->GetChildValue(record.element.index, record.value);
    }
    // Cleared before the record goes out, so that StartEdit can tell an editor's acceptance from
    // one left by an earlier edit.
    record.accepted = 0;
    return true;
}

// In the coordinates of the item's bounds, where GetContentRectLocal counts from the item's own
// corner. Bounds from 40 to 240 across with insets of 5 give 45 to 235 here and 5 to 195 there.
VRect ViewItemPane::GetContentRect()
{
    _t_ADMRect b{};
    sADMItem.GetBoundsRect(m_item, &b);
    return VRect{b.top + m_insetTop, b.left + m_insetLeft, b.bottom - m_insetBottom, b.right - m_insetRight};
}

VRect ViewItemPane::GetContentRectLocal()
{
    _t_ADMRect b{};
    sADMItem.GetBoundsRect(m_item, &b);
    return VRect{m_insetTop, m_insetLeft, (b.bottom - b.top) - m_insetBottom,
                 (b.right - b.left) - m_insetRight};
}

// --- Reports ------------------------------------------------------------------------------

void ViewItemPane::Quietly(int32_t message, void* parameter)
{
    BroadcastQuietly(message, parameter);
}

void ViewItemPane::StartEdit(ViewCellRecord& record)
{
    if (!m_editingAllowed || !PrepareEditRecord(record))
        return;
    // Set before the broadcast because an editor that answers inside it runs CommitEdit, which
    // clears the flag. Set afterwards, it would leave the pane in editing state with no editor,
    // and Draw would stop painting.
    m_editing = true;
    // Heard with listening on: an editor may answer inside this broadcast.
    BroadcastMessage(m_messages.editRequest, &record);
    if (!record.accepted)
        m_editing = false;
}

void ViewItemPane::ReportItem(ViewCellRecord& record)
{
    // Unlike StartEdit this does not ask whether editing is allowed, so the report also goes out
    // from a pane that cannot be edited.
    if (PrepareEditRecord(record))
        Quietly(m_messages.itemContext, &record);
}

void ViewItemPane::ReportEdit(ViewCellRecord& record)
{
    Quietly(m_messages.itemChanged, &record);
}

void ViewItemPane::ReportHoldStarted()
{
    Quietly(m_messages.holdStarted, nullptr);
}

void ViewItemPane::ReportHoldEnded()
{
    Quietly(m_messages.holdEnded, nullptr);
}

// --- Drawing and tracking -------------------------------------------------------------------

void ViewItemPane::Draw(NDrawer* drawer)
{
    if (m_needsInit)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    if (m_editing) {
        // The in-place editor stays over an unchanged picture.
        if (uint32_t* flags = drawer->GetFlagsPtr())
            *flags |= kSkipPaintFlag;
        return;
    }
    jovADMDrawerSuite5 draw;
    const _t_ADMRect local = LocalRect();
    // One pixel on each side is left for the outline.
    const _t_ADMRect content{local.left + 1, local.top + 1, local.right - 1, local.bottom - 1};
    if (m_layout && m_filler && m_painter) {
        const double resolution = GetPanelResolution() > 0 ? GetPanelResolution() : 72.0;
        const double s = resolution / 72.0;
        const VRect view = GetViewRect();
        // The visible part of the layout in panel pixels. At 144 pixels per inch s is 2, so a view
        // 200 wide scrolled to 30 renders from 60 to 460.
        const VRect scaled{Clamp32(int64_t((view.top + int64_t{m_scrollV}) * s)),
                           Clamp32(int64_t((view.left + int64_t{m_scrollH}) * s)),
                           Clamp32(int64_t((view.bottom + int64_t{m_scrollV}) * s)),
                           Clamp32(int64_t((view.right + int64_t{m_scrollH}) * s))};
        // An item no larger than its frame has an empty view, and nothing is rendered for it.
        if (scaled.right > scaled.left && scaled.bottom > scaled.top) {
            LayoutBodyItemParams params;
            params.layout = m_layout;
            params.filler = m_filler;
            params.scale = s;
            m_painter->Render(scaled, &params, m_backgroundSet ? &m_background : nullptr, resolution);
            m_offscreen.Draw(drawer, content.left, content.top, m_painter->GetOffscreen());
        }
    } else {
        draw.ClearRect(drawer, &content);
    }
    // Drawn after the content on both paths, so the frame is there without a layout too.
    draw.SetRGBColor(drawer, GetPanelColor(11));
    draw.DrawRect(drawer, &local, 1.0f, 0);
}

bool ViewItemPane::Track(jovADMTracker* tracker)
{
    if (!m_layout)
        return BaseADMItem::Track(tracker);
    jovADMTrackerSuite trackers;
    const ADMAction action = trackers.GetAction(tracker);
    if (action == kADMButtonDownAction) {
        // A press starts the hold timer. Whatever action is tracked next, a movement included,
        // ends it below.
        StartHoldTimer();
        return BaseADMItem::Track(tracker);
    }
    StopHoldTimer();
    const int32_t modifiers = static_cast<int32_t>(trackers.GetModifiers(tracker));
    _t_ADMPoint at{};
    trackers.GetPoint(tracker, &at);
    const VRect view = GetViewRect();
    // The content starts one pixel inside the frame.
    const bool inside =
        at.h >= view.left + 1 && at.h <= view.right + 1 && at.v >= view.top + 1 && at.v <= view.bottom + 1;
    // From item to layout coordinates: the frame pixel comes off and the scroll position is added,
    // so a point at 31 with the layout scrolled to 100 is 130.
    const int32_t x = Clamp32(int64_t{m_scrollH} + at.h - 1);
    const int32_t y = Clamp32(int64_t{m_scrollV} + at.v - 1);
    if (action == kADMButtonUpAction && inside && (modifiers & kDoubleClick) != 0) {
        ViewCellRecord record;
        FillEditRecordAt(x, y, modifiers, record);
        const int32_t scope = ScopeOf(record.element.dataName);
        // When the pane is limited to user fields, a double click on an element of another scope
        // opens nothing.
        if (!m_userFieldsOnly || (scope >= kLayoutScopeUserDocument && scope <= kLayoutScopeUserSystem)) {
            // Tracking ends before the broadcast that may open an editor over the item.
            trackers.Abort(tracker);
            StartEdit(record);
        }
    } else if (action == kADMRightButtonUpAction && inside) {
        ViewCellRecord record;
        // A click beside every element is reported as well, with an element index of -1.
        FillEditRecordAt(x, y, modifiers, record);
        ReportItem(record);
    }
    return BaseADMItem::Track(tracker);
}

// --- Timers -------------------------------------------------------------------------------

void ViewItemPane::StartHoldTimer()
{
    if (m_holdTimer)
        sADMItem.AbortTimer(m_item, m_holdTimer);
    // A new press starts unfired, so a release within 240 milliseconds sends neither hold message.
    m_holdFired = false;
    m_holdTimer = sADMItem.CreateTimer(m_item, kHoldMilliseconds, 0, &ViewItemPane::HoldTimerFired, nullptr);
}

void ViewItemPane::StopHoldTimer()
{
    if (m_holdTimer) {
        sADMItem.AbortTimer(m_item, m_holdTimer);
        m_holdTimer = nullptr;
    }
    // The end is told just when the start was, which keeps the two messages in pairs. The flag
    // falls before the broadcast, so a listener that leads back here does not cause a second one.
    if (m_holdFired) {
        m_holdFired = false;
        ReportHoldEnded();
    }
}

int ViewItemPane::HoldTimerFired(wxControl* item, wxTimer* timer)
{
    ViewItemPane* pane = PaneOf(item);
    if (!pane)
        return 0;
    // Called from elsewhere: the running timer ends too, so the hold is told once.
    if (pane->m_holdTimer && timer != pane->m_holdTimer)
        sADMItem.AbortTimer(item, pane->m_holdTimer);
    // Forgotten before the broadcast: the dialog manager deletes the timer once this returns 0,
    // and a later abort must not use the old pointer.
    pane->m_holdTimer = nullptr;
    if (!pane->m_holdFired) {
        pane->m_holdFired = true;
        pane->ReportHoldStarted();
    }
    return 0;
}

void ViewItemPane::StartNextFieldTimer(int32_t from, int32_t modifiers)
{
    // A jump still waiting is dropped, so the latest request is the one carried out.
    StopNextFieldTimer();
    m_nextFieldStep = 0;
    m_nextFieldFrom = from;
    m_nextFieldModifiers = modifiers;
    m_nextFieldTimer =
        sADMItem.CreateTimer(m_item, kNextFieldMilliseconds, 0, &ViewItemPane::NextFieldTimerFired, nullptr);
}

void ViewItemPane::StopNextFieldTimer()
{
    if (!m_nextFieldTimer)
        return;
    sADMItem.AbortTimer(m_item, m_nextFieldTimer);
    m_nextFieldTimer = nullptr;
}

// Answers true while another tick is needed. A visible field opens its editor on the first tick; a
// field out of view is scrolled in on the first and opened on the second, 30 milliseconds later.
bool ViewItemPane::NextFieldStep()
{
    if (m_nextFieldStep == 0) {
        // No field to go to: the timer ends without an editor (the record would name
        // the item of an earlier edit, or none).
        if (!FindNextField(m_nextFieldFrom, m_nextFieldModifiers, m_editRecord))
            return false;
        if (ScrollItemIntoView(m_editRecord.element.index)) {
            // The field moves into view first; the editor opens at the next tick.
            sADMItem.Invalidate(m_item);
            m_nextFieldStep = 1;
            return true;
        }
        StartEdit(m_editRecord);
        return false;
    }
    // The positions in the record changed with the scroll.
    FillEditRecordForItem(m_editRecord.element.index, m_editRecord.modifiers, m_editRecord);
    StartEdit(m_editRecord);
    return false;
}

int ViewItemPane::NextFieldTimerFired(wxControl* item, wxTimer* timer)
{
    ViewItemPane* pane = PaneOf(item);
    if (!pane)
        return 0;
    // Answering 1 keeps the timer running for the second step.
    if (pane->NextFieldStep())
        return 1;
    if (timer && timer == pane->m_nextFieldTimer)
        pane->m_nextFieldTimer = nullptr; // the dialog manager deletes a timer that answers 0
    else
        pane->StopNextFieldTimer(); // called from elsewhere: the running timer stops too
    return 0;
}

// --- Messages -------------------------------------------------------------------------------

void ViewItemPane::CommitEdit(ViewCellRecord& record)
{
    // The edit is over before the repaint and before a Tab asks for the next one.
    m_editing = false;
    if (m_layout && m_filler && record.changeFlags != 0) {
        if (CLayoutContainer* body = Body()) {
            // The filler may have been at another cell since the edit began, so the record's own
            // cell is filled again before the new value is put in.
            FillBody(record.cell);
            body->SetChildValue(record.element.index, record.value);
            if (CLayoutElement* child = body->GetChild(record.element.index))
                m_filler->FillItem(record.cell, child, 1, -1);
        }
        // Sent after the value is in the layout, so listeners that look there find the new one.
        ReportEdit(record);
        // Bit 2 asks for the next field. Update comes before the timer is started and depends on
        // m_editing being cleared above, because Draw does not paint during an edit.
        if ((record.changeFlags & 2) != 0) {
            sADMItem.Update(m_item, false);
            StartNextFieldTimer(record.element.index, record.modifiers);
        }
    }
    sADMItem.Invalidate(m_item);
}

void ViewItemPane::ListenToMessage(int32_t message, void* parameter)
{
    if (!parameter)
        return;
    if (message == m_messages.moveBy || message == m_messages.growBy) {
        int32_t h = 0, v = 0;
        ReadPanePoint(parameter, h, v);
        if (message == m_messages.moveBy)
            MoveBy(h, v);
        else
            ResizeBy(h, v);
    } else if (message == m_messages.scrollH || message == m_messages.scrollV) {
        // An open editor is ended before the layout moves under it. The broadcast is not a quiet
        // one, so the editor's answer can still reach CommitEdit.
        if (m_editing)
            BroadcastMessage(m_messages.endEdit, nullptr);
        // The message carries an absolute position and ScrollBy takes a difference: at 40, a
        // message of 100 scrolls by 60. A position already reached gives 0, for which ScrollBy
        // neither repaints nor broadcasts.
        const int64_t position = *static_cast<const int32_t*>(parameter);
        if (message == m_messages.scrollH)
            ScrollBy(Clamp32(position - m_scrollH), 0);
        else
            ScrollBy(0, Clamp32(position - m_scrollV));
    } else if (message == m_messages.itemChanged) {
        CommitEdit(*static_cast<ViewCellRecord*>(parameter));
    }
}

void ViewItemPane::ResizeBy(int32_t dw, int32_t dh)
{
    ItemADMPane::ResizeBy(dw, dh);
    // Page sizes and maxima depend on the item's size.
    UpdateScrollBars();
}

void ViewItemPane::ReplaceMessage(int32_t oldMessage, int32_t newMessage)
{
    // The message struct is walked as an array of 32-bit numbers, so it must hold nothing else; a
    // member of another type would be renumbered by chance.
    auto* fields = reinterpret_cast<int32_t*>(&m_messages);
    for (size_t i = 0; i < sizeof m_messages / sizeof(int32_t); ++i)
        RenumberMessage(fields[i], oldMessage, newMessage);
}

// --- Scrolling ------------------------------------------------------------------------------

int32_t ViewItemPane::GetExtentWidth()
{
    // Zero without a layout, which FloorMod takes as no divisor.
    if (!m_layout)
        return 0;
    CLayoutContainer* body = Body();
    return (body ? body->GetWidthPixels(72.0, 1.0, 0) : 0) + m_extentMarginH;
}

int32_t ViewItemPane::GetExtentHeight()
{
    if (!m_layout)
        return 0;
    CLayoutContainer* body = Body();
    return (body ? body->GetHeightPixels(72.0, 1.0, 0) : 0) + m_extentMarginV;
}

VRect ViewItemPane::GetViewRect()
{
    const _t_ADMRect local = LocalRect();
    // Two pixels less than the item each way, for the one-pixel frame on both sides.
    return VRect{0, 0, (local.bottom - local.top) - 2, (local.right - local.left) - 2};
}

void ViewItemPane::ClampScroll()
{
    const VRect content = GetContentRect();
    // The margin that GetExtentWidth adds is taken off again, so it does not widen the scroll
    // range. A body of 500 with a margin of 10 in a content 200 wide gives 510 - 10 - 200 = 300.
    const int64_t maxH = int64_t{GetExtentWidth()} - m_extentMarginH - (content.right - content.left);
    const int64_t maxV = int64_t{GetExtentHeight()} - m_extentMarginV - (content.bottom - content.top);
    // The upper limit is applied first and zero last. For a body smaller than the content the
    // limit is negative, say -50, and the position still ends at 0.
    m_scrollH = Clamp32(std::max<int64_t>(std::min<int64_t>(m_scrollH, maxH), 0));
    m_scrollV = Clamp32(std::max<int64_t>(std::min<int64_t>(m_scrollV, maxV), 0));
    int32_t h = m_scrollH, v = m_scrollV;
    // Sent even when nothing was clamped, because callers have changed the position just before.
    Quietly(m_messages.scrollH, &h);
    Quietly(m_messages.scrollV, &v);
}

void ViewItemPane::UpdateScrollBars()
{
    const VRect content = GetContentRect();
    const int32_t width = content.right - content.left, height = content.bottom - content.top;
    // A layout smaller than the content gives a negative maximum: the bars disable
    // themselves for it.
    int32_t values[8] = {
        0, Clamp32(int64_t{GetExtentWidth()} - m_extentMarginH - width),   width,  4,
        0, Clamp32(int64_t{GetExtentHeight()} - m_extentMarginV - height), height, 4,
    };
    // Must keep the order of the values above, as the loop pairs the two arrays by index: minimum,
    // maximum, page and step, first across and then down.
    const int32_t messages[8] = {m_messages.minH, m_messages.maxH, m_messages.pageH, m_messages.stepH,
                                 m_messages.minV, m_messages.maxV, m_messages.pageV, m_messages.stepV};
    for (int i = 0; i < 8; ++i)
        Quietly(messages[i], &values[i]);
}

bool ViewItemPane::ScrollItemIntoView(int32_t index)
{
    LayoutChildInfo info;
    if (GetItemInfo(index, info) < 0)
        return false;
    // The element is widened by a few pixels, so it does not end up hard against the edge.
    const int64_t left = int64_t{info.left} - 4, right = int64_t{info.right} + 4;
    const int64_t top = int64_t{info.top} - 3, bottom = int64_t{info.bottom} + 3;
    const VRect local = GetContentRectLocal();
    const int64_t width = local.right - local.left, height = local.bottom - local.top;
    const int64_t visLeft = m_scrollH, visTop = m_scrollV;
    const bool acrossInside = left >= visLeft && right <= visLeft + width;
    const bool downInside = top >= visTop && bottom <= visTop + height;
    if (acrossInside && downInside)
        return false;
    // Moves no further than needed. With a view 200 wide at 0, an element from 250 to 300 has its
    // right edge at 304 and scrolls to 104. The left side is tested first, so an element too wide
    // for the view that starts left of it is aligned by its beginning.
    if (left < visLeft)
        m_scrollH = Clamp32(left);
    else if (right > visLeft + width)
        m_scrollH = Clamp32(right - width);
    if (top < visTop)
        m_scrollV = Clamp32(top);
    else if (bottom > visTop + height)
        m_scrollV = Clamp32(bottom - height);
    ClampScroll();
    // True means the element was not fully in view, even if clamping took the move back.
    // NextFieldStep therefore does not repeat the test on its second tick, where an element larger
    // than the view would fail it again.
    return true;
}

bool ViewItemPane::ScrollBy(int32_t dh, int32_t dv)
{
    if (dh == 0 && dv == 0)
        return false;
    // Held to the 32-bit range here, not to the layout's limits; those are applied in ClampScroll.
    m_scrollH = Clamp32(int64_t{m_scrollH} + dh);
    m_scrollV = Clamp32(int64_t{m_scrollV} + dv);
    sADMItem.Invalidate(m_item);
    // Both positions are reported even if one has moved, and from copies, so listeners cannot
    // write into the pane.
    int32_t h = m_scrollH, v = m_scrollV;
    Quietly(m_messages.scrollH, &h);
    Quietly(m_messages.scrollV, &v);
    return true;
}

// --- Settings -------------------------------------------------------------------------------

void ViewItemPane::ColourFieldsOfLayout()
{
    if (CLayoutContainer* body = Body())
        ColourFields(body);
}

void ViewItemPane::ColourFields(CLayoutContainer* container)
{
    if (!container)
        return;
    for (int32_t i = 0; i < container->GetChildCount(); ++i) {
        CLayoutElement* child = container->GetChild(i);
        const uint32_t kind = child ? child->GetKind() : 0;
        if (kind == kLayoutKindRepeat) {
            // A child that is not a container after all comes through as null, which the test at
            // the top turns away.
            ColourFields(dynamic_cast<CLayoutContainer*>(child));
        } else if (kind == kLayoutKindField) {
            auto* field = dynamic_cast<CLayoutFieldItem*>(child);
            if (!field)
                continue;
            // System fields always; the user's own only when they cannot be edited, so
            // that editable fields stand out.
            const int32_t scope = ScopeOf(field->GetNameUTF8().c_str());
            if (scope <= kLayoutScopeSystem || !m_editingAllowed)
                field->SetForeColor(m_fieldTextColor);
        }
    }
}

// Takes over measures, colours and message numbers. Layout, scroll position and painter are not
// part of it, and copied body and text colours reach a painter when Init next builds one.
void ViewItemPane::CopySettings(ViewItemPane* source)
{
    m_insetTop = source->m_insetTop;
    m_insetLeft = source->m_insetLeft;
    m_insetBottom = source->m_insetBottom;
    m_insetRight = source->m_insetRight;
    m_extentMarginV = source->m_extentMarginV;
    m_extentMarginH = source->m_extentMarginH;
    m_background = source->m_background;
    m_backgroundSet = source->m_backgroundSet;
    m_bodyColor = source->m_bodyColor;
    m_bodyColorSet = source->m_bodyColorSet;
    m_itemTextColor = source->m_itemTextColor;
    m_itemTextColorSet = source->m_itemTextColorSet;
    m_fieldTextColor = source->m_fieldTextColor;
    m_messages = source->m_messages;
}

void ViewItemPane::SetLayout(CLayout* layout, CLayoutFillData* filler)
{
    m_layout = layout;
    m_filler = filler;
    if (m_layout && m_filler)
        FillBody(0);
    if (m_colourFields)
        ColourFieldsOfLayout();
    // The old position means nothing in the new layout. It is reset once the new pointers are in
    // place, since ClampScroll and UpdateScrollBars measure the new body and tell the bars.
    m_scrollH = m_scrollV = 0;
    ClampScroll();
    UpdateScrollBars();
    sADMItem.Invalidate(m_item);
    // Sent last, when body, colours and scroll range belong to the new layout. The parameter is
    // the layout itself and is null when it was taken away.
    Quietly(m_messages.layoutChanged, m_layout);
}

void ViewItemPane::SetLayoutOnly(CLayout* layout)
{
    SetLayout(layout, m_filler);
}

void ViewItemPane::SetFiller(CLayoutFillData* filler)
{
    // Just the pointer is exchanged and a repaint asked for; the body is not filled here, and the
    // scroll position stays.
    m_filler = filler;
    sADMItem.Invalidate(m_item);
}

void ViewItemPane::SetBackgroundColor(const _t_ADMRGBColor& color)
{
    // The colour is stored already darkened, so passing a stored one in again would darken it
    // twice.
    m_background = NRGBColor{ShadeBackgroundComponent(color.red), ShadeBackgroundComponent(color.green),
                             ShadeBackgroundComponent(color.blue)};
    m_backgroundSet = true;
}

void ViewItemPane::SetFieldTextColor(const _t_ADMRGBColor& color)
{
    // Fields that were coloured earlier keep their colour until ColourFieldsOfLayout runs again.
    m_fieldTextColor = ToNRGB(color);
}

void ViewItemPane::SetBodyColor(const _t_ADMRGBColor& color)
{
    // Init reads this colour when it builds the painter, so one already built keeps the body
    // colour it was given.
    m_bodyColor = ToNRGB(color);
    m_bodyColorSet = true;
}

void ViewItemPane::SetItemTextColor(const _t_ADMRGBColor& color)
{
    m_itemTextColor = ToNRGB(color);
    m_itemTextColorSet = true;
}

void ViewItemPane::SetInsets(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    // These are stored without a repaint. The scroll bars take them in at the next
    // UpdateScrollBars, which SetLayout and ResizeBy run.
    m_insetTop = top;
    m_insetLeft = left;
    m_insetBottom = bottom;
    m_insetRight = right;
}

void ViewItemPane::SetExtentMargins(int16_t vertical, int16_t horizontal)
{
    // The margins enlarge the extents and so the cell rectangles of edit records, while the scroll
    // range leaves them out.
    m_extentMarginV = vertical;
    m_extentMarginH = horizontal;
}
