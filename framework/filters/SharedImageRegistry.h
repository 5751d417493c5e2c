#pragma once
// The process-wide registry of shared image files: a coloration item registers the
// absolute path of its texture while the texture is set and releases it when the texture
// is replaced or dropped, so that whoever shares loaded images knows which are in use.
// The framework extensions install the implementation; while none is installed nothing
// is registered.

#include "libs/utilities/NPath.h"

class SharedImageRegistry
{
public:
    SharedImageRegistry() = default;
    SharedImageRegistry(const SharedImageRegistry&) = delete;
    SharedImageRegistry& operator=(const SharedImageRegistry&) = delete;
    virtual ~SharedImageRegistry();

    virtual void RegisterImage(const NPath& absolutePath) = 0;
    virtual void ReleaseImage(const NPath& absolutePath) = 0;
};

// The installed registry, or null. Install and remove it on the host's thread.
SharedImageRegistry* GetSharedImageRegistry();
void SetSharedImageRegistry(SharedImageRegistry* registry);
