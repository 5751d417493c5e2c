// A run's colorations in the plug-in: gathered from the document and the local folder and
// merged (a run without windows keeps both of a duplicate), the channel coloration when
// there is nothing at all, and the end of the run: window result 2 writes nothing, else
// the local ones go to their folder and the rest into the document; the studio's forced
// defaults rule every merged coloration, the user's defaults only the channel coloration.
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/core/ColorationsMerge.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/tests/example/ColorationsExample.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tvrk::host::Document;

using colorationstest::ColorationNames;

std::vector<uint8_t> Payload(const Document& doc, uint32_t type)
{
    const auto* record = doc.Resources().Find(type, 1);
    return record ? tvrk::host::ImageResourceBlock::PayloadOf(*record) : std::vector<uint8_t>{};
}

class ColorationsMergeRunTest : public colorationstest::InProcess
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        m_local = colorationstest::HomeFolder() + "/Documents/Corvana/Rodovarerov/design/";
        std::error_code ec;
        fs::remove_all(m_local, ec);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_local, ec);
        InProcess::TearDown();
    }
    // The design made the target and read as the command reads it, its folders decided.
    Document& ReadDesign()
    {
        const int32_t id = colorationstest::MakeExampleDocument(m_host.Host(), "design.psd");
        m_host.Host().SetTargetDocument(id);
        ColorationsRunState& run = m_plugin->Run();
        EXPECT_EQ(PSReadDocumentInfo(run.document), 0);
        run.documentTitle = "design.psd";
        EXPECT_EQ(m_plugin->ReadDocumentColorations(), 0);
        m_plugin->DecideLocations();
        return *m_host.Host().FindDocument(id)->doc;
    }

    std::string m_local;
};

TEST_F(ColorationsMergeRunTest, NothingAnywhereGivesTheChannelColoration)
{
    ASSERT_NO_FATAL_FAILURE(MakeTargetDocument(Document::kRGB, "vacio.psd", {"Oro"}));
    ColorationsRunState& run = m_plugin->Run();
    run.documentTitle = "vacio.psd";
    KeepBothQuestion question;
    m_plugin->MergeRunColorations(question);
    EXPECT_EQ(ColorationNames(run.current), (std::vector<std::string>{"Colorido"}));
    NString name;
    ASSERT_TRUE(run.current.GetString("Name", name));
    EXPECT_EQ(name.GetUtf8(), "vacio");
    EXPECT_TRUE(m_plugin->ColorationsChanged()) << "the channel coloration was not there before";
    // Made from the document's channels: the background item first, then one per channel
    // (the composites too, while the set uses them), named after them.
    std::vector<std::string> items;
    for (auto it = run.channelColoration->ItemsBegin(); it != run.channelColoration->ItemsEnd(); ++it) {
        NString channel;
        (*it)->GetString("ChannelName", channel);
        // The document's names as they stand: no mark the host put in front of them.
        const std::string text = channel.GetUtf8();
        int number = -100;
        (*it)->GetInt("ChannelNo", number);
        items.push_back(text + ":" + std::to_string(number));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Fondo:-2", "Red:0", "Green:1", "Blue:2", "Oro:3"}));
    EXPECT_EQ(run.current.GetColorationAt(0)->GetItemCount(), run.channelColoration->GetItemCount());
}

TEST_F(ColorationsMergeRunTest, DuplicatesAreKeptAndTheEndOfTheRunSavesWhereEachBelongs)
{
    Document& doc = ReadDesign();
    fs::create_directories(m_local);
    std::ofstream(m_local + "verano.XCM")
        << "<Rodovarerov><Coloration Name=\"verano\" Location=\"Local\"/><Coloration Name=\"Otono\" "
           "Location=\"Local\"/></Rodovarerov>";
    m_plugin->LoadStorageFolders();
    KeepBothQuestion question;
    m_plugin->MergeRunColorations(question);
    ColorationsRunState& run = m_plugin->Run();
    EXPECT_EQ(ColorationNames(run.current),
              (std::vector<std::string>{"Verano", "Invierno", "verano_Local", "Otono"}));
    EXPECT_EQ(ColorationNames(run.all), (std::vector<std::string>{"Verano", "Invierno", "verano", "Otono"}));
    EXPECT_TRUE(m_plugin->ColorationsChanged());

    // Window result 2: nothing is written.
    const std::vector<uint8_t> before = Payload(doc, FourCC("XCM "));
    ASSERT_EQ(m_plugin->SaveRunColorations(2), 0);
    EXPECT_EQ(Payload(doc, FourCC("XCM ")), before);
    EXPECT_EQ(ColorationNames(run.current).size(), 4u);

    ASSERT_EQ(m_plugin->SaveRunColorations(1), 0);
    // The local ones went to the folder: the renamed one gets its own file, "Otono" is
    // unchanged and not rewritten, and the file that holds it stays although "verano" left
    // the set.
    EXPECT_EQ(ColorationNames(run.current), (std::vector<std::string>{"Verano", "Invierno"}));
    EXPECT_TRUE(fs::exists(m_local + "verano_Local.XCM"));
    EXPECT_FALSE(fs::exists(m_local + "Otono.XCM"));
    EXPECT_NE(colorationstest::ReadFile(m_local + "verano.XCM").find("Otono"), std::string::npos);
    EXPECT_NE(Payload(doc, FourCC("XCM ")), before);
    NColorations stored;
    const std::vector<uint8_t> xcm = Payload(doc, FourCC("XCM "));
    ASSERT_EQ(stored.LoadBuffer(reinterpret_cast<const char*>(xcm.data()), uint32_t(xcm.size()), -1, nullptr,
                                nullptr, 0),
              0);
    EXPECT_EQ(ColorationNames(stored), (std::vector<std::string>{"Verano", "Invierno"}));
    EXPECT_EQ(m_host.TakeAlerts(), "");
}

TEST_F(ColorationsMergeRunTest, ForcedDefaultsRuleEveryColorationTheUsersOnlyTheChannelColoration)
{
    const std::string maker = colorationstest::HomeFolder() + "/Public/Tavorin Software/";
    struct Case
    {
        const char* file;
        bool forced;
    };
    const Case cases[] = {{"TvrkColorationForced.xml", true}, {"TvrkColorationDefault.xml", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::create_directories(maker);
        std::ofstream(maker + c.file) << "<ColorationSettings Name=\"Estudio\" MaxInk=\"1234\" "
                                         "DarkPredominance=\"77\" Location=\"Embeded\"/>";
        ReadDesign();
        KeepBothQuestion question;
        m_plugin->MergeRunColorations(question);
        ColorationsRunState& run = m_plugin->Run();
        EXPECT_EQ(HasForcedSettings(run), c.forced);
        ASSERT_EQ(ColorationNames(run.current), (std::vector<std::string>{"Verano", "Invierno"}));
        for (auto it = run.current.ColorationsBegin(); it != run.current.ColorationsEnd(); ++it) {
            NString maxInk;
            (*it)->GetString("MaxInk", maxInk);
            EXPECT_EQ(maxInk.GetUtf8() == "1234", c.forced) << maxInk.GetUtf8();
        }
        ASSERT_TRUE(run.channelColoration);
        NString maxInk, dark;
        run.channelColoration->GetString("MaxInk", maxInk);
        run.channelColoration->GetString("DarkPredominance", dark);
        EXPECT_EQ(maxInk.GetUtf8(), "1234");
        EXPECT_EQ(dark.GetUtf8(), "77");
        // The run keeps the file it took its defaults from.
        EXPECT_EQ(run.settings->GetDefaultPath().GetStdString(), maker + c.file);
        std::error_code ec;
        fs::remove(maker + c.file, ec);
        m_plugin->Run().current.ClearColorations();
    }
}

} // namespace
