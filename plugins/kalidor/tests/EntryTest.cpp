// The plug-in as the host sees it: its listing, the document checks of a command, the
// generation mode read from and written back to the descriptor, a failed run, and the
// files of "Reload" and "Unload".
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/PluginStartup.h"
#include "platform/host/doc/Document.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"
#include "plugins/kalidor/tests/KalidorTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kalidortest::KalidorHost;
using tvrk::host::Document;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a check that some text is absent would
// also pass on a missing file. ReloadAndUnloadFiles therefore asserts that the preferences exist
// before it first reads them.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string PrefFolder()
{
    return kalidortest::ConfigHome() + "/Tavorin Software";
}

// Answers 0 both for a run without an answer descriptor and for a descriptor without the mode key.
// FailedRunRecordsNothing relies on this: its 0 means that no mode was recorded, whichever way it
// is missing.
uint32_t PlayedMode(const kalidortest::PlayResult& r)
{
    if (!r.answer)
        return 0;
    const psapi::ActionValue* v = r.answer->Find(kGenerationModeKey);
    return v ? v->enumValue : 0;
}

class KalidorEntry : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, and after a test that has already stopped the host itself,
    // so Stop has to bear a second call.
    void TearDown() override { m_host.Stop(); }
    KalidorHost m_host;
};

TEST_F(KalidorEntry, ListedWithItsEventAndUniqueString)
{
    ASSERT_NO_FATAL_FAILURE(m_host.Start(true));
    const auto& info = m_host.Module()->Info();
    EXPECT_TRUE(m_host.Module()->IsAutomation());
    EXPECT_EQ(info.eventClass, FourCC("Tvrk"));
    EXPECT_EQ(info.eventId, FourCC("Kldr"));
    EXPECT_EQ(info.uniqueString, "Tvrk Cv Kalidor");
    EXPECT_EQ(info.name, "Cv Kalidor...");
    EXPECT_EQ(info.category, "Tvrk Separation");
}

// The result is 0 for a refused document as well as for one that passes, so the alert's text is
// what tells the two apart. One host serves all cases, and each case clears away its documents
// before the next one starts.
TEST_F(KalidorEntry, DocumentChecksStopWithResultZero)
{
    struct Case
    {
        const char* what;
        int16_t mode;
        int depth;
        std::function<void(Document&)> layers;
        const char* alert; // a piece of the alert's text; null: the document passes
    };
    auto twoTargets = [](Document& d) {
        // Only the ids are kept over the second AddLayer, so nothing depends on the first layer's
        // reference staying valid.
        const int32_t a = d.AddLayer("a", {0, 0, 8, 8}).id;
        const int32_t b = d.AddLayer("b", {0, 0, 8, 8}).id;
        d.TargetLayerIds() = {a, b};
    };
    // Rectangles run top, left, bottom, right: in a document 16 wide and 12 high, {0, 0, 12, 16}
    // covers everything, while {2, 4, 10, 12} below is an 8 x 8 piece inside it.
    auto oneTarget = [](Document& d) { d.TargetLayerIds() = {d.AddLayer("a", {0, 0, 12, 16}).id}; };
    auto smallTarget = [](Document& d) { d.TargetLayerIds() = {d.AddLayer("a", {2, 4, 10, 12}).id}; };
    auto textTarget = [](Document& d) {
        tvrk::host::DocLayer& layer = d.AddLayer("t", {0, 0, 8, 8});
        layer.kind = 3;
        d.TargetLayerIds() = {layer.id};
    };
    // The expected pieces are UTF-8 written as hex escapes. An escape ends at the first character
    // that is no hex digit, here the g and the x that follow, so the literals need no splitting.
    const Case cases[] = {
        {"16-bit RGB", Document::kRGB, 16, nullptr, "8 bits por canal"},
        {"CMYK", Document::kCMYK, 8, nullptr, "solo funciona con im\xC3\xA1genes RGB."},
        {"two target layers", Document::kRGB, 8, twoTargets, "debe selecionar solo la capa"},
        {"a text layer, question declined", Document::kRGB, 8, textTarget,
         "no es una capa de p\xC3\xADxeles"},
        {"no layers", Document::kRGB, 8, nullptr, nullptr},
        {"one target layer", Document::kRGB, 8, oneTarget, nullptr},
        {"one target layer smaller than the document", Document::kRGB, 8, smallTarget, nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(m_host.Start(true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t id = m_host.Host().NewDocument(c.mode, 16, 12, c.depth, 72.0, "check.psd");
        if (c.layers)
            c.layers(*m_host.Host().FindDocument(id)->doc);
        // Drops whatever was reported while the document was made, so that the alerts taken after
        // Play belong to the command alone.
        m_host.TakeAlerts();
        const auto played = m_host.Play(0);
        const std::string alerts = m_host.TakeAlerts();
        if (c.alert) {
            EXPECT_EQ(played.result, 0);
            EXPECT_NE(alerts.find(c.alert), std::string::npos) << alerts;
        } else {
            // A document that passes goes on to the generation.
            EXPECT_EQ(played.result, 0);
            EXPECT_EQ(alerts, "");
        }
        // The checked document and what the command made of it.
        while (m_host.Host().DocumentCount() > 0)
            m_host.Host().CloseDocument(m_host.Host().DocumentAt(0)->doc->Id());
    }
}

TEST_F(KalidorEntry, GenerationModeReadAndWrittenBack)
{
    ASSERT_NO_FATAL_FAILURE(m_host.Start(true));
    // A CMYK document is refused by the document checks with result 0, as the case table above
    // shows. The mode still reaches the answer, so this test needs no generation.
    m_host.Host().NewDocument(Document::kCMYK, 8, 8, 8, 72.0, "mode");
    EXPECT_EQ(PlayedMode(m_host.Play(0)), kGenerateSeparation) << "a missing key keeps 'MSep'";
    EXPECT_EQ(PlayedMode(m_host.Play(0, kGenerateHybrid)), kGenerateHybrid);
    EXPECT_EQ(PlayedMode(m_host.Play(0, kGenerateColoration)), kGenerateColoration);
}

TEST_F(KalidorEntry, FailedRunRecordsNothing)
{
    // Without the channel-pixels helper the run fails after the document checks.
    ASSERT_NO_FATAL_FAILURE(m_host.Start(false));
    // RGB matters here: a CMYK document would stop at the checks with result 0 and not get as far
    // as the missing helper.
    m_host.Host().NewDocument(Document::kRGB, 8, 8, 8, 72.0, "nohelper");
    const auto played = m_host.Play(0);
    EXPECT_NE(played.result, 0);
    EXPECT_EQ(PlayedMode(played), 0u) << "the descriptor stays as it came, without 'kGnM'";
}

TEST_F(KalidorEntry, ReloadAndUnloadFiles)
{
    // The overload with an error code does not throw, and a folder that is not there yet is no
    // error. Starting from an empty folder keeps preferences of earlier runs from hiding the copy
    // of the legacy file.
    std::error_code ec;
    fs::remove_all(PrefFolder(), ec);
    fs::create_directories(PrefFolder());
    {
        // Only the legacy preferences exist at the first start.
        CStPrefFileXML legacy(NPath(PrefFolder() + "/jov KalidorPro.xprf"));
        // The call names no file, so the object above has to be alive here. The block ends its
        // life before the host starts.
        PrefSetULong("Default.Filter", 15);
    }
    ASSERT_NO_FATAL_FAILURE(m_host.Start(true));
    m_host.Host().NewDocument(Document::kCMYK, 8, 8, 8, 72.0, "files");
    EXPECT_EQ(m_host.Play(0).result, 0);
    // The files are looked at only after the stop, once the plug-in has been unloaded.
    m_host.Stop();
    const std::string preferences = PrefFolder() + "/Cv Kalidor.xprf";
    ASSERT_TRUE(fs::exists(preferences));
    // The 15 was set only in the legacy preferences, so finding it here shows that the value was
    // carried over to the new file.
    EXPECT_NE(ReadFile(preferences).find("15"), std::string::npos);
    EXPECT_TRUE(fs::exists(PrefFolder() + "/jov KalidorPro.xprf")) << "the legacy file stays";
    // The profile list goes back to the file the next start reads.
    EXPECT_TRUE(fs::exists(kalidortest::ConfigHome() + "/Tavorin Software/TvrkProfiles_8.5.xml"));
    EXPECT_EQ(PluginProfileListPath(), kalidortest::ConfigHome() + "/Tavorin Software/TvrkProfiles_8.5.xml");

    {
        CStPrefFileXML legacy(NPath(PrefFolder() + "/jov KalidorPro.xprf"));
        // The legacy file now differs from the copy, which still holds 15. A second start that
        // copied again would bring the 17 into the new preferences.
        PrefSetULong("Default.Filter", 17);
    }
    ASSERT_NO_FATAL_FAILURE(m_host.Start(true));
    m_host.Host().NewDocument(Document::kCMYK, 8, 8, 8, 72.0, "files");
    EXPECT_EQ(m_host.Play(0).result, 0);
    m_host.Stop();
    EXPECT_EQ(ReadFile(preferences).find("17"), std::string::npos) << "the legacy file is copied once";
}

} // namespace
