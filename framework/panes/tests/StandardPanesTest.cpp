// The standard control panes on real items: what they report, what they obey,
// the first-time selection of popups, menus filled from strings and the pressed
// look following the mouse. User changes arrive as the dialog manager's own
// notifiers and mouse events.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PictureMenuButtonPane.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "framework/panes/SliderPane.h"
#include "framework/panes/StaticTextPane.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"

#include <memory>
#include <wx/choice.h>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

class StandardPanes : public DialogTest
{
protected:
    StandardPanes() : DialogTest("kPanelBrightnessMediumGray") {}
    // The notifier only announces a change, so a test has to put the new value into the item
    // before calling this, as the toolkit would have done for a real user.
    void UserChanged(wxControl* item) { sADMItem.SendNotify(item, kADMUserChangedNotifier); }
    void Mouse(wxControl* item, wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetEventObject(item);
        event.SetId(item->GetId());
        event.m_x = 5;
        event.m_y = 5;
        // Only a press counts as a held button. A motion event sent through here therefore means
        // that the mouse moves with the button up.
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        item->GetEventHandler()->ProcessEvent(event);
    }

    CBroadcaster owner{GetGlobalDataController()};
    Recorder heard;
};

// Broadcasts back whatever it hears, as an owner that relays a pane's message.
class Relay : public CListener
{
public:
    // Holds a reference, so the broadcaster has to outlive the relay.
    explicit Relay(CBroadcaster& to) : CListener(GetGlobalDataController()), m_to(to) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // Counted before the relay sends the message on, so a message that came back round would
        // show as a count above one.
        ++count;
        m_to.BroadcastMessage(message, parameter);
    }
    int count = 0;

private:
    CBroadcaster& m_to;
};

} // namespace

// Both kinds of toggle send the same message number, but a radio button stays silent when it loses
// its check. Otherwise one click in a group would give two reports, one from the button left and
// one from the button chosen.
TEST_F(StandardPanes, CheckBoxesReportEveryChangeRadioButtonsOnlyBeingChecked)
{
    // The checked state travels as a single byte, so the recorder must not read four.
    heard.valueBytes = 1;
    std::unique_ptr<ToggleItemPane> check(new CheckBoxPane(dialog->Item(kCheckID), 0, nullptr));
    std::unique_ptr<ToggleItemPane> radio(new RadioButtonPane(dialog->Item(kRadioID), 0, nullptr));
    check->AddListener(&heard);
    radio->AddListener(&heard);
    sADMItem.SetBooleanValue(check->GetItem(), 1);
    UserChanged(check->GetItem());
    sADMItem.SetBooleanValue(check->GetItem(), 0);
    UserChanged(check->GetItem());
    // A radio button is unchecked by checking another of its group.
    sADMItem.SetBooleanValue(radio->GetItem(), 1);
    UserChanged(radio->GetItem());
    sADMItem.SetBooleanValue(dialog->Item(kOtherRadioID), 1);
    // Confirms that the group really unchecked the button; without that, the silence expected from
    // the next notification would prove nothing.
    ASSERT_EQ(sADMItem.GetBooleanValue(radio->GetItem()), 0);
    UserChanged(radio->GetItem());
    const std::vector<std::pair<int32_t, int32_t>> expected = {{18037, 1}, {18037, 0}, {18037, 1}};
    EXPECT_EQ(heard.heard, expected);
}

// Two messages set the box. The changed message also passes the new state on to the pane's own
// listeners, while the quiet one leaves them out, which suits an owner that already knows the
// value.
TEST_F(StandardPanes, TheChangedMessageSetsAndReportsTheSetMessageOnlySets)
{
    heard.valueBytes = 1;
    auto* pane = new CheckBoxPane(dialog->Item(kCheckID), 1, nullptr);
    EXPECT_EQ(sADMItem.GetBooleanValue(pane->GetItem()), 1) << "the constructor sets the item";
    owner.AddListener(pane);
    pane->AddListener(&heard);
    // Bytes and not ints, since that is the width the pane reads through the pointer.
    uint8_t off = 0, on = 1;
    owner.BroadcastMessage(kPaneCheckedChanged, &off);
    EXPECT_EQ(sADMItem.GetBooleanValue(pane->GetItem()), 0);
    owner.BroadcastMessage(kPaneSetCheckedQuietly, &on);
    EXPECT_EQ(sADMItem.GetBooleanValue(pane->GetItem()), 1);
    // Only the first broadcast leaves a trace; the quiet one changed the item back to 1 without a
    // report.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{18037, 0}};
    EXPECT_EQ(heard.heard, expected);
    delete pane;
}

// The pane reports to the relay, the relay broadcasts through the owner, and the owner has the
// pane among its listeners, so the message comes back to its sender. As the changed message also
// reports, a pane that kept listening would send it round again without end. The pane therefore
// stops listening while it broadcasts and starts again afterwards.
TEST_F(StandardPanes, ARelayedBroadcastDoesNotComeBackIntoThePane)
{
    auto* pane = new CheckBoxPane(dialog->Item(kCheckID), 0, nullptr);
    Relay relay(owner);
    owner.AddListener(pane);
    pane->AddListener(&relay);
    sADMItem.SetBooleanValue(pane->GetItem(), 1);
    UserChanged(pane->GetItem());
    EXPECT_EQ(relay.count, 1);
    EXPECT_TRUE(pane->listening) << "listening again after the broadcast";
    delete pane;
}

TEST_F(StandardPanes, ARenumberedSliderObeysOnlyItsNewNumber)
{
    auto* pane = new SliderPane(dialog->Item(kSliderID), nullptr);
    owner.AddListener(pane);
    // Maps one message to a new number for this pane alone. Panes sharing an owner can so be moved
    // separately, although the owner sends every broadcast to all of them.
    pane->ChangeMessage(kPaneMoveBy, 16001);
    _t_ADMRect start{};
    sADMItem.GetBoundsRect(pane->GetItem(), &start);
    // The first member is vertical and the second horizontal, so {0, 4} moves the item 4 to the
    // right.
    PanePoint by{0, 4};
    owner.BroadcastMessage(kPaneMoveBy, &by);
    _t_ADMRect now{};
    sADMItem.GetBoundsRect(pane->GetItem(), &now);
    EXPECT_EQ(now.left, start.left) << "18101 is no longer its number";
    owner.BroadcastMessage(16001, &by);
    sADMItem.GetBoundsRect(pane->GetItem(), &now);
    EXPECT_EQ(now.left, start.left + 4);
    PanePoint wider{0, 6};
    owner.BroadcastMessage(kPaneResizeBy, &wider);
    sADMItem.GetBoundsRect(pane->GetItem(), &now);
    // The width is compared and not the right edge, because the item has already moved by 4.
    EXPECT_EQ(now.right - now.left, start.right - start.left + 6) << "the resize message kept its number";
    delete pane;
}

TEST_F(StandardPanes, ASliderReportsEveryStepAndObeysItsValueMessages)
{
    auto* pane = new SliderPane(dialog->Item(kSliderID), nullptr);
    pane->AddListener(&heard);
    owner.AddListener(pane);
    for (int32_t v : {10, 20, 30}) {
        sADMItem.SetIntValue(pane->GetItem(), v);
        // A step during the drag and the final change below reach listeners under the same number,
        // so they cannot tell one from the other by the message.
        sADMItem.SendNotify(pane->GetItem(), kADMIntermediateChangedNotifier);
    }
    sADMItem.SetIntValue(pane->GetItem(), 40);
    UserChanged(pane->GetItem());
    int32_t quiet = 55, reported = 60, maximum = 80;
    owner.BroadcastMessage(kPaneSetValueQuietly, &quiet);
    EXPECT_EQ(sADMItem.GetIntValue(pane->GetItem()), 55);
    owner.BroadcastMessage(kPaneValueChanged, &reported);
    // The new maximum lies above the current 60, so the value need not change and nothing is
    // reported.
    owner.BroadcastMessage(kPaneSetMaximum, &maximum);
    EXPECT_EQ(sADMItem.GetMaxIntValue(pane->GetItem()), 80);
    // The enable message takes a single byte, unlike the value messages beside it, which take
    // 32-bit numbers.
    uint8_t disable = 0;
    owner.BroadcastMessage(kPaneEnable, &disable);
    EXPECT_EQ(sADMItem.IsEnabled(pane->GetItem()), 0);
    // The value 55 is missing because it was set quietly, whereas 60 came with the changed message
    // and is passed on.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {18053, 10}, {18053, 20}, {18053, 30}, {18053, 40}, {18053, 60}};
    EXPECT_EQ(heard.heard, expected);
    delete pane;
}

// Index 0 counts as no initial choice and leaves the popup empty, as does 5, which lies beyond the
// three entries; 2 is selected. A caller that wants the first entry chosen cannot ask for it
// through the constructor.
TEST_F(StandardPanes, APopupSelectsItsInitialEntryOnceWhenThereIsOne)
{
    const struct
    {
        int32_t initial;
        int32_t selected;
    } cases[] = {{0, -1}, {2, 2}, {5, -1}};
    for (const auto& c : cases) {
        // Each case gets its own dialog, so that no selection or entry is left over from the case
        // before.
        TestDialog own;
        ASSERT_NE(own.Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
        wxControl* item = own.Item(kPopupID);
        for (const char* text : {"a", "b", "c"})
            AppendPopupEntryText(item, text, -1, nullptr, 0);
        // Clears whatever filling the list may have chosen, so that a -1 at the end shows the pane
        // itself selected nothing.
        static_cast<wxChoice*>(item)->SetSelection(wxNOT_FOUND);
        auto* pane = new PopupPane(item, c.initial, nullptr);
        OffscreenDrawer target(120, 22);
        // The pane has drawn once before the check, so a selection made as late as the first draw
        // is counted too.
        pane->Draw(target.drawer);
        // The drop-down list answers entry 0 when nothing is chosen: ask the control.
        EXPECT_EQ(static_cast<wxChoice*>(item)->GetSelection(), c.selected) << "initial index " << c.initial;
        delete pane;
    }
}

TEST_F(StandardPanes, APopupObeysSelectionsOfExistingEntriesOnly)
{
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    wxControl* item = dialog->Item(kPopupID);
    for (const char* text : {"a", "b", "c"})
        AppendPopupEntryText(item, text, -1, nullptr, 0);
    auto* pane = new PopupPane(item, 0, nullptr);
    owner.AddListener(pane);
    pane->AddListener(&heard);
    // With three entries the valid indices are 0 to 2, so -1 and 3 are dropped without a report,
    // and 1 is both selected and reported.
    for (int32_t index : {-1, 3, 1}) {
        owner.BroadcastMessage(kPaneEntryChosen, &index);
    }
    int32_t quiet = 2, outside = 7;
    owner.BroadcastMessage(kPaneSelectEntryQuietly, &outside);
    // The quiet message has the same limits: index 7 leaves entry 1 chosen.
    EXPECT_EQ(entries.GetIndex(lists.GetActiveEntry(sADMItem.GetList(item))), 1);
    owner.BroadcastMessage(kPaneSelectEntryQuietly, &quiet);
    EXPECT_EQ(entries.GetIndex(lists.GetActiveEntry(sADMItem.GetList(item))), 2);
    // Messages of others may carry a single byte: the popup reads no parameter of theirs
    // (ASan catches a 4-byte read of one) and changes nothing.
    auto flag = std::make_unique<uint8_t>(1);
    for (int32_t other : {18100, 17448, 17500})
        owner.BroadcastMessage(other, flag.get());
    EXPECT_EQ(entries.GetIndex(lists.GetActiveEntry(sADMItem.GetList(item))), 2);
    // The user's change reports the entry active at that moment, the 2 that was set quietly
    // before. It supplies the second expected message.
    UserChanged(item);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{18201, 1}, {18201, 2}};
    EXPECT_EQ(heard.heard, expected);

    // With entries but none chosen the popup draws without a text.
    TestDialog own;
    ASSERT_NE(own.Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
    AppendPopupEntryText(own.Item(kPopupID), "x", -1, nullptr, 0);
    auto* unchosen = new PopupPane(own.Item(kPopupID), 0, nullptr);
    OffscreenDrawer target(120, 22);
    unchosen->Draw(target.drawer);
    delete unchosen;
    delete pane;
}

// Panes share their owners' broadcasts with panes of other kinds: a message that is not
// theirs may carry a text of one byte, which they must not read as a number.
TEST_F(StandardPanes, MessagesOfOtherPanesAreNotReadAsNumbers)
{
    AppendPopupEntryText(dialog->Item(kPopupID), "a", -1, nullptr, 0);
    auto* popup = new PopupPane(dialog->Item(kPopupID), 0, nullptr);
    auto* slider = new SliderPane(dialog->Item(kSliderID), nullptr);
    // A known value set before the broadcasts, so that any change made by a foreign message would
    // show at the end.
    sADMItem.SetIntValue(slider->GetItem(), 12);
    owner.AddListener(popup);
    owner.AddListener(slider);
    popup->AddListener(&heard);
    slider->AddListener(&heard);
    // The text is one byte long, just its terminator. Reading a 32-bit number from it would run
    // past its end, so a pane has to check the message number before it touches the parameter.
    char empty[] = "";
    for (int32_t message : {17413, 17427, 16500})
        owner.BroadcastMessage(message, empty);
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_EQ(sADMItem.GetIntValue(slider->GetItem()), 12);
    delete slider;
    delete popup;
}

// The range message names the first and last string, both included: 16090 to 16094 makes five
// entries. Filling again replaces them, and a range of zeros empties the menu.
TEST_F(StandardPanes, AMenuButtonFillsItsMenuFromARangeOfStrings)
{
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    auto* pane = new PictureMenuButtonPane(dialog->Item(kMenuButtonID), 100, 101, 102, nullptr, true, true);
    owner.AddListener(pane);
    int32_t range = MakeMenuRange(16090, 16094);
    // Both ends travel in one 32-bit value and must come back unchanged as signed 16-bit numbers.
    int16_t first = 0, last = 0;
    SplitMenuRange(range, first, last);
    EXPECT_EQ(first, 16090);
    EXPECT_EQ(last, 16094);
    owner.BroadcastMessage(kPaneFillMenu, &range);
    jovADMList* list = sADMItem.GetList(pane->GetItem());
    ASSERT_EQ(lists.NumberOfEntries(list), 5);
    // The null marks the place where a separator is expected; such an entry is checked by its kind
    // and not by its text.
    const char* const texts[] = {"Uno", "Dos", nullptr, "Tres", "Cuatro"};
    for (int32_t i = 0; i < 5; ++i) {
        jovADMEntry* entry = lists.IndexEntry(list, i);
        if (!texts[i]) {
            EXPECT_TRUE(entries.IsSeparator(entry)) << i;
            continue;
        }
        EXPECT_EQ(GetEntryTextUTF8(entry), texts[i]) << i;
    }
    owner.BroadcastMessage(kPaneFillMenu, &range);
    EXPECT_EQ(lists.NumberOfEntries(list), 5) << "filling replaces the entries";
    int32_t none = MakeMenuRange(0, 0);
    owner.BroadcastMessage(kPaneFillMenu, &none);
    EXPECT_EQ(lists.NumberOfEntries(list), 0);
    // A negative end checks the sign: packed carelessly, the high bits of -5 would spill over the
    // other half and spoil the 7.
    int32_t negative = MakeMenuRange(-5, 7);
    SplitMenuRange(negative, first, last);
    EXPECT_EQ(first, -5);
    EXPECT_EQ(last, 7);
    int32_t ids[3] = {};
    pane->GetPictureIDs(&ids[0], &ids[1], &ids[2]);
    EXPECT_EQ(ids[2], 102);
    delete pane;
}

TEST_F(StandardPanes, ThePressedLookFollowsTheLeftButton)
{
    auto* pane = new PushButtonPane(dialog->Item(kButtonID), nullptr);
    pane->AddListener(&heard);
    // Draws into a fresh target each time, so that a sample cannot show an earlier face. The
    // sampled point is near the left edge of the 80 by 24 picture.
    auto faceAt = [&] {
        OffscreenDrawer target(80, 24);
        pane->Draw(target.drawer);
        return Green(target.Pixel(4, 14));
    };
    const uint8_t normal = faceAt();
    Mouse(pane->GetItem(), wxEVT_LEFT_DOWN);
    const uint8_t pressed = faceAt();
    Mouse(pane->GetItem(), wxEVT_LEFT_UP);
    const uint8_t released = faceAt();
    Mouse(pane->GetItem(), wxEVT_LEFT_DOWN);
    // Motion without a held button puts the normal face back, which covers a release that never
    // reached the item.
    Mouse(pane->GetItem(), wxEVT_MOTION);
    const uint8_t moved = faceAt();
    // Medium gray: the normal face runs 0x74 to 0x63, the pressed face 0x3F to 0x38.
    EXPECT_GT(normal, 0x60);
    EXPECT_LT(pressed, 0x42);
    EXPECT_EQ(released, normal);
    EXPECT_EQ(moved, normal);

    UserChanged(pane->GetItem());
    // The presses and releases above add nothing here: a click is reported when the dialog
    // manager's notifier arrives, not from the mouse events that change the look.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{18150, -1}};
    EXPECT_EQ(heard.heard, expected);
    delete pane;
}

TEST_F(StandardPanes, AStaticTextObeysItsSetTextMessage)
{
    auto* pane = new StaticTextPane(dialog->Item(kStaticID), ADMFont(2), ADMJustify(0), true, nullptr);
    EXPECT_EQ(GetItemTextUTF8(pane->GetItem()), "") << "the constructor empties the text";
    owner.AddListener(pane);
    const std::string text = MarkedText("Mañana");
    // The message parameter is a plain void pointer, so const is cast away. The text is kept in a
    // named string, which holds the buffer alive during the broadcast.
    owner.BroadcastMessage(kPaneSetText, const_cast<char*>(text.c_str()));
    EXPECT_EQ(GetItemTextUTF8(pane->GetItem()), "Mañana");
    OffscreenDrawer target(100, 20);
    pane->Draw(target.drawer);
    // The frame in panel entry 11 (medium gray 0x38) along the top edge.
    EXPECT_EQ(target.Pixel(50, 0), 0xFF383838u);
    delete pane;
}

// Check boxes and radio buttons are drawn by the toolkit with their own label: on a
// medium-gray panel the label must take the panel's text colour, not the toolkit's dark
// default, to stay readable.
TEST_F(StandardPanes, ToggleLabelsAreDrawnInThePanelTextColour)
{
    CheckBoxPane check(dialog->Item(kCheckID), 1, nullptr);
    RadioButtonPane radio(dialog->Item(kRadioID), 1, nullptr);
    wxDialog* window = dialog->GetDialog();
    // The dialog gets the panel's colour so that the labels are judged against the background they
    // would really have.
    sADMDialog.SetDialogBackgroundColour(window, *GetPanelColor(1));
    const WindowShot shot(window);
    ASSERT_TRUE(shot.Valid());
    // Panel colours have 16 bits a channel; the shift brings them to the 0 to 255 scale of the
    // screenshot.
    const int background = GetPanelColor(1)->red >> 8;
    for (int32_t id : {kCheckID, kRadioID}) {
        // The label lies right of the box, within the item's bounds.
        const wxRect r = dialog->Item(id)->GetRect();
        // The search starts 24 pixels in, past the box, whose own light pixels would otherwise
        // pass for a label. A label in a dark default colour leaves the maximum near the
        // background and fails the check.
        int lightest = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x + 24; x < r.x + r.width; ++x)
                lightest = std::max(lightest, shot.Gray(x, y));
        EXPECT_GT(lightest - background, 0x60) << "a readable label on item " << id;
    }
}
