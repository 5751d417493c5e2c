#pragma once
// The mesh of CGrid with single-precision nodes (PointF), the grid the 3D-preview
// panels keep. Nodes are never rounded; rounding (half away from zero) happens
// only where integers come out: bounds and the node hit tests.
//
// Flat form: int32 rows, int32 columns, int32 8, then per node float32 v,
// float32 h, all big-endian. Unflatten takes the block's length and refuses
// (non-zero status, grid unchanged) a block whose header or nodes do not fit it.
//
// Hit tests take a tolerance pointer (null: 1.0) and write -1 into every index
// they return when nothing is hit.

#include "libs/geometric/CGrid.h"
#include "libs/geometric/GridRecords.h"
#include "libs/geometric/TGrid.h"
#include "libs/utilities/CList.h"

class CFGrid : public TGrid<grid::FloatTraits>
{
public:
    explicit CFGrid(CMemoryController* controller);
    CFGrid(const CFGrid& other);
    CFGrid& operator=(const CFGrid& other);
    ~CFGrid() override;

    // A fan of span degrees centred upwards: rings × spokes cells from the
    // radius rFirst (row 0) to rLast.
    virtual bool BuildPolarSector(PointF centre, double rLast, double rFirst, double span, int32_t rings,
                                  int32_t spokes);
    // The full web: column 0 points up, columns run clockwise, the last one
    // coincides with the first.
    virtual bool BuildPolar(PointF centre, double rLast, double rFirst, int32_t rings, int32_t spokes);
    virtual bool SetFromRect(const Rect32* rect, int32_t rows, int32_t cols);
    // node = (node - origin) · s + origin per component.
    virtual bool ScaleNodeBy(int32_t row, int32_t col, PointF origin, float sh, float sv);
    // node = (size + delta) / size · (node - origin) + origin per component;
    // false (node unchanged) outside the grid or for a zero size.
    virtual bool ScaleNode(int32_t row, int32_t col, PointF origin, PointF size, PointF delta);
    virtual void Offset(float dh, float dv);
    virtual void Scale(double sh, double sv);
    virtual void ScaleUniform(double s);
    virtual bool HitNodeInView(PointF point, double zoom, PointF origin, int32_t& row, int32_t& col,
                               const float* tolerance) const;
    virtual bool HitNodeZoomed(PointF point, double zoom, int32_t& row, int32_t& col,
                               const float* tolerance) const;
    virtual bool HitNode(PointF point, int32_t& row, int32_t& col, const float* tolerance) const;
    virtual bool HitEdgeInView(PointF point, double zoom, PointF origin, int32_t& row1, int32_t& col1,
                               int32_t& row2, int32_t& col2, const float* tolerance) const;
    virtual bool HitEdgeZoomed(PointF point, double zoom, int32_t& row1, int32_t& col1, int32_t& row2,
                               int32_t& col2, const float* tolerance) const;
    virtual bool HitEdge(PointF point, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2,
                         const float* tolerance) const;
    // All sides 0 when the cell does not exist.
    virtual void GetCellBounds(int32_t row, int32_t col, Rect32& bounds) const;
    // -2147483648 on all sides for an empty grid.
    virtual void GetBounds(Rect32& bounds) const;
    // Meshes from four border polylines (CLists of PointF) in one clockwise
    // walk: top left to right, right top to bottom, bottom right to left, left
    // bottom to top. 0, or -108 when the nodes cannot be resized. Where two
    // rulings of a node do not cross, the node is interpolated between its
    // border nodes.
    int16_t BuildFromBorders(const CList& top, const CList& right, const CList& bottom, const CList& left);
    // Straight rulings; opposite borders may have different point counts, each
    // is completed with the other's distribution.
    int16_t BuildRuledFromBorders(const CList& top, const CList& right, const CList& bottom,
                                  const CList& left);
    // destination: an axis-aligned mesh whose spacing follows the arc lengths of
    // the longer opposite borders.
    int16_t BuildUnfolded(CFGrid& destination) const;
    // The point inside the polygon of the outline nodes (even-odd rule).
    bool OutlineContains(PointF point) const;
    // The same with the outline rotated about the centre by the angle (degrees).
    bool RotatedOutlineContains(PointF point, PointF centre, double angle) const;

    // The integer grid's nodes as floats.
    virtual void AssignFromGrid(const CGrid& grid);

protected:
    bool HitNodeMapped(PointF point, double zoom, const PointF* origin, int32_t& row, int32_t& col,
                       const float* tolerance) const;
    bool HitEdgeMapped(PointF point, double zoom, const PointF* origin, int32_t& row1, int32_t& col1,
                       int32_t& row2, int32_t& col2, const float* tolerance) const;
};
