/*
 * Runs the basic suite against live wxWidgets windows: alerts, cursors and pictures, tip windows,
 * menus and a few small services. Modal boxes are answered by an expectation object whose check
 * runs while the box is up, so a test sees both how the box looked and what the suite made of the
 * button. Misuse that the suite reports is collected by the fixture and fetched with
 * TakeAssertions, where count and wording are compared. Tests that create frames destroy them
 * before they end, mostly with an idle pass to finish the deletion.
 */
#include "libs/adm/tests/ADMTestSupport.h"

#include "libs/adm/ADMAlertOwners.h"
#include "libs/adm/MenuItem.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovADMListDropDown.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMMenuEntry.h"

#include <cairo.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>

namespace {

namespace fs = std::filesystem;

// Answers a question box with a button and checks how it looked.
class ExpectQuestion : public wxExpectModalBase<wxMessageDialog, ExpectQuestion>
{
public:
    ExpectQuestion(int answer, std::function<void(wxMessageDialog*)> check)
        : m_answer(answer), m_check(std::move(check))
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        // The check may be empty, for tests that care about the answer alone; calling an empty
        // std::function would throw.
        if (m_check)
            m_check(dialog);
        // wxWidgets hands this value back as the result of the modal call, as if the user had
        // pressed that button.
        return m_answer;
    }

private:
    int m_answer;
    std::function<void(wxMessageDialog*)> m_check;
};

class BasicSuiteTest : public admtest::AssertionFixture
{
protected:
    // GoogleTest builds a new fixture object for each test, so a title or button text set on this
    // suite is not carried into the next test.
    jovADMBasicSuite4 suite;
};

// One row: the three labels given to the suite, the box they should produce, the button pressed
// and the answer expected.
struct QuestionCase
{
    const char* what;
    // In all three labels null asks for the default text, while an empty string asks for no such
    // button.
    const char* first;
    const char* second;
    const char* third;
    long buttons; // wxOK, wxCANCEL, wxYES_NO of the box
    int pressed;
    // The answer follows the label's place, not the button id: 1 for the first, 0 for the second,
    // 2 for the third, -1 for any other result.
    int answer;
    // In a Yes/No box null means the translated default label. In the other boxes null leaves the
    // label unchecked, except in the row with two default labels.
    const char* okOrYes;
    const char* noOrCancel;
};

TEST_F(BasicSuiteTest, QuestionsForEveryButtonCombination)
{
    // The expected defaults go through the translation catalogue too, so the comparison also holds
    // under a translated locale.
    const wxString yes = wxGetTranslation(wxS("Yes"));
    const wxString no = wxGetTranslation(wxS("No"));
    // Two remaining labels turn the box into OK and Cancel with new texts, so one id can mean
    // different answers: wxID_CANCEL gives 0 for Save/Discard but 2 for Go/Stop, where the second
    // label is the empty one. Likewise wxID_OK gives 0 for Skip/Stop, as Skip is the second label.
    const QuestionCase cases[] = {
        {"defaults: yes", nullptr, nullptr, nullptr, wxYES_NO | wxCANCEL, wxID_YES, 1, nullptr, nullptr},
        {"defaults: no", nullptr, nullptr, nullptr, wxYES_NO | wxCANCEL, wxID_NO, 0, nullptr, nullptr},
        {"defaults: cancel", nullptr, nullptr, nullptr, wxYES_NO | wxCANCEL, wxID_CANCEL, 2, nullptr,
         nullptr},
        {"own three labels", "Keep", "Drop", "Stop", wxYES_NO | wxCANCEL, wxID_NO, 0, "Keep", "Drop"},
        {"yes and no only", "Keep", "Drop", nullptr, wxYES_NO | wxCANCEL, wxID_YES, 1, "Keep", "Drop"},
        {"two buttons, labelled: first", "Save", "Discard", "", wxOK | wxCANCEL, wxID_OK, 1, "Save",
         "Discard"},
        {"two buttons, labelled: second", "Save", "Discard", "", wxOK | wxCANCEL, wxID_CANCEL, 0, "Save",
         "Discard"},
        {"two buttons: escape", "Save", "Discard", "", wxOK | wxCANCEL, wxID_CANCEL, 0, "Save", "Discard"},
        {"two buttons with default labels read Yes and No", nullptr, nullptr, "", wxOK | wxCANCEL, wxID_OK, 1,
         nullptr, nullptr},
        {"two-button box: only the first", "Fine", "", "", wxOK, wxID_OK, 1, "Fine", nullptr},
        {"three-button box without No", "Go", "", "Stop", wxOK | wxCANCEL, wxID_CANCEL, 2, "Go", "Stop"},
        {"three-button box without Yes", "", "Skip", "Stop", wxOK | wxCANCEL, wxID_OK, 0, "Skip", "Stop"},
        {"no button asked for", "", "", "", wxOK, wxID_OK, 0, nullptr, nullptr},
        {"other result", nullptr, nullptr, nullptr, wxYES_NO | wxCANCEL, wxID_HELP, -1, nullptr, nullptr},
    };
    // Set once before the loop, since the title stays for all the questions; the button texts have
    // to be set again for each one.
    suite.SetAlertTitle("Title");
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.what);
        suite.SetAlertButtonText(c.first, c.second, c.third);
        // 99 is no valid answer, so a call that never assigns a result fails the comparison below.
        int answer = 99;
        // The null test on the third label must come before it is dereferenced, because several
        // rows pass null there.
        const bool twoButtonDefaults = c.third && !*c.third && !c.first && !c.second;
        wxTEST_DIALOG(answer = suite.QuestionAlert("Question?", nullptr),
                      ExpectQuestion(c.pressed, [&](wxMessageDialog* dialog) {
                          EXPECT_EQ(dialog->GetMessage(), wxS("Question?"));
                          EXPECT_EQ(dialog->GetCaption(), wxS("Title"));
                          const long style = dialog->GetMessageDialogStyle();
                          // The style also carries icon bits, so it is masked down to the button
                          // bits before comparing.
                          EXPECT_EQ(style & (wxOK | wxCANCEL | wxYES_NO), c.buttons);
                          EXPECT_TRUE(style & wxICON_QUESTION);
                          if (c.buttons & wxYES_NO) {
                              EXPECT_EQ(dialog->GetYesLabel(), c.okOrYes ? wxString(c.okOrYes) : yes);
                              EXPECT_EQ(dialog->GetNoLabel(), c.noOrCancel ? wxString(c.noOrCancel) : no);
                          } else if (twoButtonDefaults) {
                              EXPECT_EQ(dialog->GetOKLabel(), yes);
                              EXPECT_EQ(dialog->GetCancelLabel(), no);
                          } else if (c.okOrYes) {
                              EXPECT_EQ(dialog->GetOKLabel(), wxString(c.okOrYes));
                              if (c.noOrCancel) {
                                  EXPECT_EQ(dialog->GetCancelLabel(), wxString(c.noOrCancel));
                              }
                          }
                      }));
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(BasicSuiteTest, ButtonTextsServeOneQuestionOnly)
{
    suite.SetAlertButtonText("A", "B", "");
    int answer = 99;
    // The empty third label leaves two buttons, so the first one comes back as wxID_OK and counts
    // as 1.
    wxTEST_DIALOG(answer = suite.YesNoAlert("first", nullptr), ExpectQuestion(wxID_OK, nullptr));
    EXPECT_EQ(answer, 1);
    // The next question is the default Yes/No/Cancel box.
    wxTEST_DIALOG(answer = suite.QuestionAlert("second", nullptr),
                  ExpectQuestion(wxID_CANCEL, [](wxMessageDialog* dialog) {
                      // Had the labels A and B survived the first question, this box would show OK
                      // and Cancel, and wxID_CANCEL would give 0 instead of 2.
                      EXPECT_EQ(dialog->GetMessageDialogStyle() & (wxOK | wxCANCEL | wxYES_NO),
                                wxYES_NO | wxCANCEL);
                  }));
    EXPECT_EQ(answer, 2);
}

TEST_F(BasicSuiteTest, MessageAndErrorAlerts)
{
    // The text starts with a UTF-8 byte order mark, which must not reach the box; the bytes after
    // it must be decoded as UTF-8.
    wxTEST_DIALOG(suite.MessageAlert("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F", nullptr),
                  ExpectQuestion(wxID_OK, [](wxMessageDialog* dialog) {
                      EXPECT_EQ(dialog->GetMessage(), wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"));
                      EXPECT_TRUE(dialog->GetMessageDialogStyle() & wxICON_INFORMATION);
                      EXPECT_EQ(dialog->GetCaption(), wxString()); // no title set
                  }));
    wxTEST_DIALOG(suite.ErrorAlert("bad", nullptr), ExpectQuestion(wxID_OK, [](wxMessageDialog* dialog) {
                      EXPECT_TRUE(dialog->GetMessageDialogStyle() & wxICON_ERROR);
                      EXPECT_EQ(dialog->GetMessageDialogStyle() & (wxOK | wxCANCEL | wxYES_NO), wxOK);
                  }));
}

// An alert without a parent stands over the last added owner that is shown; a hidden one
// is passed over, a removed or destroyed one is gone, and a parent of its own wins.
TEST_F(BasicSuiteTest, AlertsWithoutAParentStandOverTheLastShownOwner)
{
    auto* first = new wxFrame(nullptr, wxID_ANY, wxS("first"));
    auto* second = new wxFrame(nullptr, wxID_ANY, wxS("second"));
    auto* own = new wxFrame(nullptr, wxID_ANY, wxS("own"));
    AddAlertOwner(first);
    AddAlertOwner(second);
    // New frames start hidden, so neither of the two registered owners qualifies yet.
    EXPECT_EQ(AlertParentFor(nullptr), nullptr) << "no owner shown";
    first->Show();
    second->Show();
    EXPECT_EQ(AlertParentFor(nullptr), second);
    EXPECT_EQ(AlertParentFor(own), own);
    second->Hide();
    EXPECT_EQ(AlertParentFor(nullptr), first);
    second->Show();
    AddAlertOwner(first); // added again: the last one
    EXPECT_EQ(AlertParentFor(nullptr), first);
    RemoveAlertOwner(first);
    EXPECT_EQ(AlertParentFor(nullptr), second);
    // Deleted directly, because Destroy would put off the end of a top-level window and the next
    // check would run too early.
    delete second;
    // The first frame is still shown here, so null also proves that its single removal undid both
    // of its additions.
    EXPECT_EQ(AlertParentFor(nullptr), nullptr) << "a destroyed owner is gone";

    AddAlertOwner(first);
    wxWindow* parent = nullptr;
    // The parent is read inside the check, while the box is sure to exist.
    wxTEST_DIALOG(suite.MessageAlert("over the owner", nullptr),
                  ExpectQuestion(wxID_OK, [&](wxMessageDialog* dialog) { parent = dialog->GetParent(); }));
    EXPECT_EQ(parent, first);
    RemoveAlertOwner(first);
    delete first;
    delete own;
}

class CursorTest : public BasicSuiteTest
{
protected:
    void SetUp() override
    {
        BasicSuiteTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, wxS("cursor"));
        item = new wxButton(frame, wxID_ANY, wxS("item"));
    }
    void TearDown() override
    {
        // Destroy merely schedules a top-level window for deletion; the idle pass lets wxWidgets
        // carry it out before the base fixture is torn down.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        BasicSuiteTest::TearDown();
    }
    wxFrame* frame = nullptr;
    wxControl* item = nullptr;
};

TEST_F(CursorTest, RepeatedNameReturnsFalse)
{
    EXPECT_TRUE(suite.SetCursor(item, nullptr, "Photoshop Cursor Hand", "png", 0, 0));
    EXPECT_EQ(suite.GetItemCursor(item), "Photoshop Cursor Hand");
    // False here means that nothing changed, not that the call failed: the recorded name is still
    // the one asked for.
    EXPECT_FALSE(suite.SetCursor(item, nullptr, "Photoshop Cursor Hand", "png", 0, 0));
    EXPECT_TRUE(suite.SetCursor(item, nullptr, "Photoshop Cursor Watch", "png", 0, 0));
    EXPECT_EQ(suite.GetItemCursor(item), "Photoshop Cursor Watch");
}

TEST_F(CursorTest, FailureKeepsTheRecordedName)
{
    ASSERT_TRUE(suite.SetCursor(item, nullptr, "Photoshop Cursor Crosshair", "png", 0, 0));
    // Both calls fail, yet one report is expected and it speaks of the name: a null item is
    // refused silently, a null name is reported.
    EXPECT_FALSE(suite.SetCursor(nullptr, nullptr, "Photoshop Cursor Arrow", "png", 0, 0));
    EXPECT_FALSE(suite.SetCursor(item, nullptr, nullptr, "png", 0, 0));
    const auto reports = TakeAssertions();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].Contains(wxS("name"))) << reports[0].utf8_string();
    EXPECT_EQ(suite.GetItemCursor(item), "Photoshop Cursor Crosshair");
    EXPECT_EQ(suite.GetItemCursor(nullptr), "");
}

TEST_F(CursorTest, PictureCursorFromThePackageFolder)
{
    // mkdtemp writes the final name into its argument, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/admcursorXXXXXX";
    const fs::path root = mkdtemp(pattern);
    fs::create_directories(root / "Tool.pkg" / "images");
    wxImage picture(16, 16);
    picture.SetRGB(wxRect(0, 0, 16, 16), 200, 10, 10);
    // Saving as PNG needs a registered handler. The lookup avoids registering a second one, and
    // wxImage owns the handler once it is added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(picture.SaveFile((root / "Tool.pkg" / "images" / "pen.png").string(), wxBITMAP_TYPE_PNG));
    SPPlatformFileSpecification spec;
    std::memset(&spec, 0, sizeof(spec));
    // The specification names Tool.8li, which is never created; pictures are found in the sibling
    // folder Tool.pkg/images. The zeroed structure and the size less one keep the path terminated.
    std::strncpy(spec.path, (root / "Tool.8li").c_str(), sizeof(spec.path) - 1);
    SPPlugin* plugin = reinterpret_cast<SPPlugin*>(0x5151);
    // This is a static call, so the specification lives outside the suite object. It must be in
    // place before the first picture lookup, and CleanUpPlugin at the end is its counterpart.
    jovADMBasicSuite4::SetPluginFileSpec(plugin, spec);

    EXPECT_TRUE(suite.SetCursor(item, plugin, "pen", "png", 3, 4));
    EXPECT_EQ(suite.GetItemCursor(item), "pen");

    // The picture as a native bitmap, scaled and truncated.
    cairo_surface_t* bitmap = suite.GetImageResource(plugin, "pen", "png", 1.5f, 0.55f);
    ASSERT_NE(bitmap, nullptr);
    // 16 * 1.5 gives 24, and 16 * 0.55 = 8.8 is cut to 8, where rounding would give 9.
    EXPECT_EQ(cairo_image_surface_get_width(bitmap), 24);
    EXPECT_EQ(cairo_image_surface_get_height(bitmap), 8);
    EXPECT_EQ(cairo_image_surface_get_format(bitmap), CAIRO_FORMAT_ARGB32);
    // Cairo keeps ARGB32 pixels as native 32-bit words, so on a little-endian machine the bytes
    // run blue, green, red, alpha. At full alpha, premultiplying leaves the colours unchanged.
    const unsigned char* pixel = cairo_image_surface_get_data(bitmap);
    EXPECT_EQ(pixel[0], 10);  // blue
    EXPECT_EQ(pixel[2], 200); // red
    EXPECT_EQ(pixel[3], 255); // opaque
    suite.ReleaseImageResource(bitmap);
    suite.ReleaseImageResource(nullptr);
    EXPECT_EQ(suite.GetImageResource(plugin, "missing", "png", 1, 1), nullptr);

    // A picture that cannot be read asks for the blank cursor instead.
    EXPECT_TRUE(suite.SetCursor(item, plugin, "missing", "png", 0, 0));
    EXPECT_EQ(suite.GetItemCursor(item), "missing");

    // A menu entry shows the picture named by a number, scaled.
    ASSERT_TRUE(picture.SaveFile((root / "Tool.pkg" / "images" / "120.png").string(), wxBITMAP_TYPE_PNG));
    jovADMList* menu = nullptr;
    suite.CreateMenu(&menu);
    auto* entry = dynamic_cast<jovADMMenuEntry*>(menu->InsertEntry(0));
    ASSERT_NE(entry, nullptr);
    entry->SetPictureID(plugin, 121, 1, 1); // no such picture: none shows
    EXPECT_FALSE(entry->GetItem()->GetBitmap().IsOk());
    entry->SetPictureID(plugin, 120, 0.5f, 2.0f);
    ASSERT_TRUE(entry->GetItem()->GetBitmap().IsOk());
    // The two scales apply separately: 16 * 0.5 = 8 wide and 16 * 2.0 = 32 high.
    EXPECT_EQ(entry->GetItem()->GetBitmap().GetSize(), wxSize(8, 32));
    suite.DestroyMenu(menu);
    jovADMBasicSuite4::CleanUpPlugin(plugin);
    fs::remove_all(root);
}

TEST_F(BasicSuiteTest, TipWindowShowsTextAndRefits)
{
    auto* parent = new wxFrame(nullptr, wxID_ANY, wxS("parent"));
    wxWindow* tip = suite.CreateTipWindow(parent, "short");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetLabel(), wxS("Tip Window"));
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->GetBackgroundColour(), *wxBLACK);
    auto* label = dynamic_cast<wxStaticText*>(tip->GetChildren().front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), wxS("short"));
    // Position and width are noted before the text changes: the tip must grow for the longer text
    // but stay where it is.
    const wxPoint position = tip->GetPosition();
    const int width = tip->GetSize().x;
    suite.SetTipWindowText(tip, "a much longer text than before");
    EXPECT_EQ(label->GetLabel(), wxS("a much longer text than before"));
    EXPECT_GT(tip->GetSize().x, width);
    EXPECT_EQ(tip->GetPosition(), position);
    suite.DestroyTipWindow(tip);
    parent->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(BasicSuiteTest, TipTextOnAWindowWithoutLabelIsReported)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("no label"));
    auto* button = new wxButton(frame, wxID_ANY, wxS("keep"));
    // The frame does have a child, but a button is no text label: the call must report once and
    // leave the button's text alone.
    suite.SetTipWindowText(frame, "new");
    EXPECT_EQ(TakeAssertions().size(), 1u);
    EXPECT_EQ(button->GetLabel(), wxS("keep"));
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(BasicSuiteTest, DisplayMenuNeedsAMenuList)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("menu"));
    auto* choice = new wxChoice(frame, wxID_ANY);
    jovADMList* list = AttachADMList(choice);
    ASSERT_NE(list, nullptr);
    list->InsertEntry(0);
    // The result is 0 even though a list attached to a choice control is refused, so the refusal
    // shows in the report alone.
    EXPECT_EQ(suite.DisplayMenu(list, nullptr, _t_ADMPoint{1, 1}), 0);
    const auto reports = TakeAssertions();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].Contains(wxS("listMenu"))) << reports[0].utf8_string();
    EXPECT_TRUE(reports[0].Contains(wxS("DisplayMenu"))) << reports[0].utf8_string();
    EXPECT_EQ(list->NumberOfEntries(), 1);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(BasicSuiteTest, DisplayedMenuRecordsTheChosenCommand)
{
    auto* dialog = new admtest::ScriptedMenus<wxDialog>(nullptr, wxID_ANY, wxS("menu owner"));
    dialog->Show();
    jovADMList* list = nullptr;
    suite.CreateMenu(&list);
    auto* menuList = dynamic_cast<jovADMListMenu*>(list);
    menuList->InsertEntry(0)->SetText("zero");
    jovADMEntry* one = menuList->InsertEntry(1);
    one->SetText("one");

    dialog->m_choice = 1;
    // The return value is 0 with or without a choice; the caller learns what was chosen from the
    // list's active entry.
    EXPECT_EQ(suite.DisplayMenu(list, dialog, _t_ADMPoint{10, 12}), 0);
    EXPECT_EQ(dialog->m_shown, 1);
    EXPECT_EQ(dialog->m_where, wxPoint(10, 12));
    EXPECT_EQ(list->GetActiveEntry(), one);

    // Closed without a choice: the active entry stays.
    dialog->m_choice = wxID_NONE;
    EXPECT_EQ(suite.DisplayMenu(list, dialog, _t_ADMPoint{0, 0}), 0);
    // The count proves that the menu really was shown again, so the unchanged entry is not due to
    // a skipped display.
    EXPECT_EQ(dialog->m_shown, 2);
    EXPECT_EQ(list->GetActiveEntry(), one);
    suite.DestroyMenu(list);
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(BasicSuiteTest, MenusAreMadeAndDestroyed)
{
    jovADMList* list = nullptr;
    EXPECT_EQ(suite.CreateMenu(&list), 0);
    ASSERT_NE(dynamic_cast<jovADMListMenu*>(list), nullptr);
    EXPECT_EQ(list->NumberOfEntries(), 0);
    list->InsertEntry(0);
    // The list still holds an entry here: a menu need not be emptied before it is destroyed.
    EXPECT_EQ(suite.DestroyMenu(list), 0);
    EXPECT_EQ(suite.DestroyMenu(nullptr), 0);
}

TEST_F(BasicSuiteTest, SmallServices)
{
    _t_ADMRect bounds{};
    // Success is 1 for this call, while the calls below return 0.
    EXPECT_EQ(suite.GetWorkspaceBounds(&bounds), 1);
    const wxRect area = wxGetClientDisplayRect();
    // Right and bottom are exclusive, so the plain difference is the width, unlike
    // wxRect::GetRight, which names the last column inside.
    EXPECT_EQ(bounds.right - bounds.left, area.width);
    EXPECT_EQ(bounds.bottom - bounds.top, area.height);
    _t_ADMRGBColor colour{1, 2, 3};
    EXPECT_EQ(suite.ADMColorToRGBColor(ADMColor{}, &colour), 0);
    EXPECT_EQ(colour.red, 1);
    char buffer[16];
    EXPECT_EQ(suite.TranslateString("plain", buffer, sizeof(buffer)), 0);
    // The result gains a byte order mark the input lacks: 3 bytes, 5 letters and the terminator
    // take 9 of the 16.
    EXPECT_STREQ(buffer, "\xEF\xBB\xBFplain");
    suite.YieldInstance();
}

} // namespace
