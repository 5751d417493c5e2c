/*
 * Renders a histogram once into a painter's image and copies that image to the item at each draw.
 * Init does the rendering, either called directly or from the first Draw, and the table is read
 * only then, so later changes to its values show only after another Init.
 */
#include "plugins/kalidor/SepHistogramPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/PainterParams.h"
#include "framework/panes/GlobalsADMItem.h"

namespace {

constexpr uint32_t kPanelBackground = 1;
constexpr uint32_t kPanelLine = 14;

} // namespace

SepHistogramPane::SepHistogramPane(wxControl* item, int32_t pixelCount, const double* table)
    : ItemADMPane(item, nullptr), m_pixelCount(pixelCount), m_table(table)
{
}

SepHistogramPane::~SepHistogramPane() = default;

int32_t SepHistogramPane::Init()
{
    // Set before rendering, so Draw does not start another render even when this one returns an
    // error.
    m_initialised = true;
    m_painter = std::make_unique<CPIHistogramDrawerGW>();
    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(m_item, &bounds);
    // VRect is filled in the order top, left, bottom, right.
    const VRect rect{bounds.top, bounds.left, bounds.bottom, bounds.right};
    HistogramPainterParams params;
    params.values = m_table;
    // The bars in the panel's line grey over the panel's background.
    params.lineColour = *GetPanelColor(kPanelLine);
    params.backgroundColour = *GetPanelColor(kPanelBackground);
    ++m_renders;
    return m_painter->Render(rect, &params, &params.backgroundColour);
}

void SepHistogramPane::Draw(NDrawer* drawer)
{
    if (!m_initialised)
        Init();
    const _t_ADMRect local = LocalRect();
    m_painter->DrawToPort(int16_t(local.left + 1), int16_t(local.top + 1), drawer);
}
