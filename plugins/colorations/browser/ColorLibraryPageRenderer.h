#pragma once
// What draws the pages of a library printout, without a window: a copy of the library's
// presentation measured at the page resolution, the layout layer that draws one page of
// cells from the records with it, in a filter chain of the library's mode (RGB, CMYK or
// Lab). The printout dialog's preview is a view of the chain; "Make" renders each page
// into a working view of its own and hands its port to the host's pixel writer. The
// records and the filler are borrowed.

#include "platform/psapi/ChannelSelection.h"
#include "plugins/colorations/browser/ColorLibraryExportSettings.h"
#include "plugins/colorations/browser/ColorLibraryPageRun.h"

#include <cstdint>
#include <memory>
#include <string>

class CLayout;
class CLayoutFillFromVDB;
class CNewDataController;
class CPILayerFilterCTNR;
class CPILayerLayout;
class CPILayerPort;
class CVDBMarked;
class LibraryPrintoutEnvelope;
struct PSChannelPortsSuite3;

// The host image mode of a library colour type: 3 RGB (also for a type without one), 4
// CMYK, 9 Lab.
int16_t LibraryPageHostMode(int16_t colorSpace);
// The chain's channels for the colour type: its colour channels and transparency.
ChannelSelection LibraryPageSelection(int16_t colorSpace);

class LibraryPageRenderer
{
public:
    // presentation is copied (null: no cells); colorSpace 0 RGB, 2 CMYK, 3 Lab.
    LibraryPageRenderer(const PSChannelPortsSuite3* ports, CNewDataController* controller,
                        CVDBMarked* records, const CLayout* presentation, CLayoutFillFromVDB* filler,
                        int16_t colorSpace, const std::string& profileName);
    ~LibraryPageRenderer();
    LibraryPageRenderer(const LibraryPageRenderer&) = delete;
    LibraryPageRenderer& operator=(const LibraryPageRenderer&) = delete;

    // The cell's sections at the resolution (pixels per inch) and scale 1; the layout
    // copy and the layer draw at it from now on.
    LibraryCellMeasures Measure(double resolution);
    // The factor, reading direction, columns and rows of the settings, and the page.
    void Arrange(const ColorLibraryExportSettings& settings, int32_t page);
    // Every view redrawn on its next pull.
    void Invalidate();

    // A view for rendering pages: 0, or -108 when the chain has none to give.
    int32_t BeginWork();
    void EndWork();
    // Renders the content of the current page into the working view at the depth (8 or
    // 16 bits per channel): 0 or the chain's code; an empty content renders nothing.
    int32_t Render(const LibraryPageRect& content, int32_t depth);
    CPILayerPort* WorkingPort() const;

    CPILayerFilterCTNR* Chain() const { return m_chain.get(); }
    CPILayerLayout* Layer() const { return m_layer.get(); }
    bool HasLayout() const { return m_layout != nullptr; }
    const ChannelSelection& Selection() const { return m_selection; }

private:
    int16_t m_colorSpace;
    ChannelSelection m_selection;
    std::unique_ptr<CLayout> m_layout;
    std::unique_ptr<LibraryPrintoutEnvelope> m_envelope;
    std::unique_ptr<CPILayerLayout> m_layer;
    std::unique_ptr<CPILayerFilterCTNR> m_chain;
    int32_t m_workingView = -1;
};
