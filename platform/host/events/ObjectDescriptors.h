#pragma once
// The descriptors the host answers Get with: every property of a document, channel,
// layer, path or of the application, keyed and typed as plug-ins read them. Sizes are
// in points ('#Rlt', 72 to the inch), resolutions in pixels per inch.

#include "platform/host/Host.h"
#include "platform/host/events/ObjectRef.h"

namespace tvrk::host {

class ObjectDescriptors
{
public:
    // The whole descriptor of the object, or std::nullopt when the host has none for it.
    static std::optional<psapi::ActionDescriptor> Describe(Host& host, const ObjectRef& ref);

    static psapi::ActionDescriptor Application(Host& host);
    static psapi::ActionDescriptor DocumentProps(Host& host, HostDocument& hd);
    static psapi::ActionDescriptor ChannelProps(HostDocument& hd, int index);
    static psapi::ActionDescriptor LayerProps(Host& host, HostDocument& hd, int index);
    static psapi::ActionDescriptor PathProps(HostDocument& hd, int index);

    // A display colour as a colour object ('RGBC', 'HSBC', 'CMYC', 'LbCl', 'Grsc') and back.
    static psapi::ActionDescriptor ColorObject(const DocColor& color, DescriptorClassID& cls);
    static DocColor ColorOf(DescriptorClassID cls, const psapi::ActionDescriptor& object);

    // The print options as the "printOptions" object, and back into the model.
    static psapi::ActionDescriptor PrintOptionsObject(const PrintOptions& options);
    static void ApplyPrintOptions(const psapi::ActionDescriptor& object, PrintOptions& options);
};

} // namespace tvrk::host
