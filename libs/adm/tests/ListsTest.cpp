/*
 * Exercises the lists that AttachADMList makes for a wxChoice, a wxComboBox, a jovComboCtrl and a
 * wxButton, using real toolkit controls on a frame that is never shown. The first three share
 * their basic drop-down tests through a parameterised fixture, while the combo's popup and the
 * button's menu have further tests of their own. A test attaches a list, works on it and its
 * entries, and reads the outcome back from the entries and, where it matters, from the control
 * underneath. The last test makes the same kind of calls through the suite objects, which take the
 * list or entry as their first argument.
 */
#include "libs/adm/tests/ADMTestSupport.h"

#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovADMListDropDown.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMMenuEntry.h"
#include "libs/adm/jovComboCtrl.h"
#include "libs/adm/jovListBoxComboPopup.h"

#include <string>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/menu.h>

namespace {

// Prefills the buffer with 0x55 so that a GetText which wrote nothing shows up as a run of 'U'
// instead of passing for an empty text. The std::string keeps its own terminator after the last
// byte, so c_str() stays bounded even then. The length is handed on unchanged, which lets callers
// test the exact size at which a text stops fitting.
std::string Text(jovADMEntry* entry, int length = 64)
{
    std::string buffer(static_cast<size_t>(length), '\x55');
    entry->GetText(buffer.data(), length);
    return std::string(buffer.c_str());
}

// Builds one control of each kind afresh for every test. The frame is the parent of all four and
// deletes them with itself, so the other pointers are never deleted here.
class ListsTest : public admtest::AssertionFixture
{
protected:
    void SetUp() override
    {
        AssertionFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, wxS("lists"));
        choice = new wxChoice(frame, wxID_ANY);
        comboBox = new wxComboBox(frame, wxID_ANY);
        combo = new jovComboCtrl;
        combo->Create(frame, wxID_ANY, wxString(), wxDefaultPosition, wxSize(80, -1), wxCB_READONLY);
        button = new wxButton(frame, wxID_ANY, wxS("menu"));
    }
    void TearDown() override
    {
        // Destroy only schedules a top-level window for deletion. No event loop runs in the tests,
        // so ProcessIdle is called to delete the frame now, before the next test builds its own.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        AssertionFixture::TearDown();
    }
    wxFrame* frame = nullptr;
    wxChoice* choice = nullptr;
    wxComboBox* comboBox = nullptr;
    jovComboCtrl* combo = nullptr;
    wxButton* button = nullptr;
};

TEST_F(ListsTest, AttachmentByControlClass)
{
    jovADMList* choiceList = AttachADMList(choice);
    EXPECT_NE(dynamic_cast<jovADMListDropDown<wxChoice>*>(choiceList), nullptr);
    EXPECT_EQ(AttachADMList(choice), choiceList); // made once
    // A wxComboBox is a wxChoice on this toolkit and gets that list.
    EXPECT_NE(dynamic_cast<jovADMListDropDown<wxChoice>*>(AttachADMList(comboBox)), nullptr);
    // The combo starts without a popup; attaching the list is what gives it one, as the check
    // after the attachment shows.
    EXPECT_EQ(combo->GetComboPopup(), nullptr);
    EXPECT_NE(dynamic_cast<jovADMListDropDown<jovComboCtrl>*>(AttachADMList(combo)), nullptr);
    EXPECT_NE(combo->GetComboPopup(), nullptr);
    EXPECT_NE(dynamic_cast<jovADMListMenu*>(AttachADMList(button)), nullptr);
    // A window that is none of the list controls yields null, just as a null window does, so
    // callers have to check the result.
    EXPECT_EQ(AttachADMList(frame), nullptr);
    EXPECT_EQ(AttachADMList(nullptr), nullptr);
}

// The same behaviour on the three drop-down lists.
class DropDownTest : public ListsTest, public ::testing::WithParamInterface<int>
{
protected:
    // The parameter picks the control, and its values must stay in step with the names in
    // ControlName: 0 is the wxChoice, 1 the wxComboBox and 2 the jovComboCtrl.
    jovADMList* List()
    {
        switch (GetParam()) {
        case 0:
            return AttachADMList(choice);
        case 1:
            return AttachADMList(comboBox);
        default:
            return AttachADMList(combo);
        }
    }
};

TEST_P(DropDownTest, ActiveEntryWithoutSelection)
{
    jovADMList* list = List();
    EXPECT_EQ(list->GetActiveEntry(), nullptr);
    jovADMEntry* first = list->InsertEntry(0);
    ASSERT_NE(first, nullptr);
    // Nothing is selected yet, so the first entry stands in as the active one. A non-null active
    // entry is therefore no proof of a selection; only an empty list gave null above.
    EXPECT_EQ(list->GetActiveEntry(), first);
    jovADMEntry* second = list->InsertEntry(1);
    second->Select(1);
    EXPECT_EQ(list->GetActiveEntry(), second);
    EXPECT_EQ(second->IsSelected(), 1);
    EXPECT_EQ(first->IsSelected(), 0);
    // Deselecting leaves the control without a selection, and the active entry falls back to the
    // first one again.
    second->Select(0);
    EXPECT_EQ(second->IsSelected(), 0);
    EXPECT_EQ(list->GetActiveEntry(), first);
}

TEST_P(DropDownTest, IndexEntryRefreshesIndicesAfterRemoval)
{
    jovADMList* list = List();
    jovADMEntry* a = list->InsertEntry(0);
    jovADMEntry* b = list->InsertEntry(1);
    jovADMEntry* c = list->InsertEntry(2);
    a->SetText("a");
    b->SetText("b");
    c->SetText("c");
    // Removing "a" moves "b" from position 1 to 0, but the entry keeps the number it was given at
    // insertion. IndexEntry(0) is what writes the new position into it, so an index should be read
    // only after the entry was fetched through its list.
    list->RemoveEntry(0);
    EXPECT_EQ(list->NumberOfEntries(), 2);
    EXPECT_EQ(b->GetIndex(), 1); // stale until reached through the list
    EXPECT_EQ(list->IndexEntry(0), b);
    EXPECT_EQ(b->GetIndex(), 0);
    EXPECT_EQ(b->GetID(), 0);
    EXPECT_EQ(list->IndexEntry(5), nullptr);
    EXPECT_EQ(list->IndexEntry(-1), nullptr);
    list->RemoveEntry(9); // not an item: nothing
    EXPECT_EQ(list->NumberOfEntries(), 2);
    // Two items remain, so position 7 lies beyond the end: the insertion is refused with null and
    // not turned into an append.
    EXPECT_EQ(list->InsertEntry(7), nullptr);
    EXPECT_EQ(b->GetList(), list);
}

TEST_P(DropDownTest, FindEntryIgnoresCase)
{
    jovADMList* list = List();
    list->InsertEntry(0)->SetText("Pear");
    jovADMEntry* apple = list->InsertEntry(1);
    apple->SetText("Apple");
    // With "Pear" gone, "Apple" is at position 0 while its entry still holds 1. The search has to
    // refresh the index as IndexEntry does.
    list->RemoveEntry(0);
    EXPECT_EQ(list->FindEntry("apple"), apple);
    EXPECT_EQ(apple->GetIndex(), 0);
    // A byte order mark in front of the searched text is skipped. The literal is split because 'A'
    // is a hexadecimal digit and would otherwise be read as part of the \xBF escape.
    EXPECT_EQ(list->FindEntry("\xEF\xBB\xBF"
                              "APPLE"),
              apple);
    EXPECT_EQ(list->FindEntry("plum"), nullptr);
}

TEST_P(DropDownTest, TextsAndFixedAnswers)
{
    jovADMList* list = List();
    jovADMEntry* entry = list->InsertEntry(0);
    entry->SetText("abc");
    // The result needs 3 bytes of byte order mark, 3 letters and a terminator, 7 in all. With room
    // for only 6 the text comes back empty, not cut short.
    EXPECT_EQ(Text(entry, 7), "\xEF\xBB\xBF"
                              "abc");
    EXPECT_EQ(Text(entry, 6), "");
    EXPECT_EQ(entry->GetTextLength(), 3);
    // Text goes in with one byte per character and comes out as UTF-8, where each \xE9 becomes the
    // two bytes C3 A9. The length still counts 3 characters, without the mark or the extra bytes.
    entry->SetText("\xE9t\xE9"); // Latin-1
    EXPECT_EQ(Text(entry), "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(entry->GetTextLength(), 3);
    EXPECT_EQ(entry->IsChecked(), 0);
    // Drop-down entries have no check state, so Check is accepted and changes nothing. SetID below
    // is ignored in the same way, because the identifier is the index.
    entry->Check(1);
    EXPECT_EQ(entry->IsChecked(), 0);
    EXPECT_EQ(entry->IsEnabled(), 1);
    entry->SetID(42);
    EXPECT_EQ(entry->GetID(), 0);
}

// googletest appends this name to the test name, so it may hold only letters, digits and
// underscores and must be unique. The parameter is used directly as an array index: a value added
// to the instantiation needs a name here too.
std::string ControlName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[] = {"wxChoice", "wxComboBox", "jovComboCtrl"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Controls, DropDownTest, ::testing::Values(0, 1, 2), ControlName);

TEST_F(ListsTest, ChoiceSeparatorShowsThreeBars)
{
    jovADMList* list = AttachADMList(choice);
    jovADMEntry* entry = list->InsertEntry(0);
    entry->SetText("text");
    // The bars overwrite the item's string, so the earlier "text" is lost to the control. The
    // separator state is evidently kept apart from the string, since it can go back to 0 while the
    // bars remain.
    entry->MakeSeparator(1);
    EXPECT_EQ(entry->IsSeparator(), 1);
    EXPECT_EQ(choice->GetString(0), wxString(L"\u2015\u2015\u2015"));
    entry->MakeSeparator(0);
    EXPECT_EQ(entry->IsSeparator(), 0);
    EXPECT_EQ(choice->GetString(0), wxString(L"\u2015\u2015\u2015")); // the string stays
}

// An item appended straight to the control has no entry object behind it. The list still counts
// its position, so the first entry made through the list goes in at 1. GetActiveEntry falls back
// to item 0 and finds no entry there, hence null on a list that isn't empty.
TEST_F(ListsTest, ResourceItemsCarryNoEntry)
{
    choice->Append(wxS("from the resource"));
    jovADMList* list = AttachADMList(choice);
    EXPECT_EQ(list->IndexEntry(0), nullptr);
    EXPECT_EQ(list->GetActiveEntry(), nullptr);
    jovADMEntry* entry = list->InsertEntry(1);
    EXPECT_EQ(list->IndexEntry(0), nullptr);
    EXPECT_EQ(list->IndexEntry(1), entry);
}

TEST_F(ListsTest, ComboEntriesWorkOnThePopup)
{
    jovADMList* list = AttachADMList(combo);
    jovListBoxComboPopup* popup = combo->GetComboPopup();
    jovADMEntry* first = list->InsertEntry(0);
    first->SetText("First");
    jovADMEntry* second = list->InsertEntry(1);
    second->SetText("Second");
    // Selecting has to reach two places, the popup's selection and the text shown in the combo;
    // deselecting empties that text again.
    second->Select(1);
    EXPECT_EQ(combo->GetValue(), wxS("Second"));
    EXPECT_EQ(popup->GetSelection(), 1);
    second->Select(0);
    EXPECT_EQ(combo->GetValue(), wxString());

    // The enabled state is real for this control, and the popup must agree with the entry about
    // it.
    first->Enable(0);
    EXPECT_EQ(first->IsEnabled(), 0);
    EXPECT_FALSE(popup->IsItemEnabled(0));
    first->Enable(1);
    EXPECT_EQ(first->IsEnabled(), 1);

    second->MakeSeparator(1);
    EXPECT_TRUE(popup->IsSeparator(1));
    EXPECT_EQ(popup->GetString(1), popup->SeparatorText());
    EXPECT_GE(popup->SeparatorText().length(), 3u);
    second->MakeSeparator(0);
    EXPECT_FALSE(popup->IsSeparator(1));

    second->MakeSeparator(1);
    list->RemoveEntry(1);
    list->RemoveEntry(0);
    EXPECT_FALSE(popup->IsSeparator(1)); // the last item took the separator set with it
}

TEST_F(ListsTest, MenuEntriesAndLabels)
{
    auto* list = dynamic_cast<jovADMListMenu*>(AttachADMList(button));
    ASSERT_NE(list, nullptr);
    jovADMEntry* a = list->InsertEntry(0);
    jovADMEntry* b = list->InsertEntry(1);
    // A new menu entry starts with the label "dummy" until SetText replaces it.
    EXPECT_EQ(Text(a), "\xEF\xBB\xBF"
                       "dummy");
    b->SetText("");
    // An empty text is replaced by a translated placeholder. Comparing with the translation, not
    // with the English words, keeps the check valid under any locale.
    EXPECT_EQ(Text(b), std::string("\xEF\xBB\xBF") + wxGetTranslation(wxS("<empty>")).utf8_string());
    b->SetText("Banana");
    EXPECT_EQ(list->FindEntry("Banana"), b);
    EXPECT_EQ(list->FindEntry("Cherry"), nullptr);
    EXPECT_EQ(list->IndexEntry(1), b);
    EXPECT_EQ(list->IndexEntry(2), nullptr);
    EXPECT_EQ(list->NumberOfEntries(), 2);
    EXPECT_EQ(b->GetID(), b->GetIndex());
    // In a menu the identifier and the index are one value, so SetID changes both and the index no
    // longer tells the position. Compare the drop-down entries, where SetID does nothing.
    b->SetID(7);
    EXPECT_EQ(b->GetID(), 7);
    EXPECT_EQ(b->GetIndex(), 7);
    // Menu entries answer null for their list, unlike drop-down entries, so code working on both
    // can't rely on GetList.
    EXPECT_EQ(b->GetList(), nullptr);
    a->Enable(0);
    EXPECT_EQ(a->IsEnabled(), 0);
}

TEST_F(ListsTest, MenuCheckRecreatesTheItemInPlace)
{
    auto* list = dynamic_cast<jovADMListMenu*>(AttachADMList(button));
    list->InsertEntry(0)->SetText("zero");
    jovADMEntry* entry = list->InsertEntry(1);
    list->InsertEntry(2)->SetText("two");
    entry->SetText("one");
    // The entry is disabled before it is checked, so the test shows that the new check item takes
    // over the disabled state as well as the label, the position and the entry object.
    entry->Enable(0);
    entry->Check(1);
    // The item is looked up only after Check, since a pointer taken earlier could refer to the
    // item that was replaced.
    wxMenuItem* item = list->GetMenu()->FindItemByPosition(1);
    EXPECT_TRUE(item->IsCheck());
    EXPECT_EQ(list->IndexEntry(1), entry);
    EXPECT_EQ(Text(entry), "\xEF\xBB\xBF"
                           "one");
    EXPECT_EQ(entry->IsEnabled(), 0);
    EXPECT_EQ(entry->IsSelected(), 1);
    // Selected and checked are the same state for a menu entry: Check(1) made it selected, and
    // Select(0) unchecks it.
    entry->Select(0);
    EXPECT_EQ(entry->IsChecked(), 0);
    EXPECT_EQ(list->NumberOfEntries(), 3);
}

TEST_F(ListsTest, MenuSeparatorAndBack)
{
    auto* list = dynamic_cast<jovADMListMenu*>(AttachADMList(button));
    list->InsertEntry(0);
    jovADMEntry* entry = list->InsertEntry(1);
    entry->SetText("label");
    entry->MakeSeparator(1);
    EXPECT_EQ(entry->IsSeparator(), 1);
    EXPECT_TRUE(list->GetMenu()->FindItemByPosition(1)->IsSeparator());
    entry->MakeSeparator(1); // unchanged
    // Going back from a separator gives an ordinary item with the starting label "dummy"; "label"
    // is not restored. The entry object, its position and its identifier survive both changes.
    entry->MakeSeparator(0);
    EXPECT_EQ(entry->IsSeparator(), 0);
    EXPECT_EQ(Text(entry), "\xEF\xBB\xBF"
                           "dummy");
    EXPECT_EQ(list->IndexEntry(1), entry);
    EXPECT_EQ(entry->GetID(), 1);
}

TEST_F(ListsTest, ChosenCommandBecomesActiveAndRemovalClearsIt)
{
    auto* list = dynamic_cast<jovADMListMenu*>(AttachADMList(button));
    list->InsertEntry(0)->SetText("zero");
    jovADMEntry* one = list->InsertEntry(1);
    // A menu has no fallback to the first entry: nothing is active until a command was chosen,
    // even with entries present.
    EXPECT_EQ(list->GetActiveEntry(), nullptr);
    // The event carries identifier 1, which is the one entry "one" received at position 1. Sending
    // it straight to the menu stands in for the user's choice without opening the menu.
    wxCommandEvent chosen(wxEVT_MENU, 1);
    chosen.SetEventObject(list->GetMenu());
    list->GetMenu()->ProcessEvent(chosen);
    EXPECT_EQ(list->GetActiveEntry(), one);
    // Removing "zero" moves "one" to position 0 without ending its active state. The second
    // removal at 0 therefore hits "one" itself, and the list must drop its reference to it.
    list->RemoveEntry(0);
    EXPECT_EQ(list->GetActiveEntry(), one);
    list->RemoveEntry(0); // the active entry's item goes
    EXPECT_EQ(list->GetActiveEntry(), nullptr);
}

TEST_F(ListsTest, SuitesReachTheObjects)
{
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    jovADMList* list = AttachADMList(button);
    jovADMEntry* entry = lists.InsertEntry(list, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(lists.NumberOfEntries(list), 1);
    entries.SetText(entry, "Cherry");
    EXPECT_EQ(lists.FindEntry(list, "Cherry"), entry); // a menu uses the toolkit's label search
    EXPECT_EQ(lists.IndexEntry(list, 0), entry);
    // The entry now answers 9 but still sits at position 0, which is why the removal further down
    // passes 0.
    entries.SetID(entry, 9);
    EXPECT_EQ(entries.GetID(entry), 9);
    EXPECT_EQ(entries.GetIndex(entry), 9);
    entries.Check(entry, 1);
    EXPECT_EQ(entries.IsChecked(entry), 1);
    EXPECT_EQ(entries.IsSelected(entry), 1);
    char buffer[16];
    entries.GetText(entry, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "\xEF\xBB\xBF"
                         "Cherry");
    EXPECT_EQ(entries.GetTextLength(entry), 6);
    // This answers 1 although the list reports no active entry below, so it must not be taken as a
    // test for the chosen entry.
    EXPECT_EQ(entries.IsActive(entry), 1);
    EXPECT_EQ(entries.DefaultTrack(entry, nullptr), 1);
    EXPECT_EQ(entries.Create(list), nullptr);
    EXPECT_EQ(lists.GetEntry(list, 9), nullptr);
    EXPECT_EQ(lists.GetItem(list), nullptr);
    EXPECT_EQ(lists.GetActiveEntry(list), nullptr);
    lists.RemoveEntry(list, 0);
    EXPECT_EQ(lists.NumberOfEntries(list), 0);

    // Null handles answer nothing.
    EXPECT_EQ(lists.InsertEntry(nullptr, 0), nullptr);
    EXPECT_EQ(lists.NumberOfEntries(nullptr), 0);
    // The buffer still holds "Cherry" from above, so the empty string shows that a null entry
    // clears the buffer and doesn't leave it untouched.
    entries.GetText(nullptr, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(entries.IsEnabled(nullptr), 0);
}

} // namespace
