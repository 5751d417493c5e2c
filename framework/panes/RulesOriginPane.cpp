/*
 * Paints the corner box in three layers, each over the last: a one-pixel frame, a fill set one
 * pixel inside so that the frame stays visible, and the dotted cross. Nothing is kept between
 * draws; the rectangle is read from the item each time.
 */
#include "framework/panes/RulesOriginPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/jovADMDrawerSuite5.h"

namespace {

// Where the cross's lines lie, in item pixels.
constexpr int32_t kCrossAt = 11;

} // namespace

RulesOriginPane::RulesOriginPane(wxControl* item, void* userData) : ItemADMPane(item, userData)
{
    jovADMItemSuite::SetFont(m_item, ADMFont(2));
}

RulesOriginPane::~RulesOriginPane() = default;

ItemPane* RulesOriginPane::Clone()
{
    return new RulesOriginPane(CloneADMItem(), nullptr);
}

void RulesOriginPane::Draw(NDrawer* drawer)
{
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 drawers;
    _t_ADMRect r{};
    sADMItem.GetLocalRect(m_item, &r);
    drawers.SetRGBColor(drawer, GetPanelColor(16));
    drawers.DrawRect(drawer, &r, 1.0f, 0);
    const _t_ADMRect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    drawers.SetRGBColor(drawer, GetPanelColor(1));
    drawers.FillRect(drawer, &inner);
    drawers.SetRGBColor(drawer, GetPanelColor(14));
    const int32_t width = inner.right - inner.left;
    const int32_t height = inner.bottom - inner.top;
    // Every second pixel is filled, starting at 1: i = 0 gives 1, i = 1 gives 3. Both lines hit 11
    // at i = 5, so they share the dot at the crossing.
    for (int32_t i = 0; i < width; ++i) {
        const _t_ADMRect dot{1 + 2 * i, kCrossAt, 2 + 2 * i, kCrossAt + 1};
        drawers.FillRect(drawer, &dot);
    }
    for (int32_t i = 0; i < height; ++i) {
        const _t_ADMRect dot{kCrossAt, 1 + 2 * i, kCrossAt + 1, 2 + 2 * i};
        drawers.FillRect(drawer, &dot);
    }
}
