#pragma once
// A deformable mesh over an image: rows × columns of 16-bit nodes (Point16), so
// that neighbouring nodes bound quadrilateral cells. Rows run along v (down),
// columns along h (right); cell (i, j) has the corners (i, j), (i, j + 1),
// (i + 1, j + 1), (i + 1, j). Builders take the numbers of cells and allocate
// one more node in each direction. Conversions to 16 bits round half away from
// zero and truncate to 16 bits.
//
// Flat form: int32 rows, int32 columns, int32 4, then per node int16 v, int16 h,
// all big-endian. Unflatten takes the block's length and refuses (non-zero
// status, grid unchanged) a block whose header or nodes do not fit it.
//
// Hit tests take a tolerance pointer (null: 1) and write -1 into every index
// they return when nothing is hit.

#include "libs/geometric/GridRecords.h"
#include "libs/geometric/TGrid.h"

class CGrid : public TGrid<grid::IntTraits>
{
public:
    explicit CGrid(CMemoryController* controller);
    CGrid(const CGrid& other);
    CGrid& operator=(const CGrid& other);
    ~CGrid() override;

    // A fan of span degrees centred upwards: rings × spokes cells from the
    // radius rFirst (row 0) to rLast.
    virtual bool BuildPolarSector(Point16 centre, int16_t rLast, int16_t rFirst, double span, int32_t rings,
                                  int32_t spokes);
    // The full web: column 0 points up, columns run clockwise, the last one
    // coincides with the first.
    virtual bool BuildPolar(Point16 centre, int16_t rLast, int16_t rFirst, int32_t rings, int32_t spokes);
    virtual bool SetFromRect(const Rect16& rect, int32_t rows, int32_t cols);
    // node = origin + round((size + delta) / size · (node - origin)) per
    // component; false (node unchanged) outside the grid or for a zero size.
    virtual bool ScaleNode(int32_t row, int32_t col, Point16 origin, Point16 size, Point16 delta);
    // Adds with 16-bit wrap-around.
    virtual void Offset(int16_t dh, int16_t dv);
    virtual void Scale(double sh, double sv);
    virtual void ScaleUniform(double s);
    virtual bool HitNodeInView(Point16 point, double zoom, Point16 origin, int32_t& row, int32_t& col,
                               const int32_t* tolerance) const;
    virtual bool HitNodeZoomed(Point16 point, double zoom, int32_t& row, int32_t& col,
                               const int32_t* tolerance) const;
    virtual bool HitNode(Point16 point, int32_t& row, int32_t& col, const int32_t* tolerance) const;
    virtual bool HitEdgeInView(Point16 point, double zoom, Point16 origin, int32_t& row1, int32_t& col1,
                               int32_t& row2, int32_t& col2, const int32_t* tolerance) const;
    virtual bool HitEdgeZoomed(Point16 point, double zoom, int32_t& row1, int32_t& col1, int32_t& row2,
                               int32_t& col2, const int32_t* tolerance) const;
    virtual bool HitEdge(Point16 point, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2,
                         const int32_t* tolerance) const;
    // All sides 0 when the cell does not exist.
    virtual void GetCellBounds(int32_t row, int32_t col, Rect16& bounds) const;
    // {32767, 32767, -32768, -32768} for an empty grid.
    virtual void GetBounds(Rect16& bounds) const;

protected:
    bool HitNodeMapped(Point16 point, double zoom, const Point16* origin, int32_t& row, int32_t& col,
                       const int32_t* tolerance) const;
    bool HitEdgeMapped(Point16 point, double zoom, const Point16* origin, int32_t& row1, int32_t& col1,
                       int32_t& row2, int32_t& col2, const int32_t* tolerance) const;
};
