#pragma once
// The host of the helper callers' tests: the test program itself is the calling plug-in
// (its shell reaches the host through sSPBasic), and the host loads the fake helpers
// from build/tests/helper_plugins like real plug-ins, with one document open.
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace helpertest {

struct HelperTestHost
{
    std::unique_ptr<tvrk::host::Host> host;

    // Fatal failures show in the caller through ASSERT_NO_FATAL_FAILURE.
    void Start(bool withHelpers, int16_t mode = tvrk::host::Document::kRGB)
    {
        host = std::make_unique<tvrk::host::Host>();
        if (withHelpers) {
            ASSERT_EQ(host->LoadPluginFolder(HELPER_PLUGIN_FOLDER), 3u);
            for (const auto& m : host->PluginMessages())
                ADD_FAILURE() << m;
        }
        host->NewDocument(mode, 64, 48, 8, 72.0, "helpers");
        sSPBasic = host->BasicSuite();
    }

    void Stop()
    {
        ReleaseShellSuites();
        sSPBasic = nullptr;
        if (host)
            host->Modules().UnloadAll();
        host.reset();
    }
};

} // namespace helpertest
