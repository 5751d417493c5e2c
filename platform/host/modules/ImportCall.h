#pragma once
// One play of an import (acquire) module: prepare, start, continue and finish for each
// run the module asks for (acquireAgain), then finalize. Each run that finishes makes a
// new document of the mode, size, depth, planes and resolution the module described,
// filled from the blocks it passes to advanceState and titled with the name it gave; a
// run that fails leaves no document behind.

#include "platform/host/Host.h"
#include "platform/host/modules/PluginModule.h"

namespace tvrk::host {

class ImportCall
{
public:
    // *result gets the descriptor the module left, or stays null.
    static SPErr Run(Host& host, PluginModule& module, const psapi::ActionDescriptor* descriptor,
                     int32_t option, std::unique_ptr<psapi::ActionDescriptor>* result);
};

} // namespace tvrk::host
