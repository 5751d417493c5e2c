// The toolkit rule, under a display: one runtime for the process, each wx plug-in call
// under its own application object and resource loader, nested calls
// restoring their caller's; and modal dialogs answered without a user.

#include "platform/host/Host.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/toolkit/HeadlessDialogHook.h"
#include "platform/host/toolkit/HostToolkit.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include <sstream>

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

} // namespace
} // namespace tvrk::host
