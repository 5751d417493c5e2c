/*
 * Holds one panel as attributes plus a texture, a colour, a model grid and a texture grid, and
 * maps points on the model grid to the texture. ReadPanel moves the four matching children from
 * the inherited record into members, and WriteXML appends them again after the base output.
 * CalculateTexturePoint finds the model cell under a point, uses the geometry helpers to measure
 * where the point lies between the cell's edges, and carries that position to the texture cell
 * with the same row and column. SetTextureResolution changes the texture grid and the texture's
 * "Resolution" together.
 */
#include "support/drapescope/NDrapescopePanel.h"
#include "libs/utilities/Boundary.h"

#include "libs/geometric/GridOutline.h"
#include "libs/utilities/MeasurementUnits.h"
#include "libs/utilities/NLine.h"
#include "libs/utilities/NSegment.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308;
constexpr double kOnSegmentTolerance = 0.001;

// The horizontal value comes first here, while the PointF initialisers in SetTextureResolution
// give the vertical one first, so brace lists cannot be moved from one type to the other.
struct Pt
{
    double h;
    double v;
};

double Distance(Pt a, Pt b)
{
    return std::hypot(a.h - b.h, a.v - b.v);
}

Pt AsPt(const PointF& p)
{
    return {p.h, p.v};
}

// The crossing of two segments' lines wherever it lies: true with the point,
// false for parallel or coinciding lines.
bool CrossLines(const NSegment& a, const NSegment& b, Pt& crossing)
{
    const int32_t code = a.IntersectSegment(b, &crossing.h, &crossing.v);
    // Crossings outside the segments count as well, because the lines of opposite edges of a
    // convex cell meet outside the cell.
    return code == NLine::kCross || code == NLine::kCrossOutside;
}

// A crossing that lies on an edge of the cell moves to one of the corners, as
// the table of the crossing's side says.
void SnapToCorner(Pt& p, const NSegment& first, Pt firstNear, Pt firstFar, Pt firstA, Pt firstB,
                  const NSegment& second, Pt secondNear, Pt secondFar, Pt secondA, Pt secondB)
{
    // The first edge wins when the point lies on both. The distances are measured to the ends of
    // the opposite edge, and the corner chosen is the one beside the nearer end.
    if (first.IsOnSegment(p.h, p.v, kOnSegmentTolerance))
        p = Distance(firstNear, p) > Distance(firstFar, p) ? firstA : firstB;
    else if (second.IsOnSegment(p.h, p.v, kOnSegmentTolerance))
        p = Distance(secondNear, p) > Distance(secondFar, p) ? secondA : secondB;
}

// The line through (x, y) towards the crossing, or with the edge's slope when
// there is no crossing.
void LineThrough(NLine& line, bool crossed, Pt crossing, const NSegment& edge, double x, double y)
{
    // With parallel edges there is no point to aim at, and a line of the same slope is what a
    // crossing infinitely far away would give.
    if (crossed)
        line.SetPoints(crossing.h, crossing.v, x, y);
    else
        line.SetSlopeAndPoint(edge.GetSlope(), x, y);
    line.ComputeAngle();
}

// Where a line meets an edge's line; (0, 0) when they do not cross.
Pt Meet(const NLine& line, const NSegment& edge)
{
    Pt p{0, 0};
    double h = 0;
    double v = 0;
    if (line.Intersect(edge, &h, &v) == NLine::kCross)
        p = {h, v};
    return p;
}

// The distance of (x, y) half a unit back or forward along the line from the
// start of its edge, read from the other end when that is below 1.
double AlongFrom(const NLine& line, double x, double y, double step, Pt start, Pt end, double length)
{
    Pt q{};
    line.PointAtDistance(x, y, step, &q.h, &q.v);
    const double d = Distance(q, start);
    // Distances carry no sign, so a point just before the start would look as if it were inside.
    // On an edge from 0 to 10, a point at -0.3 is 0.3 from the start, but 10 - 10.3 gives the
    // wanted -0.3.
    return d < 1 ? length - Distance(q, end) : d;
}

// Truncated toward zero; no number gives 0, beyond the range the nearest limit.
int32_t TruncateToInt(double value)
{
    // NaN fails both range comparisons and would reach the cast, which is undefined for NaN and
    // for values outside the int32_t range. Within the range -3.7 becomes -3.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

NDrapescopePanel::NDrapescopePanel(const NXML& container, double resolution, void* reserved1, void* reserved2)
{
    try {
        NDrapescopePanel::SetDefaults();
        NDrapescopePanel::ReadPanel(container, resolution, reserved1, reserved2);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

NDrapescopePanel::NDrapescopePanel(const NDrapescopePanel& panel) : NVirtualBaseXML()
{
    NDrapescopePanel::SetDefaults();
    NDrapescopePanel::CopyPanel(panel);
}

NDrapescopePanel& NDrapescopePanel::operator=(const NDrapescopePanel& panel)
{
    CopyPanel(panel);
    return *this;
}

NDrapescopePanel::~NDrapescopePanel() = default;

void NDrapescopePanel::SetDefaults()
{
    SetDefaultAttributes({{"Name", ""},
                          {"Brightness", "0"},
                          {"Contrast", "0"},
                          {"Light", "255"},
                          {"FillMode", "image"},
                          {"MaskIndex", IntToString(-1)},
                          {"MaskName", ""},
                          {"ShadowsIndex", IntToString(-2)},
                          {"ShadowsName", ""},
                          {"GroupID", "0"}});
}

void NDrapescopePanel::CopyPanel(const NDrapescopePanel& panel)
{
    if (&panel == this)
        return;
    // The base copy does not cover the four parts, because ReadPanel has taken them out of the
    // record, so each is copied on its own.
    CopyFrom(panel);
    m_texture.CopyFrom(panel.m_texture);
    m_color.CopyColor(panel.m_color);
    m_modelGrid.CopyGrid(panel.m_modelGrid);
    m_textureGrid.CopyGrid(panel.m_textureGrid);
}

void NDrapescopePanel::ReadPanel(const NXML& container, double resolution, void*, void*)
{
    SetXML(container);
    DropLayoutText();
    try {
        std::vector<NXML> parts;
        std::vector<bool> found;
        // The results are indexed in the order of this name list, so the list and the indices
        // below must change together. A child that is not found leaves its member as it was.
        FindChildren(m_record, {"Texture", "Color", "ModelGrid", "TextureGrid"}, parts, found);
        if (found[0])
            m_texture.LoadXML(parts[0]);
        if (found[1])
            m_color.SetXML(parts[1]);
        if (found[2])
            m_modelGrid.ReadGrid(parts[2], resolution);
        if (found[3])
            m_textureGrid.ReadGrid(parts[3], resolution);
        // Children left in the record would be written twice, once by the base class and once from
        // the members.
        RemoveRecordChildren({"Texture", "Color", "ModelGrid", "TextureGrid"});
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

void NDrapescopePanel::WriteXML(NXML& output) const
{
    NVirtualBaseXML::WriteXML(output);
    try {
        const NVirtualBaseXML* parts[] = {&m_texture, &m_color, &m_modelGrid, &m_textureGrid};
        // All four parts are written even if the document read had none of them. The first failed
        // append ends the loop, so the parts after it are left out.
        for (const NVirtualBaseXML* part : parts) {
            NXML element;
            part->GetXML(element);
            if (!AppendToRoot(output, element))
                return;
        }
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

bool NDrapescopePanel::ContainsPoint(int32_t x, int32_t y) const
{
    return GridOutlineContains(m_modelGrid.GetGrid(), x, y);
}

// Returns 0 with the texture point, or -1 when no model cell holds (x, y), and then textureX and
// textureY stay untouched. The angle is in degrees and is subtracted from the texture's own
// "Angle".
int32_t NDrapescopePanel::CalculateTexturePoint(int32_t x, int32_t y, double angle, int32_t& textureX,
                                                int32_t& textureY) const
{
    const NFGridSelection& model = m_modelGrid.GetGrid();
    const NFGridSelection& texture = m_textureGrid.GetGrid();
    Rect32 bounds{};
    model.GetBounds(bounds);
    int32_t cellRows = 0;
    int32_t cellCols = 0;
    model.GetCellCount(cellRows, cellCols);

    // The cell holding the point, column by column, read in place.
    PointF q00{};
    PointF q01{};
    PointF q11{};
    PointF q10{};
    Rect32 tc{};
    bool found = false;
    {
        // The inner block limits the lock to the search, and the geometry below works on copies of
        // the corners. If the nodes cannot be locked, no cell is found and the result is -1.
        const grid::Locked<PointF> nodes(model.Nodes());
        for (int32_t c = 0; nodes.Ok() && c < cellCols && !found; ++c)
            for (int32_t r = 0; r < cellRows && !found; ++r) {
                q00 = nodes.At(r, c);
                q01 = nodes.At(r, c + 1);
                q11 = nodes.At(r + 1, c + 1);
                q10 = nodes.At(r + 1, c);
                // The corners run round the cell, since a crosswise order would make the outline
                // cut itself. Each pair holds v before h.
                const double quad[8] = {q00.v, q00.h, q01.v, q01.h, q11.v, q11.h, q10.v, q10.h};
                if (IsPointInPolygon(quad, 4, x, y)) {
                    texture.GetCellBounds(r, c, tc);
                    found = true;
                }
            }
    }
    if (!found)
        return -1;

    const Pt p00 = AsPt(q00);
    const Pt p01 = AsPt(q01);
    const Pt p11 = AsPt(q11);
    const Pt p10 = AsPt(q10);
    const NSegment left(p00.h, p00.v, p10.h, p10.v);
    const NSegment right(p01.h, p01.v, p11.h, p11.v);
    const NSegment top(p00.h, p00.v, p01.h, p01.v);
    const NSegment bottom(p10.h, p10.v, p11.h, p11.v);

    // Where the side edges meet (P1) and where the top and bottom edges meet
    // (P2); a crossing on an edge itself stands for one of the corners.
    Pt p1{};
    Pt p2{};
    // For corners (4, 0), (6, 0), (10, 10) and (0, 10), written as (h, v), the sides meet at (5,
    // -2.5), while top and bottom are parallel and have no crossing. The line down through (5, 5)
    // then runs from (5, 0) to (5, 10), and the line across from (2, 5) to (8, 5).
    const bool crossed1 = CrossLines(left, right, p1);
    const bool crossed2 = CrossLines(top, bottom, p2);
    if (crossed1)
        SnapToCorner(p1, left, p11, p01, p00, p10, right, p10, p00, p01, p11);
    if (crossed2)
        SnapToCorner(p2, top, p10, p11, p01, p00, bottom, p01, p00, p10, p11);

    // Across the cell (L1, left to right edge) and down it (L2, top to bottom).
    NLine across;
    NLine down;
    LineThrough(across, crossed2, p2, top, x, y);
    LineThrough(down, crossed1, p1, left, x, y);
    const Pt ea = Meet(across, left);
    const Pt eb = Meet(across, right);
    const Pt ec = Meet(down, top);
    const Pt ed = Meet(down, bottom);
    const double lengthH = Distance(eb, ea);
    const double lengthV = Distance(ed, ec);
    // A zero length makes the scale infinite or NaN, and TruncateToInt later turns that into a
    // limit or 0.
    const double scaleH = (tc.right - tc.left) / lengthH;
    const double scaleV = (tc.bottom - tc.top) / lengthV;

    const double dA = AlongFrom(across, x, y, -0.5, ea, eb, lengthH);
    const double dB = AlongFrom(across, x, y, 0.5, ea, eb, lengthH);
    const double dC = AlongFrom(down, x, y, -0.5, ec, ed, lengthV);
    const double dD = AlongFrom(down, x, y, 0.5, ec, ed, lengthV);
    const double hT = std::min(dA * scaleH, dB * scaleH) + tc.left;
    const double vT = std::min(dC * scaleV, dD * scaleV) + tc.top;

    double beta = 0;
    m_texture.GetDouble("Angle", beta);
    const double theta = (beta - angle) / kDegreesPerRadian;
    const double l0 = bounds.left;
    const double t0 = bounds.top;
    // The turn is about the top left of the model grid's bounds. With equal angles theta is 0 and
    // only the truncation remains; at 90 degrees an offset of (10, 0) becomes about (0, 10).
    textureX = TruncateToInt((hT - l0) * std::cos(theta) - (vT - t0) * std::sin(theta) + l0);
    textureY = TruncateToInt((vT - t0) * std::cos(theta) + (hT - l0) * std::sin(theta) + t0);
    return 0;
}

void NDrapescopePanel::SetTextureResolution(double resolution)
{
    double old = 72;
    if (!m_texture.GetDouble("Resolution", old))
        old = 72;
    if (resolution == old)
        return;
    NFGridSelection copy = m_textureGrid.GetGrid();
    Rect32 b{};
    copy.GetBounds(b);
    // Widening before the subtraction keeps the difference of two int32_t limits from overflowing.
    const int64_t width = static_cast<int64_t>(b.right) - b.left;
    const int64_t height = static_cast<int64_t>(b.bottom) - b.top;
    // An empty extent ends the call with the stored "Resolution" unchanged as well.
    if (width == 0 || height == 0)
        return;
    // Going through centimetres keeps the physical size, so 100 pixels at 72 become 200 at 144.
    const auto rescaled = [&](double length) {
        return ConvertMeasurement(ConvertMeasurement(length, old, kMeasurePixel, kMeasureCentimetre),
                                  resolution, kMeasureCentimetre, kMeasurePixel);
    };
    const double newWidth = rescaled(static_cast<double>(width));
    const double newHeight = rescaled(static_cast<double>(height));
    int32_t rows = 0;
    int32_t cols = 0;
    copy.GetSize(rows, cols);
    const PointF origin{static_cast<float>(b.top), static_cast<float>(b.left)};
    const PointF size{static_cast<float>(height), static_cast<float>(width)};
    // This is the growth, not the new size: from 100 to 200 it is 100.
    const PointF delta{static_cast<float>(newHeight - height), static_cast<float>(newWidth - width)};
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            copy.ResizePoint(r, c, origin, size, delta);
    PointF first{};
    copy.GetPoint(0, 0, first);
    // The resize is relative to the grid's top left, so the position is scaled separately. With k
    // = 2 a first node at h = 10 needs an offset of 10 to reach 20.
    const double k = resolution / old;
    const float dh = static_cast<float>(first.h * k) - first.h;
    const float dv = static_cast<float>(first.v * k) - first.v;
    copy.Offset(dh, dv);
    m_textureGrid.GetGrid() = copy;
    m_texture.SetDouble("Resolution", resolution);
}
