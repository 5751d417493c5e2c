/*
 * Draws a tone curve with red, green and blue level markers and lets the mouse pick up, insert,
 * drag and remove its points. Track passes events to TrackPoints, which writes to the curve in
 * place; Edited then calls RecomputeControls, so the controls and the two extension records follow
 * the dots before the redraw. A button down fixes the selected record, its drag limits and
 * m_saved; the drags that follow work from these, and the button up broadcasts the curve if it was
 * modified. The value range and the extension input come in through the second constructor.
 */
#include "framework/panes/CurveLevelPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CPICurveLevelDrawerGW.h"
#include "framework/layout/CurveAxes.h"
#include "framework/layout/PainterParams.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/geometric/CCurveBezier.h"
#include "libs/utilities/CListLock.h"

#include <algorithm>

CurveLevelPane::CurveLevelPane(wxControl* item, void* userData) : CurveLevelPane(item, userData, 255.0, 510)
{
}

CurveLevelPane::CurveLevelPane(wxControl* item, void* userData, double valueRange, int32_t extensionInput)
    : CurvePane(item, userData, &MakePainter<CPICurveLevelDrawerGW>, valueRange),
      m_extensionInput(extensionInput)
{
    // The order red, green, blue matters: CopyValues pairs the messages of a clone and its source
    // by their place in this registration.
    AddValueMessage(m_redMessage, m_redLevel);
    AddValueMessage(m_greenMessage, m_greenLevel);
    AddValueMessage(m_blueMessage, m_blueLevel);
}

void CurveLevelPane::Draw(NDrawer* drawer)
{
    _t_ADMRect inside{};
    if (!BeginCurveDraw(drawer, inside))
        return;
    // One pixel more than the area each way, because the scales put input 255 on pixel AreaWidth()
    // and the full value range on pixel AreaHeight(), counted from 0.
    const VRect rect{0, 0, AreaHeight() + 1, AreaWidth() + 1};
    LevelCurvePainterParams p;
    p.curve = m_curve;
    p.strokeRect = rect;
    p.xScale = m_sx;
    p.yScale = m_sy;
    p.redLevel = m_redLevel;
    p.greenLevel = m_greenLevel;
    p.blueLevel = m_blueLevel;
    p.backdrop = m_backdrop;
    p.curveColour = *GetPanelColor(29);
    p.backgroundColour = *GetPanelColor(15);
    m_painter->Render(rect, &p, nullptr);
    m_painter->DrawToPort(static_cast<int16_t>(inside.left), static_cast<int16_t>(inside.top), drawer);
}

bool CurveLevelPane::Track(jovADMTracker* tracker)
{
    // The curve's mode is not asked here, unlike in TrackByMode. The base tracking runs whether or
    // not the event was used for an edit.
    if (CanEdit())
        TrackPoints(tracker);
    return BaseADMItem::Track(tracker);
}

void CurveLevelPane::TrackPoints(jovADMTracker* tracker)
{
    const Mouse mouse = ReadMouse(tracker);
    const int32_t xu = Units(mouse.x, m_sx);
    const int32_t yu = Units(mouse.y, m_sy);
    BroadcastPosition(xu, yu);

    int32_t n = m_curve->GetCount();
    const Hit found = FindDot(mouse.x, mouse.y, false);
    ShowPointCursor(mouse, found.index >= 0);

    if (mouse.action == 2) {
        BeginEdit(mouse);
        m_selected = found.index;
        if (found.index < 0) {
            // A new point between the first and the last user point, before the first
            // point to the right of the mouse; only where it lies right of the point
            // before, so never left of the first user point.
            for (int32_t i = 1; i < n - 2; ++i) {
                BezierPoint p{};
                m_curve->GetItem(i, &p);
                // With user points at 0, 128 and 255 (n = 5), a click at 200 stops at i = 2 and,
                // as 128 lies left of it, inserts there. A click at exactly 128 also stops at i =
                // 2 but inserts nothing, so a click never adds a second point at the same input.
                if (DotH(p) > xu) {
                    BezierPoint before{};
                    if (!m_curve->GetItem(i - 1, &before) || DotH(before) >= xu)
                        break;
                    BezierPoint point{};
                    SetAllPairs(point, yu, xu);
                    // If the insertion fails, m_selected stays -1 and the drags and the button up
                    // of this edit do nothing.
                    if (m_curve->InsertItems(i, &point, 1) >= 0) {
                        m_selected = i;
                        ++n;
                    }
                    break;
                }
            }
        }
        BezierPoint p{};
        if (m_selected >= 0 && m_curve->GetItem(m_selected, &p)) {
            const VRect units = AreaUnits();
            BezierPoint neighbour{};
            // The dot may travel as far as its neighbours' inputs, both included, so the records
            // stay in increasing input. Where there is no record before, the area's left edge is
            // the limit.
            const int32_t before =
                m_curve->GetItem(m_selected - 1, &neighbour) ? DotH(neighbour) : units.left;
            // For the last user point the record after is an extension record, whose input of 510
            // lies outside the area; the minimum below then makes the area's right edge the limit.
            const int32_t after =
                m_curve->GetItem(m_selected + 1, &neighbour) ? DotH(neighbour) : units.right;
            SetLimits(std::max(before, units.left), std::min(after, units.right));
            // The offsets run from the mouse to the dot, so taking them off brings the dot to the
            // mouse. They are 0 for a point just inserted, which stays where it was put.
            SetDot(p, DotV(p) - found.dy, DotH(p) - found.dx);
            m_curve->SetItem(m_selected, &p);
            m_saved = p;
            Edited();
        }
    } else if (mouse.action == 1) {
        if (m_selected >= 0 && MovedSinceLast(mouse)) {
            int32_t du = 0, dv = 0;
            AccumulateMovement(mouse, du, dv);
            // The movement is the total since the button went down and is added to the position
            // saved then, not to the current one. A dot held at a limit therefore leaves it only
            // when the mouse comes back past that limit.
            const int32_t h = LimitH(int64_t{DotH(m_saved)} + du);
            const int32_t v = LimitV(int64_t{DotV(m_saved)} + dv);
            BezierPoint p = m_saved;
            SetDot(p, v, h);
            {
                const CListLock lock(*m_curve);
                m_curve->SetItem(m_selected, &p);
                BezierPoint next{};
                if (m_curve->GetItem(m_selected + 1, &next)) {
                    // The first member of a pair is the vertical one, so inH takes the change in v
                    // and inV the change in h.
                    SetInControl(next, next.inH + (v - DotV(m_saved)), next.inV + (h - DotH(m_saved)));
                    m_curve->SetItem(m_selected + 1, &next);
                }
            }
            Edited();
        }
        // Set after the movement was added, so that the next drag counts only the pixels from here
        // on.
        m_last = mouse.point;
    } else if (mouse.action == -2 && mouse.doubleClick) {
        // The first and the last user point and the extension records stay.
        if (m_selected > 0 && m_selected < n - 3) {
            m_curve->RemoveItems(m_selected, 1);
            Edited();
        }
        if (m_modified)
            BroadcastCurve();
        m_selected = -1;
    } else if (mouse.action == -2 && m_modified) {
        BroadcastCurve();
    }
}

void CurveLevelPane::RecomputeControls()
{
    if (!m_curve)
        return;
    const int32_t n = m_curve->GetCount();
    const int32_t e = m_extensionInput;
    const CListLock lock(*m_curve);
    BezierPoint previous{};
    // The pass must run upward, since a record is derived from the finished one before it. A last
    // user dot at level 40 thus gives record n - 2 the level 40, and n - 1 takes it from there.
    for (int32_t i = 0; i < n; ++i) {
        BezierPoint p{};
        m_curve->GetItem(i, &p);
        // The rules in order; where two name one record (small curves) the later
        // wins. Those that need the record before do not apply to the first.
        const bool hasPrevious = i > 0;
        if (i == n - 1 && hasPrevious) {
            SetInControl(p, DotV(previous), DotH(previous));
            SetAnchor(p, DotV(previous), 255);
            SetDot(p, DotV(previous), e);
        } else if (i == n - 2 && hasPrevious) {
            SetInControl(p, DotV(previous), DotH(previous));
            SetAnchor(p, DotV(previous), DotH(previous));
            SetDot(p, DotV(previous), e);
        } else if (i == 1) {
            SetInControl(p, DotV(previous), DotH(previous));
            SetAnchor(p, DotV(previous), DotH(previous));
        } else if (i == 0) {
            SetAnchor(p, DotV(p), 0);
            SetInControl(p, DotV(p), 0);
        } else {
            m_curve->SetJoinAnchor(p, previous);
        }
        m_curve->SetItem(i, &p);
        previous = p;
    }
}

void CurveLevelPane::BroadcastPosition(int32_t h, int32_t v)
{
    // Percent of 255, rounded half up (the values are not negative).
    const auto percent = [](int64_t level) { return static_cast<int32_t>((level * 200 + 255) / 510); };
    // Level 2 gives (400 + 255) / 510 = 1 and level 1 gives 455 / 510 = 0, the halves being added
    // before the integer division.
    int32_t input = percent(std::clamp<int64_t>(h, 0, 255));
    // v grows downward, so it is turned round first: v = 64 is level 191 and reads 75.
    int32_t output = percent(std::clamp<int64_t>(255 - int64_t{v}, 0, 255));
    BroadcastQuietly(m_inputMessage, &input);
    BroadcastQuietly(m_outputMessage, &output);
}
