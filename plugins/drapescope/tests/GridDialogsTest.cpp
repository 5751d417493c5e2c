// The grid tools' numeric dialogs on the module's resource, run modally under the
// toolkit: the offset dialog's unit popups and conversion, the limits of the rotate and
// scale fields, and what a confirmed or cancelled dialog does to the grid.

#include "plugins/drapescope/DrapescopeGridDialogs.h"

#include "plugins/drapescope/DrapescopeDialogItems.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/CFGridSelection.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/tests/DrapescopeDialogTest.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace panetest;

class GridDialogsTest : public DrapescopeDialogTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DrapescopeDialogTest::SetUp());
        grid = std::make_unique<CFGridSelection>(&controller);
        grid->SetSize(2, 2);
        // Bounds (100, 100, 200, 300).
        grid->SetNode(0, 0, PointF{100, 100});
        grid->SetNode(0, 1, PointF{100, 300});
        grid->SetNode(1, 0, PointF{200, 100});
        grid->SetNode(1, 1, PointF{200, 300});
    }
    // Runs show with step done once the dialog is open, then the button pressed.
    bool Run(const std::function<bool()>& show, const std::function<void(wxDialog*)>& step, int32_t button)
    {
        WhenModal([&](wxDialog* d) {
            step(d);
            Click(d, button);
            if (d->IsModal())
                sADMDialog.EndModal(d, 2, 1);
        });
        return show();
    }
    PointF At(int32_t r, int32_t c)
    {
        PointF p{};
        grid->GetNode(r, c, p);
        return p;
    }
    float Value(wxDialog* d, int32_t id) { return sADMItem.GetFloatValue(sADMDialog.GetItem(d, id)); }
    void ChooseUnit(wxDialog* d, int32_t popup, int32_t unit)
    {
        SelectPopupEntry(sADMDialog.GetItem(d, popup), unit);
        TellItem(d, popup, kADMUserChangedNotifier);
    }

    CNewDataController controller;
    std::unique_ptr<CFGridSelection> grid;
};

TEST_F(GridDialogsTest, OffsetConvertsUnitsAndMovesTheGrid)
{
    const bool confirmed =
        Run([&] { return ShowGridOffsetDialog(TestPlugin(), *grid, 150.0); },
            [&](wxDialog* d) {
                EXPECT_EQ(std::string(d->GetTitle().utf8_str()), "Offset");
                EXPECT_EQ(Value(d, DrapescopeOffsetDialog::kH), 0.0f);
                EXPECT_EQ(PopupSelection(sADMDialog.GetItem(d, DrapescopeOffsetDialog::kUnitH)), 0)
                    << "pixels first";
                // 150 pixels become one inch at 150 ppi when the unit changes.
                Type(d, DrapescopeOffsetDialog::kH, "150");
                ChooseUnit(d, DrapescopeOffsetDialog::kUnitH, 2);
                EXPECT_FLOAT_EQ(Value(d, DrapescopeOffsetDialog::kH), 1.0f);
                // 2.54 cm down: 150 pixels too.
                ChooseUnit(d, DrapescopeOffsetDialog::kUnitV, 4);
                Type(d, DrapescopeOffsetDialog::kV, "2.54");
            },
            DrapescopeOffsetDialog::kOK);
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(At(0, 0).h, 250.0f);
    EXPECT_EQ(At(0, 0).v, 250.0f);

    // Cancel leaves the grid.
    EXPECT_FALSE(Run([&] { return ShowGridOffsetDialog(TestPlugin(), *grid, 150.0); },
                     [&](wxDialog* d) { Type(d, DrapescopeOffsetDialog::kH, "40"); },
                     DrapescopeOffsetDialog::kCancel));
    EXPECT_EQ(At(0, 0).h, 250.0f);
}

TEST_F(GridDialogsTest, ScaleAndRotateFieldsKeepTheirLimits)
{
    // 200 and 50 percent about the centre (150, 200): twice as wide, half as high.
    ASSERT_TRUE(Run([&] { return ShowGridScaleDialog(TestPlugin(), *grid, true); },
                    [&](wxDialog* d) {
                        EXPECT_EQ(Value(d, DrapescopeScaleDialog::kH), 100.0f);
                        Type(d, DrapescopeScaleDialog::kH, "200");
                        Type(d, DrapescopeScaleDialog::kV, "50");
                    },
                    DrapescopeScaleDialog::kOK));
    EXPECT_EQ(At(0, 0).h, 0.0f);
    EXPECT_EQ(At(1, 1).h, 400.0f);
    EXPECT_EQ(At(0, 0).v, 125.0f);
    EXPECT_EQ(At(1, 1).v, 175.0f);

    // Values outside 1 to 10000 percent and -360 to 360 degrees are not taken.
    const struct
    {
        int32_t dialog;
        const char* typed;
        float minimum, maximum, taken;
    } cases[] = {
        {DrapescopeScaleDialog::kDialogID, "20000", 1, 10000, 10000},
        {DrapescopeScaleDialog::kDialogID, "0.5", 1, 10000, 1},
        {DrapescopeRotateDialog::kDialogID, "400", -360, 360, 360},
        {DrapescopeRotateDialog::kDialogID, "-720", -360, 360, -360},
    };
    for (const auto& c : cases) {
        float taken = 0;
        Run(
            [&] {
                if (c.dialog == DrapescopeScaleDialog::kDialogID)
                    return ShowGridScaleDialog(TestPlugin(), *grid, true);
                return ShowGridRotateDialog(TestPlugin(), *grid);
            },
            [&](wxDialog* d) {
                wxControl* field = sADMDialog.GetItem(d, 3);
                EXPECT_EQ(sADMItem.GetMinFloatValue(field), c.minimum) << c.typed;
                EXPECT_EQ(sADMItem.GetMaxFloatValue(field), c.maximum) << c.typed;
                Type(d, 3, c.typed);
                taken = Value(d, 3);
                // Left in the field, the entry would be refused with an alert when idle.
                Type(d, 3, "1");
            },
            2);
        EXPECT_EQ(taken, c.taken) << c.typed;
    }
}

TEST_F(GridDialogsTest, TextureRotateStartsAtThePanelsAngle)
{
    CDrapescopeData model(&controller, 400, 300, 150.0);
    CDrapescopePanel* panel = model.AddPanelWithRect(VRect{0, 0, 10, 10});
    panel->SetAngle(30);
    ASSERT_TRUE(Run([&] { return ShowTextureRotateDialog(TestPlugin(), *panel); },
                    [&](wxDialog* d) {
                        EXPECT_EQ(std::string(d->GetTitle().utf8_str()), "Rotate");
                        EXPECT_EQ(Value(d, DrapescopeRotateDialog::kAngle), 30.0f);
                        Type(d, DrapescopeRotateDialog::kAngle, "-45.5");
                    },
                    DrapescopeRotateDialog::kOK));
    EXPECT_DOUBLE_EQ(panel->GetAngle(), -45.5);

    // The model grid turns about its centre: a half turn swaps its corners.
    ASSERT_TRUE(Run([&] { return ShowGridRotateDialog(TestPlugin(), *grid); },
                    [&](wxDialog* d) { Type(d, DrapescopeRotateDialog::kAngle, "180"); },
                    DrapescopeRotateDialog::kOK));
    EXPECT_NEAR(At(0, 0).h, 300.0f, 1e-3);
    EXPECT_NEAR(At(0, 0).v, 200.0f, 1e-3);
}

} // namespace
