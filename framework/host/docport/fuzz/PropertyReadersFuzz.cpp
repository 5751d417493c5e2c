// The document port reads the host's documents, layers and channels from the
// descriptors the host answers, and a host of another make (or a document it read from
// a foreign file) answers with keys of any type, missing keys, long texts and counts
// that match nothing. Whatever the descriptors, every reader must answer 0 or a code,
// keep its records within their fields and free what it was handed.
// The input is a list of flattened descriptors, each after its 16-bit length
// (big-endian); the host's property reads answer them in turn, from the first again
// after the last (a seed is the host's own answers to the reads in the order below).
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "platform/host/Host.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/PSSuites.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Answers
{
    std::vector<std::vector<uint8_t>> descriptors;
    size_t next = 0;
};

Answers g_answers;
const SPBasicSuite* g_real = nullptr;
SPBasicSuite g_basic;
PSActionControlSuite6 g_control;
const PSActionDescriptorSuite5* g_descriptors = nullptr;
const PSHandleSuite2* g_handles = nullptr;

// The next descriptor of the input, read by the host's own reader of flattened
// descriptors; its refusal is the answer when the bytes are not one.
SPErr Get(PIActionDescriptor* result, PIActionReference)
{
    *result = nullptr;
    if (g_answers.descriptors.empty())
        return psapi::kErrParm;
    const std::vector<uint8_t>& bytes =
        g_answers.descriptors[g_answers.next++ % g_answers.descriptors.size()];
    PSHandle handle = g_handles->New(static_cast<int32_t>(bytes.size()));
    if (handle == nullptr)
        return psapi::kErrParm;
    void* address = nullptr;
    uint8_t oldLock = 0;
    g_handles->SetLock(handle, 1, &address, &oldLock);
    if (!bytes.empty())
        std::memcpy(address, bytes.data(), bytes.size());
    g_handles->SetLock(handle, 0, &address, &oldLock);
    const SPErr err = g_descriptors->HandleToDescriptor(handle, result);
    g_handles->Dispose(handle);
    return err;
}

SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    const SPErr err = g_real->AcquireSuite(name, version, suite);
    if (err || !*suite)
        return err;
    if (std::strcmp(name, kPSActionControlSuite) == 0) {
        g_control = *static_cast<const PSActionControlSuite6*>(*suite);
        g_control.Get = Get;
        *suite = &g_control;
    }
    return psapi::kNoErr;
}

// One host for the whole run, its basic suite wrapped so that property reads come from
// the input; the port's suites stay held from one input to the next.
void StartHost()
{
    static tvrk::host::Host* host = nullptr;
    if (host != nullptr)
        return;
    host = new tvrk::host::Host();
    g_real = host->BasicSuite();
    g_basic = *g_real;
    g_basic.AcquireSuite = AcquireSuite;
    sSPBasic = &g_basic;
    const void* suite = nullptr;
    g_real->AcquireSuite(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion, &suite);
    g_descriptors = static_cast<const PSActionDescriptorSuite5*>(suite);
    g_real->AcquireSuite(kPSHandleSuite, kPSHandleSuiteVersion, &suite);
    g_handles = static_cast<const PSHandleSuite2*>(suite);
}

// A count the host gave, kept small so that a run stays fast.
int32_t Bounded(int32_t count)
{
    return count < 0 ? count % 3 : count % 9;
}

bool Terminated(const char* text, size_t size)
{
    return std::memchr(text, 0, size) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    StartHost();
    g_answers = Answers{};
    for (size_t at = 0; at + 2 <= size && g_answers.descriptors.size() < 32;) {
        const size_t length = std::min<size_t>(size_t(data[at]) << 8 | data[at + 1], size - at - 2);
        g_answers.descriptors.emplace_back(data + at + 2, data + at + 2 + length);
        at += 2 + length;
    }
    const int64_t live = psapi::ActionDescriptor::LiveCount();

    gCurrentDocumentIndex = 0;
    PSDocumentInfo info;
    (void)PSReadDocumentInfo(info);
    char16_t title[64];
    if (PSGetDocumentTitle(title, 64) == 0 && std::char_traits<char16_t>::length(title) >= 64)
        std::abort(); // a title past its buffer
    char16_t path[32] = {};
    (void)PSGetDocumentFilePath(path, 32);
    int32_t id = 0;
    (void)PSGetBackgroundLayerID(&id);

    int32_t layers = Bounded(info.layerCount);
    std::vector<PSLayerInfo> list;
    (void)PSGetLayerList(layers, list);
    for (const PSLayerInfo& layer : list)
        if (!Terminated(layer.name, sizeof layer.name))
            std::abort(); // a layer name without its end
    std::vector<PSChannelInfo> channels;
    (void)PSGetChannelList(Bounded(info.channelCount), channels);
    for (const PSChannelInfo& channel : channels)
        if (!Terminated(channel.name, sizeof channel.name))
            std::abort(); // a channel name without its end

    // The readers past the ones a seed records read the descriptors from the first again.
    (void)PSGetMadeDocumentID(&id);
    double width = 0;
    (void)PSGetDocumentWidth(300.0, &width);
    const int32_t entries = Bounded(info.layerCount);
    (void)PSGetLayerListEx(entries, list);
    for (const PSLayerInfo& layer : list)
        if (!Terminated(layer.name, sizeof layer.name))
            std::abort();
    if (psapi::ActionDescriptor::LiveCount() != live)
        std::abort(); // a descriptor the host handed over was not freed
    return 0;
}
