#pragma once
// A running host whose channel-ports suite the ports under test call, with the suite's
// test controls reset around every test.

#include "platform/host/Host.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"

#include <gtest/gtest.h>

namespace tvrk::porttest {

class HostPortsFixture : public ::testing::Test
{
protected:
    void SetUp() override { host::ChannelPorts::ResetTestControls(); }
    void TearDown() override
    {
        host::ChannelPorts::ResetTestControls();
        host::ChannelPorts::ReleaseCallPorts();
    }
    static int Calls(const char* function) { return host::ChannelPorts::CallCount(function); }

    host::Host m_host;
    const PSChannelPortsSuite3* m_suite = host::suites::GetChannelPortsSuite();
};

} // namespace tvrk::porttest
