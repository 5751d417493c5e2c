// A stand-in for the resources helper, loaded by the host like the real one: it reads
// 'Cmd ', 'Pntr', 'RsTp' (sent reversed, turned back for the host's resource functions) and
// 'RsId', works on the caller's handle and count variables, and answers 'Rslt' as the
// helper does ('OK  ', 'NoPt', 'NoTC', 'Unkn'). A failed write is answered 'OK  ' with
// the host's code in 'Errr', as the helper reports the first error of its work. The
// list commands fill and walk the caller's list of handles through its own operations.
//
// For the tests only: a resource of type "NoCl" whose four bytes are a type (its true
// code, native order) makes deleting that type fail with 'Errr' -30912.
#include "libs/utilities/CList.h"
#include "platform/psapi/Address.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSEntry.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSSuites.h"

namespace {

// Answers one resource request per start call. PluginMain borrows three suites from the host,
// turns the request handle into a descriptor, lets Run do the work, and puts the answer's handle
// where the request's was. Run writes its data results straight to the address sent in the
// request; the answer descriptor carries just the status and any error or message. Suites are
// acquired first and released last, because every descriptor and handle call goes through them.
template <class Suite> const Suite* Acquire(SPBasicSuite* basic, const char* name, int32_t version)
{
    const void* s = nullptr;
    if (!basic || basic->AcquireSuite(name, version, &s) != 0)
        return nullptr;
    return static_cast<const Suite*>(s);
}

// Scans the "NoCl" resources by their 1-based index and stops at the first whose content equals
// the type. Each handle from Get is disposed of here, match or not, so the result is kept in a
// flag until after the unlock and disposal.
bool Refuses(const PSResourceSuite3& resources, const PSHandleSuite2& handles, int32_t type)
{
    constexpr ResType kRefusals = FourCC("NoCl");
    for (int16_t n = 1; n <= resources.Count(kRefusals); ++n) {
        PSHandle h = resources.Get(kRefusals, n);
        bool refused = false;
        if (h && handles.GetSize(h) == 4) {
            void* data = nullptr;
            uint8_t old = 0;
            handles.SetLock(h, true, &data, &old);
            refused = __builtin_memcmp(data, &type, 4) == 0;
            handles.SetLock(h, false, nullptr, nullptr);
        }
        handles.Dispose(h);
        if (refused)
            return true;
    }
    return false;
}

// Returns the 'Rslt' code and adds only 'Errr' or 'Msge' to out; both descriptors remain
// PluginMain's to free. Keys are read up front, but each command checks just those it needs:
// 'Clen' works without a pointer, 'RdIC' without a type or index.
DescriptorEnumID Run(const PSActionDescriptorSuite5& d, const PSResourceSuite3& resources,
                     const PSHandleSuite2& handles, const FilterRecord& r, PIActionDescriptor in,
                     PIActionDescriptor out)
{
    DescriptorEnumTypeID enumType = 0;
    DescriptorEnumID command = 0;
    if (d.GetEnumerated(in, FourCC("Cmd "), &enumType, &command) != 0)
        return FourCC("NoCd");
    double pointer = 0;
    const bool hasPointer = d.GetFloat(in, FourCC("Pntr"), &pointer) == 0;
    void* address = psapi::DoubleToAddress(pointer);
    int32_t type = 0;
    int32_t index = 0;
    const bool hasType = d.GetInteger(in, FourCC("RsTp"), &type) == 0;
    // Reverses the four bytes: "NoCl" arrives as 0x6C436F4E and becomes 0x4E6F436C. An absent key
    // leaves 0, which hasType tells apart.
    type = int32_t(__builtin_bswap32(uint32_t(type)));
    const bool hasIndex = d.GetInteger(in, FourCC("RsId"), &index) == 0;
    switch (command) {
    case FourCC("Read"):
        if (!hasPointer || !address)
            return FourCC("NoPt");
        if (!hasType || !hasIndex)
            return FourCC("NoTC");
        *static_cast<PSHandle*>(address) = resources.Get(ResType(type), int16_t(index));
        return FourCC("OK  ");
    case FourCC("Writ"):
        if (!hasPointer || !address)
            return FourCC("NoPt");
        if (!hasType || !hasIndex)
            return FourCC("NoTC");
        // The caller's handle is only read here, not disposed of, so it stays the caller's.
        if (const SPErr err = resources.Add(ResType(type), *static_cast<PSHandle*>(address)))
            d.PutInteger(out, FourCC("Errr"), err);
        return FourCC("OK  ");
    case FourCC("Clen"):
        if (!hasType)
            return FourCC("NoTC");
        // Checked before the first deletion, so a refused type keeps all its resources.
        if (Refuses(resources, handles, type)) {
            d.PutInteger(out, FourCC("Errr"), -30912);
            return FourCC("OK  ");
        }
        // A missing index counts as 0 and means the whole type. Going down from the last, 3, 2, 1,
        // keeps the lower indexes valid while higher ones disappear.
        if (!hasIndex || index == 0) {
            for (int16_t n = resources.Count(ResType(type)); n > 0; --n)
                resources.Delete(ResType(type), n);
        } else {
            resources.Delete(ResType(type), int16_t(index));
        }
        return FourCC("OK  ");
    case FourCC("Cont"):
        if (!hasPointer || !address)
            return FourCC("NoPt");
        if (!hasType)
            return FourCC("NoTC");
        *static_cast<int64_t*>(address) = resources.Count(ResType(type));
        return FourCC("OK  ");
    case FourCC("RdLs"):
    case FourCC("WrLs"): {
        if (!hasPointer || !address)
            return FourCC("NoPt");
        // The index is required for both list commands, though 'WrLs' doesn't use its value.
        if (!hasType || !hasIndex)
            return FourCC("NoTC");
        auto* list = static_cast<CList*>(address);
        if (command == FourCC("RdLs")) {
            // Index 0 reads 1 to Count, and nothing when Count is 0; index 4 gives first = last =
            // 4, a single read.
            const int16_t first = index == 0 ? 1 : int16_t(index);
            const int16_t last = index == 0 ? resources.Count(ResType(type)) : int16_t(index);
            for (int16_t n = first; n <= last; ++n) {
                PSHandle h = resources.Get(ResType(type), n);
                if (!h)
                    break;
                // The handle is left undisposed, since the caller's list now refers to it.
                list->AddItems(&h, 1);
            }
        } else {
            for (int32_t i = 0; i < list->GetCount(); ++i) {
                PSHandle h = nullptr;
                list->GetItem(i, &h);
                // Stops at the first failure without undoing earlier additions: if the third of
                // five fails, two stay added and the last two are not tried.
                if (const SPErr err = resources.Add(ResType(type), h)) {
                    d.PutInteger(out, FourCC("Errr"), err);
                    break;
                }
            }
        }
        return FourCC("OK  ");
    }
    case FourCC("RdIC"): {
        if (!hasPointer || !address)
            return FourCC("NoPt");
        PSHandle copy = nullptr;
        // With no profile the caller's variable is set to null and the answer is still 'OK  '.
        if (r.iCCprofileData && r.iCCprofileSize > 0) {
            copy = handles.New(r.iCCprofileSize);
            void* target = nullptr;
            void* source = nullptr;
            uint8_t old = 0;
            handles.SetLock(copy, true, &target, &old);
            handles.SetLock(r.iCCprofileData, true, &source, &old);
            __builtin_memcpy(target, source, size_t(r.iCCprofileSize));
            handles.SetLock(r.iCCprofileData, false, nullptr, nullptr);
            handles.SetLock(copy, false, nullptr, nullptr);
        }
        *static_cast<PSHandle*>(address) = copy;
        return FourCC("OK  ");
    }
    default:
        d.PutString(out, FourCC("Msge"), "Resova does not know this command.");
        return FourCC("Unkn");
    }
}

} // namespace

TVRK_PLUGIN_EXPORT void PluginMain(int16_t selector, void* block, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector != kFilterSelectorStart)
        return;
    auto* r = static_cast<FilterRecord*>(block);
    const auto* d = Acquire<PSActionDescriptorSuite5>(r->sSPBasic, kPSActionDescriptorSuite, 5);
    const auto* resources = Acquire<PSResourceSuite3>(r->sSPBasic, kPSResourceSuite, kPSResourceSuiteVersion);
    const auto* handles = Acquire<PSHandleSuite2>(r->sSPBasic, kPSHandleSuite, kPSHandleSuiteVersion);
    PIActionDescriptor in = nullptr;
    if (d && resources && handles && r->descriptorParameters->descriptor &&
        d->HandleToDescriptor(r->descriptorParameters->descriptor, &in) == 0) {
        PIActionDescriptor out = nullptr;
        d->Make(&out);
        // Run is evaluated as an argument, so its 'Errr' or 'Msge' is in out before 'Rslt' is put.
        d->PutEnumerated(out, FourCC("Rslt"), FourCC("TRsl"), Run(*d, *resources, *handles, *r, in, out));
        PSHandle h = nullptr;
        // If the conversion fails, the request's handle stays in place.
        if (d->AsHandle(out, &h) == 0)
            r->descriptorParameters->descriptor = h;
        d->Free(out);
        d->Free(in);
    }
    // Each suite is tested separately, as one may have been acquired while another was not.
    if (d)
        r->sSPBasic->ReleaseSuite(kPSActionDescriptorSuite, 5);
    if (resources)
        r->sSPBasic->ReleaseSuite(kPSResourceSuite, kPSResourceSuiteVersion);
    if (handles)
        r->sSPBasic->ReleaseSuite(kPSHandleSuite, kPSHandleSuiteVersion);
}
