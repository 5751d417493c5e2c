// The whole command in process: what it starts is ended on every road out of it, the
// refusals leave the document as it was, the window's discard and the Control-key cancel
// end it with -128, the document's profile follows its mode class, and standard output
// stays the host program's.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/core/ColorationsMerge.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/tests/example/ColorationsExample.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tvrk::host::Document;

// Counts what the run starts and ends; the window answers as scripted.
class CountingWorld : public ColorationsRunWorld
{
public:
    void StartKit() override { ++kitStarts; }
    void StopKit() override { ++kitStops; }
    int32_t StartImages() override
    {
        ++imageStarts;
        return 0;
    }
    void SetWorkingProfiles(const std::string& rgb, const std::string& cmyk) override
    {
        workingRGB = rgb;
        workingCMYK = cmyk;
    }
    void StopImages() override { ++imageStops; }
    int32_t RunMainWindow(ColorationsPlugin&) override
    {
        ++windows;
        return windowResult;
    }
    int kitStarts = 0, kitStops = 0, imageStarts = 0, imageStops = 0, windows = 0;
    int32_t windowResult = 1;
    std::string workingRGB, workingCMYK;
};

class CancellingPrompts : public ColorationsPrompts
{
public:
    int32_t ShowMessageInfo(int32_t, int32_t, int32_t, const char*, bool& ticked) override
    {
        ticked = false;
        ++asked;
        return 2;
    }
    int asked = 0;
};

bool g_control = false;

std::vector<uint8_t> Payload(const Document& doc, const char (&type)[5])
{
    const auto* record = doc.Resources().Find(__builtin_bswap32(FourCC(type)), 1);
    return record ? tvrk::host::ImageResourceBlock::PayloadOf(*record) : std::vector<uint8_t>{};
}

class ColorationsExecute : public colorationstest::InProcess
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        const std::string dir = colorationstest::ConfigHome() + "/execute";
        std::filesystem::create_directories(dir);
        std::filesystem::remove(dir + "/Cv Rodovarerov.xprf");
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(dir + "/Cv Rodovarerov.xprf"));
        SetColorationsRunWorld(&m_world);
        SetControlKeyProvider([] { return g_control; });
        g_control = false;
    }
    void TearDown() override
    {
        SetControlKeyProvider(nullptr);
        SetColorationsRunWorld(nullptr);
        m_prefs.reset();
        InProcess::TearDown();
    }
    void ExpectBalanced()
    {
        EXPECT_EQ(m_world.kitStarts, 1);
        EXPECT_EQ(m_world.kitStops, 1);
        EXPECT_EQ(m_world.imageStarts, 1);
        EXPECT_EQ(m_world.imageStops, 1);
    }
    Document& Design()
    {
        const int32_t id = colorationstest::MakeExampleDocument(m_host.Host(), "design.psd");
        m_host.Host().SetTargetDocument(id);
        return *m_host.Host().FindDocument(id)->doc;
    }
    CountingWorld m_world;
    std::unique_ptr<CStPrefFileXML> m_prefs;
};

TEST_F(ColorationsExecute, ARunOnTheDesignKeepsItsColorationsAndEndsWhatItStarted)
{
    Document& doc = Design();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("LC_ALL"), std::string::npos) << printed;
    ExpectBalanced();
    EXPECT_EQ(m_world.windows, 1);
    EXPECT_FALSE(m_world.workingRGB.empty());
    EXPECT_FALSE(m_world.workingCMYK.empty());
    EXPECT_EQ(m_plugin->Run().current.GetColorationCount(), 0u) << "the run's state is dropped";
    EXPECT_EQ(m_plugin->Run().rowLayout, nullptr);
    // Both colorations come back embedded, their items rebuilt from the document's channels.
    const std::vector<uint8_t> written = Payload(doc, "XCM ");
    const std::string text(written.begin(), written.end());
    for (const char* part : {"Name=\"design\"", "Name=\"Verano\"", "Name=\"Invierno\"", "Grana"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.find("Location=\"Local\""), std::string::npos);
    EXPECT_EQ(Payload(doc, "cocf"), WriteSelectionRectangle(colorationstest::ExampleSelectionRectangle()));
    EXPECT_TRUE(m_plugin->Run().ripMonitorPath.ends_with("jovRipEngine/jovRipMonitor"))
        << m_plugin->Run().ripMonitorPath;
}

TEST_F(ColorationsExecute, RefusalsAndCancelsEndTheRunAndWriteOnlyWhatTheyMay)
{
    struct Case
    {
        const char* what;
        std::function<Document&()> make;
        std::function<void()> script;
        int32_t result;
        bool rectangleWritten; // the tear-down stores the rectangle it read
    };
    const auto sixteenBits = [this]() -> Document& {
        auto doc = std::make_unique<Document>(Document::kRGB, 8, 8, 16);
        doc->SetTitle("hondo.psd");
        const int32_t id = m_host.Host().AddDocument(std::move(doc));
        m_host.Host().SetTargetDocument(id);
        return *m_host.Host().FindDocument(id)->doc;
    };
    const auto textLayer = [this]() -> Document& {
        Document& doc = Design();
        tvrk::host::DocLayer& layer = doc.AddLayer("t", {0, 0, 8, 8});
        layer.kind = 3;
        doc.TargetLayerIds() = {layer.id};
        return doc;
    };
    const auto design = [this]() -> Document& { return Design(); };
    static CancellingPrompts cancelling;
    const Case cases[] = {
        {"16 bits per channel", sixteenBits, nullptr, 0, false},
        {"a text layer, question declined", textLayer, nullptr, 0, false},
        {"Control held, update cancelled", design,
         [this] {
             g_control = true;
             m_plugin->SetPrompts(&cancelling);
         },
         -128, false},
        {"the window discards", design, [this] { m_world.windowResult = 2; }, -128, true},
        {"the window cannot be made", design, [this] { m_world.windowResult = -1; }, -148, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_world = CountingWorld();
        g_control = false;
        m_plugin->SetPrompts(nullptr);
        ColorationsPrefs::WriteText(ColorationsKeys::kLayoutPathKey, "/nowhere/channel.lyt");
        Document& doc = c.make();
        // The tear-down must write back the rectangle it read, not one of its own.
        doc.Resources().Remove(__builtin_bswap32(FourCC("cocf")), 0);
        const SelectionRectangle kept = colorationstest::ExampleSelectionRectangle();
        doc.Resources().Add(__builtin_bswap32(FourCC("cocf")), WriteSelectionRectangle(kept));
        const tvrk::host::ImageResourceBlock before = doc.Resources();
        if (c.script)
            c.script();
        m_host.TakeAlerts();
        // As the shell does before each run.
        m_plugin->InitData();
        EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), c.result);
        ExpectBalanced();
        if (c.rectangleWritten) {
            EXPECT_EQ(doc.Resources().Count(__builtin_bswap32(FourCC("cocf"))), 1);
            EXPECT_EQ(Payload(doc, "cocf"), WriteSelectionRectangle(kept));
            EXPECT_EQ(ColorationsPrefs::ReadText(ColorationsKeys::kLayoutPathKey), "/nowhere/channel.lyt");
        } else {
            EXPECT_TRUE(doc.Resources() == before) << "nothing written";
        }
    }
    g_control = false;
    m_plugin->SetPrompts(nullptr);
}

TEST_F(ColorationsExecute, TheDocumentProfileFollowsTheModeClass)
{
    struct Case
    {
        int16_t mode;
        const char* title;
        bool cmyk, lab;
    };
    const Case cases[] = {
        {Document::kCMYK, "tinta.psd", true, false},
        {Document::kLab, "lab.psd", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        m_world = CountingWorld();
        MakeTargetDocument(c.mode, c.title);
        EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
        ExpectBalanced();
        // A never-saved document: no path, no folder, and the run went on.
        EXPECT_TRUE(m_plugin->Run().documentPath.empty());
        EXPECT_TRUE(m_plugin->Run().documentFolder.empty());
        if (c.cmyk) {
            EXPECT_EQ(m_plugin->Run().profileName, m_world.workingCMYK);
        }
        if (c.lab) {
            EXPECT_EQ(m_plugin->Run().profileName, "Generic Lab Profile");
        }
    }
}

TEST(ColorationsRipMonitor, BesideThePluginFile)
{
    EXPECT_EQ(RipMonitorPath("/opt/tvrk/plugins/Cv_Colorations.8li"),
              "/opt/tvrk/plugins/jovRipEngine/jovRipMonitor");
    EXPECT_EQ(RipMonitorPath(""), "jovRipEngine/jovRipMonitor");
}

} // namespace
