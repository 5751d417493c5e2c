/*
 * Holds the one set of shared objects that the extensions of a module use, behind a start count.
 * The first StartExtensions starts the image world, makes the objects and installs the two lists;
 * the StopExtensions that brings the count back to 0 undoes this in the opposite direction. The
 * two accessors lend out pointers that are valid only until that last stop.
 */
#include "framework/extensions/ExtensionsStartup.h"

#include "framework/extensions/CPIImageRectSharedList.h"
#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/extensions/HostSuiteWrappers.h"
#include "framework/host/stages/SharedLists.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/vips/jovVips.h"

#include <memory>

namespace tvrk::extensions {

namespace {

struct Extensions
{
    std::unique_ptr<CPIVipsFileSharedList> files;
    std::unique_ptr<CPIImageRectSharedList> cache;
    // The wrappers, made and deleted in this order.
    std::unique_ptr<CMemCTRLHandleSuite> handles;
    std::unique_ptr<CMemCTRLBufferSuite> buffers;
    std::unique_ptr<CStDisplayPixelsSuite> display;
    std::unique_ptr<CStProcessEventSuite> events;
    std::unique_ptr<CRsrcCTRLResourcesSuite> resources;

    ~Extensions()
    {
        // The installed pointers are cleared before their objects go. The resets are spelled out
        // because members would otherwise be destroyed in reverse order of declaration, the
        // wrappers last to first.
        SetSharedLists(nullptr, nullptr);
        handles.reset();
        buffers.reset();
        display.reset();
        events.reset();
        resources.reset();
        cache.reset();
        files.reset();
    }
};

std::unique_ptr<Extensions> g_extensions;
int g_starts = 0;

} // namespace

int16_t StartExtensions(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                        int32_t maximumDocumentSize)
{
    // A nested start only counts; its arguments are not used.
    if (g_starts > 0) {
        ++g_starts;
        return 0;
    }
    if (jov_vips_init_world(0, 0) != 0)
        return -1;
    try {
        auto made = std::make_unique<Extensions>();
        made->files = std::make_unique<CPIVipsFileSharedList>(suite, maximumDocumentSize);
        made->cache = std::make_unique<CPIImageRectSharedList>(suite, controller);
        made->handles = std::make_unique<CMemCTRLHandleSuite>(controller);
        made->buffers = std::make_unique<CMemCTRLBufferSuite>(controller);
        made->display = std::make_unique<CStDisplayPixelsSuite>();
        made->events = std::make_unique<CStProcessEventSuite>();
        made->resources = std::make_unique<CRsrcCTRLResourcesSuite>();
        // Installed only once every object exists. If a constructor throws, unwinding destroys the
        // partly filled set before the handler stops the image world.
        SetSharedLists(made->files.get(), made->cache.get());
        g_extensions = std::move(made);
    } catch (...) {
        tvrk::TellCurrentFailure("StartExtensions");
        jov_vips_terminate();
        return -108;
    }
    g_starts = 1;
    return 0;
}

void StopExtensions()
{
    // After two starts the first stop lowers the count to 1 and returns, and the second reaches 0
    // and goes on.
    if (g_starts == 0 || --g_starts > 0)
        return;
    g_extensions.reset();
    jov_vips_terminate();
}

CPIVipsFileSharedList* ExtensionsFileList()
{
    return g_extensions ? g_extensions->files.get() : nullptr;
}

CPIImageRectSharedList* ExtensionsRenderingCache()
{
    return g_extensions ? g_extensions->cache.get() : nullptr;
}

} // namespace tvrk::extensions
