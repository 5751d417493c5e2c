// 'Aply' in a host of this process with the module, the helpers and the example: when a
// channel-port write fails half way, the half-made document is closed without saving,
// the run answers the failure, and the source keeps its layers' locks and gets no repeat
// written; with two open documents of one title the target is the source.
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/psapi/DescriptorJson.h"
#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

// The module starts the toolkit in this process, which keeps its allocations for the
// life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace fs = std::filesystem;

namespace {

using tvrk::host::ChannelPorts;

// The classic parameters with the repeat made now, with the drop given.
psapi::ActionDescriptor ApplyParameters(const std::string& drop)
{
    std::ifstream in(TVRK_SOURCE_DIR "/examples/ondavel/classic.json");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    const std::string given = "\"value\": \"1/2\"";
    text.replace(text.find(given), given.size(), "\"value\": \"" + drop + "\"");
    const size_t end = text.rfind(']');
    text.insert(end, R"(, {"key": "MkRp", "type": "bool", "value": true})");
    psapi::ActionDescriptor d;
    std::string error;
    EXPECT_TRUE(psapi::DescriptorFromJson(text, d, &error)) << error;
    return d;
}

// The stored drop's denominator (big-endian in the resource), or -1 without one.
int32_t StoredDropDenominator(const tvrk::host::Document& doc)
{
    const auto* record = doc.Resources().Find(FourCC("VRap"), 1);
    if (!record)
        return -1;
    const std::vector<uint8_t> bytes = tvrk::host::ImageResourceBlock::PayloadOf(*record);
    if (bytes.size() < 12)
        return -1;
    return int32_t(uint32_t(bytes[8]) << 24 | uint32_t(bytes[9]) << 16 | uint32_t(bytes[10]) << 8 |
                   bytes[11]);
}

class ApplyInHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_config = fs::temp_directory_path() / ("tvrk-ondavel-failure-" + std::to_string(::getpid()));
        fs::create_directories(m_config);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        m_host = std::make_unique<tvrk::host::Host>();
        ASSERT_GT(m_host->LoadPluginFolder(TVRK_PLUGIN_FOLDER), 0u);
        m_module = m_host->Modules().FindByUniqueString("Tvrk Cv Ondavel");
        ASSERT_NE(m_module, nullptr);
        m_source = m_host->OpenDocument(TVRK_SOURCE_DIR "/examples/example-motif.psd");
        ChannelPorts::ResetTestControls();
    }
    void TearDown() override
    {
        ChannelPorts::ResetTestControls();
        m_host.reset();
        fs::remove_all(m_config);
    }
    SPErr Apply(const std::string& drop = "1/2", int32_t dialog = psapi::kDialogSilent)
    {
        const psapi::ActionDescriptor parameters = ApplyParameters(drop);
        std::unique_ptr<psapi::ActionDescriptor> result;
        return m_host->Play(m_host->Modules().EventOf(*m_module), &parameters, dialog, &result);
    }

    fs::path m_config;
    std::unique_ptr<tvrk::host::Host> m_host;
    tvrk::host::PluginModule* m_module = nullptr;
    int32_t m_source = 0;
};

TEST_F(ApplyInHost, HelperFailureClosesTheHalfMadeDocument)
{
    // A first run stores a 1/2 drop in the source; a second one, with the repeat stored
    // (so no detection reads the edges), counts the channel-port writes of one 'Aply'.
    ASSERT_EQ(Apply(), 0) << m_host->LastError();
    ASSERT_EQ(m_host->DocumentCount(), 2u);
    m_host->CloseDocument(m_host->DocumentAt(1)->doc->Id());
    m_host->SetTargetDocument(m_source);
    ChannelPorts::ResetTestControls();
    ASSERT_EQ(Apply(), 0) << m_host->LastError();
    const int writes = ChannelPorts::CallCount("WritePixelsToBaseLevel");
    ASSERT_GT(writes, 2);
    ASSERT_EQ(m_host->DocumentCount(), 2u);
    m_host->CloseDocument(m_host->DocumentAt(1)->doc->Id());

    for (const int failing : {1, writes / 2, writes}) {
        m_host->SetTargetDocument(m_source);
        ChannelPorts::ResetTestControls();
        ChannelPorts::FailCall("WritePixelsToBaseLevel", failing, psapi::kPSMemFullErr);
        // A 1/3 drop this time: written back only if the run succeeded.
        EXPECT_NE(Apply("1/3"), 0) << "write " << failing;
        EXPECT_EQ(m_host->DocumentCount(), 1u)
            << "write " << failing << ": the half-made document stays open";
        const tvrk::host::Document& source = *m_host->FindDocument(m_source)->doc;
        EXPECT_EQ(source.Width(), 256) << "write " << failing;
        EXPECT_EQ(source.Height(), 192) << "write " << failing;
        ASSERT_FALSE(source.Layers().empty());
        EXPECT_TRUE(source.Layers()[0].protectAll || source.Layers()[0].protectTransparency ||
                    source.Layers()[0].protectComposite || source.Layers()[0].protectPosition)
            << "write " << failing << ": the background's lock is back";
        EXPECT_EQ(StoredDropDenominator(source), 2) << "write " << failing << ": the stored repeat is kept";
    }
}

TEST_F(ApplyInHost, TheTargetOfTwoDocumentsOfOneTitleIsTheSource)
{
    const int32_t second = m_host->OpenDocument(TVRK_SOURCE_DIR "/examples/example-motif.psd");
    m_host->SetTargetDocument(second);
    ASSERT_EQ(m_host->FindDocument(second)->doc->Title(), m_host->FindDocument(m_source)->doc->Title());
    ASSERT_EQ(Apply(), 0) << m_host->LastError();
    ASSERT_EQ(m_host->DocumentCount(), 3u);
    const auto repeatOf = [&](int32_t id) {
        return m_host->FindDocument(id)->doc->Resources().Find(FourCC("VRap"), 1);
    };
    EXPECT_EQ(repeatOf(m_source), nullptr) << "the other document of the title is left alone";
    EXPECT_NE(repeatOf(second), nullptr) << "the target gets its repeat written back";
    const tvrk::host::Document& made = *m_host->DocumentAt(2)->doc;
    EXPECT_EQ(made.Width(), 768);
    EXPECT_EQ(made.Height(), 384);
    EXPECT_NE(made.Resources().Find(FourCC("VRap"), 1), nullptr);
}

// Played with its dialog where nobody can see one, the command is cancelled at once:
// nothing is made or written and the locks are back.
TEST_F(ApplyInHost, DialogWithoutADisplayIsCancelled)
{
    EXPECT_EQ(Apply("1/2", psapi::kDialogDisplay), psapi::kPSUserCanceledErr);
    EXPECT_EQ(m_host->DocumentCount(), 1u);
    const tvrk::host::Document& source = *m_host->FindDocument(m_source)->doc;
    EXPECT_EQ(StoredDropDenominator(source), -1);
    EXPECT_TRUE(source.Layers()[0].protectAll || source.Layers()[0].protectTransparency ||
                source.Layers()[0].protectComposite || source.Layers()[0].protectPosition);
}

} // namespace
