// The resource suite: image resources of the target document by type and index.
#include "platform/host/suites/HostSuites.h"
#include "platform/host/suites/SuiteGuard.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/ImageResourceFormat.h"

namespace tvrk::host::suites {

namespace {

// Lets a plug-in count, read, remove and add the image resources of the target document. The four
// suite functions get their document from one helper, which answers null when no host runs or no
// document is targeted, and translate the suite's type into the stored resource type before they
// touch the list. Indexes start at 1. The two functions that change the list also mark the
// document dirty.
Document* Target()
{
    Host* host = Host::Current();
    HostDocument* hd = host ? host->TargetDocument() : nullptr;
    return hd ? hd->doc.get() : nullptr;
}

int16_t Count(ResType type)
{
    // The suite counts in 16 bits, so 40000 resources are reported as 32767 instead of wrapping to
    // a negative number.
    Document* doc = Target();
    return doc ? int16_t(std::min<int32_t>(doc->Resources().Count(psapi::ImageResourceTypeOfSuiteType(type)),
                                           INT16_MAX))
               : 0;
}

PSHandle Get(ResType type, int16_t index)
{
    try {
        Document* doc = Target();
        const ImageResource* r = doc && index >= 1
                                     ? doc->Resources().Find(psapi::ImageResourceTypeOfSuiteType(type), index)
                                     : nullptr;
        if (!r)
            return nullptr;
        const auto payload = ImageResourceBlock::PayloadOf(*r);
        return psapi::HostHandle::NewCopy(payload.data(), int32_t(payload.size()));
    } catch (...) { // no exception crosses a suite: no handle is the answer
        return nullptr;
    }
}

void Delete(ResType type, int16_t index)
{
    Document* doc = Target();
    // The document becomes dirty when something was really removed; an index with no resource
    // behind it leaves its state alone.
    if (doc && index >= 1 && doc->Resources().Remove(psapi::ImageResourceTypeOfSuiteType(type), index) > 0)
        doc->SetDirty(true);
}

SPErr Add(ResType type, PSHandle data)
{
    return Guarded([&]() -> SPErr {
        if (!data)
            return psapi::kPSNilHandleErr;
        Document* doc = Target();
        if (!doc)
            return psapi::kPSIndexRangeErr;
        const uint32_t key = psapi::ImageResourceTypeOfSuiteType(type);
        if (key == ImageResourceBlock::kPlainType)
            return psapi::kPSParamErr; // plain resources belong to the host
        // The bytes are copied out of the caller's handle, so the list does not depend on how long
        // that handle lives.
        std::vector<uint8_t> bytes(data->Data(), data->Data() + data->GetSize());
        doc->Resources().Add(key, bytes);
        doc->SetDirty(true);
        return psapi::kNoErr;
    });
}

const PSResourceSuite3 kSuite = {Count, Get, Delete, Add};

} // namespace

const PSResourceSuite3* GetResourceSuite()
{
    return &kSuite;
}

} // namespace tvrk::host::suites
