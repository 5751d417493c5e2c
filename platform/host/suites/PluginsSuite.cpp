// The plug-ins suite: the file a plug-in was loaded from, as the module side knows it.
#include "platform/host/suites/HostSuites.h"
#include "platform/host/suites/SuiteGuard.h"

#include <cstring>

namespace tvrk::host::suites {

namespace {

SPErr GetPluginFileSpecification(SPPlugin* plugin, SPPlatformFileSpecification* file)
{
    return Guarded([&]() -> SPErr {
        if (!plugin || !file)
            return psapi::kErrParm;
        PluginDirectory* dir = CurrentHost().Plugins();
        std::string path;
        if (!dir || !dir->FilePath(plugin, path))
            return psapi::kPSIndexRangeErr;
        // The module side refuses paths that do not fit; check again, never cut.
        if (path.size() >= sizeof file->path)
            return psapi::kErrPARM;
        std::memset(file->path, 0, sizeof file->path);
        std::memcpy(file->path, path.data(), path.size());
        return psapi::kNoErr;
    });
}

const SPPluginsSuite5 kSuite = {GetPluginFileSpecification};

} // namespace

const SPPluginsSuite5* GetPluginsSuite()
{
    return &kSuite;
}

} // namespace tvrk::host::suites
