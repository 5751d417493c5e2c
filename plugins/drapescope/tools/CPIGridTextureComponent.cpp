/*
 * Edits the current panel's texture grid with the mouse. Grid() hands the texture grid to the base
 * class, whose BeginDrag, SaveUndoOnce and EndDrag frame the rotate and scale drags, while
 * TrackSelect handles its own press and release. The nodes are stored unturned; the panel's angle
 * is applied about the grid's corner when drawing and hit testing, so the hit test in TrackSelect
 * and the drag in TrackScale turn the mouse back first. Rotating changes the angle alone and
 * leaves the nodes as they are. The tracking methods use the panel without a test, so there must
 * be a current one when they are called.
 */
#include "plugins/drapescope/tools/CPIGridTextureComponent.h"

#include "libs/adm/jovADMTracker.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/CFGridSelection.h"
#include "libs/geometric/GridAlgorithms.h"
#include "plugins/drapescope/tools/GridDrawing.h"
#include "plugins/drapescope/tools/GridEditing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPointTolerance = 4;
constexpr float kOuterLimit = 32000;

// The angle that turns a shown point back into the grid's own axes: 360 - a, below 360.
double BackAngle(double degrees)
{
    // An angle of 30 gives 330 and 0 gives 0. fmod keeps the sign, so 400 first gives -40 and is
    // then lifted to 320.
    double back = std::fmod(360 - degrees, 360.0);
    if (back < 0)
        back += 360;
    return back;
}

} // namespace

// The resolution 0 is a placeholder; TrackMove sets the real one before the base class uses it.
CPIGridTextureComponent::CPIGridTextureComponent(SPPlugin* plugin) : CPIGridComponent(plugin, 0) {}

CPIGridTextureComponent::~CPIGridTextureComponent() = default;

CFGridSelection* CPIGridTextureComponent::Grid() const
{
    return m_panel ? &m_panel->GetTextureGrid() : nullptr;
}

int16_t CPIGridTextureComponent::Draw(const VRect& visible, double zoom, int32_t, NDrawer* drawer, void*,
                                      void*)
{
    // Without a panel Grid() is null, so this test also covers the use of m_panel below.
    if (const CFGridSelection* grid = Grid())
        DrawTextureGrid(*grid, m_panel->GetAngle(), m_color, m_mode == kSelect,
                        VPoint{visible.top, visible.left}, zoom, drawer);
    return 0;
}

bool CPIGridTextureComponent::DownInsideGrid() const
{
    // The press is tested against the turned outline, so a click counts where the grid is shown
    // and not where its unturned nodes lie.
    const CFGridSelection& grid = *Grid();
    return grid.RotatedOutlineContains(PointF{float(m_down.v), float(m_down.h)}, GridCorner(grid),
                                       m_panel->GetAngle());
}

void CPIGridTextureComponent::AnnounceChange(const Event&)
{
    // The panel is the news; the view is not refreshed again.
    BroadcastQuietly(m_message, m_panel);
}

bool CPIGridTextureComponent::TrackSelect(const Event& e)
{
    CFGridSelection& grid = *Grid();
    Cursor(e, "Cursor_GridBlackSelector");
    int32_t rows = 0, cols = 0;
    grid.GetSize(rows, cols);
    if (e.action == kADMButtonDownAction) {
        m_last = e.position;
        m_tracking = true;
        m_changed = false;
        grid.SelectNone();
        // Drops the row and column picked by an earlier click, so that a press that misses every
        // node has nothing to drag.
        m_limits = Limits{};
        // The zoomed pointer turned back about the zoomed, rounded corner.
        const PointF corner = GridCorner(grid);
        const PointF zoomedCorner{float(grid::To32(corner.v * e.zoom)), float(grid::To32(corner.h * e.zoom))};
        const PointF turned = TurnGridPoint(PointF{float(e.zoomed.v), float(e.zoomed.h)}, zoomedCorner,
                                            BackAngle(m_panel->GetAngle()));
        int32_t row = -1, col = -1;
        if (grid.HitNodeZoomed(turned, e.zoom, row, col, &kPointTolerance)) {
            const float g = float(grid::To32(1 * e.zoom));
            const auto firstOf = [&](int32_t r, int32_t c) {
                PointF p{};
                grid.GetNode(r, c, p);
                return p;
            };
            // A node on the left or right edge picks its row, one on the top or bottom edge its
            // column. In a 4 x 4 grid node (1, 0) picks row 1, the corner (0, 0) picks both, and
            // the inner node (1, 2) neither. The row of a one-row grid cannot be picked, since
            // every node would lie in it.
            if ((col == 0 || col == cols - 1) && !(rows == 1 && row == 0)) {
                for (int32_t c = 0; c < cols; ++c)
                    grid.SetSelected(row, c, 1);
                m_limits.row = row;
                // The neighbours bound the drag so that lines cannot meet or change order. With
                // rows at 0, 50 and 100 and zoom 1, the middle row may go from 1 to 99. An outer
                // row has a neighbour on one side only and keeps the default limit on the other.
                if (row > 0)
                    m_limits.top = firstOf(row - 1, 0).v + g;
                if (row < rows - 1)
                    m_limits.bottom = firstOf(row + 1, 0).v - g;
            }
            if ((row == 0 || row == rows - 1) && !(cols == 1 && col == 0)) {
                for (int32_t r = 0; r < rows; ++r)
                    grid.SetSelected(r, col, 1);
                m_limits.col = col;
                if (col > 0)
                    m_limits.left = firstOf(0, col - 1).h + g;
                if (col < cols - 1)
                    m_limits.right = firstOf(0, col + 1).h - g;
            }
        }
        RefreshStage(e.viewId, false);
        // The texture selector hears this click too.
        return false;
    }
    if (e.action == kADMMouseMovedDownAction && m_tracking) {
        const float dv = float(int64_t(e.position.v) - m_last.v),
                    dh = float(int64_t(e.position.h) - m_last.h);
        if ((dv != 0 || dh != 0) && (m_limits.row >= 0 || m_limits.col >= 0)) {
            PointF p{};
            // A step past a limit is dropped as a whole, not shortened: a row at 95 with the limit
            // 99 stays at 95 on a step of 10. Row and column are judged separately, so a picked
            // corner can still move along one axis.
            const bool moveRow = m_limits.row >= 0 && dv != 0 && grid.GetNode(m_limits.row, 0, p) &&
                                 p.v + dv >= m_limits.top && p.v + dv <= m_limits.bottom;
            const bool moveCol = m_limits.col >= 0 && dh != 0 && grid.GetNode(0, m_limits.col, p) &&
                                 p.h + dh >= m_limits.left && p.h + dh <= m_limits.right;
            if (moveRow || moveCol) {
                // Has to come before the first SetNode, or the undo state would already hold the
                // moved line.
                SaveUndoOnce();
                for (int32_t r = 0; r < rows; ++r)
                    for (int32_t c = 0; c < cols; ++c) {
                        if (!grid.GetNode(r, c, p))
                            continue;
                        if (moveRow && r == m_limits.row)
                            p.v += dv;
                        if (moveCol && c == m_limits.col)
                            p.h += dh;
                        grid.SetNode(r, c, p);
                    }
                RefreshStage(e.viewId, false);
            }
        }
        m_last = e.position;
        return m_changed;
    }
    if (e.action == kADMButtonUpAction && m_tracking) {
        m_tracking = false;
        // A click without a drag stays unhandled, as its mouse-down did, so that the texture
        // selector can act on it.
        if (!m_changed)
            return false;
        AnnounceChange(e);
        return true;
    }
    return false;
}

bool CPIGridTextureComponent::TrackMove(const Event& e)
{
    // Read again on each event, because the current panel and its resolution can change between
    // drags.
    m_resolution = m_panel->GetTextureResolution();
    return CPIGridComponent::TrackMove(e);
}

bool CPIGridTextureComponent::TrackRotate(const Event& e)
{
    Cursor(e, "Cursor_GridRotate");
    if (e.action == kADMButtonDownAction) {
        BeginDrag(e);
        m_startTextureAngle = m_panel->GetAngle();
        m_centre = GridCorner(*Grid());
        // With the press exactly on the corner there is no angle to start from. The first move
        // that has one then becomes the start, so the grid does not jump.
        m_startAngleSet = AngleAbout(m_centre, e.position, m_startAngle);
        OpenTip(e, RotateTipText(m_startTextureAngle));
        return true;
    }
    if (e.action == kADMMouseMovedDownAction && m_tracking) {
        double angle = 0;
        if (AngleAbout(m_centre, e.position, angle)) {
            if (!m_startAngleSet) {
                m_startAngle = angle;
                m_startAngleSet = true;
            }
            const double rotation = angle - m_startAngle;
            if (rotation != 0) {
                // Worked out from the angle at the press and not from the previous move, so
                // rounding does not add up: a start of 30 and a mouse going from 10 to 50 degrees
                // give 70. Shift snaps this sum, not the rotation, so a panel that starts at 30
                // still ends on a multiple of 45.
                double turned = m_startTextureAngle + rotation;
                if (e.option == 1)
                    turned = SnapTo45(turned);
                SaveUndoOnce();
                m_panel->SetAngle(turned);
                RefreshStage(e.viewId, false);
            }
        }
        ShowTip(RotateTipText(m_panel->GetAngle()));
        m_last = e.position;
        return m_changed;
    }
    if (e.action == kADMButtonUpAction) {
        CloseTip();
        // The dialog function may be unset; calling an empty std::function would throw, so that
        // case counts as not confirmed. The tip is closed first because this call can open the
        // dialog.
        return EndDrag(
            e, [&] { return m_dialogs.textureRotate && m_dialogs.textureRotate(m_plugin, *m_panel); });
    }
    return false;
}

bool CPIGridTextureComponent::TrackScale(const Event& e)
{
    CFGridSelection& grid = *Grid();
    Cursor(e, "Cursor_GridScale");
    if (e.action == kADMButtonDownAction) {
        OpenTip(e, ScaleTipText(1.0));
        BeginDrag(e);
        m_centre = GridCorner(grid);
        return true;
    }
    if (e.action == kADMMouseMovedDownAction && m_tracking) {
        // An event without movement must not save an undo state, or a plain click would count as a
        // change and not open the dialog.
        if (e.position.v == m_last.v && e.position.h == m_last.h)
            return m_changed;
        const int64_t width = int64_t(m_downBounds.right) - m_downBounds.left;
        const int64_t height = int64_t(m_downBounds.bottom) - m_downBounds.top;
        // The side beyond the mouse-down position follows the mouse the other way.
        const int64_t directionH = m_downBounds.left > m_down.h ? -1 : 1;
        const int64_t directionV = m_downBounds.top > m_down.v ? -1 : 1;
        m_accumulated.h = int32_t(m_accumulated.h + (int64_t(e.position.h) - m_last.h) * directionH);
        m_accumulated.v = int32_t(m_accumulated.v + (int64_t(e.position.v) - m_last.v) * directionV);
        m_last = e.position;
        SaveUndoOnce();
        // The mouse path is measured along the view's axes, the nodes along the grid's own. It is
        // turned about (0, 0) because it is a distance and not a position; at 90 degrees a path
        // along h becomes one along v.
        const PointF turned = TurnGridPoint(PointF{float(m_accumulated.v), float(m_accumulated.h)},
                                            PointF{0, 0}, BackAngle(m_panel->GetAngle()));
        // A width of 200 and a path of 50 give 250 / 200 = 1.25. An axis without extent keeps the
        // factor 1, which avoids a division by zero.
        double factorH = width == 0 ? 1.0 : (double(turned.h) + double(width)) / double(width);
        double factorV = height == 0 ? 1.0 : (double(turned.v) + double(height)) / double(height);
        // Shift keeps the proportions by using the larger factor for both axes: 1.25 and 1.1 both
        // become 1.25.
        if (e.option == 1)
            factorH = factorV = std::max(factorH, factorV);
        int32_t rows = 0, cols = 0;
        grid.GetSize(rows, cols);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) {
                PointF p{};
                // The factors cover the whole drag, so they are applied to the copy made at the
                // press; applied to the live grid they would multiply from move to move. With the
                // corner at 10 and the factor 1.5 a node at 110 goes to 160, and the corner itself
                // stays put.
                if (!m_startCopy->GetNode(r, c, p))
                    continue;
                grid.SetNode(r, c,
                             PointF{float(m_centre.v + (double(p.v) - m_centre.v) * factorV),
                                    float(m_centre.h + (double(p.h) - m_centre.h) * factorH)});
            }
        RefreshStage(e.viewId, false);
        if (e.option == 1) {
            ShowTip(ScaleTipText(factorH));
        } else {
            ShowTip(ScaleTipText(width == 0 ? 1.0 : double(m_accumulated.h + width) / double(width),
                                 height == 0 ? 1.0 : double(m_accumulated.v + height) / double(height)));
        }
        return m_changed;
    }
    if (e.action == kADMButtonUpAction) {
        CloseTip();
        // The false asks for scaling that is not about the centre, in line with the drag, which
        // keeps the corner fixed.
        return EndDrag(e, [&] { return m_dialogs.scale && m_dialogs.scale(m_plugin, grid, false); });
    }
    return false;
}
