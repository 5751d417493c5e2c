#pragma once
// The settings of the library printout (swatch pages of a colour library) and the page
// arithmetic that needs no window: the pixel size of the paper, the columns and rows that
// fill a page, the scale that fits the cells to it and the pages a library needs.
//
// They live under "ColorLib.Library.ExportSamples." in the preference file. Columns and
// rows are held to 1..30000 when read (a stored 0 would divide the page count by zero),
// the factor to 1..1000 % and the resolution to 1..30000 pixels per inch, as the dialog's
// fields are.

#include <cstdint>

// Measures of one cell's layout at the page resolution and scale 1, in pixels; 0 for a
// section the layout lacks.
struct LibraryCellMeasures
{
    int32_t headerWidth = 0;
    int32_t headerHeight = 0;
    int32_t rulesHeight = 0;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
};

struct LibraryPageFill
{
    int32_t columns = 1;
    int32_t rows = 1;
};

inline constexpr int32_t kLibraryMaxCellsPerSide = 30000;

struct ColorLibraryExportSettings
{
    double scale = 1.0;
    double docResolution = 300; // in the unit of docResUnits
    int32_t docResUnits = 0;    // 0 pixels per inch, 1 pixels per centimetre
    double docWidthSize = 297;
    int32_t docWidthUnits = 3; // length unit codes: 0 pixels ... 3 mm ...
    int32_t docWidthPixels = 0;
    double docHeightSize = 420;
    int32_t docHeightUnits = 3;
    int32_t docHeightPixels = 0;
    bool docHorizontal = false;
    int32_t docNum = 0;
    int32_t docStart = 0;
    int32_t docEnd = 0;
    bool docAll = true;
    bool bodyDirecction = false; // true across the rows, false down the columns
    bool scaleAuto = false;
    bool saveToDisk = false;
    int32_t samplesH = 1;
    int32_t samplesV = 1;

    // The defaults with the pixel size of the default paper.
    ColorLibraryExportSettings();

    // The resolution in pixels per inch.
    double ResolutionPerInch() const;
    // Both pixel sizes from the paper sizes in their units at the resolution.
    void UpdatePixels();
    // The page in pixels: the paper, turned when docHorizontal.
    int32_t PageWidth() const;
    int32_t PageHeight() const;
    // A size between the paper's unit and pixels at the resolution.
    double ToPixels(double size, int32_t unit) const;
    double FromPixels(double pixels, int32_t unit) const;

    // The columns and rows that fill the page with cells at the current scale.
    LibraryPageFill FillPage(const LibraryCellMeasures& cell) const;
    // The scale at which samplesH x samplesV cells (with header and rules) fit the page;
    // the current scale when the layout has nothing to measure.
    double ComputeAutoScale(const LibraryCellMeasures& cell) const;
    // docNum for the records; the page range pulled into 1..docNum (all pages with docAll).
    void UpdatePageCount(int32_t recordCount);

    // Reads every key (the defaults for missing ones); columns and rows come from FillPage
    // on the cell when either is missing.
    void Read(const LibraryCellMeasures& cell);
    // Writes every key in the order the dialog has always written them.
    void Write() const;
};

// Pages for `records` cells at columns x rows a page, rounded up; columns and rows below
// 1 count as 1, no records give 0.
int32_t LibraryPageCount(int32_t records, int32_t columns, int32_t rows);
