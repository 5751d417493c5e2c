/*
 * Draws pages of library cells into a view whose port the caller can then pick up. The constructor
 * copies the layout, wraps the copy in an envelope and hands both to a layer by messages, then
 * adds that layer to a chain as a stage. Measure sets the resolution and returns the cell sizes,
 * and Arrange sets scale, columns, rows and page. BeginWork must come before Render, which draws
 * into the view it opens, and EndWork closes that view.
 */
#include "plugins/colorations/browser/ColorLibraryPageRenderer.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutHeader.h"
#include "framework/layout/CLayoutRules.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/cards/CLayoutFillFromVDB.h"
#include "plugins/colorations/core/CPILayerLayout.h"
#include "plugins/colorations/core/LayoutEnvelopeCalls.h"
#include "plugins/colorations/library/CVDBMarked.h"

#include <algorithm>

// The envelope the layout layer draws a page of cells from: the layout copy, its body
// as the cell, at the page resolution.
class LibraryPrintoutEnvelope : public LayoutEnvelopeCalls
{
public:
    LibraryPrintoutEnvelope(CLayout* layout, double resolution) : m_layout(layout), m_resolution(resolution)
    {
    }
    double GetEnvelopeResolution() const override { return m_resolution; }
    CLayoutContainer* GetCellTemplate() const override
    {
        // A missing layout or a layout without a body gives null, so callers must be ready for no
        // cell.
        return m_layout && m_layout->HasBody() ? m_layout->GetBody() : nullptr;
    }
    CLayout* GetEnvelopeLayout() const override { return m_layout; }
    void SetResolution(double resolution) { m_resolution = resolution; }

private:
    // Borrowed from the renderer, which owns the copy; may be null.
    CLayout* m_layout;
    double m_resolution;
};

// Maps the library's colour space to the host's image mode: 2 (CMYK) gives 4, 3 (Lab) gives 9, and
// any other value, negative ones included, falls to 3, RGB.
int16_t LibraryPageHostMode(int16_t colorSpace)
{
    switch (colorSpace) {
    case 2:
        return 4;
    case 3:
        return 9;
    default:
        return 3;
    }
}

ChannelSelection LibraryPageSelection(int16_t colorSpace)
{
    ChannelSelection s = EmptyChannelSelection();
    s.mode = LibraryPageHostMode(colorSpace);
    // One bit per colour channel: 15 is binary 1111 for the four CMYK channels, 7 is 111 for the
    // three of RGB or Lab.
    s.mask[kChannelListComposite] = colorSpace == 2 ? 15 : 7;
    s.mask[kChannelListTransparency] = 1;
    return s;
}

LibraryPageRenderer::LibraryPageRenderer(const PSChannelPortsSuite3* ports, CNewDataController* controller,
                                         CVDBMarked* records, const CLayout* presentation,
                                         CLayoutFillFromVDB* filler, int16_t colorSpace,
                                         const std::string& profileName)
    : m_colorSpace(colorSpace), m_selection(LibraryPageSelection(colorSpace))
{
    // Measure changes the layout's resolution, so it works on a copy and the caller's presentation
    // stays as it was. With a null presentation there is no copy and the envelope holds null.
    if (presentation)
        m_layout = std::make_unique<CLayout>(*presentation, nullptr);
    // 72 holds only until the first Measure replaces it.
    m_envelope = std::make_unique<LibraryPrintoutEnvelope>(m_layout.get(), 72.0);
    m_layer = std::make_unique<CPILayerLayout>(ports, controller);
    // The message carries an untyped pointer, so the cast to the base class must come first: under
    // multiple inheritance a base can sit at a different address than the whole object.
    m_layer->ListenToMessage(layout_messages::kDataSet, static_cast<CContainerMarked*>(records));
    m_layer->ListenToMessage(layout_messages::kEnvelope, m_envelope.get());
    m_layer->ListenToMessage(layout_messages::kFiller, static_cast<CLayoutFillData*>(filler));
    // A negative colour space is sent as 0, in step with the RGB fallback of the host mode.
    int16_t mode = std::max<int16_t>(colorSpace, 0);
    m_layer->ListenToMessage(layout_messages::kSetMode, &mode);
    m_layer->SetProfileName(NString(profileName, NString::kEncodingUTF8));
    m_layer->SetShowHeader(true);
    m_chain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &m_selection);
    const int32_t index = m_chain->AddStage(m_layer.get());
    if (index >= 0)
        m_chain->SetStageActiveAt(true, index);
}

LibraryPageRenderer::~LibraryPageRenderer()
{
    // The view is deleted through the chain, so this has to run while the chain still exists.
    EndWork();
    // The chain lets go of the layer before the layer goes.
    m_chain.reset();
    m_layer.reset();
}

// Parts the layout lacks keep the default measures. The resolution stays set on the envelope and
// the layout copy after the call.
LibraryCellMeasures LibraryPageRenderer::Measure(double r)
{
    LibraryCellMeasures cell;
    m_envelope->SetResolution(r);
    if (!m_layout)
        return cell;
    m_layout->SetResolution(r);
    if (m_layout->HasHeader()) {
        cell.headerWidth = m_layout->GetHeader()->GetWidthPixels(r, 1.0, 0);
        cell.headerHeight = m_layout->GetHeader()->GetHeightPixels(r, 1.0, 0);
    }
    if (m_layout->HasRules())
        cell.rulesHeight = m_layout->GetRules()->GetHeightPixels(r, 1.0, 0);
    if (m_layout->HasBody()) {
        cell.cellWidth = m_layout->GetBody()->GetWidthPixels(r, 1.0, 0);
        cell.cellHeight = m_layout->GetBody()->GetHeightPixels(r, 1.0, 0);
    }
    return cell;
}

void LibraryPageRenderer::Arrange(const ColorLibraryExportSettings& s, int32_t page)
{
    double scale = s.scale;
    uint8_t byRows = s.bodyDirecction ? 1 : 0;
    int32_t columns = s.samplesH, rows = s.samplesV;
    m_layer->ListenToMessage(layout_messages::kRate, &scale);
    m_layer->ListenToMessage(layout_messages::kByRows, &byRows);
    m_layer->ListenToMessage(layout_messages::kColumns, &columns);
    m_layer->ListenToMessage(layout_messages::kRows, &rows);
    // Pages count from 1, so 0 or a negative page becomes 1.
    m_layer->SetPage(std::max(page, 1));
}

void LibraryPageRenderer::Invalidate()
{
    m_layer->InvalidateViews(true, nullptr);
    m_chain->InvalidateViews(true, nullptr);
}

int32_t LibraryPageRenderer::BeginWork()
{
    // A second BeginWork would otherwise overwrite the index of the open view, and that view could
    // no longer be deleted.
    EndWork();
    m_workingView = m_chain->AddView(nullptr, -2);
    return m_workingView < 0 ? -108 : 0;
}

void LibraryPageRenderer::EndWork()
{
    if (m_chain && m_workingView >= 0)
        m_chain->DeleteView(m_workingView);
    // Resetting the index makes a repeated EndWork harmless and makes Render refuse until the next
    // BeginWork.
    m_workingView = -1;
}

int32_t LibraryPageRenderer::Render(const LibraryPageRect& content, int32_t depth)
{
    if (m_workingView < 0)
        return -108;
    // An empty or inverted rectangle counts as success with nothing drawn, for example top 40 and
    // bottom 40.
    if (content.bottom <= content.top || content.right <= content.left)
        return 0;
    const VRect rect{content.top, content.left, content.bottom, content.right};
    ChannelSelection request = EmptyChannelSelection();
    request.mode = m_selection.mode;
    request.mask[kChannelListComposite] = InheritMask;
    request.mask[kChannelListTransparency] = InheritMask;
    bool changed = false, computed = false;
    // A nonzero code from the pull ends the render before any processing and goes back to the
    // caller unchanged.
    if (const int16_t pulled = m_chain->PullPixels(rect, rect, request, m_selection.mode, 1.0, &m_selection,
                                                   depth, &changed, m_workingView))
        return pulled;
    double done = 0, total = 0;
    return m_chain->ProcessViewRect(nullptr, rect, &m_selection, &computed, &done, &total, m_workingView);
}

// Null unless a working view is open, so fetch the port between BeginWork and EndWork.
CPILayerPort* LibraryPageRenderer::WorkingPort() const
{
    return m_workingView >= 0 ? m_chain->GetViewPort(m_workingView) : nullptr;
}
