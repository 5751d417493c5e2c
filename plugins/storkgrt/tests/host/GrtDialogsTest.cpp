// The GRT module's parameter dialogs on a display of the test's own: each runs modally
// from the module's own dialog resource and strings, and the steps of a test run inside
// its loop as the person's changes would (the item's value set, then the dialog told).
#include "plugins/storkcommon/dialogs/tests/StorkDialogFixture.h"
#include "plugins/storkgrt/module/StorkGRTDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tvrk::stork {
namespace {

// The module's resources are loaded once, before the first test of the suite, since every dialog
// here is made from them.
class GrtDialogs : public StorkDialogFixture
{
protected:
    static void SetUpTestSuite() { LoadModuleResources(GRT_XRC, GRT_MODULE); }
};

TEST_F(GrtDialogs, EveryDialogOpensDressedAndCentredOnTheWorkspace)
{
    // All four dialogs work on the same record and raster block. Each is closed with item 2,
    // Cancel, before the next one opens.
    CSTK_SEP_Outputdata record(100, 1001, 0, 12.0f, 12.0f);
    GrtRasterBlock raster;
    StorkGRTDialog options(Plugin(), record, &raster);
    StorkMachineDialog engraver(Plugin(), StorkMachineDialog::Machine::Engraver, record, &raster);
    StorkMachineDialog plotter(Plugin(), StorkMachineDialog::Machine::Plotter, record, &raster);
    StorkRasterDialog rasterDialog(Plugin(), raster);
    struct Case
    {
        const char* what;
        BaseADMDialog& dialog;
        int32_t resource;
        std::vector<int32_t> tabOrder;
        bool banner;
    };
    // The two machine dialogs differ in their tab order: 13 appears only for the engraver, 11 only
    // for the plotter. Only the options dialog carries the banner, and its list of tab stops is
    // empty.
    const Case cases[] = {
        {"options", options, kStorkGRTDialogID, {}, true},
        {"engraver", engraver, kEngraverDialogID, {3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17}, false},
        {"plotter", plotter, kPlotterDialogID, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17}, false},
        {"raster", rasterDialog, kRasterDialogID, {5, 7, 8}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.dialog, c.resource, [&] {
            ExpectDressed(c.dialog, c.tabOrder, c.banner);
            Changed(c.dialog, 2);
        });
    }
}

TEST_F(GrtDialogs, DropFromThePopupOrTypedAsAFractionOrMillimetres)
{
    // The height of 1001 is odd on purpose of the arithmetic: half of it is 500.5 and a third
    // 333.67, so the expected 500 and 333 show that fractions of a pixel are cut off.
    CSTK_SEP_Header record(100, 1001, 0, 12.0f, 12.0f);
    StorkMachineDialog dialog(Plugin(), StorkMachineDialog::Machine::Engraver, record, nullptr);
    const int32_t closed = Run(dialog, kEngraverDialogID, [&] {
        Choose(dialog, 63, 1);
        EXPECT_EQ(record.Drop(), 500) << "1/2 of 1001 pixels";
        EXPECT_EQ(Text(dialog, 5), "1/2");
        // A drop by the whole height is no drop at all, so the entry shown as "1/1" stores 0.
        Choose(dialog, 63, 0);
        EXPECT_EQ(record.Drop(), 0);
        EXPECT_EQ(Text(dialog, 5), "1/1");
        Type(dialog, 5, "1/3");
        EXPECT_EQ(record.Drop(), 333);
        EXPECT_EQ(Text(dialog, 5), "1/3");
        // A number without a slash is taken as millimetres, 10 * 12 = 120 pixels, and is shown
        // again with three decimals.
        Type(dialog, 5, "10");
        EXPECT_EQ(record.Drop(), 120) << "10 mm at 12 pixels a millimetre";
        EXPECT_EQ(Text(dialog, 5), "10.000");
        Type(dialog, 5, "no number");
        EXPECT_EQ(record.Drop(), 120) << "text that is no drop leaves it";
        // The record already changed while the dialog was open, so Ok has only to close it; Run
        // returns the number of the closing item.
        Changed(dialog, 1);
    });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(record.Drop(), 120) << "Ok keeps the changes";
}

TEST_F(GrtDialogs, RepeatPopupSetsTheCircumferenceThroughItsSetter)
{
    CSTK_SEP_Header record(100, 1001, 0, 12.0f, 12.0f);
    // A twin of the record gets the same values straight through the setter. Comparing with it
    // checks the derived repeats and the lower bound without repeating their rules here.
    CSTK_SEP_Header expected(100, 1001, 0, 12.0f, 12.0f);
    StorkMachineDialog dialog(Plugin(), StorkMachineDialog::Machine::Engraver, record, nullptr);
    Run(dialog, kEngraverDialogID, [&] {
        Choose(dialog, 73, 11); // "1028,000"
        expected.SetScreenCircumference(1028.0f);
        EXPECT_FLOAT_EQ(record.ScreenCircumference(), 1028.0f);
        EXPECT_EQ(record.RepeatsPerCircumference(), expected.RepeatsPerCircumference());
        // The entry asks for 0, but the setter raises it to its bound, so the comparison is with
        // the twin and not with 0.
        Choose(dialog, 73, 15); // "0,000": the lower bound
        expected.SetScreenCircumference(0.0f);
        EXPECT_FLOAT_EQ(record.ScreenCircumference(), expected.ScreenCircumference());
        Changed(dialog, 1);
    });
}

TEST_F(GrtDialogs, WithoutARasterBlockRasterIsDisabledAndResolutionVIsTheQuotient)
{
    CSTK_SEP_Header record(100, 1001, 0, 12.0f, 12.0f);
    StorkMachineDialog dialog(Plugin(), StorkMachineDialog::Machine::Engraver, record, nullptr);
    Run(dialog, kEngraverDialogID, [&] {
        EXPECT_FALSE(sADMItem.IsEnabled(ItemOf(dialog, 74)));
        // With no raster block the dialog works the value out from the record: the height in
        // pixels divided by the engraved repeat height.
        const float quotient = float(record.SizeY()) / record.EngraveRepeatHeight();
        EXPECT_NEAR(sADMItem.GetFloatValue(ItemOf(dialog, 7)), quotient, 1e-3);
        // The changed value is replaced by the quotient as soon as the dialog is told, so the item
        // cannot be used to set the resolution.
        sADMItem.SetFloatValue(ItemOf(dialog, 7), 3.0f);
        Changed(dialog, 7);
        EXPECT_NEAR(sADMItem.GetFloatValue(ItemOf(dialog, 7)), quotient, 1e-3) << "shown only";
        Changed(dialog, 2);
    });
    // The same record with a raster block, now for the plotter, shows that item 74 depends on the
    // block being given.
    GrtRasterBlock raster;
    StorkMachineDialog withRaster(Plugin(), StorkMachineDialog::Machine::Plotter, record, &raster);
    Run(withRaster, kPlotterDialogID, [&] {
        EXPECT_TRUE(sADMItem.IsEnabled(ItemOf(withRaster, 74)));
        Changed(withRaster, 2);
    });
}

TEST_F(GrtDialogs, ModesChangeTheirOwnMachineOnly)
{
    CSTK_SEP_Header record(100, 1001, 0, 12.0f, 12.0f);
    // Read before the dialog opens, so that any change to the other machine's mode would show.
    const int16_t plotMode = record.PlotMode();
    StorkMachineDialog dialog(Plugin(), StorkMachineDialog::Machine::Engraver, record, nullptr);
    Run(dialog, kEngraverDialogID, [&] {
        Choose(dialog, 11, 4);
        EXPECT_EQ(record.EngraveMode(), 4);
        EXPECT_EQ(record.PlotMode(), plotMode);
        Changed(dialog, 1);
    });
}

TEST_F(GrtDialogs, CancelPutsTheWholeBlockBack)
{
    CSTK_SEP_Header record(100, 1001, 0, 12.0f, 12.0f);
    uint8_t before[CSTK_SEP_Header::kSize];
    record.CopyBlock(before);
    // Both rounds use one record and one copy of its bytes; the second round can only pass if the
    // first put everything back.
    for (const auto machine : {StorkMachineDialog::Machine::Engraver, StorkMachineDialog::Machine::Plotter}) {
        StorkMachineDialog dialog(Plugin(), machine, record, nullptr);
        const int32_t resource =
            machine == StorkMachineDialog::Machine::Engraver ? kEngraverDialogID : kPlotterDialogID;
        const int32_t closed = Run(dialog, resource, [&] {
            Type(dialog, 17, "changed remarks");
            // Proves that the edit did reach the record, so the comparison after Cancel has
            // something to undo.
            EXPECT_EQ(record.GetRemarks(), "changed remarks");
            sADMItem.SetFloatValue(ItemOf(dialog, 4), 321.5f);
            Changed(dialog, 4);
            Choose(dialog, 63, 2);
            sADMItem.SetBooleanValue(ItemOf(dialog, 27), 1);
            Changed(dialog, 27);
            Changed(dialog, 2);
        });
        EXPECT_EQ(closed, 2);
        uint8_t after[CSTK_SEP_Header::kSize];
        record.CopyBlock(after);
        // The whole block is compared, not just the edited fields, because a setter may change
        // other values along with its own.
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    }
}

TEST_F(GrtDialogs, RasterTypeAndThresholdFollowTheirEntries)
{
    GrtRasterBlock raster;
    // Type 0 stands behind two entries, and the threshold tells them apart: with -1 the dialog
    // chooses entry 0, with another value entry 2.
    raster.SetRasterType(0);
    raster.SetThreshold(-1);
    {
        StorkRasterDialog dialog(Plugin(), raster);
        Run(dialog, kRasterDialogID, [&] {
            EXPECT_EQ(Chosen(dialog, 3), 0) << "\"Nivel 2\" for threshold -1";
            EXPECT_FALSE(sADMItem.IsEnabled(ItemOf(dialog, 8)));
            Choose(dialog, 3, 2); // "Cruz"
            EXPECT_EQ(raster.RasterType(), 0);
            // The stored type is two less than the entry in both cases tried here: entry 2 gives 0
            // and entry 8 gives 6.
            Choose(dialog, 3, 8); // "Definida por el usuario"
            EXPECT_EQ(raster.RasterType(), 6);
            EXPECT_TRUE(sADMItem.IsEnabled(ItemOf(dialog, 8))) << "the dot name only for user-defined";
            Choose(dialog, 3, 2);
            Choose(dialog, 4, 2);
            // Thresholds are stored as negative numbers: entry 2 becomes -3.
            EXPECT_EQ(raster.Threshold(), -3);
            Changed(dialog, 1);
        });
    }
    // The first dialog is gone by now, so this one must find its entries from the raster block
    // alone, which holds type 0 and threshold -3.
    StorkRasterDialog again(Plugin(), raster);
    Run(again, kRasterDialogID, [&] {
        EXPECT_EQ(Chosen(again, 3), 2) << "type 0 with a threshold other than -1";
        EXPECT_EQ(Chosen(again, 4), 2);
        uint8_t before[GrtRasterBlock::kSize];
        raster.GetBytes(before);
        Choose(again, 4, 0);
        Type(again, 8, "dot");
        Changed(again, 2);
        // The bytes are read right after the Cancel click and still inside the loop, so the
        // restoring has to happen while the click is handled, not when the dialog closes.
        uint8_t after[GrtRasterBlock::kSize];
        raster.GetBytes(after);
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "Cancel restores the raster block";
    });
}

} // namespace
} // namespace tvrk::stork
