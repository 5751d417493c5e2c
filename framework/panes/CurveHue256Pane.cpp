/*
 * Edits a curve that repeats every 255 units over four periods, from -255 to 765, each holding a
 * quarter of the records. The mouse is folded into the first period, the record found is reduced
 * to its index there, and Select derives the matching indexes in the other periods. Edits then go
 * through these four copies with one common change, which keeps the periods alike. A press in
 * TrackPoints must come before a drag, since it stores the limits and saved points the drag starts
 * from.
 */
#include "framework/panes/CurveHue256Pane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CPICurveHue256DrawerGW.h"
#include "framework/layout/CurveAxes.h"
#include "framework/layout/PainterParams.h"
#include "framework/layout/StrokeCurve.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/geometric/CCurveBezier.h"
#include "libs/utilities/CListLock.h"

namespace {

constexpr int32_t kPeriods = 4;

} // namespace

CurveHue256Pane::CurveHue256Pane(wxControl* item, void* userData)
    : CurvePane(item, userData, &MakePainter<CPICurveHue256DrawerGW>, 100.0)
{
    AddValueMessage(m_hueShiftMessage, m_hueShift);
    AddValueMessage(m_markerHueMessage, m_markerHue);
}

int32_t CurveHue256Pane::GetHueShift()
{
    return m_hueShift - 128;
}

int32_t CurveHue256Pane::GetMarkerHue()
{
    return m_markerHue - 128;
}

// The count check keeps the records per period, count / 4, at least 1; the tracking code takes
// remainders by that number.
bool CurveHue256Pane::CanEdit() const
{
    // An area under one pixel wide has no period to fold the mouse into.
    return CurvePane::CanEdit() && PeriodPixels() > 0 && m_curve->GetCount() >= kPeriods;
}

int32_t CurveHue256Pane::PeriodPixels() const
{
    return TruncatedPixel(m_sx * 255);
}

int32_t CurveHue256Pane::ShiftPixels() const
{
    return TruncatedPixel(m_hueShift * m_sx);
}

// Adds the shift Draw scrolls by, then maps a sum of zero or more to -period .. -1. At one pixel
// per unit with m_hueShift 128, x = 200 gives 328 % 255 - 255 = -182.
int32_t CurveHue256Pane::Fold(int32_t x) const
{
    const int64_t period = PeriodPixels();
    return static_cast<int32_t>((int64_t{x} + ShiftPixels()) % period - period);
}

// With k = 4, index 2 selects 2, 6, 10 and 14; a negative index clears all four.
void CurveHue256Pane::Select(int32_t index, int32_t k)
{
    m_selected = index;
    for (int32_t j = 0; j < kPeriods; ++j)
        m_copies[static_cast<size_t>(j)] = index < 0 ? -1 : index + j * k;
}

void CurveHue256Pane::Draw(NDrawer* drawer)
{
    _t_ADMRect inside{};
    if (!BeginCurveDraw(drawer, inside))
        return;
    const int32_t shift = ShiftPixels();
    // The visible window slides over the stroke by the same shift Fold adds, so drawing and hit
    // testing agree.
    const VRect rect{0, shift, AreaHeight() + 1, AreaWidth() + 1 + shift};
    HueCurvePainterParams p;
    p.curve = m_curve;
    p.strokeRect = VRect{rect.top, TruncatedPixel(-255 * m_sx), rect.bottom, TruncatedPixel(765 * m_sx)};
    p.xScale = m_sx;
    p.yScale = m_sy;
    // A hue below zero wraps round the circle: 100 - 128 + 255 = 227. A marker of -1 is passed on
    // as it is.
    p.redHue = m_hueShift - 128 < 0 ? m_hueShift - 128 + 255 : m_hueShift - 128;
    p.greenHue = m_markerHue == -1 ? -1 : m_markerHue - 128 < 0 ? m_markerHue - 128 + 255 : m_markerHue - 128;
    p.backdrop = m_backdrop;
    p.curveColour = *GetPanelColor(29);
    p.backgroundColour = *GetPanelColor(15);
    m_painter->Render(rect, &p, nullptr);
    m_painter->DrawToPort(static_cast<int16_t>(inside.left), static_cast<int16_t>(inside.top), drawer);
}

bool CurveHue256Pane::Track(jovADMTracker* tracker)
{
    return TrackByMode(tracker);
}

void CurveHue256Pane::TrackPoints(jovADMTracker* tracker)
{
    const Mouse mouse = ReadMouse(tracker);
    const int32_t xf = Fold(mouse.x);
    const int32_t xu = Units(xf, m_sx);
    const int32_t yu = Units(mouse.y, m_sy);
    BroadcastPosition(xu, yu);

    const int32_t n = m_curve->GetCount();
    int32_t k = n / kPeriods;
    const Hit found = FindDot(xf, mouse.y, true);
    ShowPointCursor(mouse, found.index >= 0);

    if (mouse.action == 2) {
        BeginEdit(mouse);
        if (found.index >= 0) {
            Select(found.index % k, k);
        } else {
            // A new point before the first to the right of the mouse, in every period.
            int32_t index = -1;
            for (int32_t i = 0; i < n && index < 0; ++i) {
                BezierPoint p{};
                if (m_curve->GetItem(i, &p) && DotH(p) > xu)
                    index = i;
            }
            if (index < 0) {
                Select(-1, k);
                return;
            }
            // The remainder is by k + 1 because index k means the end of the first period. Each
            // insertion pushes the later records up by one, hence the stride: with k = 3 and first
            // = 2 the points go in at 2, 6, 10 and 14.
            const int32_t first = index % (k + 1);
            int32_t at = first;
            for (int32_t j = 0; j < kPeriods; ++j) {
                BezierPoint point{};
                SetAllPairs(point, yu, xu + j * 255);
                m_curve->InsertItems(at, &point, 1);
                at += k + 1;
            }
            k += 1;
            Select(first, k);
        }
        // Between the neighbours of the copy in the second period, brought back
        // into the first one less a step.
        const VRect units = AreaUnits();
        BezierPoint neighbour{};
        // The second copy has a neighbour on both sides even when the point is the first or last
        // of its period.
        const int32_t second = m_copies[1];
        const int32_t before = m_curve->GetItem(second - 1, &neighbour) ? DotH(neighbour) - 254 : units.left;
        const int32_t after = m_curve->GetItem(second + 1, &neighbour) ? DotH(neighbour) - 254 : units.right;
        SetLimits(before, after);
        for (int32_t j = 0; j < kPeriods; ++j) {
            BezierPoint p{};
            if (!m_curve->GetItem(m_copies[static_cast<size_t>(j)], &p))
                continue;
            SetDot(p, DotV(p) - found.dy, DotH(p) - found.dx);
            m_curve->SetItem(m_copies[static_cast<size_t>(j)], &p);
            m_savedCopies[static_cast<size_t>(j)] = p;
        }
        Edited();
    } else if (mouse.action == 1) {
        if (m_selected >= 0 && MovedSinceLast(mouse)) {
            int32_t du = 0, dv = 0;
            AccumulateMovement(mouse, du, dv);
            const BezierPoint& saved = m_savedCopies[0];
            // The limits are in units of the first period, so its copy alone is limited and the
            // others take the same movement. If a saved -100 with du = 30 is stopped at -80, all
            // copies move by 20.
            const int32_t movedH = LimitH(int64_t{DotH(saved)} + du) - DotH(saved);
            const int32_t movedV = LimitV(int64_t{DotV(saved)} + dv) - DotV(saved);
            {
                const CListLock lock(*m_curve);
                for (int32_t j = 0; j < kPeriods; ++j) {
                    BezierPoint p = m_savedCopies[static_cast<size_t>(j)];
                    SetDot(p, DotV(p) + movedV, DotH(p) + movedH);
                    m_curve->SetItem(m_copies[static_cast<size_t>(j)], &p);
                }
            }
            Edited();
        }
        m_last = mouse.point;
    } else if (mouse.action == -2 && mouse.doubleClick) {
        // At least three points per period remain before one is removed.
        if (m_selected >= 0 && n >= 3 * kPeriods) {
            // Each removal moves the later records down by one, so copies 2, 6, 10 and 14 are
            // removed at 2, 5, 8 and 11.
            for (int32_t j = 0; j < kPeriods; ++j)
                m_curve->RemoveItems(m_copies[static_cast<size_t>(j)] - j, 1);
            Edited();
        }
        if (m_modified)
            BroadcastCurve();
        // Clears the stored indexes, which a removal has made stale.
        Select(-1, k);
    } else if (mouse.action == -2 && m_modified) {
        BroadcastCurve();
    }
}

void CurveHue256Pane::TrackPencil(jovADMTracker* tracker)
{
    const Mouse mouse = ReadMouse(tracker);
    const int32_t xf = Fold(mouse.x);
    const int32_t y = PencilY(mouse.y);
    BroadcastPosition(Units(xf, m_sx), Units(y, m_sy));
    const int32_t under = RecordAtPencil(xf);
    if (mouse.action == 0 && under < 0) {
        ShowCursor("Cursor_Crosshair", 7, 7);
        return;
    }
    ShowPencilCursor();
    const int32_t k = m_curve->GetCount() / kPeriods;
    PencilEdit(mouse, under >= 0 ? under % k : -1, PencilValue(y, mouse.modifiers));
}

void CurveHue256Pane::SelectPencil(int32_t index)
{
    Select(index, m_curve->GetCount() / kPeriods);
}

void CurveHue256Pane::PaintPencil(int32_t value)
{
    for (int32_t copy : m_copies)
        WritePencil(copy, value);
}

void CurveHue256Pane::StepPencil(int32_t step)
{
    // Past the last step of the circle the pencil goes on at its first.
    const int32_t k = m_curve->GetCount() / kPeriods;
    // The second remainder handles steps to the left: from 0 by -1 with k = 256 it gives 255.
    Select(((m_selected + step) % k + k) % k, k);
}

void CurveHue256Pane::RecomputeControls()
{
    if (!m_curve)
        return;
    const int32_t n = m_curve->GetCount();
    const CListLock lock(*m_curve);
    // Periodic: no end rules.
    BezierPoint previous{};
    // Runs in ascending order because each record is joined to the previous one in its recomputed
    // form.
    for (int32_t i = 0; i < n; ++i) {
        BezierPoint p{};
        m_curve->GetItem(i, &p);
        if (i == 0) {
            SetAnchor(p, DotV(p), DotH(p));
            SetInControl(p, DotV(p), DotH(p));
        } else {
            m_curve->SetJoinAnchor(p, previous);
        }
        m_curve->SetItem(i, &p);
        previous = p;
    }
}

void CurveHue256Pane::BroadcastPosition(int32_t h, int32_t v)
{
    // A folded h of -117 becomes 138 of 255, which reads out as 194 of 359.
    int32_t input = ReadOut(int64_t{h} + 255, 359);
    int32_t output = OutputPercent(v);
    BroadcastQuietly(m_inputMessage, &input);
    BroadcastQuietly(m_outputMessage, &output);
}
