// The alert over coloration files that did not load: its texts, its look, "Continuar"
// ending it, and the resize rules (never smaller than at first; the button follows the
// right edge, the message the width, the list both).
#include "plugins/colorations/dialogs/ColorationsListAlert.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/tests/PaneTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

using namespace panetest;

namespace {

// Reads a control's rectangle as the suite sees it. The rectangle starts zeroed, so its fields
// have defined values before the call.
_t_ADMRect Bounds(wxDialog* d, int32_t id)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(sADMDialog.GetItem(d, id), &r);
    return r;
}

class ListAlertTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
    }
};

// MessageText and FilesText are called on the class without a dialog, so these cases need neither
// the fixture nor the resources.
TEST(ListAlertTexts, MessageWithTheFirstFolderAndOneNamePerLine)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> paths;
        const char* message;
        const char* files;
    };
    // The folder comes from the first path, with its closing slash: "/srv/sub/" from the second
    // path appears nowhere. With no path the message still ends in its line break and the list is
    // empty.
    const Case cases[] = {
        {"two folders: the first one is shown",
         {"/home/ana/Documents/Corvana/Rodovarerov/design/rota.xcm", "/srv/sub/vieja.XCL"},
         "No cargados:\n/home/ana/Documents/Corvana/Rodovarerov/design/",
         "rota.xcm\nvieja.XCL"},
        {"one file with accents", {"/d/Año nuevo.XCM"}, "No cargados:\n/d/", "Año nuevo.XCM"},
        {"no file", {}, "No cargados:\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ColorationsListAlert::MessageText("No cargados:", c.paths), c.message);
        EXPECT_EQ(ColorationsListAlert::FilesText(c.paths), c.files);
    }
}

TEST_F(ListAlertTest, ShowsTheFilesAndEndsWithContinue)
{
    const std::vector<std::string> paths = {"/tmp/local/design/rota.xcm", "/tmp/local/design/sub/vieja.XCL"};
    ColorationsListAlert alert("Los siguientes coloridos no se han podido cargar:", paths);
    std::string title, message, files;
    // The flags start at the values that would fail, so a step that did not run cannot pass the
    // checks below.
    bool readOnly = false, openAfter = true;
    uint32_t foreground = 0, expected = 0;
    // Texts and colours are copied out here because the controls are read while the dialog is
    // open; the comparisons wait until Modal has returned.
    WhenModal([&](wxDialog* d) {
        title = d->GetTitle().ToStdString();
        message = GetItemTextUTF8(sADMDialog.GetItem(d, ColorationsListAlert::kMessage));
        files = GetItemTextUTF8(sADMDialog.GetItem(d, ColorationsListAlert::kFiles));
        // A control of another class gives a null pointer, which leaves readOnly false and fails
        // the test without a crash.
        auto* field = dynamic_cast<wxTextCtrl*>(sADMDialog.GetItem(d, ColorationsListAlert::kFiles));
        readOnly = field && !field->IsEditable();
        const wxColour text = sADMDialog.GetItem(d, ColorationsListAlert::kMessage)->GetForegroundColour();
        // Both colours are packed as 0xRRGGBB. The panel's components have 16 bits, so their high
        // byte is compared: 0xAB00 would become 0xAB.
        foreground = (uint32_t(text.Red()) << 16) | (uint32_t(text.Green()) << 8) | text.Blue();
        const GlobalsADMItem globals;
        const _t_ADMRGBColor* panel = GetPanelColor(29);
        expected =
            (uint32_t(panel->red >> 8) << 16) | (uint32_t(panel->green >> 8) << 8) | (panel->blue >> 8);
        Click(d, ColorationsListAlert::kContinue);
        // Checked right after the click, while still inside the step: the button itself must have
        // ended the modal state.
        openAfter = d->IsModal();
    });
    EXPECT_EQ(alert.Modal(TestPlugin(), nullptr, kColorationsListAlertID, 0, 0, nullptr),
              ColorationsListAlert::kContinue);
    EXPECT_EQ(title, "Cargar");
    EXPECT_EQ(message, "Los siguientes coloridos no se han podido cargar:\n/tmp/local/design/");
    // The second file lies in a subfolder, but the list shows its bare name.
    EXPECT_EQ(files, "rota.xcm\nvieja.XCL");
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(foreground, expected) << "the panel's text colour";
    EXPECT_FALSE(openAfter);
}

TEST_F(ListAlertTest, ResizeRules)
{
    ColorationsListAlert alert("m", {"/a/b.xcm"});
    WhenModal([&](wxDialog* d) {
        const wxSize size = d->GetSize();
        EXPECT_EQ(d->GetMinSize(), size) << "never smaller than at first";
        // The rectangles before the resize are the base for every comparison that follows, so they
        // are read before SetSize.
        const _t_ADMRect button = Bounds(d, 1), message = Bounds(d, 2), files = Bounds(d, 3);
        // Width and height grow by different amounts, 60 and 30, so a rule that mixed up the two
        // directions would be noticed.
        d->SetSize(size.GetWidth() + 60, size.GetHeight() + 30);
        // Called directly so that the rules are applied whether or not SetSize has already
        // delivered a size event. Both ways give the same result, because a repeated call at one
        // size moves nothing.
        alert.OnResize();
        const _t_ADMRect b = Bounds(d, 1), m = Bounds(d, 2), f = Bounds(d, 3);
        EXPECT_EQ(b.left, button.left + 60);
        // Together with the shifted left edge, an unchanged width shows that the button moved and
        // was not stretched.
        EXPECT_EQ(b.right - b.left, button.right - button.left);
        EXPECT_EQ(b.top, button.top);
        EXPECT_EQ(m.left, message.left);
        EXPECT_EQ(m.right, message.right + 60);
        EXPECT_EQ(m.bottom, message.bottom);
        EXPECT_EQ(f.left, files.left);
        EXPECT_EQ(f.right, files.right + 60);
        EXPECT_EQ(f.bottom, files.bottom + 30);
        // The same size again moves nothing.
        alert.OnResize();
        // If the growth were added again on each call, the button would now stand 120 to the right
        // instead of 60.
        EXPECT_EQ(Bounds(d, 1).left, button.left + 60);
        Click(d, ColorationsListAlert::kContinue);
    });
    // The checks run inside this call, which returns once the step has clicked the button.
    alert.Modal(TestPlugin(), nullptr, kColorationsListAlertID, 0, 0, nullptr);
}

} // namespace
