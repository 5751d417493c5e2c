#pragma once
// The float grid of the 3D-preview model: rows × columns points (v, h), the
// operations of the framework's CFGrid under the model's own names, over
// storage the grid owns (no data controller of the framework, no locking).
// The algorithms are libs/geometric's: NFGrid is a CFGrid whose nodes live on
// the process heap.
//
// Differences from CFGrid: a size with rows <= 0 or columns <= 0 empties the
// grid; the bounds of an empty grid are 0, 0, 0, 0; the stream readers take the
// length of the block and answer -1 (grid unchanged) for a block that is not a
// whole grid.
//
// Stream form (big-endian): int32 rows, int32 columns, int32 8, then per point
// float32 v, float32 h; 12 + 8 × rows × columns bytes.

#include "libs/geometric/CFGrid.h"

class NFGrid : public CFGrid
{
public:
    NFGrid();
    NFGrid(const NFGrid& other);
    NFGrid& operator=(const NFGrid& other);
    ~NFGrid() override;

    // Row i at radius outer - (outer - inner) / rings × i, column j at the angle
    // sweep / 2 + 180 - sweep / spokes × j degrees: (rings + 1) × (spokes + 1) points.
    virtual bool SetPolarArc(PointF centre, double inner, double outer, double sweep, int32_t rings,
                             int32_t spokes);
    // A full circle: column j at 180 - 360 / spokes × j degrees.
    virtual bool SetPolar(PointF centre, double inner, double outer, int32_t rings, int32_t spokes);
    // (rows + 1) × (columns + 1) points from four corners, the rest interpolated.
    virtual bool SetCorners(PointF p00, PointF p0n, PointF pm0, PointF pmn, int32_t rows, int32_t cols);
    using CFGrid::SetCorners;
    virtual bool SubdivideRows() { return InsertRows(); }
    virtual bool MergeRows() { return RemoveAlternateRows(); }
    virtual bool SubdivideColumns() { return InsertColumns(); }
    virtual bool MergeColumns() { return RemoveAlternateColumns(); }
    // rows <= 0 or columns <= 0: no points, both counts 0.
    bool SetSize(int32_t rows, int32_t cols) override;
    virtual bool GetPoint(int32_t row, int32_t col, PointF& point) const { return GetNode(row, col, point); }
    virtual bool SetPoint(int32_t row, int32_t col, PointF point) { return SetNode(row, col, point); }
    virtual bool ScalePoint(int32_t row, int32_t col, PointF centre, float factorH, float factorV)
    {
        return ScaleNodeBy(row, col, centre, factorH, factorV);
    }
    // False (point unchanged) outside the grid or for a zero size.
    virtual bool ResizePoint(int32_t row, int32_t col, PointF origin, PointF size, PointF delta)
    {
        return ScaleNode(row, col, origin, size, delta);
    }
    virtual void FillFromCorners() { Regularize(); }
    using CFGrid::Scale;
    virtual void Scale(double factor) { ScaleUniform(factor); }
    // The first point, row by row, within the tolerance (1 when null) of the
    // position: scaled and moved into a view, scaled, or as it is.
    virtual bool FindPoint(PointF position, double scale, PointF offset, int32_t& row, int32_t& col,
                           const float* tolerance) const
    {
        return HitNodeInView(position, scale, offset, row, col, tolerance);
    }
    virtual bool FindPoint(PointF position, double scale, int32_t& row, int32_t& col,
                           const float* tolerance) const
    {
        return HitNodeZoomed(position, scale, row, col, tolerance);
    }
    virtual bool FindPoint(PointF position, int32_t& row, int32_t& col, const float* tolerance) const
    {
        return HitNode(position, row, col, tolerance);
    }
    // The first grid line under the position: horizontal neighbours row by row,
    // then vertical ones; the indices of both ends.
    virtual bool FindLine(PointF position, double scale, PointF offset, int32_t& row1, int32_t& col1,
                          int32_t& row2, int32_t& col2, const float* tolerance) const
    {
        return HitEdgeInView(position, scale, offset, row1, col1, row2, col2, tolerance);
    }
    virtual bool FindLine(PointF position, double scale, int32_t& row1, int32_t& col1, int32_t& row2,
                          int32_t& col2, const float* tolerance) const
    {
        return HitEdgeZoomed(position, scale, row1, col1, row2, col2, tolerance);
    }
    virtual bool FindLine(PointF position, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2,
                          const float* tolerance) const
    {
        return HitEdge(position, row1, col1, row2, col2, tolerance);
    }
    // 0, 0, 0, 0 for a grid without points.
    void GetBounds(Rect32& bounds) const override;
    virtual int32_t GetStreamSize() const { return GetFlatSize(); }
    // buffer: GetStreamSize bytes. 0, or -1 when the storage cannot be read.
    virtual int32_t WriteStream(unsigned char* buffer) const;
    // A block of length bytes: 0, or -1 (grid unchanged) when it is no whole grid.
    virtual int32_t ReadStream(const unsigned char* buffer, int32_t length);
    // Size and points of any float grid (CFGrid or NFGrid).
    virtual void CopyPoints(const TGrid<grid::FloatTraits>& grid);
    virtual void CopyFrom(const NFGrid& grid) { *this = grid; }

    // The heap controller every model grid allocates through: it keeps no
    // state, so grids of different threads never share a written field.
    static CMemoryController* Storage();

protected:
    // For the selection grid, which passes Storage() through its template base.
    explicit NFGrid(CMemoryController* controller);
};
