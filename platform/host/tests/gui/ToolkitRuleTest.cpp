// The toolkit rule, under a display: one runtime for the process, each wx plug-in call
// under its own application object and resource loader, nested calls
// restoring their caller's; and modal dialogs answered without a user.

#include "platform/host/Host.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/toolkit/HeadlessDialogHook.h"
#include "platform/host/toolkit/HostToolkit.h"
#include "platform/host/toolkit/WxHostDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tvrk::host {
namespace {

using namespace desc;

TEST(ToolkitRule, EachPluginCallSeesItsOwnObjectsAndRestoresTheCallers)
{
    std::ostringstream log;
    ASSERT_TRUE(HostToolkit::Start(true, &log));
    Host host;
    ASSERT_EQ(host.LoadPluginFolder(TVRK_WX_PLUGIN_FOLDER), 2u);
    for (const auto& m : host.PluginMessages())
        ADD_FAILURE() << m;
    wxAppConsole* app = wxApp::GetInstance();
    wxXmlResource* resources = wxXmlResource::Get();

    std::unique_ptr<psapi::ActionDescriptor> r;
    ASSERT_EQ(host.Play(host.Strings().ToId("Tvrk Probe Wx A"), nullptr, psapi::kDialogSilent, &r), 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(GetText(*r, FourCC("AppN")), "A");
    EXPECT_TRUE(*OptBool(*r, FourCC("XrcO")));
    EXPECT_EQ(GetInt(*r, FourCC("NErr")), 0);
    EXPECT_EQ(GetText(*r, FourCC("NxtA")), "B") << "the nested plug-in saw its own application object";
    EXPECT_TRUE(*OptBool(*r, FourCC("NXrc")));
    EXPECT_TRUE(*OptBool(*r, FourCC("Rstr"))) << "B's return put A's objects back";
    EXPECT_EQ(wxApp::GetInstance(), app) << "A's return put the host's back";
    EXPECT_EQ(wxXmlResource::Get(), resources);

    // Tear-down of the plug-ins leaves the toolkit running.
    host.Modules().UnloadAll();
    EXPECT_EQ(wxApp::GetInstance(), app);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "after");
    frame->Destroy();
    HostToolkit::Stop();
    EXPECT_TRUE(HostToolkit::IsRunning()) << "the toolkit was started by the test, which stops it";
}

TEST(ToolkitRule, WithoutDialogsModalDialogsAnswerAtOnce)
{
    std::ostringstream log;
    ASSERT_TRUE(HostToolkit::Start(false, &log));
    struct Case
    {
        long style;
        int answer;
    };
    const Case cases[] = {{wxYES_NO, wxID_NO},
                          {wxYES_NO | wxCANCEL, wxID_CANCEL},
                          {wxOK | wxCANCEL, wxID_CANCEL},
                          {wxOK, wxID_OK}};
    for (const auto& c : cases) {
        wxMessageDialog box(nullptr, "Overwrite the plate?", "Cv Test", c.style);
        EXPECT_EQ(box.ShowModal(), c.answer) << c.style;
    }
    EXPECT_NE(log.str().find("Overwrite the plate?"), std::string::npos);
    EXPECT_NE(log.str().find("Cv Test"), std::string::npos);
    HostToolkit::Stop();
}

// A folder chooser given a folder answer returns it at once, with dialogs on or off and
// whatever answers for resources are pending; without one (and without dialogs) it is
// cancelled and hands back nothing. Stop forgets the folder.
TEST(ToolkitRule, AFolderAnswerIsWhatTheFolderChooserReturns)
{
    const wxString folder = wxString::FromUTF8("/tmp/carpeta de tarjetas");
    for (const bool dialogs : {false, true}) {
        SCOPED_TRACE(dialogs ? "with dialogs" : "without dialogs");
        std::ostringstream log;
        HostToolkit::SetFolderAnswer(folder.utf8_string());
        ASSERT_TRUE(HostToolkit::Start(dialogs, &log, {{16050, 3}}));
        for (int k = 0; k < 2; ++k) {
            wxDirDialog chooser(nullptr, "Carpeta", "/");
            EXPECT_EQ(chooser.ShowModal(), wxID_OK);
            EXPECT_EQ(chooser.GetPath(), folder);
        }
        EXPECT_NE(log.str().find("folder dialog answered without a user: /tmp/carpeta de tarjetas"),
                  std::string::npos)
            << log.str();
        HostToolkit::Stop();
    }
    std::ostringstream log;
    ASSERT_TRUE(HostToolkit::Start(false, &log));
    wxDirDialog chooser(nullptr, "Carpeta", "/");
    EXPECT_EQ(chooser.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(chooser.GetPath() == "/" || chooser.GetPath().empty()) << chooser.GetPath();
    HostToolkit::Stop();
}

// A dialog as one made from resource 'name': OK (1, affirmative), Cancel (2, escape),
// Make (36, runs 'onMake') and an inert button 7 that ends nothing.
struct ResourceDialog : wxDialog
{
    ResourceDialog(const char* name, std::function<void(wxDialog&)> onMake = {})
        : wxDialog(nullptr, wxID_ANY, "Editor", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                   name)
    {
        for (int id : {1, 2, 36, 7})
            new wxButton(this, id, std::to_string(id), wxPoint(0, 30 * (id % 8)));
        SetAffirmativeId(1);
        SetEscapeId(2);
        Bind(
            wxEVT_BUTTON,
            [this, onMake](wxCommandEvent&) {
                if (onMake)
                    onMake(*this);
                EndModal(36);
            },
            36);
        Bind(
            wxEVT_BUTTON, [](wxCommandEvent&) {}, 7);
    }
};

TEST(ToolkitRule, AnswersEndTheNextDialogOfTheirResourceOnceShown)
{
    for (const bool dialogs : {false, true}) {
        SCOPED_TRACE(dialogs ? "with dialogs" : "without dialogs");
        std::ostringstream log;
        ASSERT_TRUE(HostToolkit::Start(dialogs, &log,
                                       {{16000, 36}, {16001, 1}, {16000, 1}, {16001, 99}, {16001, 7}}));
        // Make opens the generation dialog, answered in turn, before it ends its own.
        int nested = 0;
        bool shownWhenPressed = false;
        ResourceDialog editor("16000", [&](wxDialog& self) {
            shownWhenPressed = self.IsShown();
            ResourceDialog generate("16001");
            nested = generate.ShowModal();
        });
        EXPECT_EQ(editor.ShowModal(), 36);
        EXPECT_EQ(nested, 1) << "the nested dialog's own answer";
        EXPECT_TRUE(shownWhenPressed);
        struct Case
        {
            const char* name;
            int result;
        };
        const Case cases[] = {
            {"16000", 1},  // the second answer of 16000: OK through the dialog's own handling
            {"16001", 99}, // no such item: the dialog ends with the number itself
            {"16001", 2},  // 7 ends nothing and no answer is left: cancelled by the escape button
        };
        for (const Case& c : cases) {
            ResourceDialog d(c.name);
            EXPECT_EQ(d.ShowModal(), c.result) << c.name;
        }
        EXPECT_NE(log.str().find("dialog 16001 stayed open after item 7; cancelled"), std::string::npos)
            << log.str();
        // Answers used up: the next dialog is cancelled at once, as every unanswered one
        // of a run given answers, with dialogs or without.
        ResourceDialog spent("16000");
        EXPECT_EQ(spent.ShowModal(), wxID_CANCEL);
        EXPECT_NE(log.str().find("dialog cancelled without a user: Editor"), std::string::npos) << log.str();
        HostToolkit::Stop();
    }
}

// A custom item of the dialog manager's kind, as its picture buttons draw themselves on.
class jovCustomCtrl : public wxControl
{
public:
    jovCustomCtrl() = default;
    jovCustomCtrl(wxWindow* parent, int id) : wxControl(parent, id, wxPoint(120, 0), wxSize(20, 20)) {}
    wxDECLARE_DYNAMIC_CLASS(jovCustomCtrl);
};
wxIMPLEMENT_DYNAMIC_CLASS(jovCustomCtrl, wxControl);

// A custom item is pressed as a button is, so a picture button's press reaches the
// dialog and the dialog takes its next answer; a disabled one, or any other control, ends
// the dialog with its number.
TEST(ToolkitRule, CustomItemsArePressedAsButtons)
{
    struct Case
    {
        const char* what;
        bool enabled;
        bool custom;
        int result;
        int pressed;
    };
    const Case cases[] = {
        {"an enabled custom item, then OK", true, true, 1, 1},
        {"a disabled custom item", false, true, 24, 0},
        {"a plain control", true, false, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream log;
        ASSERT_TRUE(HostToolkit::Start(false, &log, {{16000, 24}, {16000, 1}}));
        ResourceDialog editor("16000");
        wxControl* item = c.custom ? static_cast<wxControl*>(new jovCustomCtrl(&editor, 24))
                                   : new wxControl(&editor, 24, wxPoint(120, 0), wxSize(20, 20));
        item->Enable(c.enabled);
        int pressed = 0;
        editor.Bind(
            wxEVT_BUTTON, [&pressed](wxCommandEvent&) { ++pressed; }, 24);
        EXPECT_EQ(editor.ShowModal(), c.result);
        EXPECT_EQ(pressed, c.pressed);
        HostToolkit::Stop();
    }
}

// A dialog that stays open after a press takes the next answer of its resource, after
// running for the answer wait with its timers; the nested dialog a press opens takes its
// own answers in between; with no answer left the dialog is cancelled after the wait.
TEST(ToolkitRule, ADialogThatStaysOpenTakesItsNextAnswersInTurn)
{
    struct Case
    {
        const char* what;
        int32_t waitMs;
        std::vector<DialogAnswer> answers;
        int result;
        int nested;
        const char* logged;
    };
    const Case cases[] = {
        {"presses in turn at once",
         0,
         {{16000, 7}, {16000, 7}, {16000, 1}},
         1,
         0,
         "dialog 16000 stayed open after item 7; next answer 1"},
        {"a nested dialog between two presses",
         0,
         {{16000, 37}, {16001, 1}, {16000, 1}},
         1,
         1,
         "dialog 16000 stayed open after item 37; next answer 1"},
        {"a wait lets the dialog's timer run",
         120,
         {{16000, 7}, {16000, 7}, {16000, 1}},
         1,
         0,
         "dialog 16000 stayed open after item 7; next answer 1"},
        {"with none left the dialog is cancelled",
         50,
         {{16000, 7}},
         2,
         0,
         "dialog 16000 stayed open after item 7; cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream log;
        HostToolkit::SetAnswerWait(c.waitMs);
        ASSERT_TRUE(HostToolkit::Start(false, &log, c.answers));
        int nested = 0;
        int ticks = 0;
        ResourceDialog editor("16000");
        // 37 opens a nested dialog and leaves its own open, as a button that opens a
        // sub-dialog does.
        new wxButton(&editor, 37, "37", wxPoint(60, 0));
        editor.Bind(
            wxEVT_BUTTON,
            [&nested](wxCommandEvent&) {
                ResourceDialog generate("16001");
                nested = generate.ShowModal();
            },
            37);
        wxTimer timer(&editor);
        editor.Bind(wxEVT_TIMER, [&ticks](wxTimerEvent&) { ++ticks; });
        timer.Start(10);
        EXPECT_EQ(editor.ShowModal(), c.result);
        timer.Stop();
        EXPECT_EQ(nested, c.nested);
        EXPECT_NE(log.str().find(c.logged), std::string::npos) << log.str();
        // Each wait runs the dialog's timer; without a wait a few ticks may still come.
        if (c.waitMs >= 100) {
            EXPECT_GE(ticks, c.waitMs / 10) << "two waits of " << c.waitMs << " ms";
        }
        HostToolkit::Stop();
    }
    HostToolkit::SetAnswerWait(0);
}

// A run given answers is a script: an alert or question it meets without an answer (the
// plug-in shell's alert that a helper plug-in is missing, say) presses its default
// button at once and says so, with dialogs on, where it used to wait for a click.
TEST(ToolkitRule, AlertsOfARunGivenAnswersTakeTheirDefaultButton)
{
    std::ostringstream log;
    ASSERT_TRUE(HostToolkit::Start(true, &log, {{16000, 1}}));
    struct Case
    {
        long style;
        int answer;
        const char* pressed;
    };
    const Case cases[] = {{wxOK, wxID_OK, "(OK)"},
                          {wxOK | wxCANCEL, wxID_OK, "(OK)"},
                          {wxOK | wxCANCEL | wxCANCEL_DEFAULT, wxID_CANCEL, "(Cancel)"},
                          {wxYES_NO, wxID_YES, "(Yes)"},
                          {wxYES_NO | wxNO_DEFAULT, wxID_NO, "(No)"},
                          {wxYES_NO | wxCANCEL, wxID_YES, "(Yes)"},
                          {wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT, wxID_CANCEL, "(Cancel)"}};
    for (const auto& c : cases) {
        log.str("");
        wxMessageDialog box(nullptr, "The panel event center is missing.", "Cv Test", c.style);
        EXPECT_EQ(box.ShowModal(), c.answer) << c.style;
        EXPECT_EQ(log.str(), std::string("tvrk: dialog answered without a user ") + c.pressed +
                                 ": Cv Test: The panel event center is missing.\n");
    }
    // The answer given still serves its dialog.
    ResourceDialog editor("16000");
    EXPECT_EQ(editor.ShowModal(), 1);
    HostToolkit::Stop();
}

// Stands in for the user: every modal dialog ends with the given button.
class Answer : public wxModalDialogHook
{
public:
    explicit Answer(int id) : m_id(id) { Register(); }
    ~Answer() override { Unregister(); }

protected:
    int Enter(wxDialog*) override { return m_id; }
    void Exit(wxDialog*) override {}

private:
    int m_id;
};

TEST(ToolkitRule, TheHostsOwnDialogsWithDialogsOn)
{
    ASSERT_TRUE(HostToolkit::Start(true));
    HostSettings settings;
    settings.dialogs = true;
    Host host(settings);
    host.SetDialogs(std::make_unique<WxHostDialogs>());
    host.NewDocument(Document::kRGB, 4, 4, 8, 72.0, "original");
    psapi::ActionDescriptor d;
    psapi::ActionReference front;
    front.Append([] {
        psapi::ReferencePart p = Part(psapi::kFormEnumerated, FourCC("Dcmn"), FourCC("Frst"));
        p.enumType = FourCC("Ordn");
        return p;
    }());
    PutReference(d, FourCC("null"), front);
    std::unique_ptr<psapi::ActionDescriptor> r;
    {
        Answer cancel(wxID_CANCEL);
        ASSERT_EQ(host.Play(FourCC("Dplc"), &d, psapi::kDialogDisplay, &r), 0);
        EXPECT_FALSE(r) << "a cancelled host dialog answers without a result";
        EXPECT_EQ(host.DocumentCount(), 1u);
    }
    {
        Answer ok(wxID_OK);
        ASSERT_EQ(host.Play(FourCC("Dplc"), &d, psapi::kDialogDisplay, &r), 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(host.DocumentCount(), 2u);
        EXPECT_EQ(host.TargetDocument()->doc->Title(), "original copy");
        uint8_t rgb[3] = {10, 20, 30};
        EXPECT_TRUE(host.Dialogs()->PickColor("Pick", rgb));
        EXPECT_EQ(rgb[1], 20);
        std::string path;
        EXPECT_FALSE(host.Dialogs()->ChooseFileToOpen(path)) << "no file chosen";
    }
    EXPECT_EQ(WxHostDialogs::CursorOf("Photoshop Cursor Arrow"), wxCURSOR_ARROW);
    EXPECT_EQ(WxHostDialogs::CursorOf("Photoshop Cursor Watch"), wxCURSOR_WAIT);
    EXPECT_EQ(WxHostDialogs::CursorOf("no such cursor"), wxCURSOR_ARROW);
    host.Dialogs()->SetCursor("Photoshop Cursor Crosshair");
}

} // namespace
} // namespace tvrk::host
