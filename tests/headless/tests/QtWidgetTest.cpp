/*
 * Shows a label, handles pending events and checks visibility on Qt's offscreen platform.
 */
#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

TEST(HeadlessQt, LabelShowsOnTheOffscreenPlatform)
{
    QLabel label("queue");
    label.show();
    QApplication::processEvents();
    EXPECT_TRUE(label.isVisible());
    EXPECT_EQ(QApplication::platformName(), "offscreen");
}
