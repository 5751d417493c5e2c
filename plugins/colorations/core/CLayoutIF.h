#pragma once
// Draws the cards of an envelope: a grid of cells from the layout engine's output
// origin, one filled copy of the cell template per element of a data set, into the
// destination (the source is not read). The cell of column c and row r (counted from the
// origin) shows element r x columns + c or c x rows + r (by rows or down the columns)
// after the page's first element (LayoutCellNumbering); compact leaves out the elements
// marked 4, hide back the set's first element (LayoutCellElement). Each element's items
// draw with the layout engine's output origin at their cell, and the origin the filter
// found is put back on every way out, so the filter never runs on parallel bands.
//
// Results: 0 or the first non-zero code of an item; -50 for a grid whose cell count or
// page arithmetic does not fit 32 bits (nothing drawn); -1 for a missing image or area.

#include "framework/filters/CImageFilter.h"
#include "libs/utilities/NString.h"

#include <cstdint>

class CContainerMarked;
class CLayoutFillData;
class LayoutEnvelopeCalls;

// How cells are numbered: rows and columns per page (-1 unlimited), the page from 1 and
// whether elements run along rows.
struct LayoutCellNumbering
{
    int32_t rows = -1;
    int32_t columns = 1;
    int32_t page = 1;
    bool byRows = false;

    // The page's first element: 0, or (page - 1) x rows x columns when both are limited.
    // False when that, or rows x columns, does not fit 32 bits.
    bool FirstElement(int64_t& first) const;
    // The element number of the cell at (column, row) from the grid origin, or -1 for a
    // cell outside the page's rows or columns.
    int64_t CellNumber(int64_t column, int64_t row, int64_t first) const;
};

// The position (from the set's first element) of the element cell number i shows, or -1.
// The data set's first element is skipped as the back when hideBack is set and the set's
// user value lacks bit 24; with compact, elements marked 4 take no cell.
int64_t LayoutCellElement(const CContainerMarked& set, int64_t number, bool compact, bool hideBack);

class CLayoutIF : public CImageFilter
{
public:
    struct Parameters
    {
        CContainerMarked* dataSet = nullptr;
        const LayoutEnvelopeCalls* envelope = nullptr;
        CLayoutFillData* filler = nullptr;
        LayoutCellNumbering numbering;
        bool compact = false;
        bool hideBack = false;
        int32_t gapH = 0; // pixels added to the template's width
        int32_t gapV = 0;
        double scale = 1.0;
        int16_t hostMode = 3; // 3 RGB, 4 CMYK, 9 Lab
        NString profileName;
        uint8_t drawFlag = 0;
        int32_t renderingIntent = 2;
        uint8_t blackPoint = 1;
    };

    // Field by field from a Parameters.
    void SetParameters(const void* params) override;
    // The base's: no block.
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    bool CanFilterInBands() override { return false; }

    const Parameters& GetSettings() const { return m_parameters; }

private:
    Parameters m_parameters;
};
