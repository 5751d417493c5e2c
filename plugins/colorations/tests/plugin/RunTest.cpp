// The per-run services of the plug-in object: the guarded run's results, the script
// parameters, the repeat-preview bounds and the auto-save file.
#include "framework/host/docport/CommandSuites.h"
#include "libs/color/NColoration.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/tests/example/ColorationsExample.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using tvrk::host::Document;

class ScriptedPlugin : public ColorationsPlugin
{
public:
    explicit ScriptedPlugin(std::function<int32_t(ScriptedPlugin&)> body)
        : ColorationsPlugin(nullptr), m_body(std::move(body))
    {
    }
    int32_t Execute() override { return m_body(*this); }

private:
    std::function<int32_t(ScriptedPlugin&)> m_body;
};

TEST(ColorationsGuardedRun, ResultsOfTheRun)
{
    struct Case
    {
        const char* what;
        std::function<int32_t(ScriptedPlugin&)> body;
        int32_t result;
    };
    const Case cases[] = {
        {"returned", [](ScriptedPlugin&) { return 0; }, 0},
        {"cancelled", [](ScriptedPlugin&) { return -128; }, -128},
        {"the object with its result",
         [](ScriptedPlugin& p) -> int32_t {
             p.SetResult(-43);
             throw static_cast<ColorationsPlugin*>(&p);
         },
         -43},
        {"a 32-bit integer", [](ScriptedPlugin&) -> int32_t { throw int32_t(-108); }, -108},
        {"a host code", [](ScriptedPlugin&) -> int32_t { throw uint32_t(FourCC("!MEM")); },
         int32_t(FourCC("!MEM"))},
        {"anything else", [](ScriptedPlugin&) -> int32_t { throw std::runtime_error("boom"); },
         int32_t(FourCC("fbar"))},
        {"a 16-bit integer", [](ScriptedPlugin&) -> int32_t { throw int16_t(-36); }, int32_t(FourCC("fbar"))},
    };
    wxAppConsole* app = wxApp::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            ScriptedPlugin plugin(c.body);
            EXPECT_EQ(ColorationsPlugin::GuardedRun(&plugin), c.result);
        }
        wxApp::SetInstance(app);
    }
    EXPECT_EQ(ColorationsPlugin::GuardedRun(nullptr), int32_t(FourCC("Parm")));
}

// The program's kit and image library, and a main window left keeping the changes: these
// runs are about what the command reads and writes back, not the window (whose tests are
// its own).
class KeepingWorld : public ColorationsRunWorld
{
public:
    void StartKit() override { ProgramColorationsRunWorld().StartKit(); }
    void StopKit() override { ProgramColorationsRunWorld().StopKit(); }
    int32_t StartImages() override { return ProgramColorationsRunWorld().StartImages(); }
    void SetWorkingProfiles(const std::string& rgb, const std::string& cmyk) override
    {
        ProgramColorationsRunWorld().SetWorkingProfiles(rgb, cmyk);
    }
    void StopImages() override { ProgramColorationsRunWorld().StopImages(); }
    int32_t RunMainWindow(ColorationsPlugin&) override { return 1; }
};

class ColorationsRun : public colorationstest::InProcess
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        SetColorationsRunWorld(&m_world);
        char pattern[] = "/tmp/tvrk-colorations-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        SetColorationsRunWorld(nullptr);
        InProcess::TearDown();
    }
    std::string m_dir;
    KeepingWorld m_world;
};

TEST_F(ColorationsRun, DataAndScriptParameters)
{
    PIActionParameters parameters{};
    parameters.playInfo = 2;
    PSActionsPlugInMessage message{};
    message.actionParameters = &parameters;
    EXPECT_EQ(m_plugin->InitData(), 0);
    EXPECT_EQ(m_plugin->DialogMode(), 1);
    EXPECT_EQ(m_plugin->ReadScriptParams(&message), 0);
    EXPECT_EQ(m_plugin->DialogMode(), 2);
    const PSActionDescriptorSuite5& suite = RequireDescriptorSuite();
    ASSERT_EQ(suite.Make(&parameters.descriptor), 0);
    PIActionDescriptor made = parameters.descriptor;
    parameters.recordInfo = 3;
    EXPECT_EQ(m_plugin->WriteScriptParams(&message), 0);
    EXPECT_EQ(parameters.descriptor, nullptr);
    EXPECT_EQ(parameters.recordInfo, 0);
    // The host owns the descriptor it passed; the plug-in only lets go of it.
    suite.Free(made);
}

TEST_F(ColorationsRun, RepeatPreviewBounds)
{
    VRapport& repeat = m_plugin->Run().repeat;
    repeat.tileLeft = 10;
    repeat.tileTop = 20;
    repeat.tileRight = 110;
    repeat.tileBottom = 70;
    const struct
    {
        int32_t mode;
        ColorationsRect bounds;
    } cases[] = {
        {1, {10, 20, 110, 70}},
        {2, {0, 0, 100, 50}},
        {0, {-1000000, -1000000, 1000000, 1000000}},
        {3, {-1000000, -1000000, 1000000, 1000000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_plugin->GetRepeatPreviewBounds(c.mode), c.bounds) << c.mode;
}

TEST_F(ColorationsRun, AutoSavePathStaysInItsFolder)
{
    const struct
    {
        const char* title;
        const char* file; // empty: no auto-save
    } cases[] = {
        {"design.psd", "design.XCM"},
        {"design", "design.XCM"},
        {"two.dots.psd", "two.dots.XCM"},
        {"../x.psd", ".._x.XCM"},
        {"a/b:c.psd", "a_b_c.XCM"},
        {".", ""},
        {"..", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        m_plugin->SetAutoSavePath(m_dir, c.title);
        const std::string& path = m_plugin->Run().autoSavePath;
        if (*c.file == '\0') {
            EXPECT_EQ(path, "");
            continue;
        }
        EXPECT_EQ(path, m_dir + "/" + c.file);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(m_dir));
    }
    EXPECT_EQ(ColorationsPlugin::AutoSaveFolder(false),
              colorationstest::HomeFolder() + "/Documents/Corvana/Autosave/");
}

TEST_F(ColorationsRun, AutoSaveWritesTheCurrentSetUnlessBusy)
{
    m_plugin->SetAutoSavePath(m_dir, "motif.psd");
    const std::string path = m_plugin->Run().autoSavePath;
    auto* coloration = new NColoration(0, nullptr);
    coloration->SetString("Name", NString("Verano"));
    m_plugin->Run().current.AddColoration(coloration, false);

    m_plugin->Run().autoSaveBusy = true;
    m_plugin->AutoSave();
    EXPECT_FALSE(fs::exists(path)) << "a save running keeps the timer's save out";
    m_plugin->Run().autoSaveBusy = false;
    m_plugin->AutoSave();
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(m_plugin->Run().autoSaveBusy);
    EXPECT_NE(colorationstest::ReadFile(path).find("Verano"), std::string::npos);

    // Recovery asks first; the headless answer is no, and nothing changes.
    m_host.TakeAlerts();
    EXPECT_FALSE(m_plugin->RecoverAutoSave(nullptr));
    EXPECT_NE(m_host.TakeAlerts().find("guardado automaticamente"), std::string::npos);
    EXPECT_EQ(m_plugin->Run().current.GetColorationCount(), 1u);

    m_plugin->DeleteAutoSave();
    EXPECT_FALSE(fs::exists(path));
    m_host.TakeAlerts();
    EXPECT_FALSE(m_plugin->RecoverAutoSave(nullptr)) << "no file, no question";
    EXPECT_EQ(m_host.TakeAlerts(), "");
}

TEST_F(ColorationsRun, DeleteAutoSaveRemovesOnlyARegularFile)
{
    const std::string target = m_dir + "/keep.XCM";
    std::ofstream(target) << "keep";
    // A folder at the auto-save path, and a link there to another file.
    fs::create_directories(m_dir + "/folder.XCM/inside");
    m_plugin->SetAutoSavePath(m_dir, "folder.psd");
    m_plugin->DeleteAutoSave();
    EXPECT_TRUE(fs::exists(m_dir + "/folder.XCM/inside"));

    fs::create_symlink(target, m_dir + "/link.XCM");
    m_plugin->SetAutoSavePath(m_dir, "link.psd");
    m_plugin->DeleteAutoSave();
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(colorationstest::ReadFile(target), "keep");
}

std::vector<uint8_t> Payload(const Document& doc, const char (&type)[5])
{
    const auto* record = doc.Resources().Find(FourCC(type), 1);
    return record ? tvrk::host::ImageResourceBlock::PayloadOf(*record) : std::vector<uint8_t>{};
}

TEST_F(ColorationsRun, TheCommandWritesBackTheColorationsAndTheRectangleItRead)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> cocf; // empty: none
        SelectionRectangle rectangle;
        bool kept; // a record the run cannot read stays as it was stored
    };
    SelectionRectangle other = DefaultSelectionRectangle();
    other.version = 0x10000;
    std::vector<uint8_t> shortRecord = WriteSelectionRectangle(colorationstest::ExampleSelectionRectangle());
    shortRecord.pop_back();
    const Case cases[] = {
        {"the design's rectangle", WriteSelectionRectangle(colorationstest::ExampleSelectionRectangle()),
         colorationstest::ExampleSelectionRectangle(), false},
        {"no rectangle", {}, DefaultSelectionRectangle(), false},
        {"a short record", shortRecord, DefaultSelectionRectangle(), true},
        {"another version", WriteSelectionRectangle(other), DefaultSelectionRectangle(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t id = colorationstest::MakeExampleDocument(m_host.Host(), "design.psd");
        Document& doc = *m_host.Host().FindDocument(id)->doc;
        doc.Resources().Remove(FourCC("cocf"), 0);
        if (!c.cocf.empty())
            doc.Resources().Add(FourCC("cocf"), c.cocf);
        m_host.Host().SetTargetDocument(id);
        m_plugin->Run().document.mode = 0;
        EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
        EXPECT_EQ(m_plugin->Run().document.mode, int32_t(FourCC("RGBC")));
        EXPECT_EQ(m_plugin->Run().selectionRectangle, c.rectangle);
        const std::vector<uint8_t> xcm = Payload(doc, "XCM ");
        const std::string text(xcm.begin(), xcm.end());
        EXPECT_NE(text.find("Name=\"Verano\""), std::string::npos);
        EXPECT_NE(text.find("Name=\"Invierno\""), std::string::npos);
        EXPECT_EQ(Payload(doc, "cocf"), c.kept ? c.cocf : WriteSelectionRectangle(c.rectangle));
        EXPECT_FALSE(Payload(doc, "IDuD").empty());
        EXPECT_EQ(doc.Resources().Count(FourCC("cocf")), 1);
    }
}

TEST_F(ColorationsRun, OnlyEightBitDocumentsAreTouched)
{
    for (const int32_t depth : {16, 32}) {
        SCOPED_TRACE(depth);
        auto doc = std::make_unique<Document>(Document::kRGB, 8, 8, depth);
        doc->SetTitle("hondo.psd");
        const int32_t id = m_host.Host().AddDocument(std::move(doc));
        m_host.Host().SetTargetDocument(id);
        const tvrk::host::ImageResourceBlock before = m_host.Host().FindDocument(id)->doc->Resources();
        EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
        EXPECT_NE(m_host.TakeAlerts().find("8 bits por canal"), std::string::npos);
        EXPECT_TRUE(m_host.Host().FindDocument(id)->doc->Resources() == before) << "nothing written";
    }
    // A result already there on entry is the run's answer; a new run starts at 0.
    m_plugin->SetResult(-43);
    EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), -43);
    EXPECT_EQ(m_plugin->InitData(), 0);
    EXPECT_EQ(m_plugin->Result(), 0);
}

} // namespace
