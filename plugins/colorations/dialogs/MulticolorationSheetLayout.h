#pragma once
// The sheet the page set-up dialog shows and the generation renders: a card with one
// coloration cell and one colour-samples cell (its partner) per grid position, in row
// order (position = column + row × samplesH). This file decides which coloration goes
// into which cell, where the cells and their samples sit on the page (points), at which
// scale the samples are drawn, and the page the preview shows. The card, the preview and
// the dialog are reached through the small interfaces below, so the same code serves the
// dialog and the tests.

#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMemoryController;
class NColorationCommonMarked;
class NColorations;

// What the layout asks of the card. Positions are grid positions, 0 .. CountCellPairs() - 1.
class SheetCard
{
public:
    enum class Arrangement { kRow, kColumn };

    SheetCard() = default;
    SheetCard(const SheetCard&) = delete;
    SheetCard& operator=(const SheetCard&) = delete;
    virtual ~SheetCard() = default;

    virtual void RemoveAllCells() = 0;
    // Appends a coloration cell and a colour-samples cell, each the other's partner, both
    // showing the coloration (-1: none).
    virtual void AddCellPair(int32_t coloration) = 0;
    virtual int32_t CountCellPairs() const = 0;
    // Attaches the card again to the preview's view after its cells were rebuilt.
    virtual void AttachToView() = 0;

    // The coloration cell of a position.
    virtual int32_t GetCellColoration(int32_t position) const = 0;
    // Both cells of a position show the coloration (-1: none).
    virtual void SetCellColoration(int32_t position, int32_t coloration) = 0;
    virtual void SetCellFrame(int32_t position, double left, double top, double width, double height) = 0;
    virtual void SetCellResolution(int32_t position, double resolution) = 0;
    // The design point at the cell's top-left corner (pixels) and the scale it is drawn at.
    virtual void SetCellDesign(int32_t position, int32_t originH, int32_t originV, double scale) = 0;

    // The colour-samples cell of a position.
    virtual void SetSamplesArrangement(int32_t position, Arrangement arrangement) = 0;
    virtual void SetSamplesFlags(int32_t position, bool hideInactiveChannels, bool hideBackgroundChannel) = 0;
    virtual void SetSamplesResolution(int32_t position, double resolution) = 0;
    virtual double GetSamplesScale(int32_t position) const = 0;
    virtual void SetSamplesScale(int32_t position, double scale) = 0;
    // The samples' size in pixels at a resolution, at their current scale.
    virtual void GetSamplesPixelSize(int32_t position, double resolution, int32_t& width,
                                     int32_t& height) const = 0;
    // The samples' size in points at their current scale.
    virtual void GetSamplesSize(int32_t position, double& width, double& height) const = 0;
    virtual void SetSamplesLeft(int32_t position, double left) = 0;
    virtual void SetSamplesTop(int32_t position, double top) = 0;
};

// The preview's page: its size in pixels and its resolution.
class SheetPreviewPage
{
public:
    SheetPreviewPage() = default;
    SheetPreviewPage(const SheetPreviewPage&) = delete;
    SheetPreviewPage& operator=(const SheetPreviewPage&) = delete;
    virtual ~SheetPreviewPage() = default;

    virtual void SetPreviewPage(int32_t width, int32_t height, double resolution) = 0;
};

// What the dialog does after the cells were rebuilt: the output it offers depends on the
// colorations the sheet holds.
class SheetLayoutListener
{
public:
    SheetLayoutListener() = default;
    SheetLayoutListener(const SheetLayoutListener&) = delete;
    SheetLayoutListener& operator=(const SheetLayoutListener&) = delete;
    virtual ~SheetLayoutListener() = default;

    virtual void UpdateOutputMode() {}
    virtual void UpdateOutputPopup() {}
};

class MulticolorationSheetLayout
{
public:
    // The grid is read from the settings at each operation; they outlive the layout.
    explicit MulticolorationSheetLayout(MulticolorationSheetSettings& settings);
    ~MulticolorationSheetLayout();
    MulticolorationSheetLayout(const MulticolorationSheetLayout&) = delete;
    MulticolorationSheetLayout& operator=(const MulticolorationSheetLayout&) = delete;

    // None of these is owned; each may be null (then the operations that need it do
    // nothing to it).
    void SetCard(SheetCard* card) { m_card = card; }
    void SetPreview(SheetPreviewPage* preview) { m_preview = preview; }
    void SetListener(SheetLayoutListener* listener) { m_listener = listener; }

    // One coloration index per grid position, -1 for an empty cell; kept across rebuilds
    // so that the user's choices stay when the grid grows.
    std::vector<int32_t> cellColorations;
    // The scale the samples are drawn at, and the two fits it came from.
    double effectiveSampleScale = 1;
    double widthFit = 1;
    double heightFit = 1;

    // Rebuilds every cell of the card from cellColorations: kept entries stay, new ones
    // take the selected colorations by position, else the one after the running index
    // (-1 past the set's total); the list is cut to the grid.
    void AssignColorationsToCells(const std::vector<int32_t>& selected, int32_t total, bool reattach = false);
    // Each coloration cell's coloration back into cellColorations.
    void StoreCellColorations();
    // "Fill" from a cell with an entry of the colorway popup: entry 0 ("Ninguna") empties
    // that cell alone; entry k gives it coloration k - 2 and every later cell in grid
    // order the next one, none past the set's total. Then StoreCellColorations.
    void FillCells(int32_t position, int32_t entry, int32_t total);
    // Positions and sizes the coloration cells; with "Repeat" in modes 1 and 2 the last
    // column and row end at the page's edges.
    void LayoutCells();
    // Arrangement and flags of every samples cell, and effectiveSampleScale: never larger
    // than the requested scale, smaller when the largest samples do not fit the area.
    void FitSamplesScale();
    // Positions the samples inside each cell by position and justification.
    void PlaceSamples();
    // The preview's page: the sheet in whole pixels at the record's resolution.
    void UpdatePreviewPage();
    // Whether the samples are drawn at another scale than the one asked for.
    bool SamplesScaleReduced() const;

    // One marked record per coloration of the set, in set order, for the samples cells:
    // mark 4 on exactly the items whose "Method" is 1 (disabled). The records keep their
    // own marks, so the main window's marks on the same colorations are not touched.
    // The controller and the colorations outlive the layout (or the next build).
    void BuildSampleMarks(CMemoryController* controller, const NColorations& colorations);
    const std::vector<std::unique_ptr<NColorationCommonMarked>>& SampleMarks() const { return m_marks; }

private:
    int32_t Columns() const;
    int32_t Rows() const;
    void PageInPoints(double& across, double& down) const;
    void SampleAreaInPoints(double& sw, double& sh, double& gapH, double& gapV) const;

    MulticolorationSheetSettings& m_settings;
    SheetCard* m_card = nullptr;
    SheetPreviewPage* m_preview = nullptr;
    SheetLayoutListener* m_listener = nullptr;
    std::vector<std::unique_ptr<NColorationCommonMarked>> m_marks;
};
