#pragma once
// NFGrid with one selection byte per point (non-zero: selected), row-major like
// the points. Every change of shape ends with a cleared selection of the new
// shape. Stream form: the grid's, then int32 rows, int32 columns, int32 1 and
// one byte per point.

#include "libs/geometric/TGridSelection.h"
#include "support/drapescope/NFGrid.h"

class NFGridSelection : public TGridSelection<NFGrid, grid::FloatTraits>
{
public:
    NFGridSelection();
    NFGridSelection(const NFGridSelection& other);
    NFGridSelection& operator=(const NFGridSelection& other);
    ~NFGridSelection() override;

    bool SetCornersDivided(PointF tl, PointF tr, PointF bl, PointF br, int32_t rows, int32_t cols) override;
    bool SetCorners(PointF tl, PointF tr, PointF bl, PointF br) override;
    using NFGrid::SetCorners;
    bool SetPolarArc(PointF centre, double inner, double outer, double sweep, int32_t rings,
                     int32_t spokes) override;
    bool SetPolar(PointF centre, double inner, double outer, int32_t rings, int32_t spokes) override;
    virtual void ClearSelection() { SelectNone(); }
    // The selected points of other, from its first selected point on, written
    // at the matching positions from this grid's first selected point, moved so
    // that the two first selected points coincide. True when a point was written.
    virtual bool PasteSelection(const NFGridSelection& other);
    // Every selected point with its eight neighbours, rounded; 0, 0, 0, 0 when
    // nothing is selected.
    virtual void GetSelectionBounds(Rect32& bounds) const;
    // The selection resized to the grid's shape, then all set or all cleared.
    virtual bool SyncSelection(bool selectAll) { return ResetSelection(selectAll); }
    int32_t WriteStream(unsigned char* buffer) const override;
    int32_t ReadStream(const unsigned char* buffer, int32_t length) override;
    int32_t GetStreamSize() const override { return GetFlatSize(); }
    // The grid's CopyPoints, then the other's selection.
    virtual void CopyPoints(const NFGridSelection& other);
    using NFGrid::CopyPoints;
    virtual void CopyFrom(const NFGridSelection& other) { *this = other; }
    using NFGrid::CopyFrom;
};
