#pragma once
// A basic suite for in-process shell tests: it hands out the "SP Plug-ins Suite" with
// a settable plug-in path, a settable colour-space suite and a property suite that keeps
// the last property set, counts acquisitions and releases, and refuses every other suite.
#include "framework/host/module/tests/TestConfigHome.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSSuites.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace shelltest {

struct FakeHost
{
    std::string path = "/plug-ins/Shell.8li";
    SPErr pathError = 0;
    bool colorSpaceFails = false;
    // The last property set: signature, key, index, value.
    uint32_t propertySignature = 0, propertyKey = 0;
    int32_t propertyIndex = -1;
    intptr_t propertyValue = 0;
    int acquired = 0;
    int released = 0;
};

inline FakeHost& Fake()
{
    static FakeHost host;
    return host;
}

inline SPErr FakeFileSpec(SPPlugin*, SPPlatformFileSpecification* file)
{
    if (Fake().pathError)
        return Fake().pathError;
    std::memset(file->path, 0, sizeof file->path);
    std::memcpy(file->path, Fake().path.data(), std::min(Fake().path.size(), sizeof file->path));
    return 0;
}

inline const SPPluginsSuite5 kFakePlugins = {FakeFileSpec};
inline const PSColorSpaceSuite1 kFakeColorSpace = {};

inline PSErr FakeSetProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t value, PSHandle)
{
    Fake().propertySignature = signature;
    Fake().propertyKey = key;
    Fake().propertyIndex = index;
    Fake().propertyValue = value;
    return index == 0 ? 0 : psapi::kPSParamErr;
}

inline const PSPropertySuite1 kFakeProperties = {nullptr, FakeSetProperty};

inline SPErr FakeAcquire(const char* name, int32_t version, const void** suite)
{
    *suite = nullptr;
    if (std::string(name) == kSPPluginsSuite && version == kSPPluginsSuiteVersion)
        *suite = &kFakePlugins;
    else if (std::string(name) == kPSColorSpaceSuite && !Fake().colorSpaceFails)
        *suite = &kFakeColorSpace;
    else if (std::string(name) == kPSPropertySuite && version == kPSPropertySuiteVersion)
        *suite = &kFakeProperties;
    if (!*suite)
        return psapi::kErrSuiteNotFound;
    ++Fake().acquired;
    return 0;
}

inline SPErr FakeRelease(const char*, int32_t)
{
    ++Fake().released;
    return 0;
}

inline int32_t FakeIsEqual(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

inline SPBasicSuite kFakeBasic = {FakeAcquire, FakeRelease, FakeIsEqual, nullptr, nullptr, nullptr};

} // namespace shelltest
