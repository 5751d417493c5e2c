#pragma once
// A grid of a panel: an element (named by the subclass) holding an element
// "Grid" with "Rows", "Columns", "Units" and as its text the points row by row,
// each "h,v", joined by ";". Reading converts every number from the unit to
// whole pixels at the panel's resolution; writing gives pixels.
//
// A text that holds fewer points than "Rows" × "Columns" gives the rows it
// holds whole; points beyond are dropped; "Columns" 0, negative counts and
// counts that are no numbers give an empty grid. A coordinate that is no
// finite float in pixels (beyond the float range, a resolution of 0) reads as 0.

#include "support/drapescope/NFGridSelection.h"
#include "support/drapescope/NVirtualBaseXML.h"

class NVirtualGrid : public NVirtualBaseXML
{
public:
    NVirtualGrid();
    NVirtualGrid(const NVirtualGrid& other);
    NVirtualGrid& operator=(const NVirtualGrid& other);
    ~NVirtualGrid() override;

    std::string GetTagName() const override { return ""; }
    void WriteXML(NXML& output) const override;
    virtual void LoadGrid(const NXML& container, double resolution) { ReadGrid(container, resolution); }
    virtual void CopyGrid(const NVirtualGrid& grid);
    virtual void ReadGrid(const NXML& container, double resolution);

    NFGridSelection& GetGrid() { return m_grid; }
    const NFGridSelection& GetGrid() const { return m_grid; }

private:
    NFGridSelection m_grid;
};
