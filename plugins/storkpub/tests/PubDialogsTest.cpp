// The PUB options and output dialogs from the module's own resource and strings, on a
// display of the test's own.
#include "plugins/storkcommon/dialogs/tests/StorkDialogFixture.h"
#include "plugins/storkpub/module/StorkPUBDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace tvrk::stork;

// Loads the module's dialogs and strings once for the suite. Each test drives a dialog from inside
// the callback given to Run, by changing items as a user would.
class PubDialogs : public StorkDialogFixture
{
protected:
    static void SetUpTestSuite() { LoadModuleResources(PUB_XRC, PUB_MODULE); }
    // Finds a popup entry by index, so a test can ask for the state of one entry apart from its
    // popup.
    static jovADMEntry* Entry(StorkRecordDialog& d, int32_t id, int32_t index)
    {
        return jovADMListSuite().IndexEntry(sADMItem.GetList(ItemOf(d, id)), index);
    }
};

TEST_F(PubDialogs, BothDialogsOpenDressedAndCentredOnTheWorkspace)
{
    PubHeader header;
    PubOutputData output(100, 100, 0, 10, 10);
    StorkPUBDialog options(Plugin(), header, output);
    Run(options, kStorkPUBDialogID, [&] {
        ExpectDressed(options, {}, true);
        EXPECT_EQ(sADMItem.GetJustify(ItemOf(options, 7)), ADMJustify(2)) << "the label is right-justified";
        // Item 2 is Cancel; its notification ends the dialog.
        Changed(options, 2);
    });
    StorkOutputDialog parameters(Plugin(), output);
    Run(parameters, kStorkOutputDialogID, [&] {
        ExpectDressed(parameters, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, false);
        Changed(parameters, 2);
    });
}

TEST_F(PubDialogs, TheFormatPopupOffersC15AndC24ForRGBOnly)
{
    // GRT stands for the formats without RGB, whose popup must be disabled as a whole.
    for (const PubFormat format : {PubFormat::C24, PubFormat::GRT}) {
        PubHeader header;
        header.SetFormat(format);
        PubOutputData output(100, 100, 0, 10, 10);
        StorkPUBDialog dialog(Plugin(), header, output);
        Run(dialog, kStorkPUBDialogID, [&] {
            const bool rgb = format == PubFormat::C24;
            EXPECT_EQ(sADMItem.IsEnabled(ItemOf(dialog, 5)) != 0, rgb);
            if (rgb) {
                for (int32_t i : {1, 2, 3})
                    EXPECT_FALSE(jovADMEntrySuite().IsEnabled(Entry(dialog, 5, i))) << i;
                // Entry 0 is C15, and the header must change at once, before Ok.
                Choose(dialog, 5, 0);
                EXPECT_EQ(header.Format(), int16_t(PubFormat::C15));
            }
            Changed(dialog, 1);
        });
    }
}

TEST_F(PubDialogs, OutputDropTypedOrChosenAndCancelRestoresTheBlock)
{
    // Width and height differ so that a fraction taken of the wrong side shows: half the height is
    // 100, half the width 150.
    PubOutputData output(300, 200, 0, 10, 10);
    // Taken before the dialog opens, to compare with the block after Cancel.
    const auto before = output.Bytes();
    StorkOutputDialog dialog(Plugin(), output);
    const int32_t closed = Run(dialog, kStorkOutputDialogID, [&] {
        Choose(dialog, 52, 1);
        EXPECT_EQ(output.DropLength(), 100.0) << "1/2 of 200 mm";
        sADMItem.SetText(ItemOf(dialog, 5), "1/4");
        Changed(dialog, 5);
        EXPECT_EQ(output.DropLength(), 50.0);
        // The comma must be read as a decimal point, and text without a slash as millimetres.
        sADMItem.SetText(ItemOf(dialog, 5), "12,5");
        Changed(dialog, 5);
        EXPECT_EQ(output.DropLength(), 12.5) << "millimetres";
        Choose(dialog, 53, 0); // "574,000"
        EXPECT_EQ(output.ScreenCircumference(), 574.0);
        Choose(dialog, 19, 2);
        EXPECT_EQ(output.EngraveMode(), 2);
        // Cancel comes after drop, circumference and engrave mode have all changed, so the
        // comparison below covers more than one edited field.
        Changed(dialog, 2);
    });
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(output.Bytes(), before) << "Cancel puts back the 704 bytes";
}

} // namespace
