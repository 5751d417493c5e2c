// The real size of a measured line: the rate it gives the model (whole pixels over the
// measured length, never 0 or less), and the dialog on the module's resource proposing the
// model's rate, converting between units and leaving the measured text in its first unit.

#include "plugins/drapescope/ui/DrapescopeRealSizeDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/tests/DrapescopeDialogTest.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <functional>
#include <string>

namespace {

using namespace panetest;

TEST(DrapescopeRealSize, RateFromTheAnswer)
{
    EXPECT_FLOAT_EQ(MeasuredLineLength(Point32{0, 0}, Point32{400, 300}), 500.0f);
    EXPECT_FLOAT_EQ(MeasuredLineLength(Point32{10, 10}, Point32{10, 10}), 0.0f);
    const struct
    {
        double realSize;
        int32_t unit;
        double length;
        bool taken;
        double rate;
    } cases[] = {
        {12.7, 4, 500, true, 1.5},  // 750 pixels at 150 pixels per inch
        {25.4, 4, 500, true, 3.0},  // twice the length, twice the rate
        {500.4, 0, 500, true, 1.0}, // whole pixels: 500
        {500.6, 0, 500, true, 501.0 / 500},
        {0, 4, 500, false, 7},     // no real size
        {-3, 4, 500, false, 7},    // a negative one
        {12.7, 4, 0, false, 7},    // nothing measured
        {0.001, 0, 500, false, 7}, // rounds to no pixel
    };
    for (const auto& c : cases) {
        double rate = 7;
        EXPECT_EQ(RealSizeRate(c.realSize, c.unit, 150, c.length, rate), c.taken) << c.realSize;
        EXPECT_DOUBLE_EQ(rate, c.rate) << c.realSize;
    }
}

class RealSizeTest : public DrapescopeDialogTest
{
protected:
    RealSizeTest() : model(&controller, 800, 600, 150) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DrapescopeDialogTest::SetUp());
        model.SetRate(1.5, false);
    }
    // The dialog on the line (0, 0) to (300, 400) (500 pixels) in centimetres, with the
    // step run on it; whether the model took a rate.
    bool Ask(std::function<void(wxDialog*)> step)
    {
        WhenModal([&](wxDialog* d) {
            shownSize = sADMItem.GetFloatValue(sADMDialog.GetItem(d, DrapescopeRealSizeDialog::kRealSize));
            measuredText = ItemText(d, DrapescopeRealSizeDialog::kMeasured);
            step(d);
        });
        return AskRealSize(TestPlugin(), model, Point32{0, 0}, Point32{400, 300}, 150, 4);
    }
    CNewDataController controller;
    CDrapescopeData model;
    float shownSize = 0;
    std::string measuredText;
};

TEST_F(RealSizeTest, AcceptingTheProposalKeepsTheRate)
{
    EXPECT_TRUE(Ask([](wxDialog* d) { Click(d, DrapescopeRealSizeDialog::kOK); }));
    EXPECT_NEAR(shownSize, 12.7f, 1e-3f);
    EXPECT_EQ(measuredText, "8.467 cm");
    EXPECT_DOUBLE_EQ(model.GetRate(), 1.5);
    Point32 start{}, end{};
    ASSERT_TRUE(model.GetRule(start, end));
    EXPECT_EQ(end.v, 400);
    EXPECT_EQ(end.h, 300);
}

TEST_F(RealSizeTest, TypedSizesAndUnits)
{
    // Twice the proposal: twice the rate.
    EXPECT_TRUE(Ask([](wxDialog* d) {
        Type(d, DrapescopeRealSizeDialog::kRealSize, "25.4");
        Click(d, DrapescopeRealSizeDialog::kOK);
    }));
    EXPECT_DOUBLE_EQ(model.GetRate(), 3.0);

    // Centimetres to millimetres: the value shown times 10, the measured text as it was.
    model.SetRate(1.5, false);
    float converted = 0;
    std::string measuredAfter;
    EXPECT_TRUE(Ask([&](wxDialog* d) {
        wxControl* popup = sADMDialog.GetItem(d, DrapescopeRealSizeDialog::kUnit);
        SelectPopupEntry(popup, 3);
        TellItem(d, DrapescopeRealSizeDialog::kUnit, kADMUserChangedNotifier);
        converted = sADMItem.GetFloatValue(sADMDialog.GetItem(d, DrapescopeRealSizeDialog::kRealSize));
        measuredAfter = ItemText(d, DrapescopeRealSizeDialog::kMeasured);
        Click(d, DrapescopeRealSizeDialog::kOK);
    }));
    EXPECT_NEAR(converted, 127.0f, 1e-2f);
    EXPECT_EQ(measuredAfter, "8.467 cm");
    EXPECT_NEAR(model.GetRate(), 1.5, 1e-9);

    // A real size of 0 keeps the rate; Cancel keeps it as well.
    EXPECT_FALSE(Ask([](wxDialog* d) {
        Type(d, DrapescopeRealSizeDialog::kRealSize, "0");
        Click(d, DrapescopeRealSizeDialog::kOK);
    }));
    EXPECT_DOUBLE_EQ(model.GetRate(), 1.5);
    EXPECT_FALSE(Ask([](wxDialog* d) {
        Type(d, DrapescopeRealSizeDialog::kRealSize, "99");
        Click(d, DrapescopeRealSizeDialog::kCancel);
    }));
    EXPECT_DOUBLE_EQ(model.GetRate(), 1.5);
}

} // namespace
