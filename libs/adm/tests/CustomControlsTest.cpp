/*
 * Checks the custom controls as the resource loader builds them, and the combo control's list
 * popup in detail. Each test gets a fresh dialog from one inline resource and finds its items by
 * number. The popup tests then attach an entry list to the combo, which gives it its popup, change
 * the entries through that list and watch the popup's size, selection, events and drawing. Mouse
 * input is made up and sent through the popup's event handler, while drawing is checked by asking
 * the GTK tree view how it would fill a row.
 */
#include "libs/adm/tests/ADMTestSupport.h"

#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovComboCtrl.h"
#include "libs/adm/jovCustomCtrl.h"
#include "libs/adm/jovCustomCtrlXmlHandler.h"
#include "libs/adm/jovListBoxComboPopup.h"
#include "libs/adm/jovTabCtrl.h"
#include "libs/adm/jovTransparentText.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <memory>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

namespace {

// The names are numbers because the loader uses a purely numeric name as the window id itself:
// item "12" is found with FindWindow(12).
const char* const kCustomXrc = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="customs">
    <title>Customs</title>
    <size>400,300</size>
    <object class="jovCustomCtrl" name="10"><pos>5,5</pos><size>50,20</size></object>
    <object class="jovTabCtrl" name="11"><pos>5,30</pos><size>120,24</size></object>
    <object class="jovPopupCtrl" name="12"><pos>5,60</pos><size>90,-1</size></object>
    <object class="jovTransparentText" name="13">
      <pos>5,100</pos><size>150,20</size><label>never shown</label><style>wxALIGN_RIGHT</style>
    </object>
    <object class="jovTransparentText" name="14"><pos>5,130</pos><size>150,20</size></object>
    <object class="jovCustomCtrl" name="15"><pos>5,160</pos><size>20,20</size><hidden>1</hidden></object>
  </object>
</resource>)";

class CustomControlsTest : public admtest::AssertionFixture
{
protected:
    void SetUp() override
    {
        AssertionFixture::SetUp();
        // The text is loaded once per process, but the dialog below is built from it anew for each
        // test.
        ASSERT_TRUE(admtest::LoadResourceText("customs", kCustomXrc));
        dialog = new wxDialog;
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(dialog, nullptr, wxS("customs")));
        dialog->Show();
    }
    void TearDown() override
    {
        // The idle run deletes the dialog, and does so before the base TearDown, so that
        // assertions from its destructors still count.
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        AssertionFixture::TearDown();
    }
    // Gives null both for an unknown id and for an item of another class, so one null check in a
    // test covers both.
    template <class T> T* Item(int id) { return dynamic_cast<T*>(dialog->FindWindow(id)); }
    wxDialog* dialog = nullptr;
};

TEST_F(CustomControlsTest, ResourceBuildsTheFourClasses)
{
    auto* custom = Item<jovCustomCtrl>(10);
    ASSERT_NE(custom, nullptr);
    // The resource names no style for this item, so the flag comes from the control's own set-up.
    EXPECT_TRUE(custom->HasFlag(wxBORDER_NONE));
    EXPECT_EQ(custom->GetRect(), wxRect(5, 5, 50, 20));
    ASSERT_NE(Item<jovTabCtrl>(11), nullptr);
    EXPECT_TRUE(Item<jovTabCtrl>(11)->HasFlag(wxBORDER_NONE));

    auto* combo = Item<jovComboCtrl>(12);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->HasFlag(wxCB_READONLY));
    EXPECT_TRUE(combo->HasFlag(wxBORDER_NONE));
    EXPECT_EQ(combo->GetComboPopup(), nullptr); // no popup until the list is made
    EXPECT_EQ(combo->GetValue(), wxString());

    auto* right = Item<jovTransparentText>(13);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetLabel(), wxString()); // the resource's label is not read
    EXPECT_TRUE(right->HasFlag(wxALIGN_RIGHT));
    EXPECT_FALSE(Item<jovTransparentText>(14)->HasFlag(wxALIGN_RIGHT));
    EXPECT_FALSE(Item<jovCustomCtrl>(15)->IsShown()); // the standard set-up applies
}

TEST_F(CustomControlsTest, TransparentTextEndsOnePixelBeforeTheEdge)
{
    auto* right = Item<jovTransparentText>(13);
    // Set by the program, since the label in the resource is ignored.
    right->SetLabel(wxS("Label"));
    wxClientDC dc(right);
    // The width depends on the font, and a new device context need not have the control's.
    dc.SetFont(right->GetFont());
    const int width = dc.GetTextExtent(wxS("Label")).x;
    // With a client width of 150 and a text 40 wide, the text starts at 150 - 40 - 1 = 109.
    EXPECT_EQ(right->LabelOrigin(dc), wxPoint(right->GetClientSize().x - width - 1, 0));
    auto* left = Item<jovTransparentText>(14);
    left->SetLabel(wxS("Label"));
    EXPECT_EQ(left->LabelOrigin(dc), wxPoint(0, 0));
}

TEST_F(CustomControlsTest, ClassesAreRegisteredByName)
{
    for (const char* name :
         {"jovComboCtrl", "jovCustomCtrl", "jovTabCtrl", "jovTransparentText", "jovCustomCtrlXmlHandler",
          "jovPopupCtrlXmlHandler", "jovTabCtrlXmlHandler", "jovTransparentTextXmlHandler"}) {
        const wxClassInfo* info = wxClassInfo::FindClass(name);
        ASSERT_NE(info, nullptr) << name;
        // Made by the default constructor and deleted without Create, so each class must survive
        // being destroyed before it has a window.
        std::unique_ptr<wxObject> made(info->CreateObject());
        EXPECT_NE(made, nullptr) << name;
    }
    EXPECT_TRUE(wxClassInfo::FindClass("jovComboCtrl")->IsKindOf(wxCLASSINFO(wxComboCtrl)));
    EXPECT_TRUE(wxClassInfo::FindClass("jovTransparentText")->IsKindOf(wxCLASSINFO(wxStaticText)));
}

TEST_F(CustomControlsTest, CopiedHandlerIsIndependent)
{
    ASSERT_TRUE(admtest::LoadResourceText("copiedHandler", R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="jovCustomCtrl" name="copied"><size>30,20</size><style>wxWANTS_CHARS</style></object>
</resource>)"));
    // Silences log output until the end of the test.
    wxLogNull quiet; // a failure here must not leave a log window waiting on the next idle
    // Each loader links its own handler; a copy made after the link and one
    // assigned later serve a second and a third loader.
    wxXmlResource first(wxS("memory:copiedHandler.xrc"));
    // A loader owns the handlers added to it and deletes them, so each one is made with new and
    // added to one loader only.
    auto* original = new jovCustomCtrlXmlHandler;
    first.AddHandler(original);
    wxXmlResource second(wxS("memory:copiedHandler.xrc"));
    second.AddHandler(new jovCustomCtrlXmlHandler(*original));
    {
        // Lives in an inner scope so that its handler is gone before the first loader is used
        // again below.
        wxXmlResource third(wxS("memory:copiedHandler.xrc"));
        auto* assigned = new jovCustomCtrlXmlHandler;
        *assigned = *original;
        third.AddHandler(assigned);
        // The copies know the window styles too.
        for (wxXmlResource* loader : {&second, &third}) {
            auto* made =
                dynamic_cast<jovCustomCtrl*>(loader->LoadObject(dialog, wxS("copied"), wxS("jovCustomCtrl")));
            ASSERT_NE(made, nullptr);
            EXPECT_TRUE(made->HasFlag(wxWANTS_CHARS));
            EXPECT_TRUE(made->HasFlag(wxBORDER_NONE));
        }
    } // the third loader frees its handler, and only that
    // Would fail if the deleted copy had taken state of the original with it.
    auto* made = dynamic_cast<jovCustomCtrl*>(first.LoadObject(dialog, wxS("copied"), wxS("jovCustomCtrl")));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->HasFlag(wxWANTS_CHARS));
}

class PopupTest : public CustomControlsTest
{
protected:
    void SetUp() override
    {
        CustomControlsTest::SetUp();
        combo = Item<jovComboCtrl>(12);
        // Attaching the list is what creates the popup; before that GetComboPopup returns null.
        list = AttachADMList(combo);
        ASSERT_NE(list, nullptr);
        popup = combo->GetComboPopup();
        ASSERT_NE(popup, nullptr);
    }
    // Measures in the popup's own font, the one its size is expected to follow.
    int TextWidth(const wxString& text)
    {
        wxClientDC dc(popup);
        dc.SetFont(popup->GetFont());
        return dc.GetTextExtent(text).x;
    }
    // Returns the entry so that a test can add and disable it in one line.
    jovADMEntry* Add(int index, const char* text)
    {
        jovADMEntry* entry = list->InsertEntry(index);
        entry->SetText(text);
        return entry;
    }
    jovComboCtrl* combo = nullptr;
    jovADMList* list = nullptr;
    jovListBoxComboPopup* popup = nullptr;
};

TEST_F(PopupTest, SizedByTheWidestItem)
{
    Add(0, "a");
    const wxString wide(wxS("a rather wide item that is wider than the combo"));
    Add(1, wide.utf8_str());
    list->InsertEntry(2)->MakeSeparator(1);
    const int wideWidth = TextWidth(wide);
    // Makes sure that the text and not the combo decides the width; otherwise the next checks
    // would test another case.
    ASSERT_GT(wideWidth, combo->GetSize().x);
    popup->FitPopupToItems();
    // The widest text plus one "W" as a margin.
    EXPECT_EQ(popup->GetPopupWidth(), wideWidth + TextWidth(wxS("W")));
    // Whole dashes that fit into the widest text: 300 pixels and a dash of 14 give 21. The
    // separator row's string is rebuilt with that many.
    const int dashes = wideWidth / TextWidth(wxString(L'\u2014'));
    EXPECT_EQ(popup->GetDashCount(), dashes);
    EXPECT_EQ(popup->GetString(2), wxString(L'\u2014', dashes));
    // The separator counts as a full row, and the edge is added at the top and at the bottom.
    EXPECT_EQ(popup->GetPopupHeight(), 3 * popup->ItemHeight() + 2 * jovListBoxComboPopup::EdgeHeight());
}

TEST_F(PopupTest, NarrowItemsKeepTheComboWidth)
{
    Add(0, "a");
    popup->FitPopupToItems();
    const int comboWidth = combo->GetSize().x;
    // The combo's width can be expected only when at least three dashes fit into it, because a
    // separator has no fewer than three, however narrow the combo is.
    if (comboWidth / TextWidth(wxString(L'\u2014')) > 2) {
        EXPECT_EQ(popup->GetPopupWidth(), comboWidth);
    }
    EXPECT_GE(popup->GetDashCount(), 3);
}

TEST_F(PopupTest, HeightCountsAtMostThirtyRows)
{
    // Without entries just the two edges are left.
    EXPECT_EQ(popup->GetPopupHeight(), 2 * jovListBoxComboPopup::EdgeHeight());
    for (int i = 0; i < 40; ++i)
        list->InsertEntry(i)->SetText("row");
    EXPECT_EQ(popup->GetPopupHeight(), 30 * popup->ItemHeight() + 2 * jovListBoxComboPopup::EdgeHeight());
    EXPECT_GT(jovListBoxComboPopup::EdgeHeight(), -1);
}

TEST_F(PopupTest, HoverSkipsSeparatorsAndDisabledEntries)
{
    Add(0, "one");
    list->InsertEntry(1)->MakeSeparator(1);
    Add(2, "three")->Enable(0);
    Add(3, "four");
    popup->HoverItem(0);
    EXPECT_EQ(popup->GetSelection(), 0);
    // Moving onto a row that cannot be chosen clears the highlight and does not leave it on the
    // former row.
    popup->HoverItem(1);
    EXPECT_EQ(popup->GetSelection(), wxNOT_FOUND);
    // Selects a row again, so that the clearing by the disabled entry can be seen.
    popup->HoverItem(0);
    popup->HoverItem(2);
    EXPECT_EQ(popup->GetSelection(), wxNOT_FOUND);
    popup->HoverItem(3);
    EXPECT_EQ(popup->GetSelection(), 3);
    // An index past the last entry is treated like a row that cannot be chosen.
    popup->HoverItem(17);
    EXPECT_EQ(popup->GetSelection(), wxNOT_FOUND);
}

TEST_F(PopupTest, ClickChoosesOnlyEnabledEntries)
{
    Add(0, "one");
    Add(1, "two")->Enable(0);
    list->InsertEntry(2)->MakeSeparator(1);
    int events = 0;
    int chosen = -1;
    // Listeners know the combo and not its popup, so the event has to carry the combo as its
    // object and the combo's id.
    combo->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent& event) {
        ++events;
        chosen = event.GetInt();
        EXPECT_EQ(event.GetEventObject(), combo);
        EXPECT_EQ(event.GetId(), combo->GetId());
    });

    combo->ShowPopup();
    // A disabled entry that is selected anyway (by the program) is not taken.
    popup->SetSelection(1);
    // No position is set: a click takes the row that is selected at that moment, and HoverItem or
    // SetSelection decides which one that is.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(popup);
    popup->GetEventHandler()->ProcessEvent(down);
    // The choice may arrive as a queued event, so the queue is emptied before counting; a count of
    // zero would prove nothing otherwise.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(combo->IsPopupShown());
    popup->HoverItem(2); // over the separator: nothing selected
    popup->GetEventHandler()->ProcessEvent(down);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(combo->IsPopupShown());

    popup->HoverItem(0);
    popup->GetEventHandler()->ProcessEvent(down);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(chosen, 0);
    // The value is the row that was chosen, unlike the selection, which follows the mouse.
    EXPECT_EQ(popup->GetValue(), 0);
    EXPECT_FALSE(combo->IsPopupShown());
    EXPECT_EQ(combo->GetValue(), wxS("one"));
}

TEST_F(PopupTest, WheelScrollsOnlyForTheVerticalAxisAndMotionHovers)
{
    for (int i = 0; i < 40; ++i)
        list->InsertEntry(i)->SetText("row");
    combo->ShowPopup();
    // Gives the popup a chance to be laid out before its top row is read.
    wxTheApp->Yield(true);
    const int top = popup->GetTopItem();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelAxis = wxMOUSE_WHEEL_HORIZONTAL;
    // One notch downwards: -120 / 120 = -1 turn, at three lines per action. On the horizontal axis
    // it must not move the list, on the vertical one it moves the top row by 3.
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.SetEventObject(popup);
    popup->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(popup->GetTopItem(), top);
    // A vertical turn downwards scrolls by the lines per action; the tree
    // view scrolls once it has been laid out, so wait for it.
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    popup->GetEventHandler()->ProcessEvent(wheel);
    // Waits at most 200 times 10 ms, about two seconds, and stops as soon as the row is reached;
    // the check after the loop reports a list that did not move.
    for (int i = 0; i < 200 && popup->GetTopItem() != top + 3; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    EXPECT_EQ(popup->GetTopItem(), top + 3);
    // The row under the mouse is highlighted by a real motion event.
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetEventObject(popup);
    // A point near the top left corner. The expected row is taken from HitTest, because the list
    // has been scrolled and the first visible row is no longer row 0.
    motion.m_x = 5;
    motion.m_y = 3;
    popup->GetEventHandler()->ProcessEvent(motion);
    EXPECT_EQ(popup->GetSelection(), popup->HitTest(wxPoint(5, 3)));
    EXPECT_NE(popup->GetSelection(), wxNOT_FOUND);
    combo->HidePopup();
}

TEST_F(PopupTest, FontReachesThePopup)
{
    wxFont font = combo->GetFont();
    // The popup exists already, so a later font change of the combo has to be passed on to it.
    font.SetPointSize(font.GetPointSize() + 6);
    combo->SetFont(font);
    EXPECT_EQ(popup->GetFont().GetPointSize(), font.GetPointSize());
}

TEST_F(PopupTest, StringValueIgnoresCase)
{
    Add(0, "Apple");
    Add(1, "Pear");
    popup->SetStringValue(wxS("pear"));
    EXPECT_EQ(popup->GetValue(), 1);
    EXPECT_EQ(popup->GetStringValue(), wxS("Pear"));
    // A text that matches no entry leaves the former value in place.
    popup->SetStringValue(wxS("plum"));
    EXPECT_EQ(popup->GetValue(), 1);
}

TEST_F(PopupTest, DisabledRowsDrawGreyAndKeepTheirText)
{
    Add(0, "one");
    Add(1, "two")->Enable(0);
    GtkTreeView* view = GTK_TREE_VIEW(popup->m_treeview);
    GtkTreeViewColumn* column = gtk_tree_view_get_column(view, 0);
    ASSERT_NE(column, nullptr);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    ASSERT_NE(cells, nullptr);
    GtkCellRenderer* cell = GTK_CELL_RENDERER(cells->data);
    // Frees the list nodes alone; the renderers belong to the column, so the cell stays valid.
    g_list_free(cells);

    struct Row
    {
        // A gboolean and not a bool, since g_object_get writes a value of int size through the
        // pointer.
        gboolean coloured = FALSE;
        GdkRGBA colour{};
        std::string text;
    };
    // Makes the column load one row into its renderer, as it does before painting, and reads back
    // what the renderer would draw. Nothing has to be visible on the screen for this.
    auto drawRow = [&](int index) {
        GtkTreeIter iter;
        EXPECT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, index));
        gtk_tree_view_column_cell_set_cell_data(column, model, &iter, FALSE, FALSE);
        Row row;
        GdkRGBA* colour = nullptr;
        gchar* text = nullptr;
        // The colour and the text are handed out as copies, which are freed below after their
        // contents are taken over. The colour may come back null, in which case the row keeps its
        // default.
        g_object_get(cell, "foreground-set", &row.coloured, "foreground-rgba", &colour, "text", &text,
                     nullptr);
        if (colour) {
            row.colour = *colour;
            gdk_rgba_free(colour);
        }
        row.text = text ? text : "";
        g_free(text);
        return row;
    };
    const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    const Row disabled = drawRow(1);
    EXPECT_TRUE(disabled.coloured);
    // The toolkit counts colour channels from 0 to 255 and GDK from 0 to 1, so a channel of 51 is
    // compared with 0.2.
    EXPECT_NEAR(disabled.colour.red, grey.Red() / 255.0, 1e-6);
    EXPECT_NEAR(disabled.colour.blue, grey.Blue() / 255.0, 1e-6);
    EXPECT_EQ(disabled.text, "two");
    // Drawn after the disabled row with the same renderer, so a grey left over from that row would
    // show here.
    const Row enabled = drawRow(0);
    EXPECT_FALSE(enabled.coloured);
    EXPECT_EQ(enabled.text, "one");
    // Enabling the entry again must take effect at the next drawing.
    list->IndexEntry(1)->Enable(1);
    EXPECT_FALSE(drawRow(1).coloured);
}

} // namespace
