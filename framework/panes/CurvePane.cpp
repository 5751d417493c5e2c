/*
 * Carries the work the curve editors share: messages become a borrowed curve and level values,
 * mouse events become edits of that curve, and a finished edit becomes a broadcast. The first
 * notification or draw runs Init, which makes the painter and the scales that hit tests and drags
 * convert with. A derived pane reads the event with ReadMouse and either edits points through
 * FindDot, BeginEdit, SetLimits, AccumulateMovement and Edited or hands the event to PencilEdit.
 * m_selected, m_last and m_modified carry an edit from one event to the next, so a button down
 * must come before its drags and button up.
 */
#include "framework/panes/CurvePane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CPIDrawerGW.h"
#include "framework/layout/CurveAxes.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/CCurveBezier.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/utilities/CListLock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

CurvePane::CurvePane(wxControl* item, void* userData, PainterFactory makePainter, double valueRange)
    : ItemADMPane(item, userData), m_makePainter(makePainter), m_valueRange(valueRange)
{
    if (m_item) {
        jovADMItemSuite::SetFont(m_item, ADMFont(2));
        sADMItem.SetMask(m_item, -1);
    }
}

CurvePane::~CurvePane() = default;

int32_t CurvePane::Init()
{
    // The painter is made once, while the scales are worked out anew on each call.
    if (!m_painter && m_makePainter)
        m_painter = m_makePainter();
    const int32_t width = AreaWidth();
    const int32_t height = AreaHeight();
    // An area 510 pixels wide gives 2 pixels per unit. An empty area gives 0, which CanEdit
    // refuses, so that no edit divides by it.
    m_sx = width > 0 ? width / 255.0 : 0.0;
    m_sy = height > 0 ? height / m_valueRange : 0.0;
    m_firstTime = 0;
    return 0;
}

void CurvePane::Notify(jovADMNotifier* notifier)
{
    if (m_firstTime)
        Init();
    BaseADMItem::Notify(notifier);
}

void CurvePane::ListenToMessage(int32_t message, void* parameter)
{
    int32_t h = 0, v = 0;
    // Tested before the null check because a null curve is a valid message: it takes the curve
    // away, and the pane then draws only its frame.
    if (message == m_curveMessage) {
        m_curve = static_cast<CCurveBezier*>(parameter);
        // Indices and limits of an edit belong to the curve they were taken on.
        m_selected = -1;
        Invalidate();
    } else if (!parameter) {
        return;
    } else if (message == m_moveMessage) {
        ReadPanePoint(parameter, h, v);
        MoveBy(h, v);
    } else if (message == m_resizeMessage) {
        ReadPanePoint(parameter, h, v);
        ResizeBy(h, v);
    } else {
        // The fields are compared through their pointers, so a number altered by ChangeMessage or
        // CopyValues takes effect at once.
        for (const auto& [field, value] : m_valueMessages)
            if (message == *field) {
                *value = *static_cast<const int32_t*>(parameter);
                Invalidate();
                return;
            }
    }
}

void CurvePane::AddValueMessage(int32_t& message, int32_t& value)
{
    // Addresses are stored, so both variables must live as long as the pane; in practice they are
    // its own members.
    m_valueMessages.emplace_back(&message, &value);
}

void CurvePane::GetCurveArea(VRect& area)
{
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    // An item 260 pixels wide leaves 260 - 2 - 3 = 255 pixels, a scale of exactly 1 across.
    area = VRect{local.top + 2, local.left + 2, local.bottom - 3, local.right - 3};
}

void CurvePane::SetBackdrop(NOffscreen* image)
{
    m_backdrop = image;
}

NOffscreen* CurvePane::GetBackdrop()
{
    return m_backdrop;
}

CCurveBezier* CurvePane::GetCurve()
{
    return m_curve;
}

void CurvePane::BroadcastCurve()
{
    // Listening is off during the broadcast; if the message came back to this pane,
    // ListenToMessage would drop the selection.
    BroadcastQuietly(m_curveMessage, m_curve);
}

void CurvePane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    for (int32_t* field :
         {&m_moveMessage, &m_resizeMessage, &m_curveMessage, &m_inputMessage, &m_outputMessage})
        RenumberMessage(*field, oldMessage, newMessage);
    for (const auto& [field, value] : m_valueMessages)
        RenumberMessage(*field, oldMessage, newMessage);
}

void CurvePane::CopyValues(CurvePane* source)
{
    // Only message numbers are copied. The curve, the backdrop and the level values are not, so a
    // clone has no curve until a curve message reaches it.
    m_moveMessage = source->m_moveMessage;
    m_resizeMessage = source->m_resizeMessage;
    m_curveMessage = source->m_curveMessage;
    m_inputMessage = source->m_inputMessage;
    m_outputMessage = source->m_outputMessage;
    // A pane of the same kind registers the same messages in the same order.
    for (size_t i = 0; i < m_valueMessages.size() && i < source->m_valueMessages.size(); ++i)
        *m_valueMessages[i].first = *source->m_valueMessages[i].first;
}

bool CurvePane::BeginCurveDraw(NDrawer* drawer, _t_ADMRect& inside)
{
    if (m_firstTime)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return false;
    jovADMDrawerSuite5 drawers;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    drawers.SetRGBColor(drawer, GetPanelColor(11));
    drawers.DrawRect(drawer, &local, 1.0f, 0);
    inside = _t_ADMRect{local.left + 1, local.top + 1, local.right - 1, local.bottom - 1};
    // The qualified call leaves out a derived pane's stricter CanEdit: a curve that cannot be
    // edited at this size is still drawn.
    if (!CurvePane::CanEdit() || !m_painter) {
        drawers.ClearRect(drawer, &inside);
        return false;
    }
    return true;
}

int32_t CurvePane::AreaWidth()
{
    VRect area{};
    GetCurveArea(area);
    return area.right - area.left;
}

int32_t CurvePane::AreaHeight()
{
    VRect area{};
    GetCurveArea(area);
    return area.bottom - area.top;
}

bool CurvePane::CanEdit() const
{
    return m_curve && m_sx > 0 && m_sy > 0;
}

void CurvePane::TrackPoints(jovADMTracker*) {}

void CurvePane::TrackPencil(jovADMTracker*) {}

bool CurvePane::TrackByMode(jovADMTracker* tracker)
{
    if (CanEdit()) {
        // The mode is read only after CanEdit has made sure that there is a curve.
        if (m_curve->GetMode() == 0)
            TrackPoints(tracker);
        else if (m_curve->GetMode() == 1)
            TrackPencil(tracker);
    }
    return BaseADMItem::Track(tracker);
}

CurvePane::Mouse CurvePane::ReadMouse(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    Mouse mouse{};
    trackers.GetPoint(tracker, &mouse.point);
    VRect area{};
    GetCurveArea(area);
    // Not held to the area: a mouse left of or above it gives negative values, and the callers
    // limit what they write.
    mouse.x = mouse.point.h - area.left;
    mouse.y = mouse.point.v - area.top;
    if (trackers.TestAction(tracker, kADMButtonUpAction))
        mouse.action = -2;
    else if (trackers.TestAction(tracker, kADMMouseMovedDownAction))
        mouse.action = 1;
    else if (trackers.TestAction(tracker, kADMButtonDownAction))
        mouse.action = 2;
    mouse.doubleClick = trackers.TestModifier(tracker, kADMDoubleClickModifier) != 0;
    mouse.modifiers = trackers.GetModifiers(tracker);
    return mouse;
}

CurvePane::Hit CurvePane::FindDot(int32_t x, int32_t y, bool periodic) const
{
    const int32_t n = m_curve->GetCount();
    for (int32_t i = 0; i < n; ++i) {
        BezierPoint p{};
        m_curve->GetItem(i, &p);
        const int32_t sh = Pixels(DotH(p), m_sx);
        const int32_t sv = Pixels(DotV(p), m_sy);
        // The remainder keeps the sign of its left operand. A dot 255 pixels right of the mouse
        // gives 257 % 256 - 2 = -1, and one 259 pixels left gives -257 % 256 - 2 = -3; both count
        // as hits.
        const int64_t across = periodic ? (int64_t{sh} - x + 2) % 256 - 2 : int64_t{sh} - x;
        const int64_t low = periodic ? -5 : -3;
        const int64_t high = periodic ? 1 : 3;
        // Where dots overlap, the record with the lowest index wins.
        if (across >= low && across <= high && std::llabs(int64_t{sv} - y) <= 3)
            return Hit{i, static_cast<int32_t>(across), sv - y + 1};
    }
    return Hit{};
}

void CurvePane::ShowCursor(const char* name, int32_t hotH, int32_t hotV)
{
    sADMBasic.SetCursor(m_item, sADMItem.GetPluginRef(m_item), name, "png", hotH, hotV);
}

void CurvePane::ShowPointCursor(const Mouse& mouse, bool hit)
{
    // With a button event the move cursor shows even away from a dot, since a button down there
    // may insert a point and start dragging it.
    if (mouse.action == 0 && !hit)
        ShowCursor("Cursor_Crosshair", 7, 7);
    else
        ShowCursor("Cursor_Move", 6, 1);
}

void CurvePane::ShowPencilCursor()
{
    ShowCursor("Cursor_Pencil", 0, 15);
}

int32_t CurvePane::Units(int32_t pixels, double scale)
{
    DivideLongChecked(pixels, scale);
    return pixels;
}

int32_t CurvePane::Pixels(int32_t units, double scale)
{
    ScaleLongChecked(units, scale);
    return units;
}

void CurvePane::AccumulateMovement(const Mouse& mouse, int32_t& dh, int32_t& dv)
{
    // The caller must set m_last to this point afterwards, or the same pixels are added again at
    // the next event. The total is kept in pixels and converted as a whole, so the rounding of
    // single small steps does not add up.
    m_movedH += mouse.point.h - m_last.h;
    m_movedV += mouse.point.v - m_last.v;
    auto units = [](int32_t moved, double scale) {
        // The conversion takes a 16-bit value; without the clamp a movement of 40000 pixels would
        // turn into -25536 in the cast and throw the dot the other way.
        auto value = static_cast<int16_t>(std::clamp(moved, -32768, 32767));
        DivideShortChecked(value, scale);
        return int32_t{value};
    };
    dh = units(m_movedH, m_sx);
    dv = units(m_movedV, m_sy);
}

void CurvePane::Edited()
{
    // Comes before the redraw so that the painter finds controls that match the moved dots. The
    // broadcast is not made here but at the button up, which looks at m_modified.
    RecomputeControls();
    Invalidate();
    m_modified = 1;
}

bool CurvePane::MovedSinceLast(const Mouse& mouse) const
{
    return mouse.point.h != m_last.h || mouse.point.v != m_last.v;
}

void CurvePane::BeginEdit(const Mouse& mouse)
{
    m_last = mouse.point;
    m_movedH = 0;
    m_movedV = 0;
    m_modified = 0;
}

VRect CurvePane::AreaUnits()
{
    // Dividing the pixel size by the scales that Init took from it gives back 0 .. 255 across and
    // 0 .. the value range down.
    VRect units{0, 0, AreaHeight(), AreaWidth()};
    DivideRectByScalesChecked(units, m_sx, m_sy);
    return units;
}

void CurvePane::SetLimits(int32_t minH, int32_t maxH)
{
    const VRect units = AreaUnits();
    m_minH = minH;
    m_maxH = maxH;
    m_minV = units.top;
    m_maxV = units.bottom;
}

int32_t CurvePane::LimitH(int64_t h) const
{
    // The upper limit is applied last and wins if the limits are crossed, a case std::clamp does
    // not allow. The 64-bit argument lets a caller add a movement to a position without overflow.
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(h, m_minH), m_maxH));
}

int32_t CurvePane::LimitV(int64_t v) const
{
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, m_minV), m_maxV));
}

int32_t CurvePane::PencilValue(int32_t y, uint32_t modifiers)
{
    // Alt counts only together with Shift; without Shift y comes back as it is, not held to 0 ..
    // 100.
    if (!(modifiers & kADMShiftKeyModifier))
        return y;
    return (modifiers & kADMAltKeyModifier) ? 100 : 0;
}

int32_t CurvePane::ReadOut(int64_t units, int32_t range)
{
    // Units of 128 with a range of 359 give 180.2 and read 180; negative units read 0.
    const double value = std::round(static_cast<double>(units) * range / 255.0);
    return static_cast<int32_t>(std::clamp(value, 0.0, static_cast<double>(range)));
}

int32_t CurvePane::OutputPercent(int32_t v)
{
    // Widened before the subtraction, since 100 - v would overflow for a v near the lowest 32-bit
    // value.
    return static_cast<int32_t>(std::clamp<int64_t>(100 - int64_t{v}, 0, 100));
}

int32_t CurvePane::PencilY(int32_t y)
{
    // Above the area the pencil writes the top, not a value past 100 %.
    return std::clamp(y, 0, 100);
}

int32_t CurvePane::RecordAtPencil(int32_t x) const
{
    const int32_t n = m_curve->GetCount();
    for (int32_t i = 0; i < n; ++i) {
        BezierPoint p{};
        // For x = 10 the dots at pixels -246, 10 and 266 all match, and the first in the list is
        // taken. Only an exact match counts, with no tolerance as in FindDot.
        if (m_curve->GetItem(i, &p) && (int64_t{Pixels(DotH(p), m_sx)} - x) % 256 == 0)
            return i;
    }
    return -1;
}

void CurvePane::PencilEdit(const Mouse& mouse, int32_t start, int32_t value)
{
    if (mouse.action == 2) {
        BeginEdit(mouse);
        // SelectPencil, PaintPencil and StepPencil are virtual, so a derived pane can carry copies
        // of the record along while the course of the edit stays the same.
        SelectPencil(start);
        if (m_selected >= 0) {
            PaintPencil(value);
            Invalidate();
            m_modified = 1;
        }
    } else if (mouse.action == 1 && m_selected >= 0) {
        const int32_t moved = mouse.point.h - m_last.h;
        if (moved != 0) {
            const int32_t step = moved > 0 ? 1 : -1;
            // Painting comes before stepping: a move of 3 pixels from record 10 writes 10, 11 and
            // 12 and leaves 13 selected, to be written by the next move the same way. All the
            // records passed in one event get the same value, and a purely vertical move writes
            // none.
            for (int32_t i = 0; i < std::abs(moved); ++i) {
                PaintPencil(value);
                StepPencil(step);
            }
            m_modified = 1;
        }
        Invalidate();
        m_last = mouse.point;
    } else if (mouse.action == -2 && m_selected >= 0) {
        if (m_modified)
            BroadcastCurve();
        SelectPencil(-1);
    }
}

void CurvePane::SelectPencil(int32_t index)
{
    m_selected = index;
}

void CurvePane::PaintPencil(int32_t value)
{
    WritePencil(m_selected, value);
}

void CurvePane::StepPencil(int32_t step)
{
    m_selected += step;
}

void CurvePane::WritePencil(int32_t index, int32_t value)
{
    BezierPoint p{};
    // A step can take the selection past the last record; such an index is left out here instead
    // of being written.
    if (!m_curve->GetItem(index, &p))
        return;
    // With the anchor and both controls on the dot nothing is left to derive, so the pencil does
    // not call RecomputeControls.
    SetAllPairs(p, value, DotH(p));
    const CListLock lock(*m_curve);
    m_curve->SetItem(index, &p);
}

void CurvePane::Invalidate()
{
    if (m_item)
        sADMItem.Invalidate(m_item);
}
