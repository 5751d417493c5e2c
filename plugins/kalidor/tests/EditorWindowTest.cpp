// The separation editor as a user sees it: the module played by the host in process on
// the bundled example with its dialog shown on the test's display; the two lists are
// read back once they are drawn, before and after a click on the first row. Each row's check box is the
// module's check picture, the checked one for an enabled item or filter.
#include "platform/host/Host.h"
#include "platform/host/HostSettings.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/kalidor/tests/PicturePlaces.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSeparationList = 20;
constexpr int kFilterList = 26;
constexpr int kCancel = 2;

// The dialog's events and timers for ms milliseconds.
void Wait(int ms)
{
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (wxGetLocalTimeMillis() < end) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        wxMilliSleep(20);
    }
}

// What a window shows now, read from its own drawing surface (a read of the screen keeps
// showing the window as it was first drawn).
wxImage Shown(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC memory(bitmap);
        wxClientDC shown(window);
        memory.Blit(0, 0, size.x, size.y, &shown, 0, 0);
    }
    return bitmap.ConvertToImage();
}

// The places where the picture shows in the strip [0, width) of the image.
std::vector<std::pair<int, int>> PlacesOf(const wxImage& picture, const wxImage& shown, int width)
{
    return kalidortest::PicturePlaces(picture.GetWidth(), picture.GetHeight(), kalidortest::PixelsOf(picture),
                                      shown.GetWidth(), shown.GetHeight(), kalidortest::PixelsOf(shown),
                                      width);
}

// Runs step on the editor once it is shown; message boxes are answered "No" (nothing is
// kept that the test did not mean).
class EditorHook : public wxModalDialogHook
{
public:
    explicit EditorHook(std::function<void(wxDialog*)> step) : m_step(std::move(step)) { Register(); }
    ~EditorHook() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            return box->GetMessageDialogStyle() & (wxYES_NO | wxCANCEL) ? wxID_NO : wxID_OK;
        if (dialog->GetName() == "16000" && m_step) {
            wxWeakRef<wxDialog> shown(dialog);
            auto run = std::move(m_step);
            m_step = nullptr;
            dialog->CallAfter([shown, run] {
                if (shown)
                    run(shown.get());
            });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> m_step;
};

void Press(wxDialog* d, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(d->FindWindow(id));
    d->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
}

// The module's picture of that number.
wxImage Picture(int id)
{
    const fs::path module(KALIDOR_MODULE);
    const fs::path file =
        module.parent_path() / (module.stem().string() + ".pkg") / "images" / (std::to_string(id) + ".png");
    wxImage image;
    image.LoadFile(wxString(file.string()), wxBITMAP_TYPE_PNG);
    return image;
}

// The column of check boxes: the cells start this far in.
constexpr int kCheckColumn = 40;

// The editor on panels of one brightness: the pictures of the separation list from
// separationBase, those of the filter list from filterBase (empty until an item is
// current, then the item's filter). The window is saved as
// kalidor-editor-<separationBase>.png in the folder KALIDOR_WINDOW_PICTURES names.
void ExpectListPictures(const char* brightness, int separationBase, int filterBase)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxImage checked = Picture(separationBase + 1), filterChecked = Picture(filterBase + 1);
    ASSERT_TRUE(checked.IsOk() && filterChecked.IsOk());

    tvrk::host::HostSettings settings;
    settings.brightness = brightness;
    settings.dialogs = true;
    tvrk::host::Host host(settings);
    for (const char* path : {PIXLANE_MODULE, RESOVA_MODULE, KALIDOR_MODULE})
        ASSERT_TRUE(host.Modules().LoadModule(path)) << path;
    tvrk::host::PluginModule* module = host.Modules().FindByUniqueString("Tvrk Cv Kalidor");
    ASSERT_NE(module, nullptr);
    const int32_t document = host.OpenDocument(KALIDOR_EXAMPLES "/fabric.psd");
    host.SetTargetDocument(document);

    wxImage separations, filtersBefore, filters, window;
    wxTimer later;
    EditorHook hook([&](wxDialog* d) {
        // Read back once the rows are drawn (a loaded machine draws late), for 10 s at most.
        for (int tries = 0; tries < 50; ++tries) {
            Wait(200);
            separations = Shown(d->FindWindow(kSeparationList));
            if (PlacesOf(checked, separations, kCheckColumn).size() >= 3)
                break;
        }
        filtersBefore = Shown(d->FindWindow(kFilterList));
        // The first row clicked as a user clicks it (through the display): its item becomes
        // current and the filter list shows its filter once the dialog has drawn again.
        wxUIActionSimulator user;
        user.MouseMove(d->FindWindow(kSeparationList)->ClientToScreen(wxPoint(80, 15)));
        Wait(100);
        user.MouseClick();
        Wait(100);
        wxWeakRef<wxDialog> shown(d);
        later.Bind(wxEVT_TIMER, [&, shown](wxTimerEvent&) {
            if (!shown)
                return;
            filters = Shown(shown->FindWindow(kFilterList));
            window = Shown(shown.get());
            Press(shown.get(), kCancel);
        });
        later.StartOnce(1000);
    });
    std::unique_ptr<psapi::ActionDescriptor> result;
    EXPECT_EQ(host.Play(host.Modules().EventOf(*module), nullptr, 1, &result), -128) << host.LastError();
    ASSERT_TRUE(separations.IsOk() && filters.IsOk());
    if (const char* folder = std::getenv("KALIDOR_WINDOW_PICTURES"))
        window.SaveFile(
            wxString(
                (fs::path(folder) / ("kalidor-editor-" + std::to_string(separationBase) + ".png")).string()),
            wxBITMAP_TYPE_PNG);

    // The example's three items are enabled (its separation document has three inks).
    EXPECT_EQ(PlacesOf(checked, separations, kCheckColumn).size(), 3u);
    EXPECT_TRUE(PlacesOf(filterChecked, filtersBefore, kCheckColumn).empty()) << "no item is current yet";
    EXPECT_EQ(PlacesOf(filterChecked, filters, kCheckColumn).size(), 1u) << "the first item's one filter";
    // The pictures sit in the check column, not among the cells.
    for (const auto& [x, y] : PlacesOf(checked, separations, separations.GetWidth()))
        EXPECT_LT(x, kCheckColumn) << y;
    host.CloseDocument(document);
}

// Each brightness in a process of its own: the panel colours are the module's from its
// first dialog on.
TEST(EditorWindow, LightPanelsShowTheLightCheckPictures)
{
    ExpectListPictures("kPanelBrightnessLightGray", 18000, 18002);
}

TEST(EditorWindow, DarkerPanelsShowTheDarkCheckPictures)
{
    ExpectListPictures("kPanelBrightnessMediumGray", 19000, 19002);
}

} // namespace
