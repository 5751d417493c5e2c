#pragma once
// The fixture of the Stork format modules' tests in the host: the host's toolkit runs for
// the suite, and each test gets a host of its own with the module loaded (no message
// from loading it) and found by its extension, and a temporary folder of its own,
// removed after it. AnswerOk makes the next options dialogs (16001) end with Ok.
#include "platform/host/Host.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/toolkit/HostToolkit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace tvrk::host {

class FormatModuleFixture : public ::testing::Test
{
protected:
    FormatModuleFixture(const char* modulePath, const char* extension)
        : m_modulePath(modulePath), m_extension(extension)
    {
    }
    static void SetUpTestSuite() { ASSERT_TRUE(HostToolkit::Start(false, &s_log, {})); }
    static void TearDownTestSuite() { HostToolkit::Stop(); }

    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                (m_extension + "-module-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        m_host = std::make_unique<Host>();
        ASSERT_TRUE(m_host->Modules().LoadModule(m_modulePath));
        for (const auto& m : m_host->PluginMessages())
            ADD_FAILURE() << m;
        m_module = m_host->Modules().FindFormat(m_extension, true);
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override
    {
        m_host.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    static void AnswerOk(int times = 1)
    {
        HostToolkit::Stop();
        ASSERT_TRUE(HostToolkit::Start(false, &s_log, std::vector<DialogAnswer>(size_t(times), {16001, 1})));
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    static inline std::ostringstream s_log;
    std::string m_modulePath, m_extension;
    std::filesystem::path m_dir;
    std::unique_ptr<Host> m_host;
    PluginModule* m_module = nullptr;
};

} // namespace tvrk::host
