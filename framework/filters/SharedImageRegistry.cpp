/*
 * Keeps one unowned registry pointer, null until set; storing another neither deletes nor notifies
 * the previous one.
 */
#include "framework/filters/SharedImageRegistry.h"

namespace {
SharedImageRegistry* g_registry = nullptr;
}

SharedImageRegistry::~SharedImageRegistry() = default;

SharedImageRegistry* GetSharedImageRegistry()
{
    return g_registry;
}

void SetSharedImageRegistry(SharedImageRegistry* registry)
{
    g_registry = registry;
}
