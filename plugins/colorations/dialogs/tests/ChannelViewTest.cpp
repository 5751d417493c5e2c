// The channel view of one coloration on a test dialog: the double-click's lock rules and
// editors with their undo step, the solo preview of a held row through the view's timer
// procedure, the keys that move the marks, a library colour onto the marked channels with
// the advance bit, drops refused on locked targets, the Ctrl-drag swap and forged drag
// data, and the proofing it announces for the coloration it shows.
#include "plugins/colorations/dialogs/ChannelChangeColor.h"
#include "plugins/colorations/dialogs/ChannelOptionsDialog.h"
#include "plugins/colorations/dialogs/ColorationViewContainerPane.h"

#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/DragRegistry.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/ScriptedSpectrometer.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CListener.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/core/ColorationUndo.h"
#include "plugins/colorations/dialogs/ColorationHSLDialog.h"
#include "plugins/colorations/dialogs/tests/ChannelColors.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace panetest;
using channeltest::Hue;
using channeltest::Rgb;

namespace {

using View = ColorationViewContainerPane;

// Every message the view sends, with the parameter as given.
class Heard : public CListener
{
public:
    // Listens on the same global controller that SeenCommands uses, while the fixture's view and
    // containers run on the fixture's own controller. Hearing a view depends on an explicit
    // AddListener, as Make and the second view of the editor test do.
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // The pointer is kept for comparison. Has and the proofing test match it against a
        // channel's address or null, and it must not be followed later, because the value behind
        // it may be gone once the message returns.
        heard.emplace_back(message, parameter);
        // The numbers live only while they are sent.
        if (message == View::kRowMarked && parameter)
            rows.push_back(*static_cast<int32_t*>(parameter));
        if (message == View::kColorationCommand && parameter)
            commands.push_back(*static_cast<int32_t*>(parameter));
    }
    // Both halves must match, so a null parameter asks for a message that was sent without one,
    // not for the message with any parameter.
    bool Has(int32_t message, const void* parameter) const
    {
        for (const auto& [m, p] : heard)
            if (m == message && p == parameter)
                return true;
        return false;
    }
    int Count(int32_t message) const
    {
        int n = 0;
        // The comparison adds 0 or 1, so n counts the entries with this message whatever their
        // parameter was.
        for (const auto& entry : heard)
            n += entry.first == message;
        return n;
    }
    std::vector<std::pair<int32_t, void*>> heard;
    std::vector<int32_t> rows;
    std::vector<int32_t> commands;
};

// Keeps every command the chain offers it and handles none.
class SeenCommands : public CCommander
{
public:
    SeenCommands() : CCommander(GetGlobalDataController()) {}
    bool ObeyCommand(uint32_t command, void*) override
    {
        // The whole word is kept, modifier bits in the low half included. An expectation such as
        // kRightArrow << 16 therefore also fails when the view passes its modifiers on.
        seen.push_back(command);
        // False reports the command as not handled, so listening here does not claim it.
        return false;
    }
    std::vector<uint32_t> seen;
};

// The fixture makes its view lazily, in the first Show, and keeps it for the rest of the test.
// Looping tests therefore run their cases through one view and one set of marks; what is fresh in
// a case is the coloration that Show adds, and whatever the case clears itself.
class ChannelView : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The dialog is on screen and its pending events are handled before a view is put on one
        // of its items. Passing true to Yield makes a nested call return quietly instead of
        // raising an assertion.
        dialog->GetDialog()->Show();
        wxTheApp->Yield(true);
        layout = std::make_unique<CLayout>(&controller, nullptr);
        // A fatal assertion in SetUp keeps the test body from running, so no view is built on a
        // layout that failed to parse.
        ASSERT_EQ(layout->ParseTemplate(View::PreviewRowLayoutText(), nullptr), 0);
    }
    void TearDown() override
    {
        // The view goes first. It was built on raw pointers to the dialog item, the marks, the
        // layout and the fill, and it may still show a coloration of the set that the next line
        // empties.
        view.reset();
        colorations.ClearColorations();
        DialogTest::TearDown();
    }
    // A coloration of count red channels (ChannelNo 0, 1, ...) in the test's set, shown.
    NColoration* Show(int count, const char* location = "Embeded")
    {
        // Each call adds another coloration and leaves the earlier ones in the set. That gives a
        // case its own undo count and locks, and lets a test look at the previous coloration after
        // the next one is shown.
        auto* coloration = new NColoration(0, &colorations);
        coloration->SetString("Name", NString("Verano"));
        coloration->SetCString("Location", location);
        coloration->SetCString("LockEdit", "N");
        for (int i = 0; i < count; ++i) {
            auto* item = new NColorationItem(0, coloration);
            item->SetInt("ChannelNo", i);
            item->SetCString("Visible", "Y");
            item->SetCString("LockEdit", "N");
            item->SetCString("Method", "Multiply");
            // All channels start red, so an R in a later check means untouched, and a test that
            // recolours uses green or blue.
            item->SetGradient(NGradient(256, Rgb(1, 0, 0), false, nullptr));
            coloration->AddItem(item, false);
        }
        colorations.AddColoration(coloration, false);
        if (!view)
            Make();
        // The coloration reaches the view by message, the same way the tests later replace it or
        // pass null to show none.
        view->ListenToMessage(View::kColorationChanged, coloration);
        return coloration;
    }
    void Make()
    {
        wxControl* item = NewDialogItem(dialog->GetDialog(), "ADM User Type", 10, 10, 40, 400);
        // The marks must exist before the view, which takes them as a raw pointer. The tests use
        // the same object to set and read the selection.
        marked = std::make_unique<NColorationCommonMarked>(&controller, nullptr);
        view = std::make_unique<View>(item, &controller, marked.get(), layout.get(), &fill,
                                      std::array<int32_t, 5>{64, 48, 0, 0, 0});
        view->SetReorderAllowed(true);
        view->SetCellDropAllowed(true);
        view->SetSingleSelection(false);
        view->Init();
        // The listener is added after Init, so heard holds nothing that was sent while the view
        // was being set up.
        view->AddListener(&heard);
        // The dialogs of an edit record what they are asked and answer as told.
        view->SetOptionsDialog(
            [this](View&, NColoration&, NColorationItem& channel, const std::vector<NColorationItem*>& all) {
                opened.push_back("options");
                // The count and the channel are kept so that the editor test can check that the
                // dialog got the full channel list along with the channel under the double-click.
                channelsGiven = all.size();
                edited = &channel;
                return optionsAnswer;
            });
        view->SetColorChooser([this](View&, NColoration&, NColorationItem&, int32_t) {
            opened.push_back("color");
            return chooserAnswer;
        });
        view->SetTextureChooser([this](View&, NColoration&, NColorationItem&, int32_t) {
            opened.push_back("texture");
            return chooserAnswer;
        });
    }
    void Mark(std::initializer_list<int32_t> rows)
    {
        // Old marks are removed first, so the selection is exactly the rows given and an empty
        // list clears it.
        marked->Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected);
        for (int32_t row : rows)
            marked->Mark(row, CContainerMarked::kSelected);
    }
    std::vector<int32_t> Marks() const
    {
        std::vector<int32_t> rows;
        // Rows are read in ascending order, so expected lists are written in row order and say
        // nothing about the order of marking.
        for (int32_t row = 0; row < marked->GetCount(); ++row)
            if (marked->IsMarked(row, CContainerMarked::kSelected))
                rows.push_back(row);
        return rows;
    }
    void DoubleClick(int32_t row, int32_t modifiers = 0)
    {
        // The edit is handed straight to the view as a cell record, without mouse events. Row and
        // modifiers are all that a case chooses.
        ViewCellRecord record;
        record.cell = row;
        record.modifiers = uint16_t(modifiers);
        view->BroadcastItemEdit(record);
    }
    // The view's cells are 16 pixels apart from a margin of 1; h, v item-local.
    static int32_t RowPoint(int32_t row) { return int32_t(uint32_t(1 + 16 * row + 8) | uint32_t(8) << 16); }
    // The count belongs to one coloration. A case that calls Show starts from zero, while a test
    // that reuses a coloration has to compare with the count before the action.
    size_t UndoSteps(NColoration* coloration) { return histories.GetUndo(*coloration).UndoCount(); }
    bool Key(uint32_t code, uint32_t modifiers = 0)
    {
        // The key code sits in the high half and the modifiers in the low half: '3' is 0x33, so
        // Ctrl+3 is 0x330000 with the Ctrl bit added. Modifiers have to stay below 0x10000 or they
        // would change the code.
        return view->ObeyCommand(code << 16 | modifiers, nullptr);
    }
    // Joins the Visible values in channel order. With one letter per channel the position is the
    // row, so "YYN" means that row 2 is hidden.
    std::string Visible(NColoration& coloration)
    {
        std::string flags;
        for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it) {
            NString value;
            (*it)->GetString("Visible", value);
            flags += value.GetUtf8();
        }
        return flags;
    }

    // Declared first and so destroyed last: the layout, the marks and the view were all given its
    // address.
    CNewDataController controller;
    ColorationUndoRegistry histories;
    NColorations colorations{0};
    std::unique_ptr<CLayout> layout;
    CLayoutFillFromNColoration fill;
    std::unique_ptr<NColorationCommonMarked> marked;
    std::unique_ptr<View> view;
    Heard heard;
    std::vector<std::string> opened;
    size_t channelsGiven = 0;
    NColorationItem* edited = nullptr;
    // The two answers have different scales. For the options dialog 1 accepts and 2 cancels, for
    // the choosers 0 is the accepted answer. Both defaults therefore leave an edit without an undo
    // step until a test asks for more.
    int32_t optionsAnswer = 2;
    int32_t chooserAnswer = 1;
};

// --- The double-click --------------------------------------------------------------------

TEST_F(ChannelView, TheLocksDecideWhatADoubleClickAsksAndWhetherItEdits)
{
    struct Case
    {
        const char* what;
        const char* location;
        bool colorationLocked;
        const char* password;
        bool channelLocked;
        int answer; // of every message box
        // The number of message boxes the double-click raises. Zero together with opens false
        // means a refusal without a question.
        size_t questions;
        bool opens;
        bool colorationStaysLocked;
        bool channelStaysLocked;
    };
    // The rows separate who refuses. A remote coloration is turned down without a box whether the
    // lock is its own or the channel's. Elsewhere one box is asked: Yes clears the lock in
    // question and opens the editor, No leaves the lock as it was and opens nothing.
    const Case cases[] = {
        {"remote, locked, its channel locked: nothing asked", "Remote", true, "", true, wxID_YES, 0, false,
         true, true},
        {"remote and locked, the channel free", "Remote", true, "", false, wxID_YES, 0, false, true, false},
        {"no password, yes: unlocked for good", "Embeded", true, "", false, wxID_YES, 1, true, false, false},
        {"no password, no: stays locked", "Embeded", true, "", false, wxID_NO, 1, false, true, false},
        {"a locked channel, no", "Embeded", false, "", true, wxID_NO, 1, false, false, true},
        {"a locked channel, yes", "Local", false, "", true, wxID_YES, 1, true, false, false},
        {"a remote coloration's locked channel is not asked about", "Remote", false, "", true, wxID_YES, 0,
         false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColoration* coloration = Show(3, c.location);
        coloration->SetCString("LockEdit", c.colorationLocked ? "Y" : "N");
        coloration->SetString("Password", NString(c.password));
        coloration->GetItemAt(1)->SetCString("LockEdit", c.channelLocked ? "Y" : "N");
        opened.clear();
        // The options dialog accepts in every case, so whether a step is kept depends on the locks
        // alone.
        optionsAnswer = 1;
        // Made anew for each case, so the number of messages is that of this double-click.
        MessageBoxAnswers boxes;
        boxes.answer = c.answer;
        DoubleClick(1);
        EXPECT_EQ(boxes.messages.size(), c.questions);
        EXPECT_EQ(!opened.empty(), c.opens);
        EXPECT_EQ(IsEditLocked(*coloration), c.colorationStaysLocked);
        // The channel's lock is checked apart from the coloration's, because a Yes may clear one
        // of them and must not touch a lock that was not asked about.
        EXPECT_EQ(IsEditLocked(*coloration->GetItemAt(1)), c.channelStaysLocked);
        if (!c.colorationStaysLocked && c.colorationLocked) {
            NString password;
            coloration->GetString("Password", password);
            EXPECT_EQ(password.GetUtf8(), "");
        }
        EXPECT_EQ(UndoSteps(coloration), c.opens ? 1u : 0u) << "only an accepted edit keeps its step";
    }
}

TEST_F(ChannelView, TheEditorFollowsCtrlAndTheMethodAndOnlySuccessKeepsTheStep)
{
    struct Case
    {
        const char* what;
        int32_t modifiers;
        const char* method;
        int32_t answer;
        const char* editor;
        size_t steps;
    };
    // The method matters together with Ctrl: a texture channel opens the texture chooser with it
    // and the options without it. Each accepting row is meant to leave one step, each cancelled
    // one none.
    const Case cases[] = {
        {"options, Ok", 0, "Multiply", 1, "options", 1},
        {"options, Cancel", 0, "Multiply", 2, "options", 0},
        {"Ctrl on a colour channel, chosen", View::kCtrl, "Multiply", 0, "color", 1},
        {"Ctrl on a colour channel, cancelled", View::kCtrl, "Multiply", -128, "color", 0},
        {"Ctrl on a texture channel", View::kCtrl, "Texture", 0, "texture", 1},
        {"a texture without Ctrl opens the options", 0, "Texture", 1, "options", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColoration* coloration = Show(4);
        coloration->GetItemAt(2)->SetCString("Method", c.method);
        opened.clear();
        // One number serves both answers, since a case opens a single editor. It is read on that
        // editor's scale, so 0 accepts in the Ctrl rows and 1 accepts in the options rows.
        optionsAnswer = chooserAnswer = c.answer;
        DoubleClick(2, c.modifiers);
        // Comparing the whole list also catches a second editor opened by the same double-click.
        EXPECT_EQ(opened, std::vector<std::string>{c.editor});
        EXPECT_EQ(UndoSteps(coloration), c.steps);
        if (opened.front() == "options") {
            EXPECT_EQ(channelsGiven, 4u) << "every channel in order";
            EXPECT_EQ(edited, coloration->GetItemAt(2));
        }
    }
    // The view's own editors: the channel options dialog on the view's channels (cancelled
    // here), and the colour chooser over a scripted picker.
    ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
    NColoration* coloration = Show(2);
    // A second view on its own dialog item, sharing the marks, layout and fill. No options dialog
    // or colour chooser is set on it, so a double-click runs the ones the view brings along.
    View plain(NewDialogItem(dialog->GetDialog(), "ADM User Type", 50, 10, 80, 100), &controller,
               marked.get(), layout.get(), &fill, {});
    std::string shownChannel;
    // The callback acts once the dialog is modal. Cancel is clicked outside the if, so a dialog of
    // another kind is closed as well; the test then fails on the empty name instead of waiting for
    // input.
    WhenModal([&](wxDialog* d) {
        if (DialogObject<ChannelOptionsDialog>(d))
            shownChannel = ItemText(d, ChannelOptionsDialog::kChannelName);
        Click(d, ChannelOptionsDialog::kCancel);
    });
    ViewCellRecord record;
    record.cell = 0;
    // The name is set before the double-click so that the dialog can show it. Reading it back
    // proves that the dialog was opened on channel 0.
    coloration->GetItemAt(0)->SetCString("ChannelName", "Fondo");
    plain.BroadcastItemEdit(record);
    EXPECT_EQ(shownChannel, "Fondo");
    EXPECT_EQ(UndoSteps(coloration), 0u);

    struct Pick
    {
        const char* what;
        int16_t answer;
        size_t steps;
    };
    std::vector<std::string> live;
    Heard fromView;
    plain.AddListener(&fromView);
    // Answers 0, the accepted answer. It is needed after the loop, where a texture channel must
    // open this chooser and keep a step.
    plain.SetTextureChooser([this](View&, NColoration&, NColorationItem&, int32_t) {
        opened.push_back("texture");
        return int32_t(0);
    });
    // The order counts, because both picks work on the same channel. Cancel comes first and has to
    // bring back the original red; the accepted colour then leaves it blue. The other way round,
    // Cancel would return to blue and the expected R would fail.
    for (const Pick& p : {Pick{"the picker's Cancel", 1, 0}, Pick{"a new colour", 0, 1}}) {
        SCOPED_TRACE(p.what);
        // Starts at a value that the check below refuses, so a picker that never ran is noticed.
        int16_t mode = -1;
        ChannelChangeColor::SetProcessPicker([&](ChannelColorRequest& request, CListener* listener) {
            mode = request.mode;
            // A live colour while the picker is open reaches the channel at once.
            ColorSpec spec;
            // The spec points at this local array, which lasts for this call of the picker. The
            // listener has to take the colour from it during the message.
            float green[4] = {0, 1, 0, 0};
            spec.kind = kColorSpecDepth;
            spec.depth = 32;
            spec.space = 0;
            spec.data = green;
            listener->ListenToMessage(ChannelChangeColor::kPickedColorMessage, &spec);
            // Read while the picker is still open, so it records the live colour and not the final
            // one. The list is compared after the loop.
            live.push_back(Hue(*coloration->GetItemAt(1)));
            // Two components are written and component 1 keeps the value it came with. Changing
            // red (1, 0, 0) this way gives blue (0, 0, 1).
            request.components[0] = 0;
            request.components[2] = 1;
            return p.answer;
        });
        record.cell = 1;
        record.modifiers = View::kCtrl;
        // Both picks share one coloration and its steps add up, so each case checks the
        // difference.
        const size_t before = UndoSteps(coloration);
        plain.BroadcastItemEdit(record);
        // The picker is set for the process and captures locals of this iteration by reference.
        // Taking it out here keeps a later chooser from calling into variables that no longer
        // exist.
        ChannelChangeColor::SetProcessPicker(nullptr);
        EXPECT_EQ(mode, 0) << "RGB";
        EXPECT_EQ(UndoSteps(coloration) - before, p.steps);
        EXPECT_EQ(Hue(*coloration->GetItemAt(1)), p.answer == 0 ? "B" : "R");
        EXPECT_TRUE(fromView.Count(View::kChannelChanged) > 0) << "the view redrew the live colour";
    }
    // Green shows up in both runs: the live colour reaches the channel even when the picker is
    // cancelled afterwards.
    EXPECT_EQ(live, (std::vector<std::string>{"G", "G"}));
    coloration->GetItemAt(0)->SetCString("Method", "Texture");
    opened.clear();
    record.cell = 0;
    const size_t before = UndoSteps(coloration);
    // The record still carries Ctrl from the last pass of the loop. That, with the Texture method,
    // is what leads to the texture chooser; without Ctrl the options dialog would open.
    plain.BroadcastItemEdit(record);
    EXPECT_EQ(opened, std::vector<std::string>{"texture"});
    EXPECT_EQ(UndoSteps(coloration) - before, 1u);
}

// The colour chooser itself: the picker's Cancel is -128 with the channel as it was, an
// accepted colour is 0 at full opacity, and with Alt a ready instrument measures instead
// (its failure leaving the channel too); without the instrument Alt still picks.
TEST_F(ChannelView, TheColourChooserAnswersZeroOnlyForATakenColour)
{
    struct Case
    {
        const char* what;
        int32_t modifiers;
        int32_t instrument; // its state, 0 none
        int16_t answer;     // of the picker or of the measurement
        int32_t result;
        const char* hue;
        bool measured;
    };
    // The two routes report failure differently. The picker's 1 comes back from Run as -128, while
    // the failed measurement's -1 comes back as it is.
    const Case cases[] = {
        {"the picker's Cancel", 0, 0, 1, -128, "R", false},
        {"a picked colour", 0, 0, 0, 0, "B", false},
        {"Alt with a ready instrument", ChannelChangeColor::kAltModifier, 1, 0, 0, "B", true},
        {"Alt, the measurement fails", ChannelChangeColor::kAltModifier, 1, -1, -1, "R", true},
        {"Alt without a ready instrument", ChannelChangeColor::kAltModifier, 0, 0, 0, "B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColoration* coloration = Show(2);
        NColorationItem& channel = *coloration->GetItemAt(1);
        // A start value other than 255 makes both outcomes visible: a taken colour raises it to
        // 255, and a refused one has to leave 100.
        channel.SetInt("Opacity", 100);
        // The chooser is not handed this object. It only has to be alive with its state set while
        // Run looks for an instrument, and it ends with the case.
        spectrotest::ScriptedSpectrometer instrument;
        instrument.state = c.instrument;
        bool measured = false;
        // Picker and measurement give the same colour and the same answer, so the measured flag is
        // what tells which of them was used.
        const auto blue = [&](ChannelColorRequest& request) {
            request.components[0] = 0;
            request.components[2] = 1;
            // Mode 0 is RGB, so the components written above are read as red, green and blue
            // whatever mode the request came with.
            request.mode = 0;
            return c.answer;
        };
        ChannelChangeColor change(coloration, &channel);
        change.SetPicker([&](ChannelColorRequest& request, CListener*) { return blue(request); });
        change.SetMeasure([&](SPPlugin*, ChannelColorRequest& request) {
            measured = true;
            return blue(request);
        });
        EXPECT_EQ(change.Run(nullptr, c.modifiers), c.result);
        EXPECT_EQ(measured, c.measured);
        EXPECT_EQ(Hue(channel), c.hue);
        int opacity = -1;
        channel.GetInt("Opacity", opacity);
        // Opacity follows the result and not the route: measured or picked, 0 is the one result
        // here that changes it.
        EXPECT_EQ(opacity, c.result == 0 ? 255 : 100);
    }
}

TEST_F(ChannelView, AnOldBinaryColorationIsConvertedOrLeftToTheListToDuplicate)
{
    struct Case
    {
        int32_t answer; // 1 convert, 0 duplicate, 2 cancel
        bool opens;
        bool duplicateAsked;
        const char* name;
        const char* location;
    };
    // Converting is the one answer that goes on to the editor, and the converted coloration is
    // expected as "Veran", one letter shorter than "Verano". The other two leave name and location
    // alone and differ in whether the duplicate command is sent.
    const Case cases[] = {
        {1, true, false, "Veran", "Local"},
        {0, false, true, "Verano", "Binary"},
        {2, false, false, "Verano", "Binary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        NColoration* coloration = Show(2, "Binary");
        // Locked and with a password on purpose: after a conversion the view must not ask for the
        // password, and the unlock question below fails the test if it does.
        coloration->SetCString("LockEdit", "Y");
        coloration->SetString("Password", NString("secreto"));
        ColorationLockQuestions questions;
        // The questions are set again in each case, since this one captures the case by reference.
        questions.oldFormat = [&] { return c.answer; };
        questions.unlock = [](const std::vector<NString>&, NString&) {
            ADD_FAILURE() << "a converted coloration is unlocked already";
            return int32_t(2);
        };
        view->SetLockQuestions(questions);
        opened.clear();
        // heard lives as long as the fixture, so the commands of the previous case are dropped
        // before this double-click.
        heard.commands.clear();
        optionsAnswer = 1;
        DoubleClick(0);
        EXPECT_EQ(!opened.empty(), c.opens);
        NString name, location;
        coloration->GetString("Name", name);
        coloration->GetString("Location", location);
        EXPECT_EQ(name.GetUtf8(), c.name);
        EXPECT_EQ(location.GetUtf8(), c.opens ? "Embeded" : "Binary") << "the default settings' location";
        // The view does no duplicating here. It sends the command's number to its listeners, and
        // for the other answers the list has to stay empty.
        EXPECT_EQ(heard.commands,
                  c.duplicateAsked ? std::vector<int32_t>{View::kDuplicateCommand} : std::vector<int32_t>{});
        EXPECT_EQ(UndoSteps(coloration), c.opens ? 1u : 0u);
    }
}

// --- Holding a row -----------------------------------------------------------------------

TEST_F(ChannelView, AHeldRowShowsItsChannelAloneUntilTheRelease)
{
    struct Case
    {
        const char* what;
        int channels;
        int32_t row;
        bool composite;
        // The value before the press; an empty text means that the property is not set at all.
        const char* copySource;
        const char* during;
        const char* copySourceDuring;
    };
    // The copy source goes off during the hold in the row where it is on and composite channels
    // are on. With composite off it keeps its Y.
    const Case cases[] = {
        {"composite on: the copy source off while held", 4, 2, true, "Y", "NNYN", "N"},
        {"composite off: the copy source untouched", 4, 0, false, "Y", "YNNN", "Y"},
        {"no copy source", 3, 1, true, "", "NYN", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This setting belongs to the set and outlives the case, so it is written both ways and
        // not just when it is on.
        colorations.SetCString("UseCompositeChannels", c.composite ? "Y" : "N");
        NColoration* coloration = Show(c.channels);
        // One hidden channel shows that the release restores the flags instead of showing
        // everything. In the first case "YNYY" becomes "NNYN" while row 2 is held and must return
        // to "YNYY". In the last case the hidden row itself is held, and it has to be hidden
        // again.
        coloration->GetItemAt(1)->SetCString("Visible", "N");
        if (*c.copySource)
            coloration->SetCString("CopySource", c.copySource);
        const std::string before = Visible(*coloration);
        // The point lies in the middle of the row: the margin of 1, 16 pixels a row and half a row
        // more, so row 2 is pressed at 41.
        MouseAt(view->GetItem(), wxEVT_LEFT_DOWN, 8, 1 + 16 * c.row + 8);
        // The timer procedure is called directly, so the hold begins without waiting for real time
        // to pass.
        View::ClickTimerFired(view->GetItem(), nullptr);
        EXPECT_EQ(Visible(*coloration), c.during);
        NString copy;
        coloration->GetString("CopySource", copy);
        EXPECT_EQ(copy.GetUtf8(), c.copySourceDuring);
        MouseAt(view->GetItem(), wxEVT_LEFT_UP, 8, 1 + 16 * c.row + 8);
        EXPECT_EQ(Visible(*coloration), before);
        coloration->GetString("CopySource", copy);
        EXPECT_EQ(copy.GetUtf8(), c.copySource);
        EXPECT_FALSE(view->IsSoloShown());
    }
}

TEST_F(ChannelView, AShortPressOrAReleaseWithoutAHoldChangesNothing)
{
    NColoration* coloration = Show(3);
    coloration->GetItemAt(2)->SetCString("Visible", "N");
    // Vertical 25 lies in row 1. The button is up again without the timer procedure having run, so
    // no hold ever begins.
    MouseAt(view->GetItem(), wxEVT_LEFT_DOWN, 8, 1 + 16 + 8);
    MouseAt(view->GetItem(), wxEVT_LEFT_UP, 8, 1 + 16 + 8);
    EXPECT_EQ(Visible(*coloration), "YYN") << "released before the timer fired";
    heard.heard.clear();
    // A release with no hold before it has no saved flags to put back. It must neither write to
    // the channels nor tell the listeners anything.
    view->BroadcastHoldReleased(1);
    EXPECT_EQ(Visible(*coloration), "YYN");
    EXPECT_TRUE(heard.heard.empty());
}

TEST_F(ChannelView, AColorationOfManyChannelsIsHeldAndReleasedWhole)
{
    NColoration* coloration = Show(70);
    // Hides rows 0, 3, 6 up to 69, a pattern that runs through the whole length. Row 3, the one
    // held below, is among them and has to be hidden again at the end.
    for (int32_t i = 0; i < 70; i += 3)
        coloration->GetItemAt(i)->SetCString("Visible", "N");
    const std::string before = Visible(*coloration);
    view->ListenToMessage(View::kSelectRow, nullptr);
    MouseAt(view->GetItem(), wxEVT_LEFT_DOWN, 8, 1 + 16 * 3 + 8);
    View::ClickTimerFired(view->GetItem(), nullptr);
    // Seventy letters N with a single Y at the held row, so a channel left visible anywhere in the
    // list fails the comparison.
    std::string alone(70, 'N');
    alone[3] = 'Y';
    EXPECT_EQ(Visible(*coloration), alone);
    MouseAt(view->GetItem(), wxEVT_LEFT_UP, 8, 1 + 16 * 3 + 8);
    EXPECT_EQ(Visible(*coloration), before) << "the channels past 56 as well";
}

TEST_F(ChannelView, AnotherColorationShownDuringAHoldGetsNothingOfIt)
{
    NColoration* first = Show(3);
    MouseAt(view->GetItem(), wxEVT_LEFT_DOWN, 8, 1 + 8);
    View::ClickTimerFired(view->GetItem(), nullptr);
    EXPECT_EQ(Visible(*first), "YNN");
    // The button is still down here. Showing another coloration has to end the hold on the first
    // one by itself, since the release arrives when the first is no longer shown.
    NColoration* second = Show(3);
    EXPECT_EQ(Visible(*first), "YYY") << "the held coloration is given back before it goes";
    // The first coloration's flags were "YYY". With channel 0 hidden in the second, a late release
    // that wrote those flags into it would show as "YYY" instead of "NYY".
    second->GetItemAt(0)->SetCString("Visible", "N");
    MouseAt(view->GetItem(), wxEVT_LEFT_UP, 8, 1 + 8);
    EXPECT_EQ(Visible(*second), "NYY");
}

// --- Keys --------------------------------------------------------------------------------

TEST_F(ChannelView, KeysMoveTheMarks)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> before;
        uint32_t key;
        uint32_t modifiers;
        bool handled;
        std::vector<int32_t> after;
    };
    // Digits count rows from zero, so Ctrl+3 has no row among three and is handled without effect.
    // With rows 1 and 2 marked, Ctrl+0 replaces row 1 by row 0 and leaves row 2 marked. The plus
    // and minus keys wrap round at the ends, while the arrows stop there.
    const Case cases[] = {
        {"Ctrl+3 of three rows", {1}, '3', View::kCtrl, true, {1}},
        {"Ctrl+0", {1, 2}, '0', View::kCtrl, true, {0, 2}},
        {"Ctrl+2 from the keypad", {0}, 226, View::kCtrl, true, {2}},
        {"a digit without Ctrl", {0}, '2', 0, false, {0}},
        {"Ctrl+Shift+plus wraps to the first", {2}, 237, View::kCtrl | View::kShift, true, {0}},
        {"Ctrl+Shift+minus wraps to the last", {0}, 236, View::kCtrl | View::kShift, true, {2}},
        {"Ctrl+Shift+plus with nothing marked", {}, 237, View::kCtrl | View::kShift, true, {0}},
        {"plus without Shift", {0}, 237, View::kCtrl, false, {0}},
        {"right", {0}, View::kRightArrow, 0, true, {1}},
        {"right at the last row", {2}, View::kRightArrow, 0, true, {2}},
        {"right with Shift adds", {0}, View::kRightArrow, View::kShift, true, {0, 1}},
        {"left with nothing marked", {}, View::kLeftArrow, 0, true, {2}},
        {"left at the first row", {0}, View::kLeftArrow, 0, true, {0}},
        {"an arrow of the library browser", {0}, View::kRightArrow, View::kAdvance, false, {0}},
    };
    // One coloration serves all the cases because the keys are checked for their marks alone, and
    // these are set anew each time.
    Show(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        marked->Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected);
        for (int32_t row : c.before)
            marked->Mark(row, CContainerMarked::kSelected);
        // The result is checked apart from the marks: a key can be handled and move nothing, and
        // an unhandled one must leave the marks as they were.
        EXPECT_EQ(Key(c.key, c.modifiers), c.handled);
        EXPECT_EQ(Marks(), c.after);
    }
}

// --- A library colour --------------------------------------------------------------------

class LibraryColor : public ChannelView
{
protected:
    void SetUp() override
    {
        // The base fixture comes first. Its failure checks and its layout are what every later
        // Show in these tests builds on.
        ChannelView::SetUp();
        const float green[4] = {0, 1, 0, 0};
        // Four floats, 16 bytes, holding green. The channels start red, so a G in Hues means that
        // the record was applied to that channel.
        record.AddRecord(0x66524742u /* 'fRGB' */, 0, "", green, sizeof green);
    }
    // One letter per channel in row order, so a whole coloration is compared as a short text such
    // as "RGRGR".
    std::string Hues(NColoration& coloration)
    {
        std::string hues;
        for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
            hues += Hue(**it);
        return hues;
    }
    // Built on the base's controller, which is constructed before this member and destroyed after
    // it.
    CDataContainer record{&controller, "Color"};
};

TEST_F(LibraryColor, GoesOntoTheMarkedUnlockedChannelsAsOneStep)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> locked;
        const char* hues;
        size_t steps;
    };
    // Rows 1 to 3 of five are marked. With row 2 locked the colour reaches rows 1 and 3, giving
    // "RGRGR" and one step for both. With all three locked the command is still handled but
    // changes nothing, so no step may remain.
    const Case cases[] = {
        {"one of three locked", {2}, "RGRGR", 1},
        {"all three locked", {1, 2, 3}, "RRRRR", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColoration* coloration = Show(5);
        for (int32_t row : c.locked)
            coloration->GetItemAt(row)->SetCString("LockEdit", "Y");
        Mark({1, 2, 3});
        heard.heard.clear();
        EXPECT_TRUE(view->ObeyCommand(uint32_t(View::kApplyLibraryColor) << 16, &record));
        EXPECT_EQ(Hues(*coloration), c.hues);
        EXPECT_EQ(UndoSteps(coloration), c.steps);
        // Row 1 is free in the first case and locked in the second, so its change is announced
        // exactly when it was recoloured.
        EXPECT_EQ(heard.Has(View::kChannelChanged, coloration->GetItemAt(1)), c.locked.size() < 3);
    }
    // A locked coloration: handled (a beep), nothing changed, no step.
    NColoration* coloration = Show(2);
    coloration->SetCString("LockEdit", "Y");
    Mark({0});
    EXPECT_TRUE(view->ObeyCommand(uint32_t(View::kApplyLibraryColor) << 16, &record));
    EXPECT_EQ(Hues(*coloration), "RR");
    EXPECT_EQ(UndoSteps(coloration), 0u);
    // Nothing shown: not handled, the next commander may take it.
    view->ListenToMessage(View::kColorationChanged, nullptr);
    // Handled and refused differ here: a locked coloration answers true because the command was
    // meant for it, while a view with no coloration answers false.
    EXPECT_FALSE(view->ObeyCommand(uint32_t(View::kApplyLibraryColor) << 16, &record));
}

TEST_F(LibraryColor, AColourRecordOfAnotherSizeIsNotRead)
{
    NColoration* coloration = Show(2);
    Mark({0, 1});
    // Two sizes below the 16 bytes of four floats and one above, so the size has to match exactly
    // and not merely be large enough.
    for (uint32_t size : {8u, 12u, 20u}) {
        SCOPED_TRACE(size);
        // Five floats, so that the largest record of 20 bytes still copies from inside the array.
        // Its values would turn the channels green if they were read.
        const float values[5] = {0, 1, 0, 0, 0};
        CDataContainer bad(&controller, "Color");
        ASSERT_EQ(bad.AddRecord(0x66524742u /* 'fRGB' */, 0, "", values, size), 0);
        EXPECT_TRUE(view->ObeyCommand(uint32_t(View::kApplyLibraryColor) << 16, &bad));
        EXPECT_EQ(Hues(*coloration), "RR");
    }
    // No record at all reads nothing and keeps no step.
    const size_t steps = UndoSteps(coloration);
    // A missing record is handled like a wrong one: the view answers true and leaves channels and
    // history alone.
    EXPECT_TRUE(view->ObeyCommand(uint32_t(View::kApplyLibraryColor) << 16, nullptr));
    EXPECT_EQ(Hues(*coloration), "RR");
    EXPECT_EQ(UndoSteps(coloration), steps);
}

TEST_F(LibraryColor, TheAdvanceBitMovesToTheNextChannelOrColoration)
{
    NColoration* coloration = Show(3);
    SeenCommands chain;
    struct Case
    {
        const char* what;
        int32_t marked;
        uint32_t modifiers;
        std::vector<int32_t> marks;
        // The command the chain should see, with no modifier bits; 0 stands for none.
        uint32_t sent;
    };
    // From row 0 the mark moves to 1 and the right arrow is passed on. From the last row the arrow
    // is still sent though the mark has nowhere to go. With Shift the mark stays and the down
    // arrow goes out instead.
    const Case cases[] = {
        {"Return: the next channel", 0, View::kAdvance, {1}, uint32_t(View::kRightArrow) << 16},
        {"Return at the last channel: the mark stays",
         2,
         View::kAdvance,
         {2},
         uint32_t(View::kRightArrow) << 16},
        {"Shift+Return: the next coloration (the list's down arrow)",
         1,
         View::kAdvance | View::kShift,
         {1},
         uint32_t(View::kDownArrow) << 16},
        {"a right-click's colour does not move", 1, 0, {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mark({c.marked});
        chain.seen.clear();
        EXPECT_TRUE(view->ObeyCommand(uint32_t(View::kApplyLibraryColor) << 16 | c.modifiers, &record));
        EXPECT_EQ(Marks(), c.marks);
        EXPECT_EQ(chain.seen, c.sent ? std::vector<uint32_t>{c.sent} : std::vector<uint32_t>{});
        // Looks at the row that was marked before the command. The colour has to land there and
        // not on the row the mark moved to, so applying comes before advancing.
        EXPECT_EQ(Hue(*coloration->GetItemAt(c.marked)), "G");
    }
    // With the setting off, the same advance bit sends no command and leaves the mark on row 0.
    view->SetAdvanceAfterApply(false);
    Mark({0});
    chain.seen.clear();
    view->ObeyCommand(uint32_t(View::kApplyLibraryColor) << 16 | View::kAdvance, &record);
    EXPECT_TRUE(chain.seen.empty());
    EXPECT_EQ(Marks(), std::vector<int32_t>{0});
}

// --- Drops -------------------------------------------------------------------------------

class ChannelDrops : public LibraryColor
{
protected:
    // A drag of row from the view, dropped on row target with the modifiers; whether the
    // view took it.
    bool Drag(int32_t row, int32_t target, int32_t modifiers, DragAndDropADMPane* source = nullptr)
    {
        CDataContainer data(&controller, kDragDataName);
        PaneRect frame{};
        // The record is filled from the cell under the point. The low half is the vertical
        // position and the high half the horizontal one, so row 2 is 41 with 8 in the high half.
        EXPECT_TRUE(view->PrepareDrag(frame, &data, int16_t(modifiers), RowPoint(row)));
        // The view sees the drag over the target before the drop, with the same data, modifiers
        // and point. Without a source given, the view is its own source, which makes this a drag
        // inside the view.
        view->DragEnter(source ? source : view.get(), &data, modifiers, RowPoint(target));
        const bool done = view->ReceiveDrop(source ? source : view.get(), &data, modifiers, RowPoint(target));
        // The drag's items are released after the drop has read them, and the answer is already
        // kept in done.
        DeleteDragItems(&data);
        return done;
    }
    NColoration* ThreeHues()
    {
        // Three different hues make the outcome readable: from "RGB" a swap of the ends gives
        // "BGR" and a replacement gives "BGB".
        NColoration* coloration = Show(3);
        coloration->GetItemAt(1)->SetGradient(NGradient(256, Rgb(0, 1, 0), false, nullptr));
        coloration->GetItemAt(2)->SetGradient(NGradient(256, Rgb(0, 0, 1), false, nullptr));
        // Marks left by an earlier case are cleared, so the drag works from the row under the
        // pointer with no selection in play.
        Mark({});
        return coloration;
    }
};

TEST_F(ChannelDrops, ACtrlDragInsideTheViewSwapsAndAPlainDragReplaces)
{
    struct Case
    {
        const char* what;
        int32_t modifiers;
        std::vector<int32_t> locked;
        bool taken;
        const char* hues;
    };
    // Row 2 is dragged onto row 0 throughout. A swap writes both channels, so a lock on either one
    // refuses it. A plain drop is refused when the target is locked.
    const Case cases[] = {
        {"Ctrl: swapped", View::kCtrl, {}, true, "BGR"},
        {"plain: the target replaced", 0, {}, true, "BGB"},
        {"Ctrl onto a locked channel", View::kCtrl, {0}, false, "RGB"},
        {"Ctrl from a locked channel", View::kCtrl, {2}, false, "RGB"},
        {"plain onto a locked channel", 0, {0}, false, "RGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColoration* coloration = ThreeHues();
        for (int32_t row : c.locked)
            coloration->GetItemAt(row)->SetCString("LockEdit", "Y");
        EXPECT_EQ(Drag(2, 0, c.modifiers), c.taken);
        EXPECT_EQ(Hues(*coloration), c.hues);
    }
    // A locked coloration takes no drop at all.
    NColoration* coloration = ThreeHues();
    coloration->SetCString("LockEdit", "Y");
    EXPECT_FALSE(Drag(2, 0, View::kCtrl));
    // The coloration's own lock refuses both kinds of drop although none of its channels is
    // locked.
    EXPECT_FALSE(Drag(2, 0, 0));
    EXPECT_EQ(Hues(*coloration), "RGB");
}

TEST_F(ChannelDrops, ForgedDragDataIsNeverReadAsAContainer)
{
    NColoration* coloration = ThreeHues();
    // A container of the right shape that no drag of this process made, and bytes that
    // name nothing at all.
    CDataContainer stranger(&controller, kDragDataName);
    const int32_t row = 2;
    stranger.AddRecord(kCellIndexType, 0, "", &row, sizeof row);
    // A drag item is carried as the address of a container in 64 bits. The first value points at a
    // real, living container and the second at none made here; both have to be refused without
    // being followed.
    const std::vector<uint64_t> forged = {uint64_t(reinterpret_cast<uintptr_t>(&stranger)),
                                          0x4141414141414141ull};
    for (uint64_t address : forged) {
        SCOPED_TRACE(address);
        CDataContainer data(&controller, kDragDataName);
        ASSERT_EQ(data.AddRecord(kDragItemType, 0, kDragDataName, &address, sizeof address), 0);
        PaneRect frame{};
        CDataContainer own(&controller, kDragDataName);
        // A real drag is prepared and brought over the target first, so the view is in the middle
        // of a drag it would accept. The refusal below then comes from the data at the drop and
        // not from a missing drag.
        ASSERT_TRUE(view->PrepareDrag(frame, &own, View::kCtrl, RowPoint(2)));
        view->DragEnter(view.get(), &own, View::kCtrl, RowPoint(0));
        EXPECT_FALSE(view->ReceiveDrop(view.get(), &data, View::kCtrl, RowPoint(0)));
        // Tried without Ctrl as well, because swapping and replacing must both refuse. Accepting
        // would give "BGR" or "BGB" instead of "RGB".
        EXPECT_FALSE(view->ReceiveDrop(view.get(), &data, 0, RowPoint(0)));
        // Only the real drag's items are released. The other container holds a bare number, with
        // nothing behind it that this test made for a drag.
        DeleteDragItems(&own);
        EXPECT_EQ(Hues(*coloration), "RGB");
    }
}

// --- Showing, the context click and the HSL dialog -----------------------------------------

TEST_F(ChannelView, ShowingAColorationAnnouncesItsProofing)
{
    struct Case
    {
        const char* what;
        const char* active;
        bool none;
        int32_t message;
    };
    const Case cases[] = {
        {"active", "Y", false, View::kProofingOn},
        {"inactive", "N", false, View::kProofingOff},
        {"none shown", "", true, View::kProofingOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColoration* coloration = Show(2);
        // Set after Show has already announced the coloration, so it has to be shown once more
        // below for the new value to count.
        coloration->GetProofing().SetCString("Active", c.active);
        heard.heard.clear();
        view->ListenToMessage(View::kColorationChanged, c.none ? nullptr : coloration);
        std::vector<std::pair<int32_t, void*>> told;
        // Other messages are left out but the order is kept: the redraw of all channels, sent with
        // null, has to come before the proofing message.
        for (const auto& entry : heard.heard)
            if (entry.first == View::kChannelChanged || entry.first == View::kProofingOn ||
                entry.first == View::kProofingOff)
                told.push_back(entry);
        EXPECT_EQ(told, (std::vector<std::pair<int32_t, void*>>{{View::kChannelChanged, nullptr},
                                                                {c.message, nullptr}}));
        EXPECT_EQ(view->Shown(), c.none ? nullptr : coloration);
    }
    // The coloration already shown is not shown again on 17116.
    NColoration* coloration = Show(2);
    heard.heard.clear();
    view->ListenToMessage(View::kCurrentColoration, coloration);
    // kColorationChanged above announces the same coloration again, whereas kCurrentColoration
    // with the one already shown has to stay silent.
    EXPECT_TRUE(heard.heard.empty());
}

TEST_F(ChannelView, ARightClickMarksTheRowAloneAndAsksTheLibraryForItsColour)
{
    NColoration* coloration = Show(3);
    Mark({0, 2});
    SeenCommands chain;
    ViewCellRecord record;
    record.cell = 1;
    heard.rows.clear();
    view->BroadcastCellContext(record);
    EXPECT_EQ(Marks(), std::vector<int32_t>{1});
    // Clearing the old marks is announced first, as -1, and then the row that was clicked.
    EXPECT_EQ(heard.rows, (std::vector<int32_t>{-1, 1}));
    // The view asks for the colour through the command chain and does not apply one itself; the
    // request carries no modifiers.
    EXPECT_EQ(chain.seen, std::vector<uint32_t>{uint32_t(View::kLibraryColorRequest) << 16});
    EXPECT_TRUE(heard.Has(View::kChannelChanged, coloration->GetItemAt(1)));
}

TEST_F(ChannelView, TheHueCommandRunsTheDialogOverTheMarkedChannels)
{
    NColoration* coloration = Show(4);
    Mark({1, 3});
    for (int32_t answer : {1, 2}) {
        SCOPED_TRACE(answer);
        std::vector<uint8_t> flags;
        // Stands in for running the dialog. It is set again in each pass because it captures that
        // pass's flags and answer by reference.
        view->SetHSLRunner([&](View&, ColorationHSLDialog& dialog) {
            EXPECT_EQ(dialog.coloration, coloration);
            // The flags are indexed by channel, so marks on rows 1 and 3 read as 0, 1, 0, 1. Only
            // the first four are copied, one for each channel shown.
            flags.assign(dialog.channelFlags.begin(), dialog.channelFlags.begin() + 4);
            return answer;
        });
        const size_t before = UndoSteps(coloration);
        // Sent first with a number that is not the hue command. The runner must not be called,
        // which the empty flags show.
        int32_t other = 7;
        view->ListenToMessage(View::kColorationCommand, &other);
        EXPECT_TRUE(flags.empty()) << "only index 8";
        int32_t hue = View::kHueCommand;
        view->ListenToMessage(View::kColorationCommand, &hue);
        EXPECT_EQ(flags, (std::vector<uint8_t>{0, 1, 0, 1}));
        // Both passes use one coloration, so the step is counted against the state before. Answer
        // 1 keeps it and answer 2 leaves the count as it was.
        EXPECT_EQ(UndoSteps(coloration), before + (answer == 1 ? 1 : 0));
    }
}

} // namespace
