/*
 * Measures the library grid and moves the scroller by the difference between the grid's height and
 * its content or laid-out height. Differences are taken in 64 bits and clamped only when handed
 * on, so extreme coordinates cannot overflow.
 */
#include "plugins/colorations/core/LibraryPanelHooks.h"

#include <algorithm>
#include <limits>

namespace {

bool IsEmptyBothWays(const VRect& rect)
{
    return rect.top == rect.bottom && rect.left == rect.right;
}

// The window keeps the height in 16 bits: a taller grid is held at the largest value.
int16_t Held(int64_t height)
{
    return static_cast<int16_t>(std::clamp<int64_t>(height, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

int32_t Clamped(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void LibraryPanelHooks::StoreGridHeight()
{
    const VRect bounds = m_grid.GetBounds();
    m_storedHeight = Held(int64_t{bounds.bottom} - bounds.top);
}

int16_t LibraryPanelHooks::FitLibraryPanel(const VRect& rect)
{
    if (!IsEmptyBothWays(rect))
        return m_storedHeight;
    const VRect inner = m_scroller.GetInnerBounds();
    // Read before the layout pass, so h below is the height the grid had until then.
    const VRect grid = m_grid.GetBounds();
    const int64_t content = m_grid.GetContentHeight();
    const int64_t laidOut = m_grid.Layout(Clamped(int64_t{inner.bottom} - inner.top), inner.top);
    const int64_t h = int64_t{grid.bottom} - grid.top;
    // A grid 300 high with content of 500 moves by 300 - 500 = -200; one 600 high with content of
    // 500, laid out at 550, moves by 600 - 550 = 50.
    m_scroller.MoveBy(Clamped(h < content ? h - content : h - laidOut), 0);
    StoreGridHeight();
    return m_storedHeight;
}

int32_t LibraryPanelHooks::ScrollLibraryPanel(const VRect& rect, bool flag)
{
    if (!IsEmptyBothWays(rect))
        return 0;
    if (flag)
        return m_scroller.MoveBy(Clamped(-std::max<int64_t>(m_grid.GetContentHeight(), m_storedHeight)), 0);
    StoreGridHeight();
    m_scroller.Refresh();
    return 0;
}
