// A probe filter that answers like a hidden helper: it reads its request from the
// descriptor parameters, works on the document through the channel ports and the
// caller's memory, and writes its answer under 'Rslt'.
#include "platform/host/tests/modules/ProbeSuites.h"
#include "platform/psapi/PSEntry.h"
#include "platform/psapi/PSRecords.h"

namespace {

// A null list counts as 0, which keeps an empty list distinct from the -1 that 'Info' reports when
// there is no document.
int Count(const ReadChannelDesc* c)
{
    int n = 0;
    for (; c; c = c->next)
        ++n;
    return n;
}

// Turns the request handle into a descriptor, runs one command and swaps the handle for that of
// the answer. Where it returns early, the host's handle is left as it was.
void Run(FilterRecord* r)
{
    auto* d = probe::Acquire<PSActionDescriptorSuite5>(r->sSPBasic, kPSActionDescriptorSuite, 5);
    auto* ports = probe::Acquire<PSChannelPortsSuite3>(r->sSPBasic, kPSChannelPortsSuite, 3);
    if (!d || !ports)
        return;
    PIActionDescriptor request = nullptr;
    if (!r->descriptorParameters->descriptor ||
        d->HandleToDescriptor(r->descriptorParameters->descriptor, &request) != 0)
        return;
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID command = 0;
    // Success is assumed; the branches below overwrite this when something fails, and the value
    // goes out as 'Rslt' for every command except 'None'.
    DescriptorEnumID result = FourCC("OK  ");
    PIActionDescriptor answer = nullptr;
    d->Make(&answer);
    if (d->GetEnumerated(request, FourCC("Cmd "), &type, &command) != 0) {
        result = FourCC("NoCd");
    } else if (command == FourCC("None")) {
        // Leaves no answer at all.
        d->Free(answer);
        d->Free(request);
        return;
    } else if (command == FourCC("Info")) {
        const ReadImageDocumentDesc* doc = r->documentInfo;
        d->PutInteger(answer, FourCC("Mode"), r->imageMode);
        d->PutInteger(answer, FourCC("Dpth"), doc ? doc->depth : 0);
        d->PutInteger(answer, FourCC("CCmp"), doc ? Count(doc->targetCompositeChannels) : -1);
        d->PutInteger(answer, FourCC("CTrn"), doc ? Count(doc->targetTransparency) : -1);
        d->PutInteger(answer, FourCC("CMsk"), doc ? Count(doc->targetLayerMask) : -1);
        d->PutInteger(answer, FourCC("CMrg"), doc ? Count(doc->mergedCompositeChannels) : -1);
        d->PutInteger(answer, FourCC("CAlp"), doc ? Count(doc->alphaChannels) : -1);
        d->PutInteger(answer, FourCC("CSel"), doc ? Count(doc->selection) : -1);
        d->PutInteger(answer, FourCC("ICC "), r->iCCprofileSize);
        intptr_t version = 0;
        r->propertyProcs->getPropertyProc(FourCC("8BIM"), FourCC("vers"), 0, &version, nullptr);
        d->PutInteger(answer, FourCC("vers"), int32_t(version));
        if (doc && doc->alphaChannels)
            d->PutString(answer, FourCC("ChnN"), doc->alphaChannels->name);
    } else if (command == FourCC("Writ")) {
        // Writes 'Valu' into the top-left pixel of the first target channel.
        int32_t value = 0;
        d->GetInteger(request, FourCC("Valu"), &value);
        // Stays null without a document, so that case and an empty target list both end in 'NoTC'.
        const ReadChannelDesc* c = r->documentInfo ? r->documentInfo->targetCompositeChannels : nullptr;
        if (!c || !c->writePort) {
            result = FourCC("NoTC");
        } else {
            // Bottom and right are exclusive, so adding 1 covers a single pixel: a channel
            // starting at 0, 0 gives the rectangle 0, 0, 1, 1.
            VRect one{c->bounds.top, c->bounds.left, c->bounds.top + 1, c->bounds.left + 1};
            // Only the low eight bits are kept, so a 'Valu' of 300 writes 44.
            uint8_t b = uint8_t(value);
            // Describes the single byte as an 8-bit pixel, with row and column steps of 8 bits and
            // no bit offset.
            const PixelMemoryDesc m{&b, 8, 8, 0, 8};
            if (ports->WritePixelsToBaseLevel(c->writePort, &one, &m) != 0)
                result = FourCC("Errr");
        }
    } else if (command == FourCC("Addr")) {
        // Works on the caller's memory: a value and a 64-bit count.
        double p = 0, n = 0;
        if (d->GetFloat(request, FourCC("Pntr"), &p) != 0) {
            result = FourCC("NoPt");
        } else {
            *probe::BitsToAddress<int64_t>(p) = 42;
            // 'Cont' is optional: if it is missing or holds a null address, only the first value
            // is written and the result is still 'OK  '.
            if (d->GetFloat(request, FourCC("Cont"), &n) == 0 && probe::BitsToAddress<int64_t>(n))
                *probe::BitsToAddress<int64_t>(n) = -7;
        }
    } else {
        result = FourCC("Unkn");
    }
    d->PutEnumerated(answer, FourCC("Rslt"), FourCC("TRsl"), result);
    PSHandle h = nullptr;
    // The handle has to be made before the answer is freed. If that fails, the request handle
    // stays in place.
    if (d->AsHandle(answer, &h) == 0)
        r->descriptorParameters->descriptor = h;
    d->Free(answer);
    d->Free(request);
    r->sSPBasic->ReleaseSuite(kPSActionDescriptorSuite, 5);
    r->sSPBasic->ReleaseSuite(kPSChannelPortsSuite, 3);
}

} // namespace

// The result is 0 for every selector, even when Run gives up early; a command's failure shows only
// in 'Rslt'. The data slot counts every call, including selectors that do nothing else.
TVRK_PLUGIN_EXPORT void PluginMain(int16_t selector, void* block, intptr_t* data, int16_t* result)
{
    *result = 0;
    ++*data;
    if (selector == kFilterSelectorStart)
        Run(static_cast<FilterRecord*>(block));
}
