// The main window as a designer meets it: the plug-in's own run on the bundled design
// (examples/colorations/design.psd) opens the window, which is then read back as drawn:
// the list's rows, the left column's buttons, the fitted preview and the library panel
// scrolled through a grid taller than the window. (The preview's pixels
// are read on the screen of a tvrk run: tests/e2e.)
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/panes/BaseADMItem.h"
#include "framework/panes/PicturePushButtonPane.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/ScrollerPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "plugins/colorations/ColorationsButtons.h"
#include "plugins/colorations/ColorationsDialog.h"
#include "plugins/colorations/ColorationsGroups.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/ColorationsViewContainerPane.h"
#include "plugins/colorations/browser/ColorLibrarySuperViewGroup.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/browser/ColorLibraryViewGroup.h"
#include "plugins/colorations/core/ColorationUndo.h"
#include "plugins/colorations/core/ColorationsWindowLayout.h"
#include "plugins/colorations/dialogs/ColorationPreviewGroup.h"
#include "plugins/colorations/dialogs/ColorationsSyncDialogs.h"
#include "plugins/colorations/dialogs/MulticolorationPagSetupDialog.h"
#include "plugins/colorations/library/LibraryTransferCommands.h"
#include "plugins/colorations/panes/ColorationsSyncBtnPane.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/event.h>

namespace {

namespace fs = std::filesystem;

class DesignWindow : public colorationstest::InProcess
{
protected:
    DesignWindow() { m_dialogs = true; }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        ASSERT_TRUE(panetest::LoadResourceFile("ColorationsUI", COLORATIONS_XRC));
        const std::string dir = colorationstest::ConfigHome() + "/design-window";
        fs::create_directories(dir);
        fs::remove(dir + "/Cv Rodovarerov.xprf");
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(dir + "/Cv Rodovarerov.xprf"));
        const int32_t id = m_host.Host().OpenDocument(TVRK_SOURCE_DIR "/examples/colorations/design.psd");
        m_host.Host().SetTargetDocument(id);
    }
    void TearDown() override
    {
        m_prefs.reset();
        InProcess::TearDown();
    }

    // The whole command; the steps run once its window is open, which is then ended with
    // Ok. The run's result.
    int32_t Run(std::function<void(wxDialog*, ColorationsDialog&)> steps)
    {
        panetest::ModalWatchdog watchdog;
        bool opened = false;
        panetest::WhenModal([&](wxDialog* d) {
            auto* window = panetest::DialogObject<ColorationsDialog>(d);
            if (!window) {
                ADD_FAILURE() << "the first modal dialog of the run is not the main window";
                d->EndModal(wxID_CANCEL);
                return;
            }
            opened = true;
            steps(d, *window);
            if (d->IsModal())
                sADMDialog.EndModal(d, ColorationsDialog::kOK, 1);
        });
        const int32_t result = ColorationsPlugin::GuardedRun(m_plugin.get());
        EXPECT_TRUE(opened) << m_host.TakeAlerts();
        return result;
    }

    std::unique_ptr<CStPrefFileXML> m_prefs;
};

// The name a row of the list shows: its cell filled as the list fills it to draw.
std::string RowName(ColorationsViewContainerPane& list, int32_t row)
{
    CLayout* layout = list.GetLayout();
    CLayoutBody* body = layout && layout->HasBody() ? layout->GetBody() : nullptr;
    if (!body || !FillLayoutCell(list.GetFiller(), body, row))
        return "(not filled)";
    LayoutChildInfo info;
    const int32_t index = body->FindChildByName("Name", info, nullptr);
    auto* name = index >= 0 ? dynamic_cast<CLayoutFieldItem*>(body->GetChild(index)) : nullptr;
    if (!name)
        return "(no name)";
    // The text class marks its UTF-8 with EF BB BF.
    std::string text = name->GetCString();
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

// Pixels of a rectangle of the shot that pass the test.
template <class Test> int Count(const panetest::WindowShot& shot, const PaneRect& r, Test test)
{
    int n = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, shot.Height()); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, shot.Width()); ++x)
            n += test(shot.Pixel(x, y)) ? 1 : 0;
    return n;
}

TEST_F(DesignWindow, TheRunShowsTheDocumentsColorationsTheButtonsAndTheFittedPreview)
{
    const int32_t result = Run([&](wxDialog* d, ColorationsDialog& window) {
        ASSERT_NE(window.PreviewGroup(), nullptr);
        PreviewPane* preview = window.PreviewGroup()->GetPreviewPane();
        ASSERT_NE(preview, nullptr);
        PaneRect area{};
        preview->GetBounds(area);
        // Drawn first: the list takes its state as it paints.
        const panetest::WindowShot shot(d);
        ASSERT_TRUE(shot.Valid());

        ColorationsViewContainerPane* list = window.List();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->GetModel(), nullptr);
        EXPECT_EQ(list->GetModel()->GetCount(), 2);
        EXPECT_EQ(RowName(*list, 0), "Verano");
        EXPECT_EQ(RowName(*list, 1), "Invierno");
        // The rows are drawn: the list's cells are not all its empty ground.
        PaneRect rows{};
        list->GetBounds(rows);
        rows.bottom = int16_t(std::min<int>(rows.bottom, rows.top + 2 * list->GetCellHeight()));
        const uint32_t ground = shot.Pixel(rows.left + 4, rows.bottom + 20);
        EXPECT_GT(Count(shot, rows, [&](uint32_t p) { return p != ground; }), 200);

        ColorationsViewGroup* group = window.ListGroup();
        ASSERT_NE(group, nullptr);
        for (BaseADMItem* button : std::initializer_list<BaseADMItem*>{
                 group->PlayButton(), group->NewButton(), group->SyncButton(), group->LayoutButton()}) {
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(sADMItem.IsVisible(button->GetItem()));
        }

        const PSDocumentInfo& doc = m_plugin->Run().document;
        EXPECT_EQ(doc.width, 64);
        EXPECT_EQ(doc.height, 48);
        EXPECT_DOUBLE_EQ(preview->GetZoom(), FitPreviewZoom(area.right - area.left, area.bottom - area.top,
                                                            doc.width, doc.height));
    });
    EXPECT_EQ(result, 0);
}

// The sheet set-up (16040) from the list's output command: the main preview's coloration
// stage rests while the dialog is open and is on again after its Ok and after its Cancel.
TEST_F(DesignWindow, TheSheetSetUpRestsTheMainPreviewsStageWhileItIsOpen)
{
    const int32_t result = Run([&](wxDialog*, ColorationsDialog& window) {
        ColorationsPreview* chains = m_plugin->Run().preview.get();
        ASSERT_NE(chains, nullptr);
        CPILayerFilterCTNR& chain = *chains->previewChain;
        const int32_t stage = chains->colorationIndex;
        ASSERT_GE(stage, 0);
        ASSERT_TRUE(chain.IsStageActiveAt(stage));
        for (const int32_t button :
             {MulticolorationPagSetupDialog::kOk, MulticolorationPagSetupDialog::kCancel}) {
            SCOPED_TRACE(button == MulticolorationPagSetupDialog::kOk ? "Ok" : "Cancel");
            bool opened = false, restedWhileOpen = false;
            panetest::WhenModal([&](wxDialog* sheet) {
                opened = panetest::DialogObject<MulticolorationPagSetupDialog>(sheet) != nullptr;
                restedWhileOpen = !chain.IsStageActiveAt(stage);
                panetest::Click(sheet, button);
                if (sheet->IsModal())
                    sADMDialog.EndModal(sheet, button, 1);
            });
            window.List()->ListenToMessage(ColorationsViewContainerPane::kOutput, nullptr);
            EXPECT_TRUE(opened);
            EXPECT_TRUE(restedWhileOpen);
            EXPECT_TRUE(chain.IsStageActiveAt(stage));
        }
    });
    EXPECT_EQ(result, 0);
}

// The library link: a copy of the bundled library opened through the panel's own message
// reaches the list and its synchronise button as an open library, and the library commands
// run over it; once the panel closes it, the list holds none and the button stays
// disabled, also when the current coloration is announced again (the panel's message is
// gone by then).
TEST_F(DesignWindow, TheLibraryCommandsRunOverTheOpenLibraryAndTheLinkOutlivesNoMessage)
{
    const std::string copy = colorationstest::ConfigHome() + "/design-window/Muestras.vdb";
    fs::copy_file(TVRK_SOURCE_DIR "/examples/colorations/Muestras.vdb", copy,
                  fs::copy_options::overwrite_existing);
    const int32_t result = Run([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        ColorationsSyncBtnPane* sync = window.ListGroup()->SyncButton();
        ColorLibrarySuperViewGroup* panel = window.LibraryPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(list.LibraryOpen());
        EXPECT_FALSE(sync->IsButtonEnabled());

        panel->ListenToMessage(17201, const_cast<char*>(copy.c_str()));
        EXPECT_TRUE(list.LibraryOpen());
        EXPECT_TRUE(sync->IsButtonEnabled());

        // Each synchronisation opens its review: Cancel restores the current coloration and
        // drops the step, Ok keeps the matched channels and the step.
        list.GetModel()->Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected);
        list.GetModel()->Mark(0, CContainerMarked::kSelected);
        list.NotifyRowSelected(0);
        NColoration* current = m_plugin->Run().current.GetColorationAt(0);
        ASSERT_NE(current, nullptr);
        struct Case
        {
            int32_t code, dialog, button;
            bool kept;
        };
        const Case cases[] = {{0, kSyncByNameDialogID, ColorationsSyncDialog::kCancel, false},
                              {1, kSyncByColorDialogID, ColorationsSyncDialog::kCancel, false},
                              {1, kSyncByColorDialogID, ColorationsSyncDialog::kOk, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.code) +
                         (c.button == ColorationsSyncDialog::kOk ? " Ok" : " Cancel"));
            NColoration before(0, nullptr);
            before.CopyFrom(*current);
            const size_t steps = ColorationUndoRegistry::GetCurrent()->GetUndo(*current).UndoCount();
            int reviews = 0;
            panetest::MessageBoxAnswers boxes;
            panetest::WhenModal([&](wxDialog* review) {
                reviews += panetest::DialogObject<ColorationsSyncDialog>(review) != nullptr &&
                                   sADMDialog.GetID(review) == c.dialog
                               ? 1
                               : 0;
                panetest::Click(review, c.button);
                if (review->IsModal())
                    sADMDialog.EndModal(review, c.button, 1);
            });
            int32_t code = c.code;
            list.ListenToMessage(ColorationsViewContainerPane::kLibraryCommand, &code);
            EXPECT_EQ(reviews, 1) << (boxes.messages.empty() ? "" : boxes.messages.front());
            EXPECT_EQ(ColorationUndoRegistry::GetCurrent()->GetUndo(*current).UndoCount(),
                      steps + (c.kept ? 1 : 0));
            if (!c.kept) {
                EXPECT_EQ(current->GetChecksum(), before.GetChecksum());
            }
        }
        // Colorations from the library: appended after the document's two.
        int32_t fromLibrary = 3;
        list.ListenToMessage(ColorationsViewContainerPane::kLibraryCommand, &fromLibrary);
        EXPECT_GT(m_plugin->Run().current.GetColorationCount(), 2u);
        while (m_plugin->Run().current.GetColorationCount() > 2)
            m_plugin->Run().current.RemoveColorationAt(int32_t(m_plugin->Run().current.GetColorationCount()) -
                                                       1);
        list.NotifyRowSelected(0);

        panel->ListenToMessage(17205, nullptr);
        EXPECT_FALSE(list.LibraryOpen());
        EXPECT_FALSE(sync->IsButtonEnabled());
        list.NotifyRowSelected(0);
        EXPECT_FALSE(sync->IsButtonEnabled()) << "after 17116";
        list.ListenToMessage(ColorationsViewContainerPane::kLibraryCommand, std::array<int32_t, 1>{3}.data());
        EXPECT_EQ(m_plugin->Run().current.GetColorationCount(), 2u) << "no library: no colorations from it";
    });
    EXPECT_EQ(result, 0);
    fs::remove(copy);
}

// The library panel in its scroller: a library of 64 green colours opened through the
// panel's own message, the grid set to 8 x 8 views (far taller than the window at the least
// row height), the wheel over the panel scrolls it to its last rows and the scroll hook
// brings it back to its first; read back from the window's pixels each time.
TEST_F(DesignWindow, TheLibraryPanelScrollsAGridTallerThanTheWindow)
{
    const std::string dir = colorationstest::ConfigHome() + "/design-window";
    const std::string book = dir + "/greens.csv", library = dir + "/Verdes.vdb";
    {
        std::ofstream out(book);
        out << "Code;R;G;B;Name\n";
        for (int code = 1; code <= 64; ++code)
            out << code << ";20;" << 150 + code % 40 << ";30;Verde " << code << "\n";
    }
    fs::remove(library);
    std::string said, errors;
    ASSERT_EQ(RunTransferCommand("import", {book, library}, said, errors), 0) << errors;

    const int32_t result = Run([&](wxDialog* d, ColorationsDialog& window) {
        ColorLibrarySuperViewGroup* panel = window.LibraryPanel();
        ScrollerPane* scroller = window.LibraryScroller();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(scroller, nullptr);
        panel->ListenToMessage(17201, const_cast<char*>(library.c_str()));
        ASSERT_EQ(panel->Libraries().size(), 1u);
        ASSERT_NE(panel->GetView(0, 0)->GetViewData(), nullptr);
        EXPECT_EQ(panel->GetView(0, 0)->GetViewData()->database ? 64 : 0, 64);
        EXPECT_FALSE(scroller->IsBarShown()) << "one row fits";

        int32_t grid = 8 | (8 << 16);
        panel->ListenToMessage(17450, &grid);
        ASSERT_EQ(panel->GetRows(), 8);
        PaneRect place{};
        scroller->GetBounds(place);
        const int32_t height = place.bottom - place.top;
        EXPECT_GT(panel->GetContentHeight(), height) << "8 rows at the least row height";
        EXPECT_GT(panel->GetContentHeight(), d->GetClientSize().GetHeight());
        EXPECT_TRUE(scroller->IsBarShown());
        EXPECT_EQ(scroller->GetMaximumPosition(), panel->GetContentHeight() - height);
        EXPECT_EQ(scroller->GetPosition(), 0);
        EXPECT_EQ(panel->GetFirstShownRow(), 0);
        const int32_t shown = panel->GetShownRows();
        EXPECT_GE(shown, 1);
        EXPECT_LT(shown, 8);

        // The first row's list as drawn: the library's rows ("Verde 1" and its rule) on the
        // list's ground; the rows of the views without a library are ground alone.
        PaneRect list{};
        panel->GetView(0, 0)->Grid()->GetBounds(list);
        // Within the list's frame.
        list = {int16_t(list.top + 4), int16_t(list.left + 4), int16_t(list.bottom - 4),
                int16_t(list.right - 4)};
        const auto inked = [&] {
            const panetest::WindowShot shot(d);
            const uint32_t ground = shot.Pixel(list.right - 3, list.bottom - 3);
            return Count(shot, list, [&](uint32_t p) { return p != ground; });
        };
        const auto visible = [](ColorLibraryViewGroup* view) {
            return view && view->Grid() && sADMItem.IsVisible(view->Grid()->GetItem());
        };
        const int before = inked();
        EXPECT_GT(before, 100) << "the library's first record in the first row";
        EXPECT_TRUE(visible(panel->GetView(0, 0)));
        EXPECT_FALSE(visible(panel->GetView(7, 0)));

        // The wheel turned towards the user over the panel, notch by notch, to the end.
        // Over the list of the view shown at the top, whose own wheel handler takes the
        // events over it.
        for (int notch = 0; notch < 100 && scroller->GetPosition() < scroller->GetMaximumPosition();
             ++notch) {
            wxWindow* over = panel->GetView(panel->GetFirstShownRow(), 0)->Grid()->GetItem();
            wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
            wheel.SetEventObject(over);
            wheel.SetPosition(wxPoint(10, 10));
            wheel.m_wheelRotation = -120;
            wheel.m_wheelDelta = 120;
            wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
            over->GetEventHandler()->ProcessEvent(wheel);
        }
        EXPECT_EQ(scroller->GetPosition(), scroller->GetMaximumPosition());
        EXPECT_EQ(panel->GetFirstShownRow(), 8 - shown) << "the last rows";
        EXPECT_FALSE(visible(panel->GetView(0, 0)));
        ASSERT_TRUE(visible(panel->GetView(7, 0)));
        PaneRect last{};
        panel->GetView(7, 0)->Grid()->GetBounds(last);
        EXPECT_GE(last.top, place.top);
        EXPECT_LE(last.bottom, place.bottom);
        PaneRect there{};
        panel->GetView(8 - shown, 0)->Grid()->GetBounds(there);
        EXPECT_EQ(there.top + 4, list.top) << "a later row where the first was";
        EXPECT_LT(inked(), before / 10) << "an empty view of the last rows, not the library";

        // The scroll hook with its flag goes back to the top; any other rectangle does nothing.
        EXPECT_EQ(window.ScrollLibraryPanel(VRect{0, 0, 10, 10}, true), 0);
        EXPECT_EQ(panel->GetFirstShownRow(), 8 - shown);
        EXPECT_LT(window.ScrollLibraryPanel(VRect{}, true), 0);
        EXPECT_EQ(scroller->GetPosition(), 0);
        EXPECT_EQ(panel->GetFirstShownRow(), 0);
        EXPECT_TRUE(visible(panel->GetView(0, 0)));
        EXPECT_GT(inked(), before / 2) << "the library's row again";

        // Back to one row: the grid fits, the bar goes.
        grid = 1 | (1 << 16);
        panel->ListenToMessage(17450, &grid);
        EXPECT_FALSE(scroller->IsBarShown());
        EXPECT_EQ(scroller->GetMaximumPosition(), 0);
    });
    EXPECT_EQ(result, 0);
    fs::remove(book);
    fs::remove(library);
}

} // namespace
