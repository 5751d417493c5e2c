// The 3D preview command end to end through tvrk: the module is listed with its
// properties, the bundled example replayed without its dialog gives its simulation
// document, and the document checks stop the run in their order with their alerts,
// answered without a user.

#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/drapescope/DrapescopeModel.h"
#include "plugins/drapescope/tests/DrapescopeExample.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/TvrkRunFixture.h"

#include <lcms2.h>
#include <map>

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Poco::JSON::Object;

class DrapescopeEndToEnd : public tvrk::test::TvrkRunFixture
{
protected:
    DrapescopeEndToEnd() : TvrkRunFixture("drapescope") {}

    Object::Ptr Info(const std::string& path)
    {
        EXPECT_EQ(Run("info '" + path + "' --json"), 0) << err;
        Poco::JSON::Parser parser;
        return parser.parse(out).extract<Object::Ptr>();
    }
    std::string Make(int16_t mode, const std::string& title, bool transparency,
                     std::vector<uint8_t> profile = {}, int32_t scale = 1)
    {
        tvrk::host::Host host;
        const int32_t id =
            drapescope::test::MakeExampleDocument(host, mode, title, transparency, std::move(profile), scale);
        const std::string path = (dir / title).string();
        host.SaveDocument(id, path);
        return path;
    }
    // The 8-bit sample of the first channel at (x, y) of a saved document.
    static int Sample(const std::string& path, int32_t x, int32_t y)
    {
        tvrk::host::Host host;
        const int32_t id = host.OpenDocument(path);
        const tvrk::host::Document& doc = *host.FindDocument(id)->doc;
        uint8_t value = 0;
        doc.Channels().at(0).plane.ReadRow(y, x, 1, &value);
        return value;
    }
    // Every channel's samples of a saved document, channel by channel, row by row.
    static std::vector<uint8_t> Pixels(const std::string& path)
    {
        tvrk::host::Host host;
        const int32_t id = host.OpenDocument(path);
        const tvrk::host::Document& doc = *host.FindDocument(id)->doc;
        const int32_t width = doc.Width();
        std::vector<uint8_t> pixels;
        for (const auto& channel : doc.Channels())
            for (int32_t y = 0; y < doc.Height(); ++y) {
                pixels.resize(pixels.size() + size_t(width));
                channel.plane.ReadRow(y, 0, width, pixels.data() + pixels.size() - size_t(width));
            }
        return pixels;
    }
    // The module and the helpers it plays, loaded into an in-process host; null when one
    // does not load.
    static tvrk::host::PluginModule* LoadModules(tvrk::host::Host& host)
    {
        for (const char* path : {PIXLANE_MODULE, RESOVA_MODULE, DRAPESCOPE_MODULE})
            if (!host.Modules().LoadModule(path))
                return nullptr;
        return host.Modules().FindByUniqueString("Tvrk Cv Drapescope");
    }
    static bool HasFileNamed(const fs::path& root, const std::string& prefix, const std::string& extension)
    {
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
                entry.path().extension() == extension)
                return true;
        return false;
    }
    static const char* kRun;
};

const char* DrapescopeEndToEnd::kRun = " --unique 'Tvrk Cv Drapescope' --dialog 2 ";

TEST_F(DrapescopeEndToEnd, ListedWithItsProperties)
{
    ASSERT_EQ(Run("plugins"), 0) << err;
    const size_t line = out.find("Cv Drapescope...");
    ASSERT_NE(line, std::string::npos) << out;
    const std::string text = out.substr(line, out.find('\n', line) - line);
    EXPECT_NE(text.find("8LIZ"), std::string::npos) << text;
    EXPECT_NE(text.find("'----'"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Tvrk Cv Drapescope\""), std::string::npos) << text;
    // The tools' cursors travel with the module.
    for (const char* cursor : {"Cursor_GridRule", "Cursor_GridPointSelector", "Cursor_GridCreatorLeft"})
        EXPECT_TRUE(fs::exists(fs::path(TVRK_BUILD_DIR) / "plugins/Cv_Drapescope.pkg/images" /
                               (std::string(cursor) + ".png")))
            << cursor;
}

// The README's command: the grey example gives a grey "DS-" document of its size and
// resolution with the panels drawn over the photograph, and the stored model stays.
TEST_F(DrapescopeEndToEnd, GreyExampleGivesItsSimulation)
{
    ASSERT_EQ(
        Run(std::string("run examples/drapescope/model.psd") + kRun + "--save-created out --save same.psd"),
        0)
        << err << out;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    ASSERT_TRUE(fs::exists(dir / "out/DS-model.psd")) << out;
    const Object::Ptr made = Info((dir / "out/DS-model.psd").string());
    EXPECT_EQ(made->getValue<std::string>("mode"), "grey");
    EXPECT_EQ(made->getValue<int>("width"), 320);
    EXPECT_EQ(made->getValue<int>("height"), 240);
    EXPECT_EQ(made->getValue<double>("resolution"), 150.0);

    const std::string example = (dir / "examples/drapescope/model.psd").string();
    const std::string simulation = (dir / "out/DS-model.psd").string();
    // Inside the first panel the fill is drawn; outside both panels the photograph shows.
    EXPECT_NE(Sample(simulation, 100, 70), Sample(example, 100, 70));
    EXPECT_EQ(Sample(simulation, 5, 5), Sample(example, 5, 5));
    EXPECT_EQ(Sample(simulation, 300, 10), Sample(example, 300, 10));

    std::ostringstream before, after;
    Info(example)->get("resources").extract<Poco::JSON::Array::Ptr>()->stringify(before);
    Info((dir / "same.psd").string())->get("resources").extract<Poco::JSON::Array::Ptr>()->stringify(after);
    EXPECT_EQ(before.str(), after.str()) << "'XVM ' byte-identical";
    EXPECT_NE(before.str().find("XVM "), std::string::npos) << before.str();
    EXPECT_FALSE(HasFileNamed(dir, "dsp", ".icc"));
}

// The panels are draped over every tile they cover: the simulation is the same at tiles
// of 64 and 512 pixels (one tile for the whole example), and the "Sleeve" panel, which
// crosses the borders of the smaller tiles, is drawn to its right and bottom ends.
TEST_F(DrapescopeEndToEnd, SimulationDoesNotDependOnTheTileSize)
{
    std::vector<uint8_t> made[2];
    const int sizes[2] = {64, 512};
    for (int i = 0; i < 2; ++i) {
        const std::string folder = "out" + std::to_string(sizes[i]);
        ASSERT_EQ(Run("--tile-size " + std::to_string(sizes[i]) + " run examples/drapescope/model.psd" +
                      kRun + "--save-created " + folder),
                  0)
            << err << out;
        made[i] = Pixels((dir / folder / "DS-model.psd").string());
    }
    ASSERT_EQ(made[0].size(), size_t(320) * 240);
    EXPECT_TRUE(made[0] == made[1]) << "the simulations at tiles of 64 and 512 differ";

    const std::string example = (dir / "examples/drapescope/model.psd").string();
    const std::string simulation = (dir / "out64/DS-model.psd").string();
    // The Sleeve covers columns 160 to 279 and rows 120 to 209.
    for (const auto& [x, y] :
         {std::pair{160, 120}, std::pair{279, 120}, std::pair{279, 209}, std::pair{200, 180}})
        EXPECT_NE(Sample(simulation, x, y), Sample(example, x, y)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{280, 150}, std::pair{200, 210}})
        EXPECT_EQ(Sample(simulation, x, y), Sample(example, x, y)) << x << "," << y;
}

TEST_F(DrapescopeEndToEnd, TransparentDocumentGivesATransparentSimulation)
{
    Make(tvrk::host::Document::kRGB, "layered.psd", true);
    ASSERT_EQ(Run(std::string("run layered.psd") + kRun + "--save-created out"), 0) << err << out;
    ASSERT_TRUE(fs::exists(dir / "out/DS-layered.psd")) << out << err;
    const Object::Ptr made = Info((dir / "out/DS-layered.psd").string());
    EXPECT_EQ(made->getValue<std::string>("mode"), "rgb");
    const auto layers = made->getArray("layers");
    ASSERT_GT(layers->size(), 0u);
    EXPECT_FALSE(layers->getObject(0)->getValue<bool>("background")) << "a transparent background";
}

// A model found only in the older resources is converted only when the user agrees
// (16006): declined, the run stops with 0, makes nothing and leaves the document as it was.
// The main dialog answered on the test's display: OK stores the model in the document and
// makes no simulation; Cancel of an unchanged model asks nothing and leaves the document.
TEST_F(DrapescopeEndToEnd, MainDialogOkStoresTheModelAndCancelLeavesTheDocument)
{
    const std::string dialog = " --unique 'Tvrk Cv Drapescope' --dialog 1 ";
    ASSERT_EQ(Run("--answer 16000=1 run examples/drapescope/model.psd" + dialog +
                      "--save-created out --save ok.psd",
                  true),
              0)
        << err << out;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    EXPECT_NE(err.find("dialog 16000 answered with item 1"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "out/DS-model.psd"));
    const std::string example = (dir / "examples/drapescope/model.psd").string();
    std::ostringstream before, after, planesBefore, planesAfter;
    Info(example)->get("resources").extract<Poco::JSON::Array::Ptr>()->stringify(before);
    Info((dir / "ok.psd").string())->get("resources").extract<Poco::JSON::Array::Ptr>()->stringify(after);
    EXPECT_NE(after.str().find("XVM "), std::string::npos) << after.str();
    EXPECT_EQ(before.str(), after.str()) << "the unchanged model stored as it was read";
    Info(example)->get("layers").extract<Poco::JSON::Array::Ptr>()->stringify(planesBefore);
    Info((dir / "ok.psd").string())->get("layers").extract<Poco::JSON::Array::Ptr>()->stringify(planesAfter);
    EXPECT_EQ(planesBefore.str(), planesAfter.str()) << "the pixels stay";

    std::ifstream original(example, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    Run("--answer 16000=2 run examples/drapescope/model.psd" + dialog + "--save cancel.psd", true);
    EXPECT_NE(out.find("result: -128"), std::string::npos) << out << err;
    EXPECT_EQ(err.find("16041"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "cancel.psd")) << "a cancelled command saves nothing";
    std::ifstream again(example, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), bytes);
    EXPECT_FALSE(HasFileNamed(dir, "model", ".xvd")) << "the auto-save file goes at the end";
}

// The main dialog's model view and the simulation dialog's preview show the example's grey
// gradient (a good many grey levels, each on a good many pixels), read back from the screen
// while each window is up: the simulation dialog kept open by a press of its progress bar,
// the main dialog after it closed. Which window is up the run's own lines tell.
TEST_F(DrapescopeEndToEnd, TheWindowsShowTheDocument)
{
    const auto greyLevels = [](const tvrk::test::ScreenPixels& screen) {
        std::map<uint32_t, int64_t> counts;
        for (int32_t y = 40; y < screen.height - 60; ++y)
            for (int32_t x = 0; x < screen.width; ++x) {
                const uint32_t p = screen.At(x, y);
                const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (r == g && g == b)
                    ++counts[r];
            }
        int32_t levels = 0;
        for (const auto& [level, n] : counts)
            levels += n >= 300;
        return levels;
    };
    struct Case
    {
        const char* window;
        const char* upAfter;    // the line after which the window is up
        const char* closedWith; // the line that ends it
    } const cases[] = {
        // A press that leaves a window open is told after the wait that follows it.
        {"simulation", "dialog 16001 answered with item 13", "dialog 16001 stayed open after item 13"},
        {"main", "dialog 16001 answered with item 2", "dialog 16000 stayed open after item 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        int status = -1;
        int32_t seenLevels = 0;
        const auto screen = tvrk::test::WatchScreenWhile(
            [&] {
                status =
                    Run("--answer-wait 6000 --answer 16000=30 --answer 16001=13 --answer 16001=2 --answer "
                        "16000=2 run examples/drapescope/model.psd --unique 'Tvrk Cv Drapescope' --dialog 1",
                        true);
            },
            [&](const tvrk::test::ScreenPixels& shown) {
                const std::string lines = tvrk::test::SlurpFile(dir / "stderr");
                if (lines.find(c.upAfter) == std::string::npos ||
                    lines.find(c.closedWith) != std::string::npos)
                    return false;
                seenLevels = greyLevels(shown);
                return seenLevels >= 40;
            });
        EXPECT_TRUE(screen) << "the " << c.window << " window never showed the gradient (" << seenLevels
                            << " grey levels)";
        EXPECT_EQ(status, 3) << out << err;
    }
}

// From the main dialog: "Simulation..." opens the simulation dialog, Make renders the
// model into "DS-model" (grey like the example, the panels drawn) and OK then stores the
// model; Cancel in the simulation dialog makes nothing.
TEST_F(DrapescopeEndToEnd, SimulationDialogMakesTheDocumentFromTheMainDialog)
{
    const std::string dialog = " --unique 'Tvrk Cv Drapescope' --dialog 1 ";
    const struct
    {
        const char* answer;
        bool made;
    } cases[] = {
        {"--answer 16001=1 ", true},
        {"--answer 16001=2 ", false},
    };
    const std::string example = (dir / "examples/drapescope/model.psd").string();
    for (const auto& c : cases) {
        fs::remove_all(dir / "out");
        ASSERT_EQ(Run(std::string("--answer 16000=30 ") + c.answer +
                          "--answer 16000=1 run examples/drapescope/model.psd" + dialog +
                          "--save-created out",
                      true),
                  0)
            << c.answer << err << out;
        EXPECT_NE(out.find("result: 0"), std::string::npos) << c.answer << out;
        EXPECT_NE(err.find("dialog 16001 answered with item"), std::string::npos) << c.answer << err;
        EXPECT_NE(err.find("dialog 16000 stayed open after item 30"), std::string::npos) << c.answer << err;
        const fs::path made = dir / "out/DS-model.psd";
        ASSERT_EQ(fs::exists(made), c.made) << c.answer << out << err;
        if (!c.made)
            continue;
        EXPECT_EQ(Info(made.string())->getValue<std::string>("mode"), "grey");
        EXPECT_NE(Sample(made.string(), 100, 70), Sample(example, 100, 70)) << "the first panel is drawn";
        EXPECT_EQ(Sample(made.string(), 5, 5), Sample(example, 5, 5));
    }
    EXPECT_FALSE(HasFileNamed(dir, "model", ".xvd"));
}

// The main dialog driven in process as a person would: keys to the dialog, clicks on its
// buttons, the questions it asks answered in order.
class MainDialogDriver : public wxModalDialogHook
{
public:
    MainDialogDriver() { Register(); }
    ~MainDialogDriver() override { Unregister(); }
    std::function<void(wxDialog*)> step;
    std::deque<int> answers; // wxID_YES, wxID_NO, wxID_CANCEL for the questions in turn
    std::vector<std::string> asked;
    std::vector<std::string> told; // the notices, acknowledged

    static void Key(wxDialog* d, int code, bool control, bool shift = false)
    {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.m_controlDown = control;
        event.m_shiftDown = shift;
        event.SetEventObject(d);
        d->GetEventHandler()->ProcessEvent(event);
    }
    static void Press(wxDialog* d, int id)
    {
        wxWindow* item = d->FindWindow(id);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(item);
        item->GetEventHandler()->ProcessEvent(event);
    }
    // A press and release in the middle of a picture button.
    static void ClickPicture(wxDialog* d, int id)
    {
        wxWindow* item = d->FindWindow(id);
        const wxSize size = item->GetClientSize();
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetEventObject(item);
            event.SetId(id);
            event.m_x = size.x / 2;
            event.m_y = size.y / 2;
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            item->GetEventHandler()->ProcessEvent(event);
        }
    }
    // The dialog's events and timers for ms milliseconds, or until done says so.
    static void Wait(int ms, const std::function<bool()>& done = {})
    {
        const wxLongLong end = wxGetLocalTimeMillis() + ms;
        while (wxGetLocalTimeMillis() < end && !(done && done())) {
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->YieldFor(wxEVT_CATEGORY_ALL);
            wxMilliSleep(20);
        }
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            // Notices the run shows (a missing panel event center) are only acknowledged.
            if (!(box->GetMessageDialogStyle() & (wxYES_NO | wxCANCEL))) {
                told.push_back(box->GetMessage().utf8_string());
                return wxID_OK;
            }
            asked.push_back(box->GetMessage().utf8_string());
            if (answers.empty())
                return wxID_CANCEL;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        if (dialog->GetName() == "16000" && step) {
            wxWeakRef<wxDialog> shown(dialog);
            auto run = std::move(step);
            step = nullptr;
            dialog->CallAfter([shown, run] {
                if (shown)
                    run(shown.get());
            });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// The main dialog in process on the host with the example: the last panel selected from
// the keyboard gets one more column (an undoable change); Cancel then asks 16041 ("Cancel"
// keeps the dialog, "No" leaves the stored model, "Yes" stores the change), Control+Z
// takes the change back (Cancel asks nothing) and Control+Shift+Z brings it again. The
// auto-save file is written by the dialog's timer and gone once the run ends.
TEST_F(DrapescopeEndToEnd, MainDialogAsksBeforeDroppingChangesAndUndoesFromTheKeyboard)
{
    struct Environment
    {
        std::string name, before;
        bool had = false;
    };
    std::vector<Environment> saved;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
        const char* value = std::getenv(name);
        saved.push_back(Environment{name, value ? value : "", value != nullptr});
    }
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    {
        tvrk::host::Host host;
        tvrk::host::PluginModule* module = LoadModules(host);
        ASSERT_NE(module, nullptr);
        const auto stored = [&](int32_t id) {
            const auto* record = host.FindDocument(id)->doc->Resources().Find(drapescope::kModelResource, 1);
            return record ? tvrk::host::ImageResourceBlock::PayloadOf(*record) : std::vector<uint8_t>();
        };
        const auto addColumn = [](wxDialog* d) {
            MainDialogDriver::Key(d, WXK_UP, false);
            MainDialogDriver::ClickPicture(d, 44);
        };
        const struct
        {
            const char* name;
            std::function<void(wxDialog*)> step;
            std::deque<int> answers;
            int questions;
            SPErr result;
            bool changed; // the stored model differs from the example's
        } cases[] = {
            {"change, Enter, Escape, Cancel: Cancel then No",
             [&](wxDialog* d) {
                 addColumn(d);
                 MainDialogDriver::Key(d, WXK_RETURN, false);
                 MainDialogDriver::Key(d, WXK_ESCAPE, false);
                 EXPECT_TRUE(d->IsModal()) << "Enter and Escape close nothing";
                 MainDialogDriver::Press(d, 2);
                 if (d->IsModal())
                     MainDialogDriver::Press(d, 2);
             },
             {wxID_CANCEL, wxID_NO},
             2,
             -128,
             false},
            {"change, Cancel: Yes",
             [&](wxDialog* d) {
                 addColumn(d);
                 MainDialogDriver::Press(d, 2);
             },
             {wxID_YES},
             1,
             0,
             true},
            {"change, undo, Cancel",
             [&](wxDialog* d) {
                 addColumn(d);
                 MainDialogDriver::Key(d, 'Z', true);
                 MainDialogDriver::Press(d, 2);
             },
             {},
             0,
             -128,
             false},
            {"change, undo, redo, OK",
             [&](wxDialog* d) {
                 addColumn(d);
                 MainDialogDriver::Key(d, 'Z', true);
                 MainDialogDriver::Key(d, 'Z', true, true);
                 MainDialogDriver::Press(d, 1);
             },
             {},
             0,
             0,
             true},
        };
        std::vector<uint8_t> changedModel;
        for (const auto& c : cases) {
            const int32_t target = drapescope::test::MakeExampleDocument(
                host, tvrk::host::Document::kGrayscale, "model.psd", false);
            host.SetTargetDocument(target);
            const std::vector<uint8_t> before = stored(target);
            ASSERT_FALSE(before.empty());
            MainDialogDriver driver;
            driver.step = c.step;
            driver.answers = c.answers;
            std::unique_ptr<psapi::ActionDescriptor> result;
            EXPECT_EQ(host.Play(host.Modules().EventOf(*module), nullptr, 1, &result), c.result)
                << c.name << host.LastError();
            EXPECT_EQ(int(driver.asked.size()), c.questions) << c.name;
            for (const std::string& text : driver.asked)
                EXPECT_EQ(text.rfind("¿Desea guardar los cambios", 0), 0u) << c.name << text;
            const std::vector<uint8_t> after = stored(target);
            EXPECT_EQ(after != before, c.changed) << c.name;
            if (c.changed) {
                if (changedModel.empty())
                    changedModel = after;
                EXPECT_EQ(after, changedModel) << c.name << ": redo gives the change as it was made";
            }
            host.CloseDocument(target);
        }

        // The timer's auto-save, seen while the dialog is open, and gone after the run.
        const int32_t target =
            drapescope::test::MakeExampleDocument(host, tvrk::host::Document::kGrayscale, "model.psd", false);
        host.SetTargetDocument(target);
        bool seen = false;
        MainDialogDriver driver;
        driver.step = [&](wxDialog* d) {
            MainDialogDriver::Wait(40000, [&] { return seen = HasFileNamed(dir, "model", ".xvd"); });
            MainDialogDriver::Press(d, 2);
        };
        std::unique_ptr<psapi::ActionDescriptor> result;
        EXPECT_EQ(host.Play(host.Modules().EventOf(*module), nullptr, 1, &result), -128) << host.LastError();
        EXPECT_TRUE(seen) << "written every 30 seconds";
        EXPECT_FALSE(HasFileNamed(dir, "model", ".xvd")) << "deleted at the end of a cancelled run";
    }
    for (const Environment& e : saved)
        if (e.had)
            setenv(e.name.c_str(), e.before.c_str(), 1);
        else
            unsetenv(e.name.c_str());
}

TEST_F(DrapescopeEndToEnd, OlderModelDeclinedLeavesTheDocument)
{
    {
        tvrk::host::Host host;
        host.SaveDocument(drapescope::test::MakeOlderExampleDocument(host, "older.psd"),
                          (dir / "older.psd").string());
    }
    Run(std::string("--dialogs none run older.psd") + kRun + "--save-created out --save same.psd", true);
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out << err;
    EXPECT_NE(err.find("versión anterior"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "out/DS-older.psd"));
    std::ostringstream before, after;
    Info((dir / "older.psd").string())->get("resources").extract<Poco::JSON::Array::Ptr>()->stringify(before);
    Info((dir / "same.psd").string())->get("resources").extract<Poco::JSON::Array::Ptr>()->stringify(after);
    EXPECT_EQ(before.str(), after.str());
    EXPECT_NE(before.str().find("TvPn"), std::string::npos) << before.str();
    EXPECT_EQ(before.str().find("XVM "), std::string::npos) << before.str();
}

// A model whose stored text is cut short does not read: the run fails with the code and
// says why, and makes nothing.
TEST_F(DrapescopeEndToEnd, ACutModelIsRefusedWithItsReason)
{
    {
        tvrk::host::Host host;
        const int32_t id =
            drapescope::test::MakeExampleDocument(host, tvrk::host::Document::kGrayscale, "cut.psd", false);
        tvrk::host::ImageResourceBlock& resources = host.FindDocument(id)->doc->Resources();
        const uint32_t type = drapescope::kModelResource;
        const auto* stored = resources.Find(type, 1);
        ASSERT_NE(stored, nullptr);
        std::vector<uint8_t> text = tvrk::host::ImageResourceBlock::PayloadOf(*stored);
        text.resize(text.size() / 2);
        resources.Remove(type, 0);
        resources.Add(type, text);
        host.SaveDocument(id, (dir / "cut.psd").string());
    }
    EXPECT_EQ(Run(std::string("run cut.psd") + kRun + "--save-created out"), 1) << out << err;
    EXPECT_NE(out.find("result: -108"), std::string::npos) << out;
    EXPECT_NE(err.find("the model stored in the document ('XVM ') does not read: "), std::string::npos)
        << err;
    EXPECT_NE(err.find("line "), std::string::npos) << "the parser's place: " << err;
    EXPECT_FALSE(fs::exists(dir / "out/DS-cut.psd"));
}

// A model stored for half the document's resolution and size: the resolution alert
// (16020) rescales the grids on Yes, and then the size matches; on No the size alert
// (16021) follows, and No there leaves the grids where they were.
TEST_F(DrapescopeEndToEnd, ResolutionAndSizeAlerts)
{
    const std::string doc =
        Make(tvrk::host::Document::kGrayscale, "fine.psd", false, std::vector<uint8_t>(), 2);
    const struct
    {
        const char* answers;
        bool sizeAsked;
        bool scaledPanelDrawn; // (100, 130): inside the first panel only once it is doubled
    } cases[] = {
        {"--answer 16020=1 ", false, true},
        {"--answer 16020=2 --answer 16021=2 ", true, false},
    };
    for (const auto& c : cases) {
        Run(std::string("--dialogs none ") + c.answers + "run fine.psd" + kRun + "--save-created out", true);
        EXPECT_NE(out.find("result: 0"), std::string::npos) << c.answers << out << err;
        EXPECT_NE(err.find("dialog 16020 answered"), std::string::npos) << c.answers << err;
        EXPECT_EQ(err.find("dialog 16021 answered") != std::string::npos, c.sizeAsked) << c.answers << err;
        const std::string made = (dir / "out/DS-fine.psd").string();
        ASSERT_TRUE(fs::exists(made)) << c.answers << out << err;
        EXPECT_EQ(Sample(made, 100, 130) != Sample(doc, 100, 130), c.scaledPanelDrawn) << c.answers;
        fs::remove_all(dir / "out");
    }
}

// Two open documents with the target's title, in process on the host: the run reads the
// target (the grey one, opened second), makes one "DS-" document from it and fills that
// one; the other document of the title stays as it was, and the busy cursor is given back.
TEST_F(DrapescopeEndToEnd, TwoDocumentsOfOneTitle)
{
    tvrk::host::Host host;
    tvrk::host::PluginModule* module = LoadModules(host);
    ASSERT_NE(module, nullptr);
    const int32_t other =
        drapescope::test::MakeExampleDocument(host, tvrk::host::Document::kRGB, "model.psd", false);
    const int32_t target =
        drapescope::test::MakeExampleDocument(host, tvrk::host::Document::kGrayscale, "model.psd", false);
    host.SetTargetDocument(target);
    const std::vector<uint8_t> otherRow = [&] {
        std::vector<uint8_t> row(320);
        host.FindDocument(other)->doc->Channels().at(0).plane.ReadRow(70, 0, 320, row.data());
        return row;
    }();
    const size_t mark = host.CreationMark();
    std::unique_ptr<psapi::ActionDescriptor> result;
    EXPECT_EQ(host.Play(host.Modules().EventOf(*module), nullptr, 2, &result), 0) << host.LastError();
    const std::vector<int32_t> made = host.CreatedSince(mark);
    ASSERT_EQ(made.size(), 1u);
    const tvrk::host::Document& simulation = *host.FindDocument(made[0])->doc;
    EXPECT_EQ(simulation.Title(), "DS-model");
    EXPECT_EQ(simulation.Channels().size(), 1u) << "grey, made from the target";
    uint8_t drawn = 0, photograph = 0;
    simulation.Channels().at(0).plane.ReadRow(70, 100, 1, &drawn);
    host.FindDocument(target)->doc->Channels().at(0).plane.ReadRow(70, 100, 1, &photograph);
    EXPECT_NE(drawn, photograph) << "the made document is the one filled";
    std::vector<uint8_t> row(320);
    host.FindDocument(other)->doc->Channels().at(0).plane.ReadRow(70, 0, 320, row.data());
    EXPECT_EQ(row, otherRow);
    EXPECT_EQ(host.DocumentCount(), 3u);
    EXPECT_FALSE(host.WatchSuspended()) << "'wtch' set back at the end";
}

// The layer checks on a layered document, in process on the host: a targeted layer that
// is not a pixel layer asks 16017 first (declined, the run ends there), then layers
// without exactly one target tell 16003; either way the run ends with 0 and makes nothing.
TEST_F(DrapescopeEndToEnd, LayerChecksOfALayeredDocument)
{
    tvrk::host::Host host;
    tvrk::host::PluginModule* module = LoadModules(host);
    ASSERT_NE(module, nullptr);
    const std::string notOnePixelLayer = "La capa seleccionada no es una capa de píxeles";
    const std::string notOneTarget = "Para aplicar el módulo debe selecionar solo la capa";
    constexpr int32_t kText = 3, kAdjustment = 2;
    const struct
    {
        const char* name;
        std::vector<int32_t> kinds;   // of the layers, bottom up
        std::vector<size_t> targeted; // indices into the layers
        std::deque<int> answers;
        bool asked, told; // 16017, 16003
        bool made;
    } cases[] = {
        {"no layer targeted", {1, 1}, {}, {}, false, true, false},
        {"two pixel layers targeted", {1, 1}, {0, 1}, {}, false, true, false},
        {"a text layer targeted, declined", {1, kText}, {1}, {wxID_CANCEL}, true, false, false},
        {"an adjustment and a pixel layer targeted, taken",
         {kAdjustment, 1},
         {0, 1},
         {wxID_OK},
         true,
         true,
         false},
        {"the upper layer of two targeted", {1, 1}, {1}, {}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id =
            drapescope::test::MakeExampleDocument(host, tvrk::host::Document::kGrayscale, "layers.psd", true);
        tvrk::host::Document& doc = *host.FindDocument(id)->doc;
        doc.AddLayer("Layer 2", {0, 160, 240, 320});
        ASSERT_EQ(doc.Layers().size(), c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i)
            doc.MutableLayers()[i].kind = c.kinds[i];
        doc.TargetLayerIds().clear();
        for (size_t i : c.targeted)
            doc.TargetLayerIds().push_back(doc.Layers()[i].id);
        host.SetTargetDocument(id);
        MainDialogDriver driver;
        driver.answers = c.answers;
        const size_t mark = host.CreationMark();
        std::unique_ptr<psapi::ActionDescriptor> result;
        const SPErr played = host.Play(host.Modules().EventOf(*module), nullptr, 2, &result);
        const auto says = [](const std::vector<std::string>& texts, const std::string& text) {
            return std::any_of(texts.begin(), texts.end(),
                               [&](const std::string& t) { return t.find(text) != std::string::npos; });
        };
        EXPECT_EQ(says(driver.asked, notOnePixelLayer), c.asked);
        EXPECT_EQ(says(driver.told, notOneTarget), c.told);
        EXPECT_TRUE(driver.answers.empty()) << "every answer was asked for";
        EXPECT_EQ(host.CreatedSince(mark).size(), c.made ? 1u : 0u);
        if (!c.made) {
            EXPECT_EQ(played, 0) << host.LastError();
        }
        for (int32_t made : host.CreatedSince(mark))
            host.CloseDocument(made);
        host.CloseDocument(id);
    }
}

// Panels shaped by document channels, in process on the host: the first panel's mask
// channel lets its fill in on the left only, the second panel's shadows channel darkens
// its left part, on flat documents of each mode and on a layer. The channels' planes are
// read after the colour planes: a plane taken one off would mask or shade the wrong side.
TEST_F(DrapescopeEndToEnd, MaskAndShadowsChannelsShapeThePanels)
{
    using tvrk::host::Document;
    const struct
    {
        const char* what;
        int16_t mode;
        bool layered;
    } cases[] = {
        {"grey", Document::kGrayscale, false},
        {"RGB on a layer with transparency", Document::kRGB, true},
        {"CMYK", Document::kCMYK, false},
    };
    constexpr int32_t kWidth = 320, kHeight = 240, kEdge = 80;
    const auto photograph = [](int32_t x) { return uint8_t(60 + x * 150 / kWidth); };
    for (const auto& c : cases) {
        tvrk::host::Host host;
        tvrk::host::PluginModule* module = LoadModules(host);
        ASSERT_NE(module, nullptr);
        auto doc = std::make_unique<Document>(c.mode, kWidth, kHeight, 8, 150.0);
        doc->SetTitle("shaped.psd");
        std::vector<uint8_t> row(kWidth), left(kWidth), right(kWidth);
        for (int32_t x = 0; x < kWidth; ++x) {
            row[size_t(x)] = photograph(x);
            left[size_t(x)] = x < kEdge ? 255 : 0;
            right[size_t(x)] = x < kEdge ? 0 : 255;
        }
        std::vector<tvrk::host::TiledPlane*> colours;
        if (c.layered) {
            tvrk::host::DocLayer& layer = doc->AddLayer("Layer 1", {0, 0, kHeight, kWidth});
            for (auto& plane : layer.colorPlanes)
                colours.push_back(&plane);
            const std::vector<uint8_t> opaque(kWidth, 255);
            for (int32_t y = 0; y < kHeight; ++y)
                layer.transparency.WriteRow(y, 0, kWidth, opaque.data());
        } else {
            // The background layer and the composite both hold the photograph.
            for (auto& plane : doc->MakeBackgroundLayer().colorPlanes)
                colours.push_back(&plane);
            for (auto& channel : doc->MutableChannels())
                colours.push_back(&channel.plane);
        }
        for (int32_t y = 0; y < kHeight; ++y)
            for (tvrk::host::TiledPlane* plane : colours)
                plane->WriteRow(y, 0, kWidth, row.data());
        for (const auto& [name, values] : {std::pair{"Collar", &left}, std::pair{"Folds", &right}}) {
            tvrk::host::DocChannel& channel =
                doc->AddChannel(name, 0x4D736B41 /* MskA */, tvrk::host::DocColor{}, 50);
            for (int32_t y = 0; y < kHeight; ++y)
                channel.plane.WriteRow(y, 0, kWidth, values->data());
        }
        CNewDataController controller;
        CDrapescopeData model(&controller, kWidth, kHeight, 150.0);
        const uint8_t red[4] = {200, 30, 30, 255};
        for (const auto& [rect, mask, shadows] :
             {std::tuple{VRect{20, 20, 100, 160}, "Collar", "ShadowsNone"},
              std::tuple{VRect{140, 20, 220, 160}, "", "Folds"}}) {
            CDrapescopePanel* panel = model.AddPanelWithRect(rect);
            ASSERT_NE(panel, nullptr);
            panel->SetFillMode(2);
            panel->SetColor(red, 0);
            panel->SetTextureResolution(150, false);
            panel->SetMaskName(mask);
            panel->SetShadowsName(shadows);
        }
        const std::string text = drapescope::test::ModelText(model);
        doc->Resources().Add(FourCC("XVM "), std::vector<uint8_t>(text.begin(), text.end()));
        const int32_t target = host.AddDocument(std::move(doc));
        host.SetTargetDocument(target);
        const size_t mark = host.CreationMark();
        std::unique_ptr<psapi::ActionDescriptor> result;
        ASSERT_EQ(host.Play(host.Modules().EventOf(*module), nullptr, 2, &result), 0)
            << c.what << ": " << host.LastError();
        const std::vector<int32_t> made = host.CreatedSince(mark);
        ASSERT_EQ(made.size(), 1u) << c.what;
        const Document& simulation = *host.FindDocument(made[0])->doc;
        const auto at = [&](int32_t x, int32_t y) {
            const bool onLayer = !simulation.Layers().empty() && !simulation.Layers()[0].isBackground;
            const tvrk::host::TiledPlane& plane =
                onLayer ? simulation.Layers()[0].colorPlanes.at(0) : simulation.Channels().at(0).plane;
            uint8_t value = 0;
            plane.ReadRow(y, x, 1, &value);
            return int(value);
        };
        const int fill = at(120, 180); // the second panel where its shadows are white
        EXPECT_NE(fill, photograph(120)) << c.what;
        EXPECT_EQ(at(40, 60), fill) << c.what << ": inside the mask, the fill";
        EXPECT_EQ(at(120, 60), photograph(120)) << c.what << ": outside the mask, the photograph";
        EXPECT_EQ(at(40, 180), 0) << c.what << ": black shadows, a black fill";
        EXPECT_EQ(at(200, 60), photograph(200)) << c.what << ": outside the panels";
    }
}

// The embedded profile is kept in a file of the run's own while it lasts: none is left
// behind, in the private temporary folder or anywhere else.
TEST_F(DrapescopeEndToEnd, EmbeddedProfileLeavesNoFile)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &size));
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(cmsSaveProfileToMem(srgb, bytes.data(), &size));
    cmsCloseProfile(srgb);
    Make(tvrk::host::Document::kRGB, "profiled.psd", false, bytes);
    ASSERT_EQ(Run(std::string("run profiled.psd") + kRun + "--save-created out"), 0) << err << out;
    EXPECT_TRUE(fs::exists(dir / "out/DS-profiled.psd")) << out << err;
    EXPECT_FALSE(HasFileNamed(dir, "dsp", ".icc"));
    // Nor in the shared temporary folder, where a guessable name could be planted.
    for (const auto& entry : fs::directory_iterator("/tmp"))
        EXPECT_NE(entry.path().filename().string().rfind("dsp", 0) == 0 && entry.path().extension() == ".icc",
                  true)
            << entry.path();
}

// The checks stop the run in their order: the depth before the mode (a bitmap document
// stops at 16016), the mode last. Nothing is made.
TEST_F(DrapescopeEndToEnd, DocumentChecksInTheirOrder)
{
    const struct
    {
        const char* mode;
        const char* depth;
        const char* text; // of the alert
        const char* result;
    } cases[] = {
        {"grey", "16", "8 bits por canal", "result: 0"},
        {"bitmap", "1", "8 bits por canal", "result: 0"},
        {"lab", "8", "Escala de grises, RGB y CMYK", "result: -128"},
        {"multichannel", "8", "Escala de grises, RGB y CMYK", "result: -128"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(std::string("new doc.psd --mode ") + c.mode + " --depth " + c.depth + " --size 16x12"),
                  0)
            << err;
        // On the test's display with host dialogs off: the alerts are told on stderr.
        Run(std::string("--dialogs none run doc.psd") + kRun + "--save-created out", true);
        EXPECT_NE(err.find(c.text), std::string::npos) << c.mode << ": " << err;
        EXPECT_NE(out.find(c.result), std::string::npos) << c.mode << ": " << out << err;
        EXPECT_FALSE(fs::exists(dir / "out/DS-doc.psd")) << c.mode;
        fs::remove_all(dir / "out");
    }
}

// The channel check refuses only past 56 channels (16015): a document of 56, the most the
// host holds, runs and gets its simulation.
TEST_F(DrapescopeEndToEnd, FiftySixChannelsAreTaken)
{
    {
        tvrk::host::Host host;
        const int32_t id =
            drapescope::test::MakeExampleDocument(host, tvrk::host::Document::kGrayscale, "many.psd", false);
        tvrk::host::Document& doc = *host.FindDocument(id)->doc;
        while (doc.Channels().size() < 56)
            doc.AddChannel("Alpha " + std::to_string(doc.Channels().size()), 0x4D736B41 /* MskA */,
                           tvrk::host::DocColor{}, 50);
        host.SaveDocument(id, (dir / "many.psd").string());
    }
    Run(std::string("--dialogs none run many.psd") + kRun + "--save-created out", true);
    EXPECT_EQ(err.find("superior a 32"), std::string::npos) << err;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out << err;
    EXPECT_TRUE(fs::exists(dir / "out/DS-many.psd")) << out << err;
}

// An auto-save file left by a run that did not end is offered (16042) and the run ends by
// deleting it. Answered without a user the offer is declined: the stored model is drawn,
// not the file's (which has no panels).
TEST_F(DrapescopeEndToEnd, LeftAutosaveFileIsOffered)
{
    const fs::path folder = dir / "home/Documents/Corvana/Autosave";
    fs::create_directories(folder);
    CNewDataController controller;
    CDrapescopeData empty(&controller, 320, 240, 150.0);
    ASSERT_EQ(drapescope::SaveAutoSaveFile(empty, (folder / "model.xvd").string()), 0);
    Run(std::string("--dialogs none run examples/drapescope/model.psd") + kRun + "--save-created out", true);
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out << err;
    EXPECT_NE(err.find("guardado automaticamente"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(folder / "model.xvd"));
    ASSERT_TRUE(fs::exists(dir / "out/DS-model.psd")) << out << err;
    const std::string example = (dir / "examples/drapescope/model.psd").string();
    EXPECT_NE(Sample((dir / "out/DS-model.psd").string(), 100, 70), Sample(example, 100, 70));
}

} // namespace
