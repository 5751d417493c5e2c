/*
 * Draws a progress bar as rows of shaded colour and runs the pane that shows it. A new value
 * passes through SetValue, which stores it and asks the item to repaint; Draw then hands the
 * stored pair to DrawProgressBar, which turns it into a width and has DrawGelBar paint that much.
 * The row colours derive from one panel colour, so they depend on the row and the height but not
 * on the progress. Start and Stop only manage the item timer and the stored values.
 */
#include "framework/panes/ProgressBarPane.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMDrawerSuite5.h"

#include <algorithm>
#include <cmath>

namespace {

struct GelColors
{
    _t_ADMRGBColor base;
    _t_ADMRGBColor c1;
    _t_ADMRGBColor c2;
};

// Hue and saturation of the base colour's high bytes by the hexcone rule on 255-step
// sectors, and the two tints of the lower half.
GelColors GelColorsOf(const _t_ADMRGBColor& base)
{
    const int32_t r = base.red >> 8;
    const int32_t g = base.green >> 8;
    const int32_t b = base.blue >> 8;
    const int32_t max = std::max({r, g, b});
    const int32_t min = std::min({r, g, b});
    const int32_t value = max;
    // For high bytes 200, 100, 50 this is 150 * 255 / 200 = 191. Black gets 0 without dividing by
    // max.
    const int32_t saturation = max == 0 ? 0 : (max - min) * 255 / max;
    int32_t hue = 0;
    // A grey has max equal to min, so skipping it avoids a division by zero and leaves the hue at
    // 0.
    if (saturation != 0) {
        const int32_t sr = (max - r) * 255 / (max - min);
        const int32_t sg = (max - g) * 255 / (max - min);
        const int32_t sb = (max - b) * 255 / (max - min);
        int32_t hue6 = 0;
        // Each sector is 255 steps long, with red at 0, green at 510 and blue at 1020. For 200,
        // 100, 50, sg is 170, so hue6 is 85 and hue 14. The largest hue6 is 1530, for a pure red,
        // which gives 255 and still fits a byte.
        if (r == max)
            hue6 = g != min ? 255 - sg : 1275 + sb;
        else if (g == max)
            hue6 = b != min ? 765 - sb : 255 + sr;
        else
            hue6 = r != min ? 1275 - sr : 765 + sg;
        hue = hue6 / 6;
    }
    auto tint = [&](int32_t s) {
        // A doubled saturation beyond a byte is full saturation, not a wrapped one.
        uint8_t cr = 0;
        uint8_t cg = 0;
        uint8_t cb = 0;
        HSVByteToRGB(static_cast<uint8_t>(hue), static_cast<uint8_t>(std::min(s, 255)),
                     static_cast<uint8_t>(value), cr, cg, cb);
        return _t_ADMRGBColor{static_cast<uint16_t>(cr << 8), static_cast<uint16_t>(cg << 8),
                              static_cast<uint16_t>(cb << 8)};
    };
    // A saturation of 191 gives 382, held at 255, for the first tint and 127 for the second, so
    // the lower half fades from a stronger to a paler tint.
    return {base, tint(2 * saturation), tint((2 * saturation) / 3)};
}

// The difference is taken in float so that a channel may fall as well as rise. From 60000 to 20000
// in 10 steps, row 9 gets 24000: the end value itself is not reached.
uint16_t Between(uint16_t from, uint16_t to, int32_t i, int32_t steps)
{
    const float delta = (static_cast<float>(to) - static_cast<float>(from)) / static_cast<float>(steps);
    return static_cast<uint16_t>(
        static_cast<int32_t>(static_cast<float>(from) + static_cast<float>(i) * delta));
}

_t_ADMRGBColor RowColor(const GelColors& colors, const _t_ADMRect& rect, int32_t y)
{
    // An odd height gives the extra row to the lower half: 11 rows split into 5 and 6. With a
    // single row half is 0, but that row falls in the lower branch, so nothing divides by zero.
    const int32_t half = (rect.bottom - rect.top) / 2;
    const int32_t mid = rect.top + half;
    const _t_ADMRGBColor& c = colors.base;
    if (y < mid) {
        const int32_t i = y - rect.top;
        // Red loses up to a fifth and green up to a tenth on the way to the middle. With red 50000
        // and half 10, each row takes off 1000, so row 9 has 41000.
        const float dR = static_cast<float>(c.red * 20 / 100) / static_cast<float>(half);
        const float dG = static_cast<float>(c.green * 10 / 100) / static_cast<float>(half);
        return {static_cast<uint16_t>(
                    static_cast<int32_t>(static_cast<float>(c.red) - static_cast<float>(i) * dR)),
                static_cast<uint16_t>(
                    static_cast<int32_t>(static_cast<float>(c.green) - static_cast<float>(i) * dG)),
                c.blue};
    }
    const int32_t i = y - mid;
    const int32_t steps = rect.bottom - mid;
    return {Between(colors.c1.red, colors.c2.red, i, steps),
            Between(colors.c1.green, colors.c2.green, i, steps),
            Between(colors.c1.blue, colors.c2.blue, i, steps)};
}

} // namespace

_t_ADMRGBColor GelBarRowColor(const _t_ADMRect& rect, int32_t y)
{
    const GlobalsADMItem globals;
    return RowColor(GelColorsOf(*GetPanelColor(20)), rect, y);
}

void DrawGelBar(NDrawer* drawer, const _t_ADMRect& rect)
{
    const GlobalsADMItem globals;
    // Worked out once for the whole bar, since only the row changes in the loop.
    const GelColors colors = GelColorsOf(*GetPanelColor(20));
    jovADMDrawerSuite5 drawers;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const _t_ADMRGBColor color = RowColor(colors, rect, y);
        drawers.SetRGBColor(drawer, &color);
        const _t_ADMRect row{rect.left, y, rect.right, y + 1};
        drawers.FillRect(drawer, &row);
    }
}

int32_t ProgressBarWidth(int32_t innerWidth, double done, double total)
{
    if (total == 0)
        return innerWidth;
    // More than done fills the bar, less than nothing (or no number) leaves it empty.
    const double width = std::round(innerWidth * done / total);
    // Both limits are tested before the cast, so it only sees values that fit. On a width of 200,
    // 1 of 3 gives 67 and 5 of 3 gives 200.
    if (width >= innerWidth)
        return innerWidth;
    return width > 0 ? static_cast<int32_t>(width) : 0;
}

_t_ADMRect DrawProgressBar(NDrawer* drawer, const _t_ADMRect& local, double done, double total)
{
    jovADMDrawerSuite5 drawers;
    drawers.SetRGBColor(drawer, GetPanelColor(9));
    drawers.DrawRect(drawer, &local, 1.0f, 0);
    const _t_ADMRect inner{local.left + 1, local.top + 1, local.right - 1, local.bottom - 1};
    drawers.SetRGBColor(drawer, GetPanelColor(18));
    drawers.FillRect(drawer, &inner);
    drawers.SetClipRect(drawer, &inner);
    const int32_t width = ProgressBarWidth(inner.right - inner.left, done, total);
    // Only the right edge follows the progress.
    DrawGelBar(drawer, {inner.left, inner.top, inner.left + width, inner.bottom});
    return inner;
}

ProgressBarPane::ProgressBarPane(wxControl* item, void* userData)
    : ItemADMPane(item, userData), CStProgress(false)
{
    sADMItem.SetCustomData(m_item, this);
}

ProgressBarPane::~ProgressBarPane()
{
    // The timer must not outlive the pane. In a destructor this calls the Stop of this class, not
    // one overridden further down.
    Stop();
}

ItemPane* ProgressBarPane::Clone()
{
    return new ProgressBarPane(CloneADMItem(), nullptr);
}

void ProgressBarPane::Draw(NDrawer* drawer)
{
    if (!sADMItem.IsVisible(m_item))
        return;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    DrawProgressBar(drawer, local, m_value, m_total);
}

int ProgressBarPane::TimerProc(wxControl*, wxTimer*)
{
    // The timer is wanted only for its ticks; a non-zero result keeps it going.
    return 1;
}

void ProgressBarPane::Start()
{
    m_value = 0;
    m_total = 0;
    // A second Start resets the values but keeps the running timer.
    if (!m_timer)
        m_timer = sADMItem.CreateTimer(m_item, 500, 0, &ProgressBarPane::TimerProc, nullptr);
}

void ProgressBarPane::Stop()
{
    if (m_timer)
        sADMItem.AbortTimer(m_item, m_timer);
    m_timer = nullptr;
}

void ProgressBarPane::SetValue(int32_t done, int32_t total)
{
    // The casts select the double overload; without them this method would call itself.
    SetValue(static_cast<double>(done), static_cast<double>(total));
}

void ProgressBarPane::SetValue(double done, double total)
{
    // Both numbers count, as 5 of 10 and 5 of 20 differ. Repeated reports of the same pair cost no
    // repaint.
    if (done == m_value && total == m_total)
        return;
    m_value = done;
    m_total = total;
    sADMItem.Invalidate(m_item);
    sADMItem.Update(m_item, false);
}

void ProgressBarPane::SetProgress(double done, double total)
{
    SetValue(done, total);
}
