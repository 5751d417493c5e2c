#pragma once
// Helpers of the host's suite and event tests: a host with the suites acquired through
// its basic suite, and short ways to build references and descriptors.

#include "platform/base/Utf.h"
#include "platform/host/Host.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/StringIds.h"
#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

#include <memory>

namespace tvrk::host::test {

// A reference from parts given innermost first, as plug-ins put them.
inline psapi::ActionReference Ref(std::initializer_list<psapi::ReferencePart> parts)
{
    psapi::ActionReference r;
    for (const auto& p : parts)
        r.Append(p);
    return r;
}
inline psapi::ReferencePart Prop(DescriptorKeyID key, DescriptorClassID cls = FourCC("Prpr"))
{
    return desc::Part(psapi::kFormProperty, cls, key);
}
inline psapi::ReferencePart Ordinal(DescriptorClassID cls, DescriptorEnumID value = FourCC("Trgt"))
{
    auto p = desc::Part(psapi::kFormEnumerated, cls, value);
    p.enumType = FourCC("Ordn");
    return p;
}
inline psapi::ReferencePart Index(DescriptorClassID cls, uint32_t i)
{
    return desc::Part(psapi::kFormIndex, cls, i);
}
inline psapi::ReferencePart Ident(DescriptorClassID cls, uint32_t id)
{
    return desc::Part(psapi::kFormIdentifier, cls, id);
}
inline psapi::ReferencePart Class(DescriptorClassID cls)
{
    return desc::Part(psapi::kFormClass, cls, 0);
}
inline psapi::ReferencePart Name(DescriptorClassID cls, const std::string& name)
{
    auto p = desc::Part(psapi::kFormName, cls, 0);
    p.name = base::Utf::Utf8ToUtf16(name);
    return p;
}

// Whether two documents hold the same things (what an event may change).
inline bool SameDocument(const Document& a, const Document& b)
{
    bool selection = a.Selection().has_value() == b.Selection().has_value();
    if (selection && a.Selection())
        selection = a.Selection()->SameSamples(*b.Selection());
    return a.Mode() == b.Mode() && a.Depth() == b.Depth() && a.Width() == b.Width() &&
           a.Height() == b.Height() && a.Resolution() == b.Resolution() && a.Channels() == b.Channels() &&
           a.Layers() == b.Layers() && a.Guides() == b.Guides() && a.Print() == b.Print() &&
           a.Paths() == b.Paths() && selection && a.TargetLayerIds() == b.TargetLayerIds() &&
           a.Xmp() == b.Xmp() && a.Resources() == b.Resources() && a.Title() == b.Title() &&
           a.IccProfile() == b.IccProfile();
}

inline DescriptorTypeID Sid(const char* text)
{
    return StringId(text);
}

// A host without dialogs and its suites, acquired as a plug-in acquires them.
class HostFixture : public ::testing::Test
{
protected:
    explicit HostFixture(const HostSettings& settings = Settings()) : host(settings) {}
    static HostSettings Settings()
    {
        HostSettings s;
        s.name = "Tvrk Test Host";
        s.versionMajor = 19;
        s.versionMinor = 1;
        s.versionFix = 5;
        s.rulerUnit = "rulerMm";
        s.brightness = "kPanelBrightnessLightGray";
        return s;
    }

    // Get through the action-control suite; null when the host answers none.
    std::unique_ptr<psapi::ActionDescriptor> Get(const psapi::ActionReference& r, SPErr* err = nullptr)
    {
        std::unique_ptr<psapi::ActionDescriptor> d;
        const SPErr e = host.Get(r, &d);
        if (err)
            *err = e;
        return d;
    }
    // Plays silently; the result descriptor in *result when given.
    SPErr Play(DescriptorEventID event, const psapi::ActionDescriptor& d,
               int32_t option = psapi::kDialogSilent,
               std::unique_ptr<psapi::ActionDescriptor>* result = nullptr)
    {
        return host.Play(event, &d, option, result);
    }
    Document& Target() { return *host.TargetDocument()->doc; }

    Host host;
};

} // namespace tvrk::host::test
