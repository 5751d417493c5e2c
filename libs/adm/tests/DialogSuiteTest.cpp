// The dialog suite on real dialogs loaded from XRC: creation, items, modal
// runs, timers, and the routing of toolkit events into notifiers and
// trackers. Events are sent to the real controls; modal runs are ended by
// calls queued on the dialog, never by real input.
#include "libs/adm/tests/ADMTestSupport.h"

#include "libs/adm/ADMActiveWindow.h"
#include "libs/adm/jovADMDialogSuite5.h"
#include "libs/adm/jovADMDropDownEntry.h"
#include "libs/adm/jovADMItemSuite.h"
#include "libs/adm/jovADMListDropDown.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovComboCtrl.h"
#include "libs/adm/jovCustomCtrl.h"

#include <functional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace {

// The names of the numbered items double as their ADM identifiers: the object named "5" is the one
// that GetItem(dialog, 5) must return. The first dialog is itself named by a number, so it can be
// loaded both by the string "1234" and by the integer 1234. Tests rely on the identifiers and on
// the order of the buttons, so change them together.
const char kResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="1234">
    <title>Numbered</title>
    <object class="wxButton" name="1"><label>One</label><pos>10,10</pos></object>
    <object class="wxButton" name="2"><label>Two</label><pos>10,40</pos></object>
    <object class="wxButton" name="3"><label>Three</label><pos>10,70</pos></object>
  </object>
  <object class="wxDialog" name="jovDialogRoad">
    <title>Road</title>
    <size>320,260</size>
    <object class="wxButton" name="5"><label>OK</label><pos>10,10</pos></object>
    <object class="wxButton" name="7"><label>Seven</label><pos>10,40</pos></object>
    <object class="wxButton" name="9"><label>Nine</label><pos>10,70</pos></object>
    <object class="wxTextCtrl" name="11"><pos>120,10</pos></object>
    <object class="wxTextCtrl" name="12"><pos>120,40</pos><size>100,50</size><style>wxTE_MULTILINE</style></object>
    <object class="wxTextCtrl" name="13"><pos>120,100</pos><style>wxTE_PROCESS_ENTER</style></object>
    <object class="wxSlider" name="14"><pos>10,130</pos><min>0</min><max>100</max></object>
    <object class="wxChoice" name="15"><pos>10,170</pos></object>
    <object class="jovCustomCtrl" name="16"><pos>200,200</pos><size>20,20</size></object>
  </object>
</resource>
)";

// One call of a notify proc, copied out of the notifier while the call lasts. The field who tells
// which of the two procs was called, since both write to the same list and their relative order is
// checked.
struct Note
{
    std::string who;
    wxControl* item;
    wxDialog* dialog;
    std::string type;
};

// One call of a track proc. Modifiers are kept apart from the key so that a test can check that a
// modifier was taken out as well as that one was set.
struct Track
{
    std::string who;
    int32_t action;
    uint32_t modifiers;
    uint16_t key;
    uint16_t character;
};

// The suite takes procs as plain function pointers, which cannot carry a test's state, so the
// procs below record into these globals. SetUp resets them before each test.
std::vector<Note> g_notes;
std::vector<Track> g_tracks;
// What ItemTrack answers. With 1 the dialog's track proc is not called for that key; with 0 the
// dialog's proc gets it next.
int g_itemTrackResult = 0;
// The body of the init proc for the next dialog. RunOnInit calls it if it is set, which lets a
// test use a capturing lambda where the suite wants a plain function.
std::function<void(wxDialog*)> g_onInit;
int g_destroyed = 0;

void DialogNotify(wxDialog* dialog, jovADMNotifier* n)
{
    g_notes.push_back({"dialog", n->item, dialog, n->type});
}
void ItemNotify(wxControl* item, jovADMNotifier* n)
{
    g_notes.push_back({"item", item, n->dialog, n->type});
}
// Answers 0 for every tracker, so a key that reaches only this proc, such as Control+A in a
// single-line text, is still reported as not consumed.
int DialogTrack(wxDialog*, jovADMTracker* t)
{
    g_tracks.push_back({"dialog", t->action, t->modifiers, t->virtualKey, t->character});
    return 0;
}
int ItemTrack(wxControl*, jovADMTracker* t)
{
    g_tracks.push_back({"item", t->action, t->modifiers, t->virtualKey, t->character});
    return g_itemTrackResult;
}
int RunOnInit(wxDialog* dialog)
{
    if (g_onInit)
        g_onInit(dialog);
    return 0;
}
void CountDestroy(wxDialog*)
{
    ++g_destroyed;
}

// Ends a modal run that a test failed to end, so that no run waits forever.
class GuardTimer : public wxTimer
{
public:
    // Starts a one-shot wait of 20000 ms. Arming again restarts the wait and moves the guard to
    // the new dialog, so one guard watches one run at a time.
    void Arm(wxDialog* dialog)
    {
        m_dialog = dialog;
        StartOnce(20000);
    }
    // EndModal is only valid on a dialog that is running modally, hence the check. No test expects
    // -999, so a run ended here shows up as a wrong result instead of a hang. The pointer is not
    // cleared after a run; stopping the timer is what keeps it from being used once the dialog is
    // gone.
    void Notify() override
    {
        if (m_dialog && m_dialog->IsModal())
            m_dialog->EndModal(-999);
    }

private:
    wxDialog* m_dialog = nullptr;
};

// Keeps log messages in a list in place of showing them, so that an expected loading error can be
// searched for. Tests match with Contains because wxLog can put a time stamp ahead of the text.
class CaptureLog : public wxLog
{
public:
    std::vector<wxString> messages;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { messages.push_back(text); }
};

// Searches the dialog's children by name. The result is null when there is no such window or when
// it is not a wxPanel.
wxPanel* HiddenPanelOf(wxDialog* dialog)
{
    return dynamic_cast<wxPanel*>(dialog->FindWindow("jovADM_hidden_panel"));
}

// A key as the toolkit hands it to the dialog's character hook: sent to the
// control that has the focus and passed up to the dialog. True when consumed.
bool SendKey(wxWindow* target, int key, bool control = false, bool shift = false, uint32_t keyval = 0)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    // The raw code follows the key code unless the caller gives another. The '+' case passes '='
    // as the key and '+' as the raw code, which is how the two can differ for one key press.
    event.m_rawCode = keyval ? keyval : static_cast<uint32_t>(key);
    event.SetControlDown(control);
    event.SetShiftDown(shift);
    event.SetEventObject(target);
    event.SetId(target->GetId());
    // Lets the event climb from the control through its parents, so that a handler bound on the
    // dialog sees it even though it was sent to the control.
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    return target->GetEventHandler()->ProcessEvent(event);
}

// Delivers the event straight to the control's handler, from where a command event climbs to the
// dialog by itself. The selection becomes the event's integer: an entry index for a choice, a
// position for a slider.
void SendCommand(wxWindow* control, wxEventType type, int selection = 0)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(selection);
    control->GetEventHandler()->ProcessEvent(event);
}

void SendScroll(wxWindow* control, wxEventType type, int position)
{
    wxScrollEvent event(type, control->GetId(), position);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

// The event goes to the dialog and names no control, so the step starts from whatever has the
// focus. Callers set the focus first.
void Navigate(wxDialog* dialog, bool forward)
{
    wxNavigationKeyEvent event;
    event.SetDirection(forward);
    event.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(event);
}

// The notes of one type; modal runs also raise show, activate and size notes.
std::vector<Note> NotesOf(const char* type)
{
    std::vector<Note> found;
    for (const Note& note : g_notes)
        if (note.type == type)
            found.push_back(note);
    return found;
}

// Gives the types in the order they came. Comparing the whole list also catches a notifier that
// should not have been raised, which NotesOf would hide.
std::vector<std::string> NoteTypes()
{
    std::vector<std::string> types;
    for (const Note& note : g_notes)
        types.push_back(note.type);
    return types;
}

// Owns the two suites, the log target and the guard for one test. Modeless dialogs go into m_open
// and are destroyed by TearDown; modal ones never do, since their run destroys them. A test that
// calls Destroy itself must keep its dialog out of m_open, or it would be destroyed twice.
class DialogSuiteTest : public admtest::AssertionFixture
{
protected:
    void SetUp() override
    {
        AssertionFixture::SetUp();
        ASSERT_TRUE(admtest::LoadResourceText("jovDialogSuiteTest", kResources));
        // The target is swapped only after the resources are loaded, so trouble in loading them
        // goes to the usual log. The old target has to be put back because m_log dies with the
        // fixture.
        m_previousLog = wxLog::SetActiveTarget(&m_log);
        g_notes.clear();
        g_tracks.clear();
        g_itemTrackResult = 0;
        g_destroyed = 0;
        g_onInit = nullptr;
        // Each suite needs the other: m_items got the dialog suite in its constructor, and this
        // call closes the circle.
        m_suite.SetItemSuite(&m_items);
    }

    void TearDown() override
    {
        // The guard goes first, because the event processing below could otherwise fire it on a
        // dialog that has just been destroyed.
        m_guard.Stop();
        for (wxDialog* dialog : m_open)
            m_suite.Destroy(dialog);
        // Runs calls still queued and lets the toolkit delete windows waiting for idle time, while
        // the suites and the log target they may use still exist.
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxLog::SetActiveTarget(m_previousLog);
        // A test may leave a function here that captured its local variables by reference. Those
        // are gone by now, so it must not be called again.
        g_onInit = nullptr;
        AssertionFixture::TearDown();
    }

    // A modeless dialog of the road resource with the dialog procs set.
    wxDialog* OpenRoad()
    {
        // Both init proc and destroy proc are null, so g_destroyed does not count these dialogs.
        // The result is null if the resource cannot be loaded; callers check it before use.
        wxDialog* dialog = m_suite.Create(Plugin(), "jovDialogRoad", 0, 0, nullptr, nullptr, nullptr, 0);
        if (dialog) {
            m_open.push_back(dialog);
            m_suite.SetNotifyProc(dialog, DialogNotify);
            m_suite.SetTrackProc(dialog, DialogTrack);
        }
        return dialog;
    }

    // Runs the road resource modally; init runs in the init proc, with the
    // guard armed.
    int32_t RunModal(std::function<void(wxDialog*)> init, const char* name = "jovDialogRoad",
                     wxDialog* parent = nullptr)
    {
        // The guard is armed before the test's own init code, so even a run whose init queues no
        // ending is bounded. The function is held by copy and stays valid for the whole run.
        g_onInit = [this, init](wxDialog* dialog) {
            m_guard.Arm(dialog);
            init(dialog);
        };
        // CountDestroy is passed for each run, so g_destroyed counts finished runs. A null parent
        // leaves the choice of parent to the suite.
        const int32_t result =
            m_suite.Modal(Plugin(), name, 0, 0, RunOnInit, CountDestroy, nullptr, 0, parent);
        m_guard.Stop();
        g_onInit = nullptr;
        return result;
    }

    // No SPPlugin lives at this address. The pointer may be stored and handed back, as
    // GetPluginRef does, but not read through.
    static SPPlugin* Plugin() { return reinterpret_cast<SPPlugin*>(0x5150); }

    jovADMDialogSuite5 m_suite;
    // Must stay below m_suite, as members are built in order of declaration and this one takes the
    // address of the other.
    jovADMItemSuite m_items{&m_suite};
    CaptureLog m_log;
    wxLog* m_previousLog = nullptr;
    GuardTimer m_guard;
    std::vector<wxDialog*> m_open;
};

TEST_F(DialogSuiteTest, CreateWithoutNameLoadsTheNumberedResource)
{
    // Starts as true so that the check fails as well when the init proc is never called.
    bool bindingsDuringInit = true;
    g_onInit = [&](wxDialog* dialog) {
        // Nothing the init proc does raises a notifier.
        m_suite.SetNotifyProc(dialog, DialogNotify);
        SendCommand(m_suite.GetItem(dialog, 1), wxEVT_BUTTON);
        bindingsDuringInit = !g_notes.empty();
    };
    int userData = 0;
    // With a null name the number selects the resource, so 1234 becomes the name "1234", which
    // GetDialogName returns below.
    wxDialog* dialog = m_suite.Create(Plugin(), nullptr, 1234, 0, RunOnInit, CountDestroy, &userData, 0);
    ASSERT_NE(dialog, nullptr);
    m_open.push_back(dialog);
    EXPECT_FALSE(bindingsDuringInit);
    EXPECT_STREQ(m_suite.GetDialogName(dialog), "1234");
    EXPECT_EQ(m_suite.GetPluginRef(dialog), Plugin());
    EXPECT_EQ(m_suite.GetUserData(dialog), &userData);
    EXPECT_EQ(m_suite.GetDestroyProc(dialog), &CountDestroy);

    // The panel serves as a place to park the focus. It has no size and no border, so it must
    // exist without being seen.
    wxPanel* panel = HiddenPanelOf(dialog);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(panel->GetSize(), wxSize(0, 0));
    EXPECT_TRUE(panel->HasFlag(wxBORDER_NONE));

    // Bound now: the same press notifies.
    SendCommand(m_suite.GetItem(dialog, 1), wxEVT_BUTTON);
    EXPECT_EQ(g_notes.size(), 1u);
}

TEST_F(DialogSuiteTest, ItemsAreFoundByIdentifier)
{
    wxDialog* dialog = m_suite.Create(nullptr, "1234", 0, 0, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    m_open.push_back(dialog);
    wxControl* two = m_suite.GetItem(dialog, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetName(), "2");
    EXPECT_EQ(two->GetLabel(), "Two");
    // Item 7 exists only in the other resource; an identifier the dialog lacks gives null.
    EXPECT_EQ(m_suite.GetItem(dialog, 7), nullptr);
    // Neighbours follow the order of the resource: 2 comes after 1, and nothing comes before 1.
    EXPECT_EQ(m_suite.GetNextItem(dialog, m_suite.GetItem(dialog, 1)), two);
    EXPECT_EQ(m_suite.GetPreviousItem(dialog, m_suite.GetItem(dialog, 1)), nullptr);
    // The hidden panel after the last control is no item.
    EXPECT_EQ(m_suite.GetNextItem(dialog, m_suite.GetItem(dialog, 3)), nullptr);
}

TEST_F(DialogSuiteTest, UnknownResourceFailsCleanly)
{
    EXPECT_EQ(m_suite.Create(Plugin(), "no such dialog", 0, 0, RunOnInit, nullptr, nullptr, 0), nullptr);
    bool logged = false;
    for (const wxString& message : m_log.messages)
        logged = logged || message.Contains("Error loading dialog");
    EXPECT_TRUE(logged);

    wxDialog* parent = OpenRoad();
    ASSERT_NE(parent, nullptr);
    bool initRan = false;
    g_onInit = [&](wxDialog*) { initRan = true; };
    // A failed load returns 0 from Modal without calling the init proc, and the given parent must
    // not be left disabled.
    EXPECT_EQ(m_suite.Modal(Plugin(), "no such dialog", 0, 0, RunOnInit, nullptr, nullptr, 0, parent), 0);
    EXPECT_FALSE(initRan);
    EXPECT_TRUE(parent->IsThisEnabled());
    // The stack is untouched: a nested run still parents to nobody else.
    wxWindow* innerParent = nullptr;
    // This run names no parent, so the suite picks one. If the failed call had left its parent on
    // the stack, that dialog would turn up here.
    RunModal([&](wxDialog* dialog) {
        innerParent = dialog->GetParent();
        dialog->CallAfter([dialog] { dialog->EndModal(1); });
    });
    EXPECT_NE(innerParent, parent);
    m_log.messages.clear();
}

TEST_F(DialogSuiteTest, ModalMapsCancelToTheEscapeIdentifier)
{
    struct Case
    {
        const char* what;
        bool set;
        int32_t escape;
        int32_t expected;
    };
    // Ending with wxID_CANCEL gives the escape identifier if one is set: 2 gives 2. An identifier
    // of 0 means no escape item, so the raw wxID_CANCEL comes through. A dialog never given one
    // still holds the toolkit's initial wxID_ANY, and that is returned.
    const Case cases[] = {
        {"escape 2", true, 2, 2},
        {"escape 0 is none", true, 0, wxID_CANCEL},
        {"never set", false, 0, wxID_ANY},
    };
    for (const Case& c : cases) {
        const int32_t result = RunModal([&](wxDialog* dialog) {
            if (c.set)
                m_suite.SetCancelItemID(dialog, c.escape);
            // The call is queued so that it runs from the modal loop, when there is a run to end.
            // The dialog is captured by value because the init proc's parameter is gone by then.
            dialog->CallAfter([dialog] { dialog->EndModal(wxID_CANCEL); });
        });
        EXPECT_EQ(result, c.expected) << c.what;
    }
    // Three cases make three runs, and each must call the destroy proc once.
    EXPECT_EQ(g_destroyed, 3);
}

TEST_F(DialogSuiteTest, NestedModalRunsStackAndDisableTheParent)
{
    wxDialog* outer = nullptr;
    wxWindow* innerParent = nullptr;
    // These start as the opposite of what is expected, so a step that never runs fails the test.
    bool outerEnabledDuringInner = true;
    bool outerEnabledAfter = false;
    int32_t innerResult = 0;
    const int32_t outerResult = RunModal([&](wxDialog* dialog) {
        outer = dialog;
        // The locals of the test outlive the run and can be captured by reference; the parameter
        // named dialog does not outlive the init proc and is captured by value.
        dialog->CallAfter([&, dialog] {
            // Replacing g_onInit is possible here because the outer init function has already
            // returned. Doing it inside that function would destroy the lambda while it runs.
            g_onInit = [&](wxDialog* inner) {
                innerParent = inner->GetParent();
                inner->CallAfter([&, inner] {
                    outerEnabledDuringInner = outer->IsThisEnabled();
                    inner->EndModal(7);
                });
            };
            // Modal is called directly, not through RunModal, which would move the guard to the
            // inner dialog and then stop it while the outer run goes on. With no parent given, the
            // suite is expected to choose the running outer dialog. The results 7 and 8 differ to
            // show that each run returns its own.
            innerResult = m_suite.Modal(Plugin(), "1234", 0, 0, RunOnInit, nullptr, nullptr, 0);
            outerEnabledAfter = outer->IsThisEnabled();
            dialog->EndModal(8);
        });
    });
    EXPECT_EQ(outerResult, 8);
    EXPECT_EQ(innerResult, 7);
    EXPECT_EQ(innerParent, outer);
    EXPECT_FALSE(outerEnabledDuringInner);
    EXPECT_TRUE(outerEnabledAfter);
}

TEST_F(DialogSuiteTest, DefaultAndCancelIdentifiers)
{
    wxDialog* dialog = OpenRoad();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(m_suite.GetCancelItemID(dialog), -1); // the toolkit's initial value
    // The suite writes "no item" as 0 while the toolkit uses wxID_NONE, so the value is translated
    // both ways: 0 is stored as wxID_NONE and read back as 0. The cancel identifier below follows
    // the same rule.
    m_suite.SetDefaultItemID(dialog, 0);
    EXPECT_EQ(m_suite.GetDefaultItemID(dialog), 0);
    EXPECT_EQ(dialog->GetAffirmativeId(), wxID_NONE);
    m_suite.SetDefaultItemID(dialog, 5);
    EXPECT_EQ(m_suite.GetDefaultItemID(dialog), 5);
    // Setting the identifier also makes the button the toolkit's default item; storing the number
    // alone would not pass.
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), m_suite.GetItem(dialog, 5));
    m_suite.SetCancelItemID(dialog, 0);
    EXPECT_EQ(m_suite.GetCancelItemID(dialog), 0);
    EXPECT_EQ(dialog->GetEscapeId(), wxID_NONE);
    m_suite.SetCancelItemID(dialog, 9);
    EXPECT_EQ(m_suite.GetCancelItemID(dialog), 9);
}

TEST_F(DialogSuiteTest, DefaultButtonNotifiesAndKeepsTheDialogOpen)
{
    bool stillModal = false;
    wxWindow* focusAfter = nullptr;
    wxPanel* panel = nullptr;
    wxControl* button = nullptr;
    const int32_t result = RunModal([&](wxDialog* dialog) {
        m_suite.SetNotifyProc(dialog, DialogNotify);
        m_suite.SetDefaultItemID(dialog, 5);
        button = m_suite.GetItem(dialog, 5);
        panel = HiddenPanelOf(dialog);
        dialog->CallAfter([&, dialog] {
            // The press is handled before SendCommand returns, so the next two lines see its
            // effect: the run goes on and the focus has moved to the hidden panel.
            SendCommand(button, wxEVT_BUTTON);
            stillModal = dialog->IsModal();
            focusAfter = wxWindow::FindFocus();
            m_suite.EndModal(dialog, 42, 1);
        });
    });
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(stillModal);
    EXPECT_EQ(focusAfter, panel);
    // Filtered by type because a modal run raises other notes too, for instance when the dialog is
    // shown.
    const auto pressed = NotesOf(kADMUserChangedNotifier);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].item, button);

    // With no notify proc the toolkit's own default-button handling ends it.
    g_notes.clear();
    const int32_t plain = RunModal([&](wxDialog* dialog) {
        m_suite.SetDefaultItemID(dialog, 5);
        dialog->CallAfter([&, dialog] { SendCommand(m_suite.GetItem(dialog, 5), wxEVT_BUTTON); });
    });
    EXPECT_EQ(plain, 5);
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(DialogSuiteTest, SliderTrackingThenOneUserChange)
{
    wxDialog* dialog = OpenRoad();
    ASSERT_NE(dialog, nullptr);
    wxControl* slider = m_suite.GetItem(dialog, 14);
    m_items.SetNotifyProc(slider, ItemNotify);
    // Imitates one drag of the thumb. The two tracking events give an intermediate change each;
    // the slider command and the release together give a single user change.
    SendScroll(slider, wxEVT_SCROLL_THUMBTRACK, 10);
    SendScroll(slider, wxEVT_SCROLL_THUMBTRACK, 20);
    SendCommand(slider, wxEVT_SLIDER, 20);
    SendScroll(slider, wxEVT_SCROLL_THUMBRELEASE, 20);
    // Both procs hear each change, the dialog's first, with the same notifier.
    ASSERT_EQ(g_notes.size(), 6u);
    const char* expected[] = {kADMIntermediateChangedNotifier, kADMIntermediateChangedNotifier,
                              kADMUserChangedNotifier};
    // Notes come in pairs, so change i is at 2*i for the dialog and 2*i+1 for the item. For i = 2
    // these are notes 4 and 5, the user change.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g_notes[2 * i].who, "dialog");
        EXPECT_EQ(g_notes[2 * i + 1].who, "item");
        EXPECT_EQ(g_notes[2 * i].type, expected[i]);
        EXPECT_EQ(g_notes[2 * i + 1].type, expected[i]);
        EXPECT_EQ(g_notes[2 * i].item, slider);
    }
}

TEST_F(DialogSuiteTest, TypingIsIntermediateAndLeavingCommits)
{
    wxDialog* dialog = OpenRoad();
    ASSERT_NE(dialog, nullptr);
    auto* text = dynamic_cast<wxTextCtrl*>(m_suite.GetItem(dialog, 11));
    ASSERT_NE(text, nullptr);
    // How many text events one append raises is up to the toolkit, so the test asks for at least
    // one note and checks each of them.
    text->AppendText("ab");
    ASSERT_FALSE(g_notes.empty());
    for (const Note& note : g_notes) {
        EXPECT_EQ(note.type, kADMIntermediateChangedNotifier);
        EXPECT_EQ(note.item, text);
    }
    g_notes.clear();
    // Sets the modified flag by hand, as text put in by code need not count as the user's edit.
    // The commit clears the flag, which the last check confirms.
    text->MarkDirty();
    wxFocusEvent lost(wxEVT_KILL_FOCUS, text->GetId());
    lost.SetEventObject(text);
    text->GetEventHandler()->ProcessEvent(lost);
    ASSERT_EQ(g_notes.size(), 1u);
    EXPECT_EQ(g_notes[0].type, kADMUserChangedNotifier);
    EXPECT_EQ(g_notes[0].item, text);
    EXPECT_FALSE(text->IsModified());
}

TEST_F(DialogSuiteTest, SeparatorsAndDisabledItemsRaiseNothing)
{
    wxDialog* dialog = OpenRoad();
    ASSERT_NE(dialog, nullptr);
    auto* choice = dynamic_cast<wxChoice*>(m_suite.GetItem(dialog, 15));
    ASSERT_NE(choice, nullptr);
    auto* list = new jovADMListDropDown<wxChoice>(choice);
    // The control owns its client object and deletes it, so the list needs no delete here.
    choice->SetClientObject(list);
    list->InsertEntry(0)->SetText("first");
    list->InsertEntry(1)->MakeSeparator(1);
    list->InsertEntry(2)->SetText("third");
    // Index 1 is the separator and must stay silent; index 2 is a real entry and gives exactly one
    // user change.
    SendCommand(choice, wxEVT_CHOICE, 1);
    EXPECT_TRUE(g_notes.empty());
    SendCommand(choice, wxEVT_CHOICE, 2);
    EXPECT_EQ(NoteTypes(), std::vector<std::string>{kADMUserChangedNotifier});

    g_notes.clear();
    wxControl* seven = m_suite.GetItem(dialog, 7);
    seven->Enable(false);
    // The event goes straight to the handler, past the toolkit's own blocking of input to disabled
    // controls, so the silence has to come from the suite.
    SendCommand(seven, wxEVT_BUTTON);
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(DialogSuiteTest, TabFollowsTheStoredOrder)
{
    wxDialog* dialog = OpenRoad();
    ASSERT_NE(dialog, nullptr);
    const int32_t order[] = {5, 7, 9};
    m_suite.SetTabOrder(dialog, order, 3);
    EXPECT_EQ(m_suite.GetTabOrder(dialog), (std::vector<int32_t>{5, 7, 9}));
    m_suite.GetItem(dialog, 7)->Enable(false);

    m_suite.GetItem(dialog, 5)->SetFocus();
    // Forward from 5 the disabled 7 is passed over and the focus lands on 9. Back from 9 the
    // neighbour is the disabled 7, and the focus is expected to stay on 9. Forward from 9, the end
    // of the order, wraps to 5.
    Navigate(dialog, true);
    EXPECT_EQ(wxWindow::FindFocus(), m_suite.GetItem(dialog, 9));
    Navigate(dialog, false);
    EXPECT_EQ(wxWindow::FindFocus(), m_suite.GetItem(dialog, 9));
    Navigate(dialog, true);
    EXPECT_EQ(wxWindow::FindFocus(), m_suite.GetItem(dialog, 5));

    // A null array with a count of 0 removes the stored order.
    m_suite.SetTabOrder(dialog, nullptr, 0);
    EXPECT_TRUE(m_suite.GetTabOrder(dialog).empty());
}

TEST_F(DialogSuiteTest, KeysReachTrackersAsTheRulesSay)
{
    wxDialog* dialog = OpenRoad();
    ASSERT_NE(dialog, nullptr);
    wxControl* seven = m_suite.GetItem(dialog, 7);
    auto* single = dynamic_cast<wxTextCtrl*>(m_suite.GetItem(dialog, 11));
    auto* multi = dynamic_cast<wxTextCtrl*>(m_suite.GetItem(dialog, 12));

    // An item track proc answering 1 keeps the key from the dialog's proc.
    m_items.SetTrackProc(seven, ItemTrack);
    g_itemTrackResult = 1;
    EXPECT_TRUE(SendKey(seven, 'A'));
    ASSERT_EQ(g_tracks.size(), 1u);
    EXPECT_EQ(g_tracks[0].who, "item");
    EXPECT_EQ(g_tracks[0].action, -15);
    EXPECT_EQ(g_tracks[0].key, 65);
    EXPECT_EQ(g_tracks[0].character, 65);

    // Typing in a single-line text belongs to the text.
    g_tracks.clear();
    // False means the key was not consumed, which the text needs in order to insert the character
    // itself.
    EXPECT_FALSE(SendKey(single, 'A'));
    EXPECT_TRUE(g_tracks.empty());
    // With Control it reaches the dialog's track proc.
    EXPECT_FALSE(SendKey(single, 'A', true));
    ASSERT_EQ(g_tracks.size(), 1u);
    EXPECT_EQ(g_tracks[0].who, "dialog");
    EXPECT_NE(g_tracks[0].modifiers & kADMControlKeyModifier, 0u);

    // Return in a multi-line text inserts a line break.
    g_tracks.clear();
    multi->ChangeValue("x");
    EXPECT_TRUE(SendKey(multi, WXK_RETURN));
    EXPECT_EQ(multi->GetValue(), "x\n");
    EXPECT_TRUE(g_tracks.empty());

    // Escape in a text of a dialog without an escape item is consumed, still
    // tracked, and the focus moves to the hidden panel afterwards.
    m_suite.SetCancelItemID(dialog, 0);
    single->SetFocus();
    // The key is consumed at once but the focus change is only queued: it is still on the text
    // right after the key and moves when the pending events are processed.
    EXPECT_TRUE(SendKey(single, WXK_ESCAPE));
    ASSERT_EQ(g_tracks.size(), 1u);
    EXPECT_EQ(g_tracks[0].key, 27);
    EXPECT_EQ(wxWindow::FindFocus(), single);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(wxWindow::FindFocus(), HiddenPanelOf(dialog));

    // A key outside the table makes no tracker and is passed on.
    g_tracks.clear();
    EXPECT_FALSE(SendKey(seven, WXK_F1));
    EXPECT_TRUE(g_tracks.empty());

    // '+' typed with Shift on the '=' key: 237 without Shift.
    g_itemTrackResult = 0;
    EXPECT_TRUE(SendKey(seven, '=', false, true, '+'));
    ASSERT_EQ(g_tracks.size(), 2u);
    // Key 237 already stands for the shifted character, so the Shift modifier is taken out of the
    // tracker.
    EXPECT_EQ(g_tracks[0].key, 237);
    EXPECT_EQ(g_tracks[0].modifiers & kADMShiftKeyModifier, 0u);
    EXPECT_EQ(g_tracks[1].who, "dialog");
    EXPECT_EQ(g_tracks[1].key, 237);
}

TEST_F(DialogSuiteTest, CreateItemMakesEveryType)
{
    wxDialog* dialog = OpenRoad();
    ASSERT_NE(dialog, nullptr);
    struct Case
    {
        const char* type;
        std::function<bool(wxControl*)> is;
    };
    // The order matters: identifiers are given from 100 upwards in table order, so the text edit
    // becomes 103 and the slider 106, which are looked up by number below. The picture push button
    // is made as a wxStaticText.
    const Case cases[] = {
        {"ADM User Type", [](wxControl* c) { return dynamic_cast<jovCustomCtrl*>(c) != nullptr; }},
        {"ADM Text Static Type", [](wxControl* c) { return dynamic_cast<wxStaticText*>(c) != nullptr; }},
        {"ADM Picture Push Button Type",
         [](wxControl* c) { return dynamic_cast<wxStaticText*>(c) != nullptr; }},
        {"ADM Text Edit Type", [](wxControl* c) { return dynamic_cast<wxTextCtrl*>(c) != nullptr; }},
        {"ADM Text Check Box Type", [](wxControl* c) { return dynamic_cast<wxCheckBox*>(c) != nullptr; }},
        {"ADM Scrollbar Type", [](wxControl* c) { return dynamic_cast<wxScrollBar*>(c) != nullptr; }},
        {"ADM Slider Type", [](wxControl* c) { return dynamic_cast<wxSlider*>(c) != nullptr; }},
        {"ADM Popup Menu Type", [](wxControl* c) { return dynamic_cast<jovComboCtrl*>(c) != nullptr; }},
    };
    int32_t id = 100;
    const _t_ADMRect bounds{10, 20, 110, 45};
    int userData = 0;
    for (const Case& c : cases) {
        wxControl* item = m_suite.CreateItem(dialog, id, c.type, &bounds, nullptr, &userData, 0);
        ASSERT_NE(item, nullptr) << c.type;
        EXPECT_TRUE(c.is(item)) << c.type;
        EXPECT_EQ(item->GetId(), id) << c.type;
        EXPECT_EQ(item->GetName(), wxString::Format("%d", id)) << c.type;
        EXPECT_EQ(item->GetClientData(), &userData) << c.type;
        EXPECT_EQ(m_suite.GetItem(dialog, id), item) << c.type;
        ++id;
    }
    auto* slider = dynamic_cast<wxSlider*>(m_suite.GetItem(dialog, 106));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetMin(), 0);
    EXPECT_EQ(slider->GetMax(), 100);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_TRUE(slider->HasFlag(wxSL_HORIZONTAL));

    // A new text item commits on focus loss like a loaded one.
    auto* text = dynamic_cast<wxTextCtrl*>(m_suite.GetItem(dialog, 103));
    text->MarkDirty();
    wxFocusEvent lost(wxEVT_KILL_FOCUS, text->GetId());
    lost.SetEventObject(text);
    text->GetEventHandler()->ProcessEvent(lost);
    // The notes have not been cleared since the dialog was opened, so this also shows that
    // creating the items raised no notifier.
    EXPECT_EQ(NoteTypes(), std::vector<std::string>{kADMUserChangedNotifier});

    // The name lacks the final word "Type". Names have to match in full: this one gives null and
    // exactly one assertion report.
    EXPECT_EQ(m_suite.CreateItem(dialog, 200, "ADM Text Check Box", &bounds, nullptr, nullptr, 0), nullptr);
    const auto reports = TakeAssertions();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].Contains("Unknown item type"));
}

int g_ticks = 0;
std::vector<int32_t> g_aborts;
// AbortEnds is a plain function and reaches the suite through this pointer, so a test sets it
// before creating a timer.
jovADMDialogSuite5* g_timerSuite = nullptr;

// Answers 1 to go on and 0 to stop: ticks 1 and 2 give 1, tick 3 gives 0.
int TickThrice(wxDialog*, wxTimer*)
{
    return ++g_ticks < 3 ? 1 : 0;
}
void AbortEnds(wxDialog* dialog, wxTimer*, ADMAction action)
{
    g_aborts.push_back(action);
    g_timerSuite->EndModal(dialog, 77, 1);
}

TEST_F(DialogSuiteTest, DialogTimerStopsWhenItsProcAnswersZero)
{
    g_ticks = 0;
    g_aborts.clear();
    g_timerSuite = &m_suite;
    // Nothing else is queued to end this run. It ends because the third tick answers 0, the timer
    // is then aborted, and the abort proc calls EndModal with 77.
    const int32_t result = RunModal([&](wxDialog* dialog) {
        EXPECT_NE(m_suite.CreateTimer(dialog, 0, 0, TickThrice, AbortEnds, 0), nullptr);
    });
    EXPECT_EQ(result, 77);
    EXPECT_EQ(g_ticks, 3);
    EXPECT_EQ(g_aborts, std::vector<int32_t>{0x7FFFFFFF});

    // AbortTimer calls the abort proc once the same way.
    g_aborts.clear();
    const int32_t aborted = RunModal([&](wxDialog* dialog) {
        // g_ticks is still 3, so a tick would answer 0 and abort the timer as well. The long
        // period keeps that away, leaving AbortTimer as the cause of the abort.
        wxTimer* timer = m_suite.CreateTimer(dialog, 60000, 0, TickThrice, AbortEnds, 0);
        dialog->CallAfter([this, dialog, timer] { m_suite.AbortTimer(dialog, timer); });
    });
    EXPECT_EQ(aborted, 77);
    EXPECT_EQ(g_aborts, std::vector<int32_t>{0x7FFFFFFF});
}

TEST_F(DialogSuiteTest, DestroyForgetsEveryEntryOfTheDialog)
{
    wxDialog* dialog = m_suite.Create(Plugin(), "1234", 0, 0, nullptr, CountDestroy, this, 0);
    ASSERT_NE(dialog, nullptr);
    const int32_t order[] = {1, 2};
    m_suite.SetNotifyProc(dialog, DialogNotify);
    m_suite.SetTrackProc(dialog, DialogTrack);
    m_suite.SetTabOrder(dialog, order, 2);
    m_suite.SetDefaultFocusItem(dialog, m_suite.GetItem(dialog, 2));
    // A notifier sent for the dialog itself carries no item, and its type may be a string of the
    // caller's own.
    m_suite.SendNotify(dialog, "custom");
    ASSERT_EQ(g_notes.size(), 1u);
    EXPECT_EQ(g_notes[0].type, "custom");
    EXPECT_EQ(g_notes[0].item, nullptr);

    m_suite.Destroy(dialog);
    EXPECT_EQ(g_destroyed, 1);
    // A later dialog at the same address starts with nothing of this one's.
    EXPECT_EQ(m_suite.GetNotifyProc(dialog), nullptr);
    EXPECT_EQ(m_suite.GetTrackProc(dialog), nullptr);
    EXPECT_EQ(m_suite.GetDestroyProc(dialog), nullptr);
    EXPECT_EQ(m_suite.GetUserData(dialog), nullptr);
    EXPECT_EQ(m_suite.GetPluginRef(dialog), nullptr);
    EXPECT_TRUE(m_suite.GetTabOrder(dialog).empty());
    EXPECT_EQ(m_suite.GetDefaultFocusItem(dialog), nullptr);
    // The toolkit deletes closed top-level windows in idle time, so this pass comes after the
    // checks that still use the pointer.
    wxTheApp->ProcessIdle();
}

TEST_F(DialogSuiteTest, DestroyLeavesTheHostWindowIntact)
{
    auto* host = new wxFrame(nullptr, wxID_ANY, "host");
    wxTheApp->SetTopWindow(host);
    // The active window is cached for the process, so the first caller decides which one it is. If
    // another test came first, the handle is not this host's and the test has nothing to check, so
    // it undoes its setup and skips.
    WXWidget handle = GetCachedActiveWindow();
    if (!handle || handle != host->GetHandle()) {
        wxTheApp->SetTopWindow(nullptr);
        host->Destroy();
        GTEST_SKIP() << "this process already took another window as the host's";
    }
    wxDialog* dialog = m_suite.Create(Plugin(), "1234", 0, 0, nullptr, CountDestroy, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    wxWindow* parent = dialog->GetParent();
    ASSERT_NE(parent, nullptr);
    // The dialog's parent is a different wxWindow object around the same native window as the
    // host. Destroying the dialog must drop that object without destroying the native window,
    // which the handle and title checks after Destroy show.
    EXPECT_NE(parent, host);
    EXPECT_EQ(parent->GetHandle(), handle);

    m_suite.Destroy(dialog);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(host->GetHandle(), handle);
    host->SetTitle("still here");
    EXPECT_EQ(host->GetTitle(), "still here");
    wxTheApp->SetTopWindow(nullptr);
    host->Destroy();
    wxTheApp->ProcessIdle();
}

// The whole road of one dialog: created by a modal run, notified, tracked,
// tabbed, pressed and ended by the plug-in, then destroyed.
TEST_F(DialogSuiteTest, WholeRoad)
{
    // Each stage adds a word in place of an ASSERT, which would leave the queued function before
    // it reached EndModal. The final comparison then shows at which stage the road broke.
    std::vector<std::string> steps;
    wxControl* text = nullptr;
    const int32_t result = RunModal([&](wxDialog* dialog) {
        m_suite.SetNotifyProc(dialog, DialogNotify);
        m_suite.SetTrackProc(dialog, DialogTrack);
        m_suite.SetDefaultItemID(dialog, 5);
        const int32_t order[] = {11, 5, 9};
        m_suite.SetTabOrder(dialog, order, 3);
        text = m_suite.GetItem(dialog, 11);
        m_items.SetNotifyProc(text, ItemNotify);
        dialog->CallAfter([&, dialog] {
            static_cast<wxTextCtrl*>(text)->AppendText("7");
            // The dialog's proc and the item's proc both hear the typing, hence at least two
            // notes.
            steps.push_back(NotesOf(kADMIntermediateChangedNotifier).size() >= 2 ? "typed" : "no notifier");

            // Item 9 has no track proc, so only the dialog's records the key: one tracker, with
            // 'K' as 75.
            SendKey(m_suite.GetItem(dialog, 9), 'K', true);
            steps.push_back(g_tracks.size() == 1 ? std::to_string(g_tracks[0].key) : "no tracker");

            text->SetFocus();
            // The order is 11, 5, 9, so one step forward from the text leads to 5.
            Navigate(dialog, true);
            steps.push_back(wxWindow::FindFocus() == m_suite.GetItem(dialog, 5) ? "tab to 5" : "tab lost");

            SendCommand(m_suite.GetItem(dialog, 5), wxEVT_BUTTON);
            steps.push_back(dialog->IsModal() ? "open" : "closed");
            steps.push_back(wxWindow::FindFocus() == HiddenPanelOf(dialog) ? "hidden" : "focus elsewhere");

            m_suite.EndModal(dialog, 5, 0);
        });
    });
    EXPECT_EQ(result, 5);
    EXPECT_EQ(steps, (std::vector<std::string>{"typed", "75", "tab to 5", "open", "hidden"}));
    EXPECT_EQ(g_destroyed, 1);
    // Leaving the text may have added a user change of its own, so only the last one is compared
    // with the pressed button.
    const auto changes = NotesOf(kADMUserChangedNotifier);
    ASSERT_FALSE(changes.empty());
    ASSERT_NE(changes.back().item, nullptr);
    EXPECT_EQ(changes.back().item->GetId(), 5);
}

} // namespace
