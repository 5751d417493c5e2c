/*
 * Keeps the four corner points of a hue mask and everything derived from them. Each point setter,
 * Reset and the constructor go through Rebuild, which puts the hues in rising order, sets the
 * edges, their prepared form and the closed outline, and notes the change, so the derived data
 * always matches the points.
 */
#include "framework/recipe/CChromuxMaskItem.h"

#include <limits>

namespace {

// hue + 360, held at the int32 limit for hues that far out.
int32_t AddTurn(int32_t hue)
{
    // Added in 64 bits because a hue near the int32 limit would overflow: 2147483600 gives
    // 2147483647.
    const int64_t raised = int64_t(hue) + 360;
    return raised > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                        : static_cast<int32_t>(raised);
}

} // namespace

CChromuxMaskItem::CChromuxMaskItem()
{
    CChromuxMaskItem::Rebuild();
}

CChromuxMaskItem::~CChromuxMaskItem() = default;

void CChromuxMaskItem::Initialize() {}

void CChromuxMaskItem::Reset()
{
    m_channel = 0;
    m_points = {};
    m_active = 1;
    // Rebuild notes the change.
    Rebuild();
}

int32_t CChromuxMaskItem::GetPoint0(Point& out) const
{
    out = m_points[0];
    return 0;
}
int32_t CChromuxMaskItem::GetPoint1(Point& out) const
{
    out = m_points[1];
    return 0;
}
int32_t CChromuxMaskItem::GetPoint2(Point& out) const
{
    out = m_points[2];
    return 0;
}
int32_t CChromuxMaskItem::GetPoint3(Point& out) const
{
    out = m_points[3];
    return 0;
}

void CChromuxMaskItem::SetPoint0(const Point& point)
{
    m_points[0] = point;
    Rebuild();
}
void CChromuxMaskItem::SetPoint1(const Point& point)
{
    m_points[1] = point;
    Rebuild();
}
void CChromuxMaskItem::SetPoint2(const Point& point)
{
    m_points[2] = point;
    Rebuild();
}
void CChromuxMaskItem::SetPoint3(const Point& point)
{
    m_points[3] = point;
    Rebuild();
}

void CChromuxMaskItem::SetActive(int32_t active)
{
    // The edges do not depend on this flag, so only the change is noted.
    m_active = active;
    NoteChange();
}

int32_t CChromuxMaskItem::GetActive() const
{
    return m_active;
}

void CChromuxMaskItem::Rebuild()
{
    for (size_t k = 0; k < 3; ++k) {
        Point& from = m_points[k];
        Point& to = m_points[k + 1];
        // Raises by one turn and writes the result back, so the getters return the raised hue.
        // Hues 300, 350, 20, 60 become 300, 350, 380, 420: point 3 is compared with the already
        // raised point 2, so the order of the loop matters.
        if (to.hue < from.hue)
            to.hue = AddTurn(to.hue);
        m_edges[k].SetPoints(from.hue, from.level, to.hue, to.level);
        Edge& edge = m_prepared[k];
        edge.from = from.hue;
        edge.to = to.hue;
        double b = 0;
        m_edges[k].NLine::GetCoefficients(&edge.a, &b, &edge.c);
        edge.crosses = m_edges[k].NLine::GetSlope() != -1 && b == 1;
        edge.turn = edge.to - 360;
        // With an edge from 350 to 380, turn is 20 and the edge wraps, so a hue of 10 is met as
        // 370.
        edge.wraps = edge.to > 360 && edge.from > edge.turn;
    }
    // The fifth entry repeats point 0, which closes the outline.
    for (size_t i = 0; i < 5; ++i) {
        m_outlineHues[i] = m_points[i % 4].hue;
        m_outlineLevels[i] = m_points[i % 4].level;
    }
    NoteChange();
}

const NSegment* CChromuxMaskItem::GetSegment(int32_t k) const
{
    return k >= 0 && k < 3 ? &m_edges[static_cast<size_t>(k)] : nullptr;
}

const double* CChromuxMaskItem::GetOutlineHues() const
{
    return m_outlineHues;
}

const double* CChromuxMaskItem::GetOutlineLevels() const
{
    return m_outlineLevels;
}
