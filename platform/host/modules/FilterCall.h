#pragma once
// One play of a filter module: the filter record for the target document and layer,
// the selectors in their order, and the descriptor the filter leaves as the result.

#include "platform/host/Host.h"
#include "platform/host/modules/PluginModule.h"

namespace tvrk::host {

class FilterCall
{
public:
    // Runs parameters, prepare, start, continue and finish; stops at the first selector
    // that reports an error. *result gets the descriptor the filter left, or stays null.
    static SPErr Run(Host& host, PluginModule& module, const psapi::ActionDescriptor* descriptor,
                     int32_t option, std::unique_ptr<psapi::ActionDescriptor>* result);
};

} // namespace tvrk::host
