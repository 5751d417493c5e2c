/*
 * Gives plug-ins their first way into the host: a table of functions that finds other suites by
 * name and version, compares strings and manages raw memory blocks. An acquire request is looked
 * up in a fixed table, answered with the pointer from that entry's getter and counted in the host;
 * a release looks up the same entry and lowers the count. The memory functions do not use the host
 * and rest on the C heap, so a block from one of them can be resized or freed by the others.
 */
#include "platform/host/suites/BasicSuite.h"

#include "platform/host/suites/HostSuites.h"
#include "platform/host/suites/SuiteGuard.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/HostHandle.h"

#include <cstdlib>
#include <cstring>

namespace tvrk::host::suites {

namespace {

// The getter returns an untyped pointer because each suite is a struct of its own; name and
// version together tell the caller which type to cast it to.
struct SuiteEntry
{
    const char* name;
    int32_t version;
    const void* (*get)();
};

const PSGetFileListSuite4 kFileListSuite = {nullptr};

// Lambdas without captures convert to plain function pointers, which lets getters with different
// return types share one table.
const SuiteEntry kSuites[] = {
    {kSPPluginsSuite, kSPPluginsSuiteVersion, [] { return static_cast<const void*>(GetPluginsSuite()); }},
    {kPSChannelPortsSuite, kPSChannelPortsSuiteVersion,
     [] { return static_cast<const void*>(GetChannelPortsSuite()); }},
    {kPSActionControlSuite, kPSActionControlSuiteVersion,
     [] { return static_cast<const void*>(GetActionControlSuite()); }},
    {kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion,
     [] { return static_cast<const void*>(psapi::GetActionDescriptorSuite()); }},
    {kPSActionReferenceSuite, kPSActionReferenceSuiteVersion,
     [] { return static_cast<const void*>(psapi::GetActionReferenceSuite()); }},
    {kPSActionListSuite, kPSActionListSuiteVersion,
     [] { return static_cast<const void*>(psapi::GetActionListSuite()); }},
    {kASZStringSuite, kASZStringSuiteVersion,
     [] { return static_cast<const void*>(psapi::GetZStringSuite()); }},
    {kPSHandleSuite, kPSHandleSuiteVersion, [] { return static_cast<const void*>(psapi::GetHandleSuite()); }},
    {kPSColorSpaceSuite, kPSColorSpaceSuiteVersion,
     [] { return static_cast<const void*>(GetColorSpaceSuite()); }},
    {kPSBufferSuite, kPSBufferSuiteVersion, [] { return static_cast<const void*>(GetBufferSuite()); }},
    {kPSGetFileListSuite, kPSGetFileListSuiteVersion,
     [] { return static_cast<const void*>(&kFileListSuite); }},
    {kPSAliasSuite, kPSAliasSuiteVersion, [] { return static_cast<const void*>(psapi::GetAliasSuite()); }},
    {kPSUIHooksSuite, kPSUIHooksSuiteVersion, [] { return static_cast<const void*>(GetUIHooksSuite()); }},
    {kPSResourceSuite, kPSResourceSuiteVersion, [] { return static_cast<const void*>(GetResourceSuite()); }},
    {kPSPropertySuite, kPSPropertySuiteVersion, [] { return static_cast<const void*>(GetPropertySuite()); }},
    {kTvrkProgressSuite, kTvrkProgressSuiteVersion,
     [] { return static_cast<const void*>(GetProgressSuite()); }},
    {kTvrkFailureReportSuite, kTvrkFailureReportSuiteVersion,
     [] { return static_cast<const void*>(GetFailureReportSuite()); }},
};

// The version must match exactly; there is no fallback to a newer or older one.
const SuiteEntry* Find(const char* name, int32_t version)
{
    if (!name)
        return nullptr;
    for (const auto& e : kSuites)
        if (std::strcmp(e.name, name) == 0 && e.version == version)
            return &e;
    return nullptr;
}

SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    return Guarded([&]() -> SPErr {
        if (!suite)
            return psapi::kErrParm;
        *suite = nullptr;
        Host& host = CurrentHost();
        const SuiteEntry* e = Find(name, version);
        if (!e)
            return psapi::kErrSuiteNotFound;
        *suite = e->get();
        // Counted only after the lookup succeeded, and under the name alone, without the version.
        host.AdjustAcquireCount(e->name, 1);
        return psapi::kNoErr;
    });
}

SPErr ReleaseSuite(const char* name, int32_t version)
{
    return Guarded([&]() -> SPErr {
        Host& host = CurrentHost();
        const SuiteEntry* e = Find(name, version);
        if (!e)
            return psapi::kErrSuiteNotFound;
        // A release without a matching acquire is refused, so the count cannot go below zero here:
        // after one acquire, the first release takes it from 1 to 0 and the second answers an
        // error.
        if (host.AcquireCount(e->name) <= 0)
            return psapi::kErrParm;
        host.AdjustAcquireCount(e->name, -1);
        return psapi::kNoErr;
    });
}

// A null pointer equals nothing, not even another null.
int32_t IsEqual(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0 ? 1 : 0;
}

// A size of 0 asks for one byte, because malloc(0) may return null and that would look like a lack
// of memory.
SPErr AllocateBlock(size_t size, void** block)
{
    if (!block)
        return psapi::kErrParm;
    *block = std::malloc(size ? size : 1);
    return *block ? psapi::kNoErr : psapi::kErrNoMemory;
}

SPErr FreeBlock(void* block)
{
    std::free(block);
    return psapi::kNoErr;
}

SPErr ReallocateBlock(void* block, size_t newSize, void** newBlock)
{
    if (!newBlock)
        return psapi::kErrParm;
    // On failure realloc leaves the old block valid, so the caller still owns it and *newBlock is
    // not touched. A null block acts as a new allocation, and a size of 0 becomes 1 because
    // realloc to zero may free the block.
    void* p = std::realloc(block, newSize ? newSize : 1);
    if (!p)
        return psapi::kErrNoMemory;
    *newBlock = p;
    return psapi::kNoErr;
}

SPBasicSuite g_basic = {AcquireSuite, ReleaseSuite, IsEqual, AllocateBlock, FreeBlock, ReallocateBlock};

} // namespace

SPBasicSuite* GetBasicSuite()
{
    return &g_basic;
}

} // namespace tvrk::host::suites
