// The two questions a run asks while it gathers colorations, modal on the plug-in's
// resource: the message that can be silenced (only going on stores its box; a stored yes
// shows nothing) and the duplicate question (the button that closed it, the apply-to-all
// box, the names and locations it shows).
#include "plugins/colorations/dialogs/ColorationsDuplicateDialog.h"
#include "plugins/colorations/dialogs/ColorationsMessageInfoDialog.h"

#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/color/NColoration.h"
#include "plugins/colorations/core/ColorationsPrefs.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

using namespace panetest;

namespace {

// The flag under which the silenced message is remembered. The tests that use it remove or write
// it first, so they do not depend on their order.
constexpr const char* kKey = "Interface.AutoUpdateData";

// Fixture for both questions. It gives each test its own preferences file, so a stored answer
// cannot pass from one test to the next or reach the user's settings.
class RunQuestions : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        // A file of this process's own (the tests run in parallel), removed afterwards
        // with what the preferences file writes beside its name.
        m_prefsPath = std::filesystem::temp_directory_path() /
                      ("run-questions-" + std::to_string(::getpid()) + ".xprf");
        // Held by pointer because the path is only known here, and because TearDown has to end the
        // scope at a chosen moment.
        m_prefs = std::make_unique<PrefsScope>(m_prefsPath.string());
    }
    void TearDown() override
    {
        // The scope ends before the files are removed, so that nothing it might write on closing
        // stays behind.
        m_prefs.reset();
        // Removing a file that does not exist is no error here; the call just returns false.
        std::filesystem::remove(m_prefsPath);
        // The path already ends in .xprf, so this second name carries the ending twice.
        std::filesystem::remove(m_prefsPath.string() + ".xprf");
        DialogTest::TearDown();
    }
    std::filesystem::path m_prefsPath;
    std::unique_ptr<PrefsScope> m_prefs;
};

TEST_F(RunQuestions, TheMessageStoresItsBoxOnlyWhenTheUserGoesOn)
{
    // One row for each pairing of box and button. Only the ticked box together with button 1 may
    // leave a stored yes.
    struct Case
    {
        const char* what;
        bool tick;
        int32_t button;
        int32_t result;
        bool stored;
    };
    const Case cases[] = {
        {"continue, box ticked", true, 1, 1, true},
        {"continue, box clear", false, 1, 1, false},
        {"cancel, box ticked", true, 2, 2, false},
        {"cancel, box clear", false, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case stores a yes. Left in place, it would make the next call return at once
        // without a dialog, and the queued step would stay pending.
        ColorationsPrefs::Remove(kKey);
        std::string title, message, caption;
        WhenModal([&](wxDialog* d) {
            title = ItemText(d, ColorationsMessageInfoDialog::kTitleItem);
            message = ItemText(d, ColorationsMessageInfoDialog::kMessageItem);
            if (c.tick)
                ToggleCheck(d, ColorationsMessageInfoDialog::kDoNotShowBox);
            Click(d, c.button);
        });
        EXPECT_EQ(ShowMessageInfo(TestPlugin(), 16012, 16047, 16048, kKey), c.result);
        EXPECT_EQ(title, "Actualizar los datos");
        EXPECT_EQ(message,
                  "Los datos de información de los coloridos se actualizarán con los del documento.");
        // The default is false, so a key that was never written and a stored no read the same.
        EXPECT_EQ(ColorationsPrefs::ReadFlag(kKey, false), c.stored);
    }
}

TEST_F(RunQuestions, AStoredYesGoesOnWithoutShowingTheMessage)
{
    // With a yes stored, the call answers 1, the same as the continue button, without opening
    // anything.
    ColorationsPrefs::WriteFlag(kKey, true);
    bool shown = false;
    // This step presses Cancel, so a dialog that did open would return 2 and set shown. It stays
    // queued through the first call and is used up by the second.
    WhenModal([&](wxDialog* d) {
        shown = true;
        Click(d, 2);
    });
    EXPECT_EQ(ShowMessageInfo(TestPlugin(), 16012, 16047, 16048, kKey), 1);
    EXPECT_FALSE(shown);
    // The queued step must not meet a later dialog.
    ColorationsPrefs::WriteFlag(kKey, false);
    EXPECT_EQ(ShowMessageInfo(TestPlugin(), 16012, 0, 0, kKey), 2) << "a run without texts still asks";
    EXPECT_TRUE(shown);
}

// Builds a coloration with just the texts the question displays. A null location leaves that field
// unset, which is a different case from an unknown text.
NColoration Coloration(const char* name, const char* location)
{
    NColoration coloration(0, nullptr);
    coloration.SetCString("Name", name);
    if (location)
        coloration.SetCString("Location", location);
    return coloration;
}

TEST_F(RunQuestions, TheDuplicateQuestionEndsOnItsButtonsAndReportsTheBox)
{
    // The box starts clear, so the number of toggles decides the answer: one leaves it ticked, two
    // leave it clear again.
    struct Case
    {
        const char* what;
        int32_t button;
        int toggles;
        bool applyToAll;
    };
    const Case cases[] = {
        {"keep both", ColorationsDuplicateDialog::kKeepBoth, 0, false},
        {"delete the one in the list, for all", ColorationsDuplicateDialog::kDeleteFound, 1, true},
        {"drop the incoming one, for all", ColorationsDuplicateDialog::kDropIncoming, 1, true},
        {"the box ticked and cleared again", ColorationsDuplicateDialog::kDropIncoming, 2, false},
    };
    // The names differ only in case. The pair goes straight to the dialog, and both colorations
    // outlive the dialogs built from them.
    const NColoration found = Coloration("Rojo", "Embeded");
    const NColoration incoming = Coloration("rojo", "Local");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so the box does not keep the state of the one before.
        ColorationsDuplicateDialog dialog(TestPlugin(), found, incoming);
        bool closedBeforeButton = false;
        WhenModal([&](wxDialog* d) {
            for (int i = 0; i < c.toggles; ++i)
                ToggleCheck(d, ColorationsDuplicateDialog::kApplyToAllBox);
            // Read after the toggles but before the click, as the button itself ends the modal
            // state.
            closedBeforeButton = !d->IsModal();
            Click(d, c.button);
        });
        // Modal returns the number of the pressed button, and that number is the user's answer.
        EXPECT_EQ(dialog.Modal(TestPlugin(), nullptr, ColorationsDuplicateDialog::kDialogID, 0, 0, nullptr),
                  c.button);
        EXPECT_FALSE(closedBeforeButton) << "the box alone never closes the dialog";
        EXPECT_EQ(dialog.ApplyToAll(), c.applyToAll);
    }
}

TEST_F(RunQuestions, TheDuplicateQuestionShowsTheNameInTheListAndBothLocations)
{
    // The locations stored in the two colorations and the texts expected on screen for them.
    struct Case
    {
        const char* foundLocation;
        const char* incomingLocation;
        const char* foundText;
        const char* incomingText;
    };
    const Case cases[] = {
        {"Embeded", "Local", "Incrusrado", "Local"},
        {"Remote", "Embeded", "Remota", "Incrusrado"},
        // An unknown text counts as embedded; an old binary coloration shows no location.
        {"Elsewhere", "Binary", "Incrusrado", ""},
        {nullptr, "Remote", "Incrusrado", "Remota"},
    };
    for (const Case& c : cases) {
        // The trace needs real text, so a null location is replaced by words.
        SCOPED_TRACE(c.foundLocation ? c.foundLocation : "no location");
        const NColoration found = Coloration("Verano ñ", c.foundLocation);
        const NColoration incoming = Coloration("VERANO Ñ", c.incomingLocation);
        ColorationsDuplicateDialog dialog(TestPlugin(), found, incoming);
        std::string name, left, right;
        WhenModal([&](wxDialog* d) {
            name = ItemText(d, ColorationsDuplicateDialog::kFoundName);
            left = ItemText(d, ColorationsDuplicateDialog::kFoundLocation);
            right = ItemText(d, ColorationsDuplicateDialog::kIncomingLocation);
            Click(d, ColorationsDuplicateDialog::kKeepBoth);
        });
        dialog.Modal(TestPlugin(), nullptr, ColorationsDuplicateDialog::kDialogID, 0, 0, nullptr);
        // The two names differ in case, which shows that the one displayed belongs to the
        // coloration already in the list. The ñ checks that accented text arrives whole.
        EXPECT_EQ(name, "Verano ñ");
        EXPECT_EQ(left, c.foundText);
        EXPECT_EQ(right, c.incomingText);
    }
}

TEST(DuplicatePreviewZoom, TheWholeDocumentNeverEnlarged)
{
    // The zoom is the smaller of the two side ratios and at most 1. For 4000 x 1000 in 200 x 140
    // the ratios are 0.05 and 0.14, giving 0.05; for 1000 x 4000 they are 0.2 and 0.035, giving
    // 0.035. A zero side gives 1, so there is no division by zero.
    struct Case
    {
        const char* what;
        int32_t areaWidth, areaHeight, width, height;
        double zoom;
    };
    const Case cases[] = {
        {"smaller than the area: as it is", 200, 140, 40, 30, 1.0},
        {"exactly the area", 200, 140, 200, 140, 1.0},
        {"wide: its width decides", 200, 140, 4000, 1000, 0.05},
        {"tall: its height decides", 200, 140, 1000, 4000, 0.035},
        {"an empty area or document: 1", 0, 140, 4000, 1000, 1.0},
        {"a document without pixels: 1", 200, 140, 0, 0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DuplicatePreviewZoom(c.areaWidth, c.areaHeight, c.width, c.height), c.zoom)
            << c.what;
}

TEST_F(RunQuestions, WithoutTheDocumentThereAreNoPreviews)
{
    const NColoration found = Coloration("Rojo", "Embeded");
    const NColoration incoming = Coloration("rojo", "Local");
    ColorationsDuplicateDialog dialog(TestPlugin(), found, incoming);
    // Starts true, so the test also fails if the step never runs.
    bool previews = true;
    WhenModal([&](wxDialog* d) {
        // Asked while the dialog is open; the result is false only if both previews are missing.
        previews = dialog.Preview(0) || dialog.Preview(1);
        Click(d, ColorationsDuplicateDialog::kDropIncoming);
    });
    // The 7 is the number of the button clicked above, written out here.
    EXPECT_EQ(dialog.Modal(TestPlugin(), nullptr, ColorationsDuplicateDialog::kDialogID, 0, 0, nullptr), 7);
    EXPECT_FALSE(previews);
}

} // namespace
