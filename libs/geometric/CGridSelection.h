#pragma once
// A CGrid with one selection flag per node (TGridSelection): every reshaping
// ends with an empty selection sized to the grid, undone where the reset fails.

#include "libs/geometric/CGrid.h"
#include "libs/geometric/TGridSelection.h"

class CGridSelection : public TGridSelection<CGrid, grid::IntTraits>
{
public:
    explicit CGridSelection(CMemoryController* controller);
    CGridSelection(const CGridSelection& other);
    CGridSelection& operator=(const CGridSelection& other);
    ~CGridSelection() override;

    // The CGrid builder, then an empty selection; the result is the reset's.
    bool BuildPolarSector(Point16 centre, int16_t rLast, int16_t rFirst, double span, int32_t rings,
                          int32_t spokes) override;
    bool BuildPolar(Point16 centre, int16_t rLast, int16_t rFirst, int32_t rings, int32_t spokes) override;
    bool SetFromRect(const Rect16& rect, int32_t rows, int32_t cols) override;
    bool SetCornersDivided(Point16 tl, Point16 tr, Point16 bl, Point16 br, int32_t rows,
                           int32_t cols) override;
    bool SetCorners(Point16 tl, Point16 tr, Point16 bl, Point16 br) override;

    // True when a node was copied (16-bit offsets).
    virtual bool PasteSelected(const CGridSelection& source);
    // The selected nodes and their neighbours; {32767, 32767, -32768, -32768}
    // for an empty selection.
    virtual void GetSelectionBounds(Rect16& bounds) const;
    virtual void AssignSelection(const CGridSelection& other);
};
