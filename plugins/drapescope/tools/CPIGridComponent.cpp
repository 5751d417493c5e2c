/*
 * Lets the user select, move, rotate and scale the nodes of the current panel's model grid with
 * the mouse, and draws that grid. Track turns a tracker event into an Event with grid coordinates
 * and passes it to the handler for the current mode. A press records the starting state, drag
 * moves edit the grid live, and the release broadcasts the bounds before and after. The handlers
 * share m_tracking, which ties moves and releases to a press, and m_changed, which tells whether
 * the press has led to an edit. ListenToMessage supplies the panel, mode and colour that the rest
 * depends on.
 */
#include "plugins/drapescope/tools/CPIGridComponent.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/CFGridSelection.h"
#include "libs/geometric/GridAlgorithms.h"
#include "libs/utilities/Boundary.h"
#include "plugins/drapescope/tools/GridDrawing.h"
#include "plugins/drapescope/tools/GridEditing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPointTolerance = 4;
constexpr float kSegmentTolerance = 3;

// Selects (or clears) the whole grid line of a segment: its row when its ends lie in
// different columns, else its column.
void SelectLine(CFGridSelection& grid, int32_t row1, int32_t col1, int32_t col2, uint8_t flag)
{
    // An edge between (2,3) and (2,4) has different columns, so all of row 2 is set; one between
    // (2,3) and (3,3) sets all of column 3.
    int32_t rows = 0, cols = 0;
    grid.GetSize(rows, cols);
    if (col1 != col2) {
        for (int32_t c = 0; c < cols; ++c)
            grid.SetSelected(row1, c, flag);
    } else {
        for (int32_t r = 0; r < rows; ++r)
            grid.SetSelected(r, col1, flag);
    }
}

// Shifts the selected nodes by a step in grid units, vertical first. A node that GetNode can't
// deliver is skipped, so no made-up position is written back.
void MoveSelected(CFGridSelection& grid, float dv, float dh)
{
    int32_t rows = 0, cols = 0;
    grid.GetSize(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            PointF p{};
            if (grid.IsSelected(r, c) && grid.GetNode(r, c, p))
                grid.SetNode(r, c, PointF{p.v + dv, p.h + dh});
        }
}

} // namespace

// The start copy is allocated once here and then overwritten by assignment at each press in
// BeginDrag, so a drag needs no new grid object.
CPIGridComponent::CPIGridComponent(SPPlugin* plugin, double resolution)
    : m_plugin(plugin), m_resolution(resolution),
      m_startCopy(std::make_unique<CFGridSelection>(GetGlobalDataController()))
{
}

CPIGridComponent::~CPIGridComponent()
{
    // The tip is a separate window held by a raw pointer, so it has to be destroyed here if the
    // component goes away in mid-drag.
    CloseTip();
}

void CPIGridComponent::SetCursorIDs(const int32_t ids[6])
{
    std::copy(ids, ids + 6, m_cursorIDs);
}

void CPIGridComponent::ReplaceMessage(int32_t oldMessage, int32_t newMessage)
{
    // Changes the id that BroadcastBounds sends, but only if the current id is the one being
    // replaced; otherwise the call has no effect.
    if (m_message == oldMessage)
        m_message = newMessage;
}

// Returns null while there is no current panel. Track checks this once for each event, which is
// why the handlers below it dereference the result without a test.
CFGridSelection* CPIGridComponent::Grid() const
{
    return m_panel ? &m_panel->GetModelGrid() : nullptr;
}

VRect CPIGridComponent::GridBounds() const
{
    VRect bounds{};
    if (const CFGridSelection* grid = Grid())
        grid->GetBounds(bounds);
    return bounds;
}

VRect CPIGridComponent::Zoomed(const VRect& rect, double zoom)
{
    // Scales only below zoom 1: an edge at 100 becomes 50 at zoom 0.5 but stays 100 at zoom 2. The
    // negated test also returns the rect as it is for a NaN zoom.
    if (!(zoom < 1))
        return rect;
    return VRect{grid::To32(rect.top * zoom), grid::To32(rect.left * zoom), grid::To32(rect.bottom * zoom),
                 grid::To32(rect.right * zoom)};
}

void CPIGridComponent::Cursor(const Event& e, const char* name)
{
    // The name is kept even if the pane refuses the cursor, because TrackSelect reads an empty
    // m_cursor as "no cursor chosen yet". The caller's flag is raised only when the cursor was
    // really set.
    m_cursor = name;
    if (SetPaneCursor(name, 1, 1) && e.cursorFlag)
        *e.cursorFlag = 1;
}

// Takes the snapshot that the rest of the drag works from. It must run before the first edit,
// since rotate and scale compute each step from m_startCopy and not from the live grid.
void CPIGridComponent::BeginDrag(const Event& e)
{
    m_tracking = true;
    m_changed = false;
    m_last = m_down = e.position;
    m_accumulated = VPoint{0, 0};
    // Two versions of the same bounds: the zoomed one is for the broadcast at the end, the plain
    // one gives the pivot and the scale factors in grid units.
    m_startBounds = Zoomed(GridBounds(), e.zoom);
    m_downBounds = GridBounds();
    *m_startCopy = *Grid();
}

// Call this before changing the grid, so that the saved state is the one from before the drag.
// m_changed then blocks further saves, which makes the whole drag a single undo step.
void CPIGridComponent::SaveUndoOnce()
{
    if (m_changed)
        return;
    if (m_panel)
        m_panel->SaveUndoState();
    m_changed = true;
}

void CPIGridComponent::BroadcastBounds(const VRect& before, const VRect& after)
{
    // Both rects go out under the same message id, the old area first and then the new one.
    // Listeners receive the address of a local copy that lives only until this method returns.
    VRect first = before, second = after;
    BroadcastQuietly(m_message, &first);
    BroadcastQuietly(m_message, &second);
}

bool CPIGridComponent::ClickDialog(const Event& e, const std::function<bool()>& open)
{
    // While this is set, Track turns events away in the modes other than select, so no new drag
    // can start from events that arrive while the dialog is open.
    m_dialogOpen = true;
    // The state is saved before the dialog can touch the grid, and the tracker is aborted before
    // the dialog opens. A cancelled dialog drops the saved state again below.
    m_panel->SaveUndoState();
    jovADMTrackerSuite().Abort(e.tracker);
    bool confirmed = false;
    try {
        confirmed = open && open();
    } catch (...) {
        // A dialog that throws is reported and then treated as cancelled, so the undo state is
        // still discarded and m_dialogOpen is still reset.
        tvrk::TellCurrentFailure("CPIGridComponent::ClickDialog");
        confirmed = false;
    }
    // Setting m_changed is how EndDrag learns that the dialog was confirmed and that the change
    // has to be announced.
    if (confirmed) {
        m_changed = true;
        RefreshStage(e.viewId, false);
    } else {
        // Cancelled: the grid and the undo states stay as they were.
        m_panel->DiscardUndoState();
    }
    m_dialogOpen = false;
    return confirmed;
}

void CPIGridComponent::OpenTip(const Event& e, const std::string& text)
{
    // Closing first keeps at most one tip window alive when a press arrives without the release of
    // the previous one. Without a parent only the text is stored, and ShowTip then has no window
    // to update.
    CloseTip();
    m_tipText = text;
    if (e.parent)
        m_tip = sADMBasic.CreateTipWindow(e.parent, text.c_str());
}

void CPIGridComponent::ShowTip(const std::string& text)
{
    m_tipText = text;
    if (m_tip) {
        sADMBasic.SetTipWindowText(m_tip, text.c_str());
        sADMBasic.RepositionTipWindowToMouse(m_tip);
    }
}

void CPIGridComponent::CloseTip()
{
    if (m_tip)
        sADMBasic.DestroyTipWindow(m_tip);
    m_tip = nullptr;
}

int16_t CPIGridComponent::Draw(const VRect& visible, double zoom, int32_t, NDrawer* drawer, void*, void*)
{
    if (const CFGridSelection* grid = Grid())
        DrawModelGrid(*grid, m_color, m_mode == kSelect, VPoint{visible.top, visible.left}, zoom, drawer);
    return 0;
}

bool CPIGridComponent::Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag,
                             uint8_t& cursorFlag, jovADMTracker* tracker, void* extra1, void*)
{
    continueFlag = 1;
    jovADMTrackerSuite trackers;
    const uint32_t modifiers = trackers.GetModifiers(tracker);
    // The zoom test is written so that NaN fails as well as zero and negative values, because the
    // position below is divided by the zoom. Events with the space key held are left unhandled.
    if (!Grid() || (m_dialogOpen && m_mode != kSelect) || (modifiers & kADMSpaceKeyModifier) || !(zoom > 0))
        return false;
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    Event e;
    e.origin = scrollOrigin;
    e.zoom = zoom;
    e.viewId = viewId;
    // The sum is formed in 64 bits, so adding the scroll origin can't overflow before it is
    // narrowed.
    e.zoomed = VPoint{int32_t(int64_t(point.v) + scrollOrigin.v), int32_t(int64_t(point.h) + scrollOrigin.h)};
    // Grid coordinates are the scrolled view coordinates divided by the zoom: a point at 50 with
    // origin 150 gives 200, which at zoom 0.5 is position 400.
    e.position = VPoint{grid::To32(e.zoomed.v / zoom), grid::To32(e.zoomed.h / zoom)};
    e.action = trackers.GetAction(tracker);
    // Shift gives 1 and control gives 2; with both held, shift wins. Select reads them as add and
    // remove, while rotate and scale look only for 1.
    e.option = (modifiers & kADMShiftKeyModifier) ? 1 : (modifiers & kADMControlKeyModifier) ? 2 : 0;
    e.doubleClick = (modifiers & kADMDoubleClickModifier) != 0;
    e.tracker = tracker;
    e.parent = static_cast<wxWindow*>(extra1);
    e.cursorFlag = &cursorFlag;
    bool handled = false;
    switch (m_mode) {
    case kSelect:
        handled = TrackSelect(e);
        break;
    case kMove:
        handled = TrackMove(e);
        break;
    case kRotate:
        handled = TrackRotate(e);
        break;
    case kScale:
        handled = TrackScale(e);
        break;
    default:
        return false;
    }
    // The continue flag is the opposite of the result: a handled event clears it, an unhandled one
    // leaves it at 1.
    continueFlag = handled ? 0 : 1;
    return handled;
}

bool CPIGridComponent::TrackSelect(const Event& e)
{
    CFGridSelection& grid = *Grid();
    const PointF item{float(e.zoomed.v - e.origin.v), float(e.zoomed.h - e.origin.h)};
    const PointF origin{float(e.origin.v), float(e.origin.h)};
    int32_t row = -1, col = -1, row2 = -1, col2 = -1;
    int32_t hit = 0; // 1 point, 2 segment
    // Nodes are tested before edges, so a press near the end of an edge, where both could match,
    // picks the node.
    if (grid.HitNodeInView(item, e.zoom, origin, row, col, &kPointTolerance))
        hit = 1;
    else if (grid.HitEdgeInView(item, e.zoom, origin, row, col, row2, col2, &kSegmentTolerance))
        hit = 2;
    m_cursor.clear();
    bool handled = false;
    if (e.action == kADMButtonDownAction) {
        m_last = e.position;
        m_tracking = true;
        m_changed = false;
        const bool selectedPoint = hit == 1 && grid.IsSelected(row, col);
        // A plain press on a node that is already selected keeps the selection, so that several
        // nodes can be dragged together. With a modifier the hit is added or removed, and a miss
        // leaves the selection alone.
        if (selectedPoint || e.option != 0) {
            const uint8_t flag = e.option == 2 ? 0 : 1;
            if (e.option != 0) {
                if (hit == 1)
                    grid.SetSelected(row, col, flag);
                else if (hit == 2)
                    SelectLine(grid, row, col, col2, flag);
            }
        } else {
            grid.SelectNone();
            if (hit == 2)
                SelectLine(grid, row, col, col2, 1);
            else if (hit == 1)
                grid.SetSelected(row, col, 1);
        }
        // Measured after the selection has been updated, because only the selected nodes will
        // move; this is the "before" area broadcast on release.
        VRect bounds{};
        grid.GetSelectionBounds(bounds);
        m_startBounds = Zoomed(bounds, e.zoom);
        RefreshStage(e.viewId, false);
        handled = hit != 0;
    } else if (e.action == kADMMouseMovedDownAction && m_tracking) {
        Cursor(e, "Cursor_GridBlackSelector");
        if (e.position.v != m_last.v || e.position.h != m_last.h) {
            if (grid.HasSelection()) {
                SaveUndoOnce();
                // The step is the distance from the last position, not from the press, so m_last
                // has to advance after each move. From 10 to 14 to 15 the nodes shift by 4 and
                // then by 1.
                MoveSelected(grid, float(int64_t(e.position.v) - m_last.v),
                             float(int64_t(e.position.h) - m_last.h));
                RefreshStage(e.viewId, false);
            }
            m_last = e.position;
        }
        handled = m_changed;
    } else if (e.action == kADMButtonUpAction && m_tracking) {
        m_tracking = false;
        if (m_changed) {
            VRect bounds{};
            grid.GetSelectionBounds(bounds);
            BroadcastBounds(m_startBounds, Zoomed(bounds, e.zoom));
            RefreshStage(e.viewId, true);
            handled = true;
        }
    }
    // Only the drag branch sets a cursor above. In the other cases the cursor shows what lies
    // under the pointer.
    if (m_cursor.empty())
        Cursor(e, hit == 1   ? "Cursor_GridPointSelector"
                  : hit == 2 ? "Cursor_GridLineSelector"
                             : "Cursor_GridWhiteSelector");
    return handled;
}

bool CPIGridComponent::TrackMove(const Event& e)
{
    CFGridSelection& grid = *Grid();
    Cursor(e, "Cursor_GridMove");
    if (e.action == kADMButtonDownAction) {
        BeginDrag(e);
        return true;
    }
    if (e.action == kADMMouseMovedDownAction && m_tracking) {
        if (e.position.v != m_last.v || e.position.h != m_last.h) {
            SaveUndoOnce();
            // Offset takes the horizontal step first, unlike the points here, which put the
            // vertical first.
            grid.Offset(float(int64_t(e.position.h) - m_last.h), float(int64_t(e.position.v) - m_last.v));
            RefreshStage(e.viewId, false);
            m_last = e.position;
        }
        return m_changed;
    }
    if (e.action == kADMButtonUpAction)
        return EndDrag(e, [&] { return m_dialogs.offset && m_dialogs.offset(m_plugin, grid, m_resolution); });
    return false;
}

// Ends a move, rotate or scale. A press inside the grid released without any edit counts as a
// click and opens the dialog; after that m_changed covers both a real drag and a confirmed dialog.
// A drag that returns to its starting point is still a change and opens no dialog.
bool CPIGridComponent::EndDrag(const Event& e, const std::function<bool()>& dialog)
{
    if (!m_tracking)
        return false;
    m_tracking = false;
    if (!m_changed && DownInsideGrid())
        ClickDialog(e, dialog);
    if (!m_changed)
        return false;
    AnnounceChange(e);
    return true;
}

bool CPIGridComponent::DownInsideGrid() const
{
    return Grid()->OutlineContains(PointF{float(m_down.v), float(m_down.h)});
}

void CPIGridComponent::AnnounceChange(const Event& e)
{
    BroadcastBounds(m_startBounds, Zoomed(GridBounds(), e.zoom));
    RefreshStage(e.viewId, true);
}

bool CPIGridComponent::TrackRotate(const Event& e)
{
    CFGridSelection& grid = *Grid();
    Cursor(e, "Cursor_GridRotate");
    if (e.action == kADMButtonDownAction) {
        OpenTip(e, RotateTipText(0));
        BeginDrag(e);
        m_centre = BoundsCentre(m_downBounds);
        // Fails when the press is exactly on the pivot, where there is no angle. The first move
        // off the pivot then supplies the start angle, so the rotation begins at zero.
        m_startAngleSet = AngleAbout(m_centre, e.position, m_startAngle);
        m_rotation = 0;
        return true;
    }
    if (e.action == kADMMouseMovedDownAction && m_tracking) {
        double angle = 0;
        // On the pivot the angle is undefined: the last rotation stays.
        if (AngleAbout(m_centre, e.position, angle)) {
            if (!m_startAngleSet) {
                m_startAngle = angle;
                m_startAngleSet = true;
            }
            double rotation = angle - m_startAngle;
            if (rotation != 0) {
                if (e.option == 1)
                    rotation = SnapTo45(rotation);
                SaveUndoOnce();
                // The total rotation since the press is applied to the start copy and written to
                // the grid. With a start angle of 10, moves to 30 and 40 give 20 and then 30, not
                // 50, and rounding errors don't build up.
                RotateGridPoints(*m_startCopy, grid, m_centre, rotation);
                RefreshStage(e.viewId, false);
            }
            m_rotation = rotation;
        }
        ShowTip(RotateTipText(m_rotation));
        m_last = e.position;
        return m_changed;
    }
    if (e.action == kADMButtonUpAction) {
        CloseTip();
        return EndDrag(e, [&] { return m_dialogs.rotate && m_dialogs.rotate(m_plugin, grid); });
    }
    return false;
}

bool CPIGridComponent::TrackScale(const Event& e)
{
    CFGridSelection& grid = *Grid();
    Cursor(e, "Cursor_GridScale");
    if (e.action == kADMButtonDownAction) {
        OpenTip(e, ScaleTipText(1.0));
        BeginDrag(e);
        m_centre = BoundsCentre(m_downBounds);
        return true;
    }
    if (e.action == kADMMouseMovedDownAction && m_tracking) {
        if (e.position.v != m_last.v || e.position.h != m_last.h) {
            SaveUndoOnce();
            double factorH = 1, factorV = 1;
            const bool shift = e.option == 1;
            ScaleDragFactors(m_downBounds, m_down, e.position, shift, factorH, factorV);
            int32_t rows = 0, cols = 0;
            grid.GetSize(rows, cols);
            for (int32_t r = 0; r < rows; ++r)
                for (int32_t c = 0; c < cols; ++c) {
                    PointF p{};
                    if (!m_startCopy->GetNode(r, c, p))
                        continue;
                    // Each node's distance from the centre at the press is multiplied by the
                    // factor: with the centre at 100, a node at 120 and a factor of 1.5 it lands
                    // at 130. Reading from the start copy keeps successive moves from multiplying
                    // up.
                    grid.SetNode(r, c,
                                 PointF{float(m_centre.v + (double(p.v) - m_centre.v) * factorV),
                                        float(m_centre.h + (double(p.h) - m_centre.h) * factorH)});
                }
            RefreshStage(e.viewId, false);
            m_last = e.position;
            if (shift) {
                // The axis that moved further decides the one value shown (the vertical on a tie).
                double rawH = 1, rawV = 1;
                // The factors are taken again without shift to recover each axis's own movement.
                // With half sizes 100 and 50 and raw factors 1.2 vertical and 1.3 horizontal, the
                // movements are 20 and 15, so the vertical factor is shown.
                ScaleDragFactors(m_downBounds, m_down, e.position, false, rawH, rawV);
                const int64_t halfV = (int64_t(m_downBounds.bottom) - m_downBounds.top) / 2;
                const int64_t halfH = (int64_t(m_downBounds.right) - m_downBounds.left) / 2;
                const double movedV = (rawV - 1) * double(halfV), movedH = (rawH - 1) * double(halfH);
                ShowTip(ScaleTipText(movedV >= movedH ? factorV : factorH));
            } else {
                ShowTip(ScaleTipText(factorH, factorV));
            }
        }
        return m_changed;
    }
    if (e.action == kADMButtonUpAction) {
        CloseTip();
        return EndDrag(e, [&] { return m_dialogs.scale && m_dialogs.scale(m_plugin, grid, true); });
    }
    return false;
}

void CPIGridComponent::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kCurrentPanel) {
        // The panel is only borrowed: nothing here deletes it. A null parameter leaves the
        // component without a grid, and Draw and Track then do nothing.
        m_panel = static_cast<CDrapescopePanel*>(parameter);
        RefreshStage(-1, true);
        return;
    }
    // The mode is encoded in the message id itself, as the distance from kFirstMode, and the range
    // check keeps m_mode within the known modes.
    if (message >= kFirstMode && message <= kFirstMode + kScale) {
        m_mode = message - kFirstMode;
        RefreshStage(-1, true);
        return;
    }
    if (message == kColorMessage) {
        if (TakeGridColor(message, parameter, m_color))
            RefreshStage(-1, false);
        return;
    }
    // Messages not consumed above go on to the base class.
    CPIPreviewComponent::ListenToMessage(message, parameter);
}
