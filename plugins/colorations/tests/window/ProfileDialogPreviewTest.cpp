// The document preview of the two profile dialogs over a document of the host read through
// the channel-pixels helper, as the run hands it to them: the preview has a chain of its own
// that reads the document summary, a rendered preview asks for nothing more until a choice
// in the dialog changes the coloration, which makes it render again in the colours the
// assigned profile gives the same numbers, and closing the dialog lets the pane, the chain
// and its stages go.
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStProfileList.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/ColorationsPlugin.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/core/DocumentModeCode.h"
#include "plugins/colorations/dialogs/ChannelAssignProfileDialog.h"
#include "plugins/colorations/dialogs/ColorationAssignProfileDialog.h"
#include "plugins/colorations/dialogs/ColorationsDuplicateDialog.h"
#include "plugins/colorations/dialogs/InksetProfilePopup.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tvrk::host::Document;

class ProfileDialogPreview : public colorationstest::InProcess
{
protected:
    ProfileDialogPreview() { m_dialogs = true; }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        ASSERT_TRUE(panetest::LoadResourceFile("ColorationsUI", COLORATIONS_XRC));
        // The drawer the plug-in makes current when it loads, over the host's display
        // procedure: the preview hands its rendered blocks to it.
        m_drawer = std::make_unique<CPSCMMDraw>(HostDisplayPixelsProc(), nullptr, nullptr, true);
        ASSERT_NE(m_drawer->GetDisplayProc(), nullptr);
        // And the converter it makes current beside it, which the drawer converts through.
        m_converter = std::make_unique<CPSCMMConvertColor>(sPSColorSpace);
        ASSERT_NO_FATAL_FAILURE(MakeTargetDocument(Document::kRGB, "preview.psd", {"Oro"}));
        // A white ground under the spot channel's full ink: the preview shows the channel's
        // colour everywhere.
        auto& channels = m_host.Host().TargetDocument()->doc->MutableChannels();
        ASSERT_EQ(channels.size(), 4u);
        for (size_t c = 0; c < channels.size(); ++c) {
            const std::vector<uint8_t> row(8, c < 3 ? 255 : 0);
            for (int32_t y = 0; y < 8; ++y)
                channels[c].plane.WriteRow(y, 0, 8, row.data());
        }
        ColorationsRunState& run = m_plugin->Run();
        m_document.ports = ShellChannelPortsSuite();
        m_document.controller = &m_controller;
        // The document's channels as the run reads them: through the channel-pixels helper,
        // its mode then the run's code of the document's mode class.
        ASSERT_EQ(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &m_selection), 0);
        m_selection.mode = DocumentModeCode(int32_t(FourCC("RGBC")), m_selection.mode);
        m_document.pixels = &m_selection;
        m_document.width = int32_t(run.document.width);
        m_document.height = int32_t(run.document.height);
        m_document.resolution = 72.0;
        // The run reads the document's repeat before it opens a dialog; a document without
        // one repeats as a whole. The reader shows that tile, so without it nothing is read.
        m_document.repeat = run.repeat;
        m_document.repeat.tileBottom = m_document.height;
        m_document.repeat.tileRight = m_document.width;
        rapport::ResetRepeat(&m_document.repeatDisplay, m_document.resolution);
        DocumentSummary summary;
        summary.width = m_document.width;
        summary.height = m_document.height;
        summary.modeCode = m_selection.mode;
        summary.bitsPerChannel = 8;
        summary.resolution = m_document.resolution;
        summary.channelCount = 4;
        m_document.summary = SummaryRecord(summary);
    }

    // The row (item index) of the spot channel's item; -1 without one.
    static int32_t SpotRow(NColoration& coloration)
    {
        for (size_t n = 0; n < coloration.GetItemCount(); ++n) {
            NString name;
            coloration.GetItemAt(int32_t(n))->GetString("ChannelName", name);
            if (name.GetUtf8().find("Oro") != std::string::npos)
                return int32_t(n);
        }
        return -1;
    }

    // A coloration of the document's channels, as the run makes one, its spot channel a
    // saturated green in the working profile.
    std::unique_ptr<NColoration> Coloration()
    {
        auto coloration = std::make_unique<NColoration>(kSpaceRGB, nullptr);
        coloration->SetCString("Name", "Primavera");
        m_plugin->PrepareColorationForDocument(*coloration, true, true);
        const int32_t index = SpotRow(*coloration);
        NColorationItem* spot = index < 0 ? nullptr : coloration->GetItemAt(index);
        if (spot == nullptr) {
            ADD_FAILURE() << "no item for the spot channel";
            return coloration;
        }
        const double green[3] = {0.1, 0.9, 0.1};
        spot->SetGradient(NGradient(256, NColor(kSpaceRGB, 3, green), false, nullptr));
        spot->SetCString("Method", "Multiply");
        return coloration;
    }

    // Renders what the preview asks for now; whether it asked for anything.
    static bool Render(PreviewPane& pane)
    {
        pane.SetDeferred(false);
        return pane.UpdateLayerPreview();
    }

    // Renders until the preview asks for nothing more, letting the toolkit lay the shown
    // dialog out between passes (a fast build reaches the first pass before the pane has
    // its final size); whether it settled.
    static bool RenderUntilSettled(PreviewPane& pane)
    {
        for (int pass = 0; pass < 50; ++pass) {
            if (!Render(pane))
                return true;
            wxTheApp->Yield(true);
        }
        return !Render(pane);
    }

    // The colour (0xRRGGBB) the preview shows at the middle of its view, as the swap drawer
    // holds it; 0 without a picture.
    static uint32_t MiddleColour(PreviewPane& pane)
    {
        NOffscreen* front = pane.GetSwapDrawer() ? pane.GetSwapDrawer()->GetFrontImage() : nullptr;
        if (front == nullptr)
            return 0;
        jovADMImageSuite2 images;
        const VRect& view = pane.GetView();
        const int32_t x = (view.right - view.left) / 2, y = (view.bottom - view.top) / 2;
        const uint8_t* base = images.BeginBaseAddressAccess(front);
        const uint8_t* p = base + ptrdiff_t(y) * images.GetByteWidth(front) + ptrdiff_t(x) * 4;
        const uint32_t colour = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        images.EndBaseAddressAccess(front);
        return colour;
    }

    // The largest difference between the red, green or blue of two colours (0xRRGGBB).
    static int LargestDifference(uint32_t a, uint32_t b)
    {
        int largest = 0;
        for (const int shift : {0, 8, 16})
            largest = std::max(largest, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
        return largest;
    }

    // The first entry of the popup after the working profile's that names a profile other
    // than sRGB: assigning it changes what the coloration's numbers mean.
    static int32_t OtherProfileEntry(wxDialog* d, int32_t popupID)
    {
        wxControl* popup = sADMDialog.GetItem(d, popupID);
        for (int32_t entry = 1; popup && entry < GetPopupEntryCount(popup); ++entry) {
            const std::string name = PopupEntryTextAt(popup, entry);
            if (!name.empty() && name != "-" && name.find("sRGB") == std::string::npos)
                return entry;
        }
        return -1;
    }

    std::unique_ptr<CPSCMMDraw> m_drawer;
    std::unique_ptr<CPSCMMConvertColor> m_converter;
    CStProfileList m_lists{false};
    ChannelSelection m_selection = EmptyChannelSelection();
    DuplicatePreviewDocument m_document;
    CNewDataController m_controller;
};

TEST_F(ProfileDialogPreview, AChoiceRendersThePreviewAgainAndClosingReleasesTheChain)
{
    struct Case
    {
        const char* dialog;
        int32_t popupID;
        // Opens the dialog on the coloration with the preview; the steps run once it is open
        // (for the channel dialog with its channel selected). 0 when, closed, it kept no preview.
        std::function<int32_t(NColoration&, std::function<void(wxDialog*, PreviewPane*)>)> run;
    };
    const Case cases[] = {
        {"channel profile", ChannelAssignProfileDialog::kProfile,
         [&](NColoration& coloration, std::function<void(wxDialog*, PreviewPane*)> steps) {
             ChannelAssignProfileDialog dialog(coloration, "");
             dialog.preview = &m_document;
             panetest::WhenModal([&](wxDialog* d) {
                 // The spot channel's row: its profile gives the green the preview shows.
                 int32_t row = SpotRow(coloration);
                 dialog.ListenToMessage(ChannelAssignProfileDialog::kRowSelected, &row);
                 steps(d, dialog.Preview());
             });
             dialog.Modal(m_plugin->PluginRef(), nullptr, kChannelProfileDialogID, 0, 0, nullptr);
             return dialog.Preview() == nullptr ? 0 : 1;
         }},
        {"coloration profile", ColorationAssignProfileDialog::kProfile,
         [&](NColoration& coloration, std::function<void(wxDialog*, PreviewPane*)> steps) {
             ColorationAssignProfileDialog dialog(coloration, "");
             dialog.preview = &m_document;
             panetest::WhenModal([&](wxDialog* d) { steps(d, dialog.Preview()); });
             dialog.Modal(m_plugin->PluginRef(), nullptr, kColorationProfileDialogID, 0, 0, nullptr);
             return dialog.Preview() == nullptr ? 0 : 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<NColoration> coloration = Coloration();
        panetest::ModalWatchdog watchdog;
        bool previewed = false, settled = false, again = false, chained = false;
        uint32_t before = 0, after = 0;
        const int32_t left = c.run(*coloration, [&](wxDialog* d, PreviewPane* pane) {
            previewed = pane != nullptr;
            if (pane) {
                // The chain reads the document summary, as the run's own chains do.
                chained = pane->GetChain() != nullptr &&
                          std::memcmp(pane->GetChain()->GetAuxiliaryRecord(), &m_document.summary,
                                      sizeof m_document.summary) == 0;
                Render(*pane);
                settled = RenderUntilSettled(*pane);
                before = MiddleColour(*pane);
                const int32_t entry = OtherProfileEntry(d, c.popupID);
                EXPECT_GT(entry, 0) << "a profile other than sRGB is offered";
                if (entry > 0)
                    panetest::ChooseEntry(d, c.popupID, entry);
                again = Render(*pane);
                RenderUntilSettled(*pane);
                after = MiddleColour(*pane);
            }
            panetest::Click(d, 1);
        });
        EXPECT_TRUE(previewed) << "the dialog previews the document";
        EXPECT_TRUE(chained) << "through a chain of its own with the document summary";
        EXPECT_TRUE(settled) << "once rendered, the preview asks for nothing more";
        EXPECT_TRUE(again) << "the assigned profile makes the preview render again";
        // The spot channel's green over the white ground, the coloration dialog's starting
        // conversion to sRGB included.
        EXPECT_GT(before >> 8 & 0xFF, 0x80u) << std::hex << before;
        EXPECT_LT(before >> 16 & 0xFF, before >> 8 & 0xFF) << std::hex << before;
        // The same numbers in a wider gamut mean another green: the screen shows it, not
        // a rounding step away from the old one.
        EXPECT_GT(LargestDifference(before, after), 16) << std::hex << before << " " << after;
        EXPECT_GT(after >> 8 & 0xFF, after >> 16 & 0xFF) << "still green: " << std::hex << after;
        EXPECT_EQ(left, 0) << "closed, the dialog keeps no preview";
    }
}

} // namespace
