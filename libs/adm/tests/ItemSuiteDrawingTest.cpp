// Item fonts, timers, painting through draw procs and the pop-up menu button.
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMDialogSuite5.h"
#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMItemSuite.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/gui/NDrawer.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/statbmp.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace {

// A dialog with one control of each kind the tests need. The controls are children of the dialog,
// so deleting it deletes them too.
class ItemDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog = new wxDialog(nullptr, wxID_ANY, "drawing", wxDefaultPosition, wxSize(300, 200));
        text = new wxTextCtrl(dialog, 10, "text", wxPoint(5, 5), wxSize(120, 30));
        bar = new wxScrollBar(dialog, 13, wxPoint(5, 100), wxSize(150, 20));
        // Stands in for the user: it answers a pop-up menu with m_choice and records in m_shown
        // and m_where how often and where the menu opened.
        button = new admtest::ScriptedMenus<wxButton>(dialog, 17, "button", wxPoint(150, 5));
        user = new wxControl(dialog, 18, wxPoint(150, 60), wxSize(60, 40), wxBORDER_NONE);
    }
    void TearDown() override
    {
        // Font sizes are shared by all suites and would leak into later tests. SetFontSizes brings
        // the font table back to 7 and 10 points, which UpdateFontSizesFromPS alone does not do.
        items.SetFontSizes(7, 10, 12);
        items.UpdateFontSizesFromPS();
        // Deleted now, while the suite whose handlers it carries still exists.
        delete dialog;
    }
    // Runs the event loop until done() answers true or the time is up.
    template <typename F> bool RunUntil(F done, long milliseconds = 2000)
    {
        wxStopWatch watch;
        while (!done() && watch.Time() < milliseconds) {
            // Timers, paints and posted events are delivered here; the short sleep keeps the loop
            // from taking a whole processor.
            wxTheApp->Yield(true);
            wxMilliSleep(2);
        }
        // Asked once more, so a condition met in the last turn still counts. With a condition that
        // is never true the function is simply a wait that keeps events running.
        return done();
    }

    jovADMItemSuite items;
    wxDialog* dialog = nullptr;
    wxTextCtrl* text = nullptr;
    wxScrollBar* bar = nullptr;
    admtest::ScriptedMenus<wxButton>* button = nullptr;
    wxControl* user = nullptr;
};

} // namespace

TEST_F(ItemDrawingTest, SetFontUsesTheTableAndKeepsTheSize)
{
    const wxSize size = text->GetSize();
    jovADMItemSuite::SetFont(text, static_cast<ADMFont>(4));
    // Font 4 is one of the small fonts, and these also switch the control to the mini variant. The
    // size must survive both changes, or dialog layouts would shift.
    EXPECT_EQ(text->GetWindowVariant(), wxWINDOW_VARIANT_MINI);
    EXPECT_EQ(text->GetFont().GetPointSize(), 7);
    EXPECT_EQ(text->GetFont().GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(text->GetSize(), size);
    EXPECT_EQ(jovADMItemSuite::GetFont(text), 4);
    EXPECT_EQ(jovADMItemSuite::GetFontPointSize(text), 7);

    // Scroll bars show no text, and setting a font on one changes neither its font nor its
    // variant.
    const wxFont before = bar->GetFont();
    const wxWindowVariant variant = bar->GetWindowVariant();
    jovADMItemSuite::SetFont(bar, static_cast<ADMFont>(4));
    EXPECT_EQ(bar->GetFont(), before);
    EXPECT_EQ(bar->GetWindowVariant(), variant);

    // Fonts 0 and 1 are equal: the first one answers.
    jovADMItemSuite::SetFont(button, static_cast<ADMFont>(1));
    EXPECT_EQ(jovADMItemSuite::GetFont(button), 0);
    // The last font is 13, so 14 is ignored and the earlier answer remains.
    jovADMItemSuite::SetFont(button, static_cast<ADMFont>(14));
    EXPECT_EQ(jovADMItemSuite::GetFont(button), 0);
    jovADMItemSuite::SetFont(button, static_cast<ADMFont>(11));
    EXPECT_EQ(jovADMItemSuite::GetFont(button), 11);
}

TEST_F(ItemDrawingTest, FontSizes)
{
    // Set before the sizes change, to show further down that existing controls are not updated.
    jovADMItemSuite::SetFont(text, static_cast<ADMFont>(2));
    jovADMItemSuite::SetFontSizes(8, 11, 14);
    // The first three are fixed defaults and the next three the new sizes. The last two are growth
    // in pixels: (8 - 7) x 96 / 25.4 = 3.78, cut to 3.
    const int32_t expected[] = {7, 10, 12, 8, 11, 14, 3, 3};
    for (int32_t type = 0; type < 8; ++type)
        EXPECT_EQ(jovADMItemSuite::GetFontInfo(static_cast<jovADMFontInfo::Type>(type)), expected[type])
            << type;
    EXPECT_EQ(jovADMItemSuite::GetFontInfo(static_cast<jovADMFontInfo::Type>(8)), -1);
    EXPECT_EQ(jovADMItemSuite::m_fontSizeLarge, 14);
    // A font already set on a control keeps its size.
    EXPECT_EQ(text->GetFont().GetPointSize(), 7);
    jovADMItemSuite::SetFont(button, static_cast<ADMFont>(2));
    EXPECT_EQ(button->GetFont().GetPointSize(), 8);
    jovADMItemSuite::SetFont(button, static_cast<ADMFont>(0));
    EXPECT_EQ(button->GetFont().GetPointSize(), 11);

    // Brings the reported sizes back to their defaults but leaves the font table alone, so the two
    // differ from here on.
    items.UpdateFontSizesFromPS();
    EXPECT_EQ(jovADMItemSuite::GetFontInfo(static_cast<jovADMFontInfo::Type>(3)), 7);
    EXPECT_EQ(jovADMItemSuite::GetFontInfo(static_cast<jovADMFontInfo::Type>(4)), 10);
    EXPECT_EQ(jovADMItemSuite::GetFontInfo(static_cast<jovADMFontInfo::Type>(5)), 12);
    // The table fonts keep 8 and 11 points.
    jovADMItemSuite::SetFont(button, static_cast<ADMFont>(2));
    EXPECT_EQ(button->GetFont().GetPointSize(), 8);
    jovADMItemSuite::SetFont(button, static_cast<ADMFont>(0));
    EXPECT_EQ(button->GetFont().GetPointSize(), 11);
}

namespace {

// Timer procs are plain function pointers and cannot capture anything, so they report through
// these globals. Each test resets the counters it reads.
int g_ticks = 0;
int g_aborts = 0;
int32_t g_abortAction = 0;
wxControl* g_timerItem = nullptr;

int StopOnThirdTick(wxControl* item, wxTimer*)
{
    g_timerItem = item;
    // An answer of 1 keeps the timer going and 0 ends it: the counter reaches 3 on the third call,
    // which gives 0.
    return ++g_ticks < 3 ? 1 : 0;
}

int KeepTicking(wxControl*, wxTimer*)
{
    ++g_ticks;
    return 1;
}

void RecordAbort(wxControl*, wxTimer*, ADMAction action)
{
    ++g_aborts;
    g_abortAction = action;
}

} // namespace

TEST_F(ItemDrawingTest, TimerStopsWhenItsProcAnswersZero)
{
    g_ticks = 0;
    g_aborts = 0;
    // With both numbers at 0 the timer must still run and repeat.
    wxTimer* timer = items.CreateTimer(button, 0, 0, &StopOnThirdTick, &RecordAbort);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_FALSE(timer->IsOneShot());
    // Waits for the abort proc rather than the third tick, because it is the last thing to happen.
    // The timer is deleted by then, so the pointer must not be used afterwards.
    ASSERT_TRUE(RunUntil([] { return g_aborts > 0; }));
    // A few more turns: the deleted timer does not tick again.
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(g_ticks, 3);
    EXPECT_EQ(g_aborts, 1);
    // The same action value is passed whether the timer ends through its own proc or through
    // AbortTimer.
    EXPECT_EQ(g_abortAction, 0x7FFFFFFF);
    EXPECT_EQ(g_timerItem, button);
}

TEST_F(ItemDrawingTest, AbortTimerCallsTheAbortProcOnce)
{
    g_ticks = 0;
    g_aborts = 0;
    wxTimer* timer = items.CreateTimer(button, 5, 0, &KeepTicking, &RecordAbort);
    ASSERT_TRUE(RunUntil([] { return g_ticks >= 2; }));
    items.AbortTimer(button, timer);
    // Read after the abort and compared after 100 milliseconds of events, so a tick that was still
    // on its way would show. The abort count is checked before any event runs, so the proc must
    // have been called inside AbortTimer.
    const int ticks = g_ticks;
    EXPECT_EQ(g_aborts, 1);
    EXPECT_EQ(g_abortAction, 0x7FFFFFFF);
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(g_ticks, ticks);

    // Without a timer proc the timer just runs; aborting it without an abort proc is quiet.
    timer = items.CreateTimer(button, 5, 0, nullptr, nullptr);
    items.AbortTimer(button, timer);
    EXPECT_EQ(g_aborts, 1);
}

namespace {

// What the draw proc saw last. It is a plain function as well, so it needs g_paintSuite to reach
// the suite under test.
int g_draws = 0;
bool g_hadFlags = false;
int32_t g_boundsRight = 0;
bool g_askDefault = false;
jovADMItemSuite* g_paintSuite = nullptr;

void RecordDraw(wxControl* item, NDrawer* drawer)
{
    ++g_draws;
    g_hadFlags = drawer->GetFlagsPtr() != nullptr;
    NDrawerRect bounds;
    drawer->GetBounds(bounds);
    g_boundsRight = bounds.right;
    if (g_askDefault) {
        g_paintSuite->DefaultDraw(item, drawer);
        // Cleared after DefaultDraw has returned, which tells the test that the call came through
        // and limits it to one paint.
        g_askDefault = false;
    }
}

} // namespace

TEST_F(ItemDrawingTest, PaintingCallsTheDrawProcWithAPaintDrawer)
{
    g_draws = 0;
    g_paintSuite = &items;
    // Setting a proc also switches the background style, since the control is now painted by the
    // handler.
    items.SetDrawProc(user, &RecordDraw);
    EXPECT_EQ(items.GetDrawProc(user), &RecordDraw);
    EXPECT_EQ(user->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    dialog->Show();
    // Refresh just marks the control for repainting; the proc runs later, from the event loop.
    user->Refresh();
    ASSERT_TRUE(RunUntil([] { return g_draws > 0; }));
    EXPECT_TRUE(g_hadFlags);
    // The control was made without a border, so the drawer's bounds equal its full width.
    EXPECT_EQ(g_boundsRight, user->GetSize().GetWidth());

    g_askDefault = true;
    // Earlier paints have already raised the counter, so the wait is for a value above this one.
    const int draws = g_draws;
    user->Refresh();
    ASSERT_TRUE(RunUntil([&] { return g_draws > draws; }));
    EXPECT_FALSE(g_askDefault);

    // A null proc keeps the binding; the control then paints itself.
    items.SetDrawProc(user, nullptr);
    const int last = g_draws;
    user->Refresh();
    // A paint that must not happen gives nothing to wait for, so the test allows a fixed time and
    // then compares the count.
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(g_draws, last);

    // Text controls get no paint handler.
    items.SetDrawProc(text, &RecordDraw);
    EXPECT_NE(text->GetBackgroundStyle(), wxBG_STYLE_PAINT);
}

TEST_F(ItemDrawingTest, DefaultDrawSetsTheFirstFlag)
{
    uint32_t flags = 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* context = cairo_create(surface);
    {
        // The inner block ends the drawer before its cairo context is destroyed.
        NDrawer drawer(context, 4, 4);
        items.DefaultDraw(user, &drawer); // no flags word: nothing
        // The drawer keeps the address of the flags word, not a copy, so the word must outlive it.
        // DefaultDraw then sets bit 0, which is read after the drawer is gone.
        drawer.SetFlagsPtr(&flags);
        items.DefaultDraw(user, &drawer);
    }
    EXPECT_EQ(flags, 1u);
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

namespace {

// Does nothing and answers 0, so the effects seen after a press come from the suite.
int RecordNothing(wxControl*, jovADMTracker*)
{
    return 0;
}

void SendMouse(wxControl* item, wxEventType type)
{
    wxMouseEvent event(type);
    event.SetEventObject(item);
    event.SetPosition(wxPoint(3, 3));
    // Handled at once, without a real pointer: the handlers have finished when this returns.
    item->GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST_F(ItemDrawingTest, PopupMenuButtonMakesTheChoiceActive)
{
    dialog->Show();
    RunUntil([&] { return dialog->IsShownOnScreen(); });
    // The cast checks that a button's list is a menu list. Asking again must return the same
    // object, or the entries added below would be lost.
    auto* list = dynamic_cast<jovADMListMenu*>(items.GetList(button));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(items.GetList(button), list);
    jovADMEntry* first = list->InsertEntry(0);
    first->SetText("first");
    jovADMEntry* second = list->InsertEntry(1);
    second->SetText("second");
    items.SetTrackProc(button, &RecordNothing);

    // Mouse events do not travel up to the parent window on their own, so a release counted here
    // is one the suite sent to the dialog on the button's behalf.
    int releases = 0;
    dialog->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& event) {
        if (event.GetEventObject() == button)
            ++releases;
        event.Skip();
    });

    // The scripted choice is the entry's ID, which is also the menu command that selects it.
    button->m_choice = second->GetID();
    SendMouse(button, wxEVT_LEFT_DOWN);
    EXPECT_EQ(button->m_shown, 1);
    // At the control's top-right corner.
    EXPECT_EQ(button->m_where, wxPoint(button->GetClientSize().x, 0));
    EXPECT_EQ(list->GetActiveEntry(), second);
    // The release is queued instead of being sent during the press, so it arrives with this call.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(releases, 1);
    // The dialog is told which item was used and, through its client data, which suite to ask
    // about it.
    EXPECT_EQ(items.GetDialogItem(dialog), button);
    EXPECT_EQ(dialog->GetClientData(), &items);

    // Closing the menu without a choice keeps the active entry and tells the dialog nothing.
    items.SetDialogItem(dialog, nullptr);
    button->m_choice = wxID_NONE;
    SendMouse(button, wxEVT_LEFT_DOWN);
    wxTheApp->ProcessPendingEvents();
    // The count shows that the menu did open, so the unchanged entry is due to the missing choice.
    EXPECT_EQ(button->m_shown, 2);
    EXPECT_EQ(list->GetActiveEntry(), second);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(items.GetDialogItem(dialog), nullptr);
}

TEST(ItemPicture, PictureOfTheItemsPlugin)
{
    namespace fs = std::filesystem;
    admtest::RegisterResourceHandlers();
    ASSERT_TRUE(admtest::LoadResourceText("itemPictureDialog", R"(<?xml version="1.0"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="itemPictureDialog">
    <title>pictures</title>
    <object class="wxStaticBitmap" name="30"><pos>5,5</pos><bitmap stock_id="wxART_INFORMATION"/></object>
    <object class="wxButton" name="31"><pos>5,60</pos><label>button</label></object>
  </object>
</resource>)"));

    const fs::path folder =
        fs::temp_directory_path() / ("admitem-item-pictures-" + std::to_string(::getpid()));
    // The picture folder is named after the plugin file: Filter.8li goes with Filter.pkg.
    fs::create_directories(folder / "Filter.pkg" / "images");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage source(3, 2);
    ASSERT_TRUE(source.SaveFile(wxString((folder / "Filter.pkg" / "images" / "120.png").string()),
                                wxBITMAP_TYPE_PNG));
    // Just a key for the map of plugin paths, not a real object.
    SPPlugin* const plugin = reinterpret_cast<SPPlugin*>(0x7120);
    SPPlatformFileSpecification spec{};
    std::strncpy(spec.path, (folder / "Filter.8li").string().c_str(), sizeof spec.path - 1);
    jovADMBasicSuite4::m_pluginFileSpec[plugin] = spec;

    jovADMDialogSuite5 dialogs;
    // The item suite finds an item's plugin through the dialog suite given here; one built without
    // it answers null below.
    jovADMItemSuite items(&dialogs);
    wxDialog* dialog = dialogs.Create(plugin, "itemPictureDialog", 0, 0, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    wxControl* picture = dialogs.GetItem(dialog, 30);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(items.GetPluginRef(picture), plugin);
    EXPECT_EQ(jovADMItemSuite().GetPluginRef(picture), nullptr);

    // Width and height have separate factors: 3 x 2.0 = 6 and 2 x 1.5 = 3.
    items.SetPictureID(picture, 120, 2.0f, 1.5f);
    const wxBitmap shown = static_cast<wxStaticBitmap*>(picture)->GetBitmap();
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(shown.GetWidth(), 6);
    EXPECT_EQ(shown.GetHeight(), 3);
    items.SetPictureID(picture, 121, 1, 1); // missing: an empty bitmap
    EXPECT_FALSE(static_cast<wxStaticBitmap*>(picture)->GetBitmap().IsOk());
    items.SetPictureID(dialogs.GetItem(dialog, 31), 120, 1, 1); // not a picture item: nothing

    dialogs.Destroy(dialog);
    // Runs what the dialog left in the queue while both suites and the plugin's path still exist.
    wxTheApp->ProcessPendingEvents();
    // The map is static and outlives the test, so the entry is taken out by hand.
    jovADMBasicSuite4::m_pluginFileSpec.erase(plugin);
    fs::remove_all(folder);
}
