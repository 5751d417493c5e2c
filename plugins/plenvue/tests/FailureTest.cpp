// The repeat view in a host of this process with the module, the helpers and a layered
// example: when the helper's writes into the preview fail, the run answers the failure,
// the preview it had just made is closed without saving, and the source keeps its
// layers' locks, its channels' visibility and its stored records.
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/plenvue/tests/PlenvueExample.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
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

class PreviewInHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_config = fs::temp_directory_path() / ("tvrk-plenvue-failure-" + std::to_string(::getpid()));
        fs::create_directories(m_config);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        m_host = std::make_unique<tvrk::host::Host>();
        ASSERT_GT(m_host->LoadPluginFolder(TVRK_PLUGIN_FOLDER), 0u);
        m_module = m_host->Modules().FindByUniqueString("Tvrk Cv Plenvue");
        ASSERT_NE(m_module, nullptr);
        m_source = m_host->OpenDocument(TVRK_SOURCE_DIR "/examples/example-motif.psd");
        tvrk::host::Document& doc = Source();
        plenvue::test::StoreRepeat(doc, plenvue::test::ExampleRepeat(), nullptr);
        ASSERT_GE(doc.MutableChannels().size(), 4u);
        doc.MutableChannels()[3].visible = false;
        ChannelPorts::ResetTestControls();
    }
    void TearDown() override
    {
        ChannelPorts::ResetTestControls();
        m_host.reset();
        fs::remove_all(m_config);
    }
    tvrk::host::Document& Source() { return *m_host->FindDocument(m_source)->doc; }
    SPErr Make()
    {
        m_host->SetTargetDocument(m_source);
        std::unique_ptr<psapi::ActionDescriptor> result;
        return m_host->Play(m_host->Modules().EventOf(*m_module), nullptr, psapi::kDialogSilent, &result);
    }
    void ExpectSourceAsItWas(const char* what)
    {
        const tvrk::host::Document& source = Source();
        ASSERT_FALSE(source.Layers().empty());
        EXPECT_TRUE(source.Layers()[0].IsLocked()) << what << ": the background's lock is back";
        EXPECT_FALSE(source.Channels()[3].visible) << what << ": the hidden channel stays hidden";
        EXPECT_TRUE(source.Channels()[0].visible) << what;
        EXPECT_EQ(source.Resources().Count(FourCC("RapD")), 0) << what;
    }

    fs::path m_config;
    std::unique_ptr<tvrk::host::Host> m_host;
    tvrk::host::PluginModule* m_module = nullptr;
    int32_t m_source = 0;
};

TEST_F(PreviewInHost, HelperFailureLeavesTheSourceAsItWas)
{
    // A first run counts the channel-port writes of one preview.
    ASSERT_EQ(Make(), 0) << m_host->LastError();
    ExpectSourceAsItWas("success");
    const int writes = ChannelPorts::CallCount("WritePixelsToBaseLevel");
    ASSERT_GT(writes, 2);
    ASSERT_EQ(m_host->DocumentCount(), 2u);
    m_host->CloseDocument(m_host->DocumentAt(1)->doc->Id());

    for (const int failing : {1, writes / 2, writes}) {
        SCOPED_TRACE(failing);
        ChannelPorts::ResetTestControls();
        ChannelPorts::FailCall("WritePixelsToBaseLevel", failing, psapi::kPSMemFullErr);
        EXPECT_NE(Make(), 0);
        EXPECT_EQ(m_host->DocumentCount(), 1u) << "the half-made preview stays open";
        ExpectSourceAsItWas("failure");
    }
}

} // namespace
