/*
 * Checks the choice of a secondary monitor on made-up lists, then runs the real queries on a
 * display with a single screen, where they must report no secondary monitor yet still give a
 * usable context and DPI.
 */
#include "libs/geometric/display/DisplayQueries.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayQueries, SecondaryMonitorRule)
{
    // Starting from ones shows that a refused call really clears the rectangle.
    Rect16 out{1, 1, 1, 1};
    EXPECT_FALSE(SelectSecondaryMonitor({}, out));
    EXPECT_EQ(out.right, 0);
    out = {1, 1, 1, 1};
    EXPECT_FALSE(SelectSecondaryMonitor({{{0, 0, 1080, 1920}, true}}, out)) << "one monitor";
    EXPECT_EQ(out.bottom, 0);
    const std::vector<MonitorBounds> three = {
        {{0, 0, 1080, 1920}, false}, {{0, 1920, 1080, 3840}, true}, {{0, 3840, 1080, 5760}, false}};
    EXPECT_TRUE(SelectSecondaryMonitor(three, out));
    EXPECT_EQ(out.left, 0) << "the first monitor that is not the primary one";
    // The left edge 40000 does not fit in 16 signed bits and comes out as 40000 − 65536 = −25536.
    const std::vector<MonitorBounds> wide = {{{0, 0, 1080, 1920}, true}, {{0, 40000, 1080, 41920}, false}};
    EXPECT_TRUE(SelectSecondaryMonitor(wide, out));
    EXPECT_EQ(out.left, static_cast<int16_t>(40000)) << "cut to 16 bits";
    EXPECT_FALSE(SelectSecondaryMonitor({{{0, 0, 1, 1}, true}, {{0, 1, 1, 2}, true}}, out));
}

TEST(DisplayQueries, OneScreenUnderXvfb)
{
    Rect16 out{1, 1, 1, 1};
    EXPECT_FALSE(GetSecondaryMonitorBounds(out));
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.bottom, 0);
    EXPECT_EQ(out.right, 0);
    EXPECT_GT(GetScreenDPI(), 0);
    cairo_t* context = CreateDisplayDC();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(cairo_status(context), CAIRO_STATUS_SUCCESS);
    ReleaseDisplayDC(context);
    // Releasing a null context must do nothing.
    ReleaseDisplayDC(nullptr);
}

} // namespace
