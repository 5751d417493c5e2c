#pragma once
// Start-up and unload of the framework extensions in a plug-in that carries them: the
// image world, the shared-file list and the rendered-rectangle cache (installed with
// SetSharedLists), and the host-suite wrappers in the order their tables need.
//
// Start after the plug-in's data controller exists; stop at unload after every stage
// that was handed the lists is gone and before the data controller goes. Counted:
// nested starts (several commands of one module) share one set. Host thread only.

#include "platform/psapi/PSSuites.h"

#include <cstdint>

class CNewDataController;
class CPIVipsFileSharedList;
namespace tvrk::extensions {
class CPIImageRectSharedList;
}

namespace tvrk::extensions {

// 0, -1 when the image world cannot start, -108 when an object cannot be made (nothing
// is left started then). maximumDocumentSize: the plug-in's GetHostDocumentSizeLimit.
int16_t StartExtensions(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                        int32_t maximumDocumentSize);
// Ends one start; the last clears the installed lists, deletes them and the wrappers in
// their order, and stops the image world. Extra calls do nothing.
void StopExtensions();

// The lists of the running start, or null.
CPIVipsFileSharedList* ExtensionsFileList();
CPIImageRectSharedList* ExtensionsRenderingCache();

} // namespace tvrk::extensions
