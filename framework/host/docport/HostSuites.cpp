/*
 * Acquires and releases host suites in two ways, both through sSPBasic. The suite table is taken
 * as a whole by AcquireHostSuites and fills the global pointers; the holders are filled one by one
 * when a function first needs them. Each way has its own release, ReleaseHostSuites for the table
 * and ReleaseShellSuites for the holders, and both must run while sSPBasic is still set, since
 * without it they release nothing. The remaining functions use these suites to reach the plug-in's
 * file, host properties, ticks and progress.
 */
#include "framework/host/docport/HostSuites.h"

#include "framework/host/docport/CommandSuites.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>
#include <dlfcn.h>

const SPBasicSuite* sSPBasic = nullptr;
// This pointer and sSPPlugins are written through g_suiteTable: null until AcquireHostSuites
// succeeds for them and null again after ReleaseHostSuites.
const PSColorSpaceSuite1* sPSColorSpace = nullptr;
const SPPluginsSuite5* sSPPlugins = nullptr;

namespace {

// The suites every command may need, acquired together; ends with a null name.
SuiteTableEntry g_suiteTable[] = {
    {kPSColorSpaceSuite, kPSColorSpaceSuiteVersion, reinterpret_cast<const void**>(&sPSColorSpace)},
    {kSPPluginsSuite, kSPPluginsSuiteVersion, reinterpret_cast<const void**>(&sSPPlugins)},
    {nullptr, 0, nullptr},
};

// A second, independent hold on the suite sSPPlugins points to, so ShellPluginsSuite works without
// the table having been acquired.
SuiteHolder g_shellPlugins{nullptr, kSPPluginsSuiteVersion, kSPPluginsSuite};
SuiteHolder g_uiHooks{nullptr, kPSUIHooksSuiteVersion, kPSUIHooksSuite};
SuiteHolder g_channelPorts{nullptr, kPSChannelPortsSuiteVersion, kPSChannelPortsSuite};
SuiteHolder g_properties{nullptr, kPSPropertySuiteVersion, kPSPropertySuite};
SuiteHolder g_progress{nullptr, kTvrkProgressSuiteVersion, kTvrkProgressSuite};

} // namespace

SPErr AcquireSuiteTable(SuiteTableEntry* table)
{
    const bool empty = table[0].name == nullptr;
    // The table must be completely empty beforehand: one pointer already set refuses the whole
    // call, so acquiring twice without a release gives kErrParm and changes nothing.
    for (const SuiteTableEntry* e = table; e->name; ++e)
        if (*e->suite)
            return psapi::kErrParm;
    if (!sSPBasic)
        return psapi::kErrParm;
    if (empty)
        return psapi::kNoErr;
    SPErr result = psapi::kNoErr;
    // The first failure stops the loop and the suites acquired before it stay held. The caller has
    // to run ReleaseSuiteTable before trying again, or the check above refuses the table.
    for (const SuiteTableEntry* e = table; e->name && result == psapi::kNoErr; ++e)
        if (!*e->suite)
            result = sSPBasic->AcquireSuite(e->name, e->version, e->suite);
    return result;
}

void ReleaseSuiteTable(SuiteTableEntry* table)
{
    if (!sSPBasic)
        return;
    for (const SuiteTableEntry* e = table; e->name; ++e) {
        // Only entries that hold a suite are released, which makes this usable after a partly
        // failed acquire. Clearing the pointers lets AcquireSuiteTable accept the table again.
        if (*e->suite)
            sSPBasic->ReleaseSuite(e->name, e->version);
        *e->suite = nullptr;
    }
}

SPErr AcquireHostSuites()
{
    return AcquireSuiteTable(g_suiteTable);
}

void ReleaseHostSuites()
{
    ReleaseSuiteTable(g_suiteTable);
}

void ReleaseAcquiredSuite(SuiteHolder& holder)
{
    // Without a basic suite the holder keeps its pointer, as the release has not taken place.
    if (holder.suite && holder.name && sSPBasic) {
        sSPBasic->ReleaseSuite(holder.name, holder.version);
        holder.suite = nullptr;
    }
}

SPErr AcquireSuiteInto(SuiteHolder& holder)
{
    if (holder.suite)
        return psapi::kNoErr;
    if (!sSPBasic || !holder.name)
        return psapi::kErrParm;
    // The host writes into a local, so a failing call cannot leave a holder that looks filled. If
    // it succeeds with null, the holder stays empty and the next call asks again.
    const void* suite = nullptr;
    const SPErr err = sSPBasic->AcquireSuite(holder.name, holder.version, &suite);
    if (err == psapi::kNoErr)
        holder.suite = suite;
    return err;
}

const SPPluginsSuite5* ShellPluginsSuite()
{
    if (const SPErr err = AcquireSuiteInto(g_shellPlugins))
        tvrk::ThrowHostStatus(err, "the host has no plug-ins suite");
    return static_cast<const SPPluginsSuite5*>(g_shellPlugins.suite);
}

SPErr QueryPluginFile(SPPlugin* plugin, SPPlatformFileSpecification& spec)
{
    // Cleared first so that a failing call leaves no old path behind, and the last byte is set to
    // 0 afterwards so that the path ends inside its array even if the host filled it completely.
    spec = SPPlatformFileSpecification{};
    const SPErr err = ShellPluginsSuite()->GetPluginFileSpecification(plugin, &spec);
    spec.path[sizeof spec.path - 1] = 0;
    return err;
}

const PSChannelPortsSuite3* ShellChannelPortsSuite()
{
    if (const SPErr err = AcquireSuiteInto(g_channelPorts))
        tvrk::ThrowHostStatus(err, "the host has no channel ports suite");
    return static_cast<const PSChannelPortsSuite3*>(g_channelPorts.suite);
}

SPErr SetHostProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t value)
{
    if (const SPErr err = AcquireSuiteInto(g_properties))
        tvrk::ThrowHostStatus(err, "the host has no property suite");
    return static_cast<const PSPropertySuite1*>(g_properties.suite)
        ->setPropertyProc(signature, key, index, value, nullptr);
}

uint32_t GetHostTickCount()
{
    if (const SPErr err = AcquireSuiteInto(g_uiHooks))
        tvrk::ThrowHostStatus(err, "the host has no UI hooks suite");
    return static_cast<const PSUIHooksSuite1*>(g_uiHooks.suite)->TickCount();
}

const TvrkProgressSuite1* HostProgressSuite()
{
    // Progress is optional: a missing suite gives null here, where the plug-ins, channel ports,
    // property and UI hooks functions throw.
    if (AcquireSuiteInto(g_progress) != psapi::kNoErr)
        return nullptr;
    return static_cast<const TvrkProgressSuite1*>(g_progress.suite);
}

void* GetPluginInstance()
{
    Dl_info info{};
    // The function's own address tells the loader which object it was linked into, and the name of
    // that object is then used to get the handle.
    if (!dladdr(reinterpret_cast<const void*>(&GetPluginInstance), &info))
        return nullptr;
    // The handle of an already loaded object, without loading anything.
    void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    // Code linked into the executable itself (the tests) is not found by its name.
    if (!handle)
        handle = dlopen(nullptr, RTLD_LAZY);
    if (handle)
        dlclose(handle); // the module stays loaded: this only drops our extra reference
    // The caller gets no reference along with the handle and so must not close it.
    return handle;
}

void ReleaseShellSuites()
{
    ReleaseAcquiredSuite(g_shellPlugins);
    ReleaseAcquiredSuite(g_uiHooks);
    ReleaseAcquiredSuite(g_channelPorts);
    ReleaseAcquiredSuite(g_properties);
    ReleaseAcquiredSuite(g_progress);
    // The command suites live in their own file but end together with the shell's. The suite table
    // is not touched here.
    ReleaseCommandSuites();
}

bool GetPluginPathText(SPPlugin* plugin, char* buffer, size_t bufferSize)
{
    // This goes through the table's sSPPlugins, so it answers false until AcquireHostSuites has
    // run; QueryPluginFile uses the shell's holder and throws instead.
    if (!sSPBasic || !sSPPlugins || !buffer)
        return false;
    SPPlatformFileSpecification spec{};
    if (sSPPlugins->GetPluginFileSpecification(plugin, &spec) != psapi::kNoErr)
        return false;
    const size_t length = strnlen(spec.path, sizeof spec.path);
    // The terminator needs room too: a path of 10 characters is refused for a buffer of 10 and
    // fits one of 11. A length equal to the array size means no terminator was found, and the path
    // may be cut off.
    if (length >= bufferSize || length == sizeof spec.path)
        return false;
    std::memcpy(buffer, spec.path, length + 1);
    return true;
}
