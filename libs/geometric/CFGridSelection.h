#pragma once
// A CFGrid with one selection flag per node (TGridSelection). The double-radius
// builders of CFGrid and AssignFromGrid leave the selection as it was (its
// dimensions may then differ from the grid's until ResetSelection); the 16-bit
// radius builders end with an empty selection sized to the grid.

#include "libs/geometric/CFGrid.h"
#include "libs/geometric/CGridSelection.h"
#include "libs/geometric/TGridSelection.h"

class CFGridSelection : public TGridSelection<CFGrid, grid::FloatTraits>
{
public:
    explicit CFGridSelection(CMemoryController* controller);
    CFGridSelection(const CFGridSelection& other);
    CFGridSelection& operator=(const CFGridSelection& other);
    ~CFGridSelection() override;

    // The CFGrid builder, then an empty selection; the result is the reset's.
    bool SetFromRect(const Rect32* rect, int32_t rows, int32_t cols) override;
    bool SetCornersDivided(PointF tl, PointF tr, PointF bl, PointF br, int32_t rows, int32_t cols) override;
    bool SetCorners(PointF tl, PointF tr, PointF bl, PointF br) override;

    // The radii widened to double, CFGrid's builder, then an empty selection.
    // Callers pass int16_t radii to choose these over CFGrid's double forms.
    using CFGrid::BuildPolar;
    using CFGrid::BuildPolarSector;
    virtual bool BuildPolarSector(PointF centre, int16_t rLast, int16_t rFirst, double span, int32_t rings,
                                  int32_t spokes);
    virtual bool BuildPolar(PointF centre, int16_t rLast, int16_t rFirst, int32_t rings, int32_t spokes);
    // True when a node was copied (float offsets).
    virtual bool PasteSelected(const CFGridSelection& source);
    // The selected nodes and their neighbours, rounded; -2147483648 on all
    // sides for an empty selection.
    virtual void GetSelectionBounds(Rect32& bounds) const;
    // AssignFromGrid, then a copy of the selection.
    virtual void AssignFromGridSelection(const CGridSelection& other);
    virtual void AssignSelection(const CFGridSelection& other);
};
