// The extensions' start-up and unload: the lists installed for callers that are handed
// none, nested starts sharing one set, and everything cleared and stopped at the end.

#include "framework/extensions/ExtensionsStartup.h"
#include "framework/extensions/CPIImageRectSharedList.h"
#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/extensions/HostSuiteWrappers.h"
#include "framework/host/ports/tests/PortTestSupport.h"
#include "framework/host/stages/SharedLists.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/vips/jovVips.h"

#include <gtest/gtest.h>

namespace {

using namespace tvrk::extensions;

class ExtensionsStartupTest : public tvrk::porttest::HostPortsFixture
{
protected:
    CNewDataController controller_;
};

TEST_F(ExtensionsStartupTest, StartInstallsTheListsAndTheLastStopClearsThem)
{
    const int worlds = jov_vips_world_count();
    ASSERT_EQ(StartExtensions(m_suite, &controller_, 30000), 0);
    ASSERT_NE(ExtensionsFileList(), nullptr);
    ASSERT_NE(ExtensionsRenderingCache(), nullptr);
    EXPECT_EQ(GetSharedFileList(), ExtensionsFileList());
    EXPECT_EQ(GetImageRectSharedList(), ExtensionsRenderingCache());
    EXPECT_EQ(jov_vips_world_count(), worlds + 1);
    // The wrappers' tables answer through the controller while started.
    const HandleProcs* handles = CStHandleSuite::GetProcs();
    ASSERT_NE(handles, nullptr);
    PSHandle handle = handles->newProc(16);
    EXPECT_NE(handle, nullptr);
    handles->disposeProc(handle);

    // A nested start shares the set; only the last stop ends it.
    CPIVipsFileSharedList* files = ExtensionsFileList();
    ASSERT_EQ(StartExtensions(m_suite, &controller_, 30000), 0);
    EXPECT_EQ(ExtensionsFileList(), files);
    StopExtensions();
    EXPECT_EQ(GetSharedFileList(), files);

    StopExtensions();
    EXPECT_EQ(GetSharedFileList(), nullptr);
    EXPECT_EQ(GetImageRectSharedList(), nullptr);
    EXPECT_EQ(ExtensionsFileList(), nullptr);
    EXPECT_EQ(jov_vips_world_count(), worlds);
    EXPECT_EQ(handles->newProc(16), nullptr); // no wrapper left to answer
    StopExtensions();                         // an extra stop does nothing
}

} // namespace
