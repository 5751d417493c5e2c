// The entry point the three helpers share, called directly as the host calls it: the
// selectors that must leave everything alone, and runs that end without an answer when
// a suite cannot be had or a descriptor call fails, freeing every descriptor on the way.
#include "platform/host/suites/HostSuites.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/HostHandle.h"
#include "plugins/helperframe/tests/HelperProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>

namespace {

using helpertest::Request;

// A basic suite in front of the host's: it can refuse one suite by name, and hands out
// a descriptor suite in which one call fails.
const SPBasicSuite* g_host = nullptr;
// Name of the one suite Acquire refuses. The state sits in globals because the suite table holds
// plain function pointers, which cannot carry any.
std::string g_refused;
// A private copy of the descriptor suite, so a fault put into it does not touch the table the test
// itself uses to build requests.
PSActionDescriptorSuite5 g_descriptors{};
bool g_failingDescriptors = false;

// Asks the host first and swaps the table afterwards, so a substituted suite is still acquired
// from the host and the matching Release balances it. A refused suite never reaches the host.
SPErr Acquire(const char* name, int32_t version, const void** suite)
{
    if (g_refused == name) {
        *suite = nullptr;
        return psapi::kErrSuiteNotFound;
    }
    const SPErr err = g_host->AcquireSuite(name, version, suite);
    if (err == 0 && g_failingDescriptors && std::strcmp(name, kPSActionDescriptorSuite) == 0)
        *suite = &g_descriptors;
    return err;
}

SPErr Release(const char* name, int32_t version)
{
    return g_host->ReleaseSuite(name, version);
}

// The host's basic suite with Acquire and Release put in its place by SetUp; this is what the
// helpers receive.
SPBasicSuite g_basic{};

constexpr SPErr kFault = psapi::kPSCantErr;

// One way for the descriptor suite to fail: apply overwrites a single entry of the table with a
// stub that returns kFault and leaves its outputs unwritten.
struct Fault
{
    const char* what;
    void (*apply)(PSActionDescriptorSuite5&);
};
// Covers reading the request as well as building the answer. The test expects each entry to stop
// each of the three helpers, so a call that one of them can do without does not belong here.
const Fault kFaults[] = {
    {"HandleToDescriptor",
     [](PSActionDescriptorSuite5& d) {
         d.HandleToDescriptor = [](PSHandle, PIActionDescriptor*) { return kFault; };
     }},
    {"HasKey",
     [](PSActionDescriptorSuite5& d) {
         d.HasKey = [](PIActionDescriptor, DescriptorKeyID, uint8_t*) { return kFault; };
     }},
    {"GetType",
     [](PSActionDescriptorSuite5& d) {
         d.GetType = [](PIActionDescriptor, DescriptorKeyID, DescriptorTypeID*) { return kFault; };
     }},
    {"GetEnumerated",
     [](PSActionDescriptorSuite5& d) {
         d.GetEnumerated = [](PIActionDescriptor, DescriptorKeyID, DescriptorEnumTypeID*, DescriptorEnumID*) {
             return kFault;
         };
     }},
    {"GetFloat",
     [](PSActionDescriptorSuite5& d) {
         d.GetFloat = [](PIActionDescriptor, DescriptorKeyID, double*) { return kFault; };
     }},
    {"Make", [](PSActionDescriptorSuite5& d) { d.Make = [](PIActionDescriptor*) { return kFault; }; }},
    {"PutEnumerated",
     [](PSActionDescriptorSuite5& d) {
         d.PutEnumerated = [](PIActionDescriptor, DescriptorKeyID, DescriptorEnumTypeID, DescriptorEnumID) {
             return kFault;
         };
     }},
    {"PutInteger",
     [](PSActionDescriptorSuite5& d) {
         d.PutInteger = [](PIActionDescriptor, DescriptorKeyID, int32_t) { return kFault; };
     }},
    {"AsHandle",
     [](PSActionDescriptorSuite5& d) { d.AsHandle = [](PIActionDescriptor, PSHandle*) { return kFault; }; }},
};

class HelperEntry : public ::testing::Test
{
protected:
    // The probe has to start first, since the host's suite is copied from it. The globals outlive
    // a test, so the refusal, the flag and any fault left in the table are reset here.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_probe.Start({PIXLANE_MODULE, RESOVA_MODULE, REPIXA_MODULE}));
        g_host = m_probe.Host().BasicSuite();
        g_basic = *g_host;
        g_basic.AcquireSuite = Acquire;
        g_basic.ReleaseSuite = Release;
        g_refused.clear();
        g_failingDescriptors = false;
        g_descriptors = *psapi::GetActionDescriptorSuite();
    }
    void TearDown() override { m_probe.Stop(); }

    // One helper and a request that would change something visible when it runs.
    struct Helper
    {
        const char* name;
        // The key by which Call finds the helper's module in the host.
        const char* unique;
        // A function rather than a stored request, so that each Call starts from a newly built
        // one.
        std::function<Request()> request;
        std::function<bool()> changed; // the request's work is visible
    };

    // Gives m_slot a new handle on each call, so a test calls this once and disposes m_slot at its
    // end. The lambdas read the fixture's members when they run, not when the list is made.
    std::vector<Helper> Helpers()
    {
        m_slot = psapi::HostHandle::NewCopy("abc", 3);
        // A marker pattern: Pixlane counts as having run once byte 8 of the record no longer holds
        // 0xAB. Repixa has no such visible effect, so its check stays false and only the answer
        // tells.
        m_record.fill(0xAB);
        return {
            {"Pixlane", helpertest::kPixlane,
             [this] { return Request("Info").Address("Pntr", m_record.data()); },
             [this] { return m_record[8] != 0xAB; }},
            {"Resova", helpertest::kResova,
             [this] {
                 return Request("Writ")
                     .Address("Pntr", &m_slot)
                     .Integer("RsTp", int32_t(FourCC("Tst1")))
                     .Integer("RsId", 0);
             },
             [this] { return m_probe.Doc().Resources().Count(FourCC("Tst1")) != 0; }},
            {"Repixa", helpertest::kRepixa, [] { return Request("RpNO").Address("Rapp", nullptr); },
             [] { return false; }},
        };
    }

    // Calls the helper's entry with the selector on a record of the target document.
    // Answers whether the helper left an answer in place of the request.
    bool Call(const Helper& helper, int16_t selector, SPBasicSuite* basic, const PropertyProcs* properties,
              BigDocumentData* big = nullptr)
    {
        // Built through the real descriptor suite, not g_descriptors, so an injected fault hits
        // the helper and not this setup.
        psapi::ActionDescriptor request = helper.request().Get();
        PSHandle handle = nullptr;
        EXPECT_EQ(psapi::GetActionDescriptorSuite()->AsHandle(&request, &handle), 0);
        // A copy of the request's bytes, to show later that a run without an answer did not alter
        // them in place.
        const std::vector<uint8_t> before(handle->Data(), handle->Data() + handle->GetSize());
        PIDescriptorParameters parameters{};
        parameters.descriptor = handle;
        FilterRecord record{};
        ReadImageDocumentDesc document{};
        record.imageMode = psapi::kImageModeRGB;
        record.sSPBasic = basic;
        record.handleProcs = psapi::GetHandleProcs();
        record.propertyProcs = properties;
        record.descriptorParameters = &parameters;
        record.documentInfo = &document;
        record.bigDocumentData = big;
        // The about selector is passed this record instead of the FilterRecord, so such a call has
        // no path to the descriptor or the document data.
        AboutRecord about{nullptr, basic, nullptr};
        int16_t result = 0;
        auto entry = m_probe.Host().Modules().FindByUniqueString(helper.unique)->FilterEntry();
        entry(selector, selector == kFilterSelectorAbout ? static_cast<void*>(&about) : &record, nullptr,
              &result);
        EXPECT_EQ(result, 0) << "the helpers never report through the result";
        // An answer is recognised by the handle alone: a helper that answers puts a different one
        // in the parameters.
        const bool answered = parameters.descriptor != handle;
        if (!answered) {
            EXPECT_EQ(std::vector<uint8_t>(handle->Data(), handle->Data() + handle->GetSize()), before)
                << "the request is left as it was";
        }
        // The request's handle is freed here whether or not there was an answer; a helper that
        // answers must therefore leave it undisposed. The answer's handle is a second one to free.
        psapi::HostHandle::Dispose(handle);
        if (answered)
            psapi::HostHandle::Dispose(parameters.descriptor);
        return answered;
    }

    helpertest::HelperProbe m_probe;
    PSHandle m_slot = nullptr;
    // Sized as a ChannelSelection, the record whose address the Info request carries.
    std::array<uint8_t, sizeof(ChannelSelection)> m_record{};
};

// The start call at the end of each round is the control: the same request does produce an answer,
// so the silence before it comes from the selector. It must stay last, because changed would see
// its work.
TEST_F(HelperEntry, OnlyTheStartSelectorRuns)
{
    for (const Helper& h : Helpers()) {
        for (int16_t selector : {kFilterSelectorAbout, kFilterSelectorParameters, kFilterSelectorPrepare,
                                 kFilterSelectorContinue, kFilterSelectorFinish}) {
            SCOPED_TRACE(::testing::Message() << h.name << " selector " << selector);
            // New for each selector, so a flag set by one call cannot pass for the next one's.
            BigDocumentData big{};
            EXPECT_FALSE(Call(h, selector, &g_basic, tvrk::host::suites::GetPropertyProcs(), &big));
            EXPECT_FALSE(h.changed());
            // The flag for 32-bit coordinates is expected even from selectors that do no work;
            // about is the exception, as its record has no such field to reach.
            EXPECT_EQ(big.pluginUsing32BitCoordinates, selector == kFilterSelectorAbout ? 0 : 1);
        }
        SCOPED_TRACE(h.name);
        EXPECT_TRUE(Call(h, kFilterSelectorStart, &g_basic, tvrk::host::suites::GetPropertyProcs()));
    }
    psapi::HostHandle::Dispose(m_slot);
}

TEST_F(HelperEntry, AFailingDescriptorCallEndsTheRunWithoutAnAnswer)
{
    for (const Helper& h : Helpers()) {
        for (const Fault& f : kFaults) {
            SCOPED_TRACE(::testing::Message() << h.name << ", failing " << f.what);
            // Restores the whole table before each fault, so exactly one call fails at a time.
            g_descriptors = *psapi::GetActionDescriptorSuite();
            f.apply(g_descriptors);
            g_failingDescriptors = true;
            // Call frees its own descriptor before it returns, so any difference afterwards is one
            // the helper kept.
            const int64_t live = psapi::ActionDescriptor::LiveCount();
            EXPECT_FALSE(Call(h, kFilterSelectorStart, &g_basic, tvrk::host::suites::GetPropertyProcs()));
            EXPECT_EQ(psapi::ActionDescriptor::LiveCount(), live) << "every descriptor freed";
        }
    }
    psapi::HostHandle::Dispose(m_slot);
}

TEST_F(HelperEntry, ASuiteThatCannotBeHadEndsTheRunWithoutAnAnswer)
{
    struct Case
    {
        const char* helper;
        const char* suite;
    };
    // Each pair names a suite that the helper cannot answer without. The helper's name must match
    // one in Helpers, since the search result is used without a check for a miss.
    const Case cases[] = {
        {"Pixlane", kPSActionDescriptorSuite}, {"Pixlane", kPSBufferSuite},
        {"Pixlane", kPSUIHooksSuite},          {"Resova", kPSActionDescriptorSuite},
        {"Resova", kPSResourceSuite},          {"Repixa", kPSActionDescriptorSuite},
    };
    const auto helpers = Helpers();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.helper << " without " << c.suite);
        const Helper& h = *std::find_if(helpers.begin(), helpers.end(),
                                        [&](const Helper& x) { return std::strcmp(x.name, c.helper) == 0; });
        g_refused = c.suite;
        EXPECT_FALSE(Call(h, kFilterSelectorStart, &g_basic, tvrk::host::suites::GetPropertyProcs()));
        // Besides giving no answer, the helper must not have done part of its work before finding
        // the suite absent.
        EXPECT_FALSE(h.changed());
    }
    // Lifts the refusal, so the runs below fail only for want of a basic suite.
    g_refused.clear();
    for (const Helper& h : helpers) {
        SCOPED_TRACE(::testing::Message() << h.name << " without a basic suite");
        EXPECT_FALSE(Call(h, kFilterSelectorStart, nullptr, tvrk::host::suites::GetPropertyProcs()));
    }
    psapi::HostHandle::Dispose(m_slot);
}

// A property getter that fails for any key and writes neither output.
PSErr NoProperty(uint32_t, uint32_t, int32_t, intptr_t*, PSHandle*)
{
    return psapi::kPSParamErr;
}

// Both forms of a silent host are tried on each helper: a property table whose getter fails, and
// no table at all. Neither may keep the helper from answering.
TEST_F(HelperEntry, AHostWithoutTheVersionPropertyStillRunsThem)
{
    const PropertyProcs silent{kPropertyProcsVersion, kPropertyProcsCount, NoProperty, nullptr};
    for (const Helper& h : Helpers()) {
        SCOPED_TRACE(h.name);
        EXPECT_TRUE(Call(h, kFilterSelectorStart, &g_basic, &silent));
        EXPECT_TRUE(Call(h, kFilterSelectorStart, &g_basic, nullptr));
    }
    psapi::HostHandle::Dispose(m_slot);
}

} // namespace
