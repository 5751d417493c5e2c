// The helpers' frame on its own: what a request reader and a frame keep when a request
// goes wrong in more than one place. The caller is told the first fault, the one it
// has to mend first, never one that only followed from it.
#include "plugins/helperframe/HelperFrame.h"
#include "platform/psapi/HostHandle.h"
#include "plugins/helperframe/HelperRequestReader.h"
#include "plugins/helperframe/tests/HelperProbe.h"

#include <gtest/gtest.h>

namespace {

using helpertest::Request;

// A filter record of the probe's host carrying the request, made current as the host
// makes it at the start of a call.
class HelperFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(m_probe.Start({})); }
    void TearDown() override
    {
        helper::BeginHelperCall(kFilterSelectorAbout, nullptr);
        if (m_handle)
            psapi::HostHandle::Dispose(m_handle);
        if (m_parameters.descriptor && m_parameters.descriptor != m_handle)
            psapi::HostHandle::Dispose(m_parameters.descriptor);
        m_probe.Stop();
    }

    PSHandle Begin(const Request& request)
    {
        psapi::ActionDescriptor d = request.Get();
        EXPECT_EQ(psapi::GetActionDescriptorSuite()->AsHandle(&d, &m_handle), 0);
        m_parameters.descriptor = m_handle;
        m_record.sSPBasic = m_probe.Host().BasicSuite();
        m_record.handleProcs = psapi::GetHandleProcs();
        m_record.descriptorParameters = &m_parameters;
        EXPECT_TRUE(helper::BeginHelperCall(kFilterSelectorStart, &m_record));
        return m_handle;
    }

    helpertest::HelperProbe m_probe;
    PSHandle m_handle = nullptr;
    PIDescriptorParameters m_parameters{};
    FilterRecord m_record{};
};

TEST_F(HelperFrameTest, TheFirstRefusalOfARequestIsTheOneKept)
{
    const PSHandle handle = Begin(Request("Info").Integer("DOrg", 1).Boolean("Ofst", true));
    helper::HelperRequestReader reader(*psapi::GetActionDescriptorSuite(), handle);
    bool flag = false;
    int32_t value = 0;
    EXPECT_FALSE(reader.OptionalBoolean(FourCC("DOrg"), helper::kResultNoGeometry, flag));
    EXPECT_FALSE(reader.OptionalInteger(FourCC("Ofst"), helper::kResultNoOffset, value));
    EXPECT_FALSE(reader.OptionalInteger(FourCC("Miss"), helper::kResultNoChannels, value));
    EXPECT_TRUE(reader.Refused());
    EXPECT_EQ(helpertest::CodeText(reader.Refusal()), "NoTo");
    EXPECT_EQ(reader.RefusalError(), psapi::kPSWrongTypeErr);
}

TEST_F(HelperFrameTest, AResultOrErrorAlreadySetOutranksWhatFollows)
{
    const PSHandle handle = Begin(Request("Info").Integer("DOrg", 1));
    helper::HelperFrame frame;
    helper::HelperRequestReader reader(*psapi::GetActionDescriptorSuite(), handle);
    bool flag = false;
    reader.OptionalBoolean(FourCC("DOrg"), helper::kResultNoGeometry, flag);
    ASSERT_TRUE(reader.Refused());

    // A result the helper set itself stays, and so does its error.
    frame.SetResult(helper::kResultNoPointer);
    frame.KeepError(psapi::kPSParamErr);
    frame.TakeRefusal(reader);
    frame.KeepError(psapi::kPSBadDataErr);
    EXPECT_EQ(helpertest::CodeText(frame.Result()), "NoPt");
    EXPECT_EQ(frame.Error(), psapi::kPSParamErr);

    // On a frame with nothing set the refusal gives both.
    helper::HelperFrame fresh;
    fresh.TakeRefusal(reader);
    fresh.KeepError(psapi::kPSBadDataErr);
    EXPECT_EQ(helpertest::CodeText(fresh.Result()), "NoTo");
    EXPECT_EQ(fresh.Error(), psapi::kPSWrongTypeErr);
}

} // namespace
