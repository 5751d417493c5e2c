#pragma once
// A host for the fuzz targets of the readers over the host's descriptors: a real host
// whose action-control Get answers, in turn, the flattened descriptors of the input
// (each after its 16-bit big-endian length), read back by the host's own reader.
// One host for the whole run; the port's suites stay held from one input to the next.

#include "framework/host/docport/HostSuites.h"
#include "platform/host/Host.h"
#include "platform/psapi/PSSuites.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace docport::fuzz {
namespace detail {

struct Answers
{
    std::vector<std::vector<uint8_t>> descriptors;
    size_t next = 0;
};

inline Answers g_answers;
inline const SPBasicSuite* g_real = nullptr;
inline SPBasicSuite g_basic;
inline PSActionControlSuite6 g_control;
inline const PSActionDescriptorSuite5* g_descriptors = nullptr;
inline const PSHandleSuite2* g_handles = nullptr;

// The next descriptor of the input, read by the host's own reader of flattened
// descriptors; its refusal is the answer when the bytes are not one.
inline SPErr Get(PIActionDescriptor* result, PIActionReference)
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

inline SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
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

inline void StartHost()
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

} // namespace detail

// Starts the host when needed and makes the descriptors of the input its answers (at
// most 32 of them; a length past the input is cut to it).
inline void AnswerWith(const uint8_t* data, size_t size)
{
    detail::StartHost();
    detail::g_answers = detail::Answers{};
    for (size_t at = 0; at + 2 <= size && detail::g_answers.descriptors.size() < 32;) {
        const size_t length = std::min<size_t>(size_t(data[at]) << 8 | data[at + 1], size - at - 2);
        detail::g_answers.descriptors.emplace_back(data + at + 2, data + at + 2 + length);
        at += 2 + length;
    }
}

} // namespace docport::fuzz
