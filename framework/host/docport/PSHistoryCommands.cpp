/*
 * Plays small events on the pixel selection and the document history, and runs a callback as one
 * history step. The commands fill a PSEventBuilder and play it, so a failed put means no event and
 * comes back as the result. The callback path works on the reference suite directly:
 * PSTargetDocumentReference fills a holder, which PSSuspendTargetHistory passes to the host.
 */
#include "framework/host/docport/PSHistoryCommands.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSEventBuilder.h"
#include "platform/psapi/PSCodes.h"

namespace {

SPErr SetSelection(PSControl control, PSDescriptors descriptors, PSReferences references,
                   DescriptorEnumID value)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefProperty(FourCC("Chnl"), FourCC("fsel")))
        .Enumerated(FourCC("T   "), FourCC("Ordn"), value);
    return e.Play(FourCC("setd"), psapi::kDialogSilent);
}

} // namespace

SPErr PSSelectAll(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    return SetSelection(control, descriptors, references, FourCC("Al  "));
}

SPErr PSDeselect(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    return SetSelection(control, descriptors, references, FourCC("None"));
}

SPErr PSMakeSnapshot(PSControl control, PSDescriptors descriptors, PSReferences references, const char* name)
{
    // Tested before the builder exists, so a null name gives kErrPARM even when a suite is null
    // too, where the builder alone would answer 'Parm'.
    if (!name)
        return psapi::kErrPARM;
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefClass(FourCC("SnpS")))
        .Reference(FourCC("From"), PSRefProperty(FourCC("HstS"), FourCC("CrnH")))
        .UnicodeText(FourCC("Nm  "), name)
        .Enumerated(FourCC("Usng"), FourCC("HstS"), FourCC("FllD"));
    return e.Play(FourCC("Mk  "), psapi::kDialogSilent);
}

SPErr PSSelectSnapshot(PSControl control, PSDescriptors descriptors, PSReferences references,
                       const char* name)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefName(FourCC("SnpS"), name));
    return e.Play(FourCC("slct"), psapi::kDialogSilent);
}

SPErr PSPreviousHistoryState(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefEnum(FourCC("HstS"), FourCC("Ordn"), FourCC("Prvs")));
    return e.Play(FourCC("slct"), psapi::kDialogSilent);
}

SPErr PSTargetDocumentReference(PSHeldReference& reference)
{
    const PSActionReferenceSuite3& references = RequireReferenceSuite();
    // Out() frees whatever the holder had, so a holder can be pointed again without a leak.
    if (const SPErr err = references.Make(reference.Out()))
        return err;
    if (const SPErr err =
            references.PutEnumerated(reference.Get(), FourCC("Dcmn"), FourCC("Ordn"), FourCC("Trgt"))) {
        // A reference that was made but not pointed is freed here, so that a failure leaves the
        // holder empty.
        reference.Reset();
        return err;
    }
    return psapi::kNoErr;
}

SPErr PSSuspendTargetHistory(ASZString name, SPErr (*procedure)(void*), void* data)
{
    // The holder outlives the SuspendHistory call and frees the reference on return, also when
    // RequireActionControlSuite raises after the reference was made.
    PSHeldReference reference(RequireReferenceSuite());
    if (const SPErr err = PSTargetDocumentReference(reference))
        return err;
    return RequireActionControlSuite().SuspendHistory(reference.Get(), procedure, data, name);
}
