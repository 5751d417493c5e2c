// The SEP options dialog from the module's own resource, on a display of the test's
// own: the two check boxes go into the record only on Ok.
#include "plugins/storkcommon/dialogs/tests/StorkDialogFixture.h"
#include "plugins/storksep/module/StorkSEPDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using tvrk::stork::CSTK_SEP_Header;

class SepDialog : public tvrk::stork::StorkDialogFixture
{
protected:
    // Runs once before the first test, as the dialogs can only be built from resources already
    // loaded.
    static void SetUpTestSuite() { LoadModuleResources(SEP_XRC, SEP_MODULE); }
    // Acts as the user does: sets the box first, then reports the change, because Notify reads the
    // new state from the item. The default of -1 leaves the state alone, as for a push button.
    static void Press(StorkSEPDialog& d, int32_t id, int32_t checked = -1)
    {
        if (checked >= 0)
            sADMItem.SetBooleanValue(ItemOf(d, id), checked);
        Changed(d, id);
    }
    // Hides the fixture's method of the same name to supply the dialog's resource number.
    static int32_t Run(StorkSEPDialog& dialog, const std::function<void()>& steps)
    {
        return StorkDialogFixture::Run(dialog, kStorkSEPDialogID, steps);
    }
};

TEST_F(SepDialog, OpensDressedWithItsBannerCentredOnTheWorkspace)
{
    CSTK_SEP_Header record(10, 20, 0, 12.0f, 12.0f);
    StorkSEPDialog dialog(Plugin(), record);
    Run(dialog, [&] {
        ExpectDressed(dialog, {}, true);
        // Cancel ends the modal loop; without it Run would not return.
        Press(dialog, 2);
    });
}

TEST_F(SepDialog, ChecksShowTheFlagsAndGoIntoTheRecordOnlyOnOk)
{
    // Both boxes are flipped from compress off and preview on. Ok must therefore leave compress on
    // and preview off, and Cancel the reverse, which is why the two expectations at the end are ok
    // and !ok.
    for (const bool ok : {false, true}) {
        CSTK_SEP_Header record(10, 20, 0, 12.0f, 12.0f);
        record.SetWritePreview(true); // flags 2
        StorkSEPDialog dialog(Plugin(), record);
        const int32_t closed = Run(dialog, [&] {
            EXPECT_EQ(sADMItem.GetBooleanValue(sADMDialog.GetItem(dialog.GetDialog(), 7)), 0);
            EXPECT_EQ(sADMItem.GetBooleanValue(sADMDialog.GetItem(dialog.GetDialog(), 8)), 1);
            Press(dialog, 7, 1);
            Press(dialog, 8, 0);
            EXPECT_FALSE(record.CompressLines()) << "nothing changes before Ok";
            Press(dialog, ok ? 1 : 2);
        });
        EXPECT_EQ(closed, ok ? 1 : 2);
        EXPECT_EQ(record.CompressLines(), ok);
        EXPECT_EQ(record.WritePreview(), !ok);
    }
}

TEST_F(SepDialog, EngraverParametersOpenOnTheSameRecordWithoutARasterBlock)
{
    CSTK_SEP_Header record(10, 20, 0, 12.0f, 12.0f);
    StorkSEPDialog dialog(Plugin(), record);
    Run(dialog, [&] {
        // The engraver dialog runs inside: its own steps end it with Ok after a change.
        wxTheApp->CallAfter([&] {
            wxDialog* engraver = nullptr;
            // The inner dialog is known only by its window name, the resource number 16040, as the
            // test holds no pointer to it.
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w); d && d->GetName() == "16040")
                    engraver = d;
            ASSERT_NE(engraver, nullptr);
            // The SEP dialog passes a null raster block, and item 74 is disabled for it.
            EXPECT_FALSE(sADMItem.IsEnabled(sADMDialog.GetItem(engraver, 74))) << "no raster block";
            sADMDialog.EndModal(engraver, 1, 0);
        });
        // This call returns only once the engraver dialog has closed, so the steps that close it
        // had to be queued beforehand; they run in its own event loop.
        Press(dialog, 5);
        Press(dialog, 2);
    });
}

} // namespace
