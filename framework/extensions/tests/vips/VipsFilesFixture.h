#pragma once
// A running host's channel-ports suite, the image world started, and a scratch folder of
// this test's own for the image files it writes.

#include "framework/host/ports/tests/PortTestSupport.h"
#include "platform/vips/jovVips.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tvrk::test {

class VipsFilesFixture : public tvrk::porttest::HostPortsFixture
{
protected:
    void SetUp() override
    {
        HostPortsFixture::SetUp();
        ASSERT_EQ(jov_vips_init_world(0, 0), 0);
        folder_ = std::filesystem::temp_directory_path() /
                  ("vipsfiles-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        jov_vips_terminate();
        std::filesystem::remove_all(folder_);
        HostPortsFixture::TearDown();
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

} // namespace tvrk::test
