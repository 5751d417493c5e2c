/*
 * Builds and plays the host events that make, select, show, lock, link, merge and transform
 * layers. A command puts its target reference and its keys into a PSEventBuilder and returns what
 * Play answers; since the builder keeps the first failure and turns later calls into no-ops, the
 * puts go unchecked in between. Values with parts of their own are filled in a Nested builder
 * first and then put with Object, because a nested failure passes on only at that put. Select,
 * Show and OnReference carry the commands that differ only in reference, event or modifier.
 */
#include "framework/host/docport/PSLayerCommands.h"

#include "framework/host/docport/PSEventBuilder.h"
#include "platform/psapi/PSCodes.h"

namespace {

PSNameObject TargetLayer()
{
    return PSRefTarget(FourCC("Lyr "));
}

PSNameObject BackgroundLayer()
{
    return PSRefProperty(FourCC("Lyr "), FourCC("Bckg"));
}

// Plays one select event for the layer; a null modifier leaves the selection modifier out, which
// is how the callers ask for the layer alone. With "addToSelection" or "removeFromSelection" the
// string is looked up on each call, and a failed look-up is kept by the builder, so that Play
// returns it and nothing is selected.
SPErr Select(PSControl control, PSDescriptors descriptors, PSReferences references, const PSNameObject& layer,
             const char* modifier)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), layer);
    if (modifier)
        e.Enumerated(e.Id("selectionModifier"), e.Id("selectionModifierType"), e.Id(modifier));
    e.Boolean(FourCC("MkVs"), false);
    return e.Play(FourCC("slct"), psapi::kDialogSilent);
}

// Puts the layer in a list of one reference, so this needs the list suite that the other helpers
// do without; show picks only the event, 'Shw ' or 'Hd  '.
SPErr Show(PSControl control, PSDescriptors descriptors, PSReferences references, PSLists lists,
           const PSNameObject& layer, bool show)
{
    PSEventBuilder e(control, descriptors, references, lists);
    e.ReferenceList(FourCC("null"), {layer});
    return e.Play(show ? FourCC("Shw ") : FourCC("Hd  "), psapi::kDialogSilent);
}

// For events whose descriptor holds nothing but the reference they act on; the caller picks the
// event and the dialog option.
SPErr OnReference(PSControl control, PSDescriptors descriptors, PSReferences references,
                  DescriptorEventID event, const PSNameObject& reference, int32_t dialogOption)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), reference);
    return e.Play(event, dialogOption);
}

// A horizontal and vertical pair in one unit, as an object of the class.
void PutPair(PSEventBuilder& e, DescriptorKeyID key, DescriptorClassID cls, double h, double v,
             DescriptorUnitID unit)
{
    // The pair is filled before Object puts it: a failure in either UnitFloat reaches e at that
    // put, and one made later would stay in pair and be lost.
    PSEventBuilder pair = e.Nested();
    pair.UnitFloat(FourCC("Hrzn"), unit, h).UnitFloat(FourCC("Vrtc"), unit, v);
    e.Object(key, cls, pair);
}

} // namespace

SPErr PSMakeLayer(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefClass(FourCC("Lyr ")));
    e.Boolean(e.Id("below"), false);
    return e.Play(FourCC("Mk  "), psapi::kDialogSilent);
}

SPErr PSBackgroundToLayer(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), BackgroundLayer());
    PSEventBuilder layer = e.Nested();
    // The name must stay kPSBaseLayerName, since PSLinkToBaseLayer finds its layer by that name
    // alone.
    layer.Text(FourCC("Nm  "), kPSBaseLayerName)
        .UnitFloat(FourCC("Opct"), psapi::kUnitPercent, 100.0)
        .Enumerated(FourCC("Md  "), FourCC("BlnM"), FourCC("Nrml"));
    e.Object(FourCC("T   "), FourCC("Lyr "), layer);
    return e.Play(FourCC("setd"), psapi::kDialogSilent);
}

SPErr PSAddLayerMask(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    PSEventBuilder e(control, descriptors, references);
    e.Class(FourCC("Nw  "), FourCC("Chnl"))
        .Reference(FourCC("At  "), PSRefEnum(FourCC("Lyr "), FourCC("Chnl"), FourCC("Msk ")))
        .Enumerated(FourCC("Usng"), FourCC("UsrM"), FourCC("RvlA"));
    return e.Play(FourCC("Mk  "), psapi::kDialogSilent);
}

SPErr PSDeleteLayerMask(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    return OnReference(control, descriptors, references, FourCC("Dlt "),
                       PSRefEnum(FourCC("Chnl"), FourCC("Chnl"), FourCC("Msk ")), psapi::kDialogSilent);
}

SPErr PSSetLayerMaskEnabled(PSControl control, PSDescriptors descriptors, PSReferences references,
                            bool enabled)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), TargetLayer());
    PSEventBuilder layer = e.Nested();
    layer.Boolean(FourCC("UsrM"), enabled);
    e.Object(FourCC("T   "), FourCC("Lyr "), layer);
    return e.Play(FourCC("setd"), psapi::kDialogSilent);
}

SPErr PSDeleteTargetLayer(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    return OnReference(control, descriptors, references, FourCC("Dlt "), TargetLayer(),
                       psapi::kDialogDontDisplay);
}

SPErr PSDuplicateTargetLayer(PSControl control, PSDescriptors descriptors, PSReferences references,
                             const char* name)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), TargetLayer());
    // A null name is no error: the key is left out and the event plays without one.
    if (name)
        e.UnicodeText(FourCC("Nm  "), name);
    return e.Play(FourCC("Dplc"), psapi::kDialogDontDisplay);
}

SPErr PSNewDocumentFromLayer(PSControl control, PSDescriptors descriptors, PSReferences references,
                             const char* documentName, const char* layerName)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefClass(FourCC("Dcmn")));
    if (documentName)
        e.UnicodeText(FourCC("Nm  "), documentName);
    e.Reference(FourCC("Usng"), TargetLayer());
    if (layerName)
        e.UnicodeText(FourCC("LyrN"), layerName);
    return e.Play(FourCC("Mk  "), psapi::kDialogDontDisplay);
}

SPErr PSLinkToBaseLayer(PSControl control, PSDescriptors descriptors, PSReferences references, PSLists lists)
{
    PSEventBuilder e(control, descriptors, references, lists);
    e.Reference(FourCC("null"), TargetLayer())
        .ReferenceList(FourCC("T   "), {PSRefName(FourCC("Lyr "), kPSBaseLayerName)});
    return e.Play(FourCC("Lnk "), psapi::kDialogDontDisplay);
}

SPErr PSMergeLayers(PSControl control, PSDescriptors descriptors)
{
    // With false as the last argument no descriptor is sent, so no reference suite is needed; the
    // builder is still used because it checks the suites and frees the result.
    return PSEventBuilder(control, descriptors).Play(FourCC("Mrg2"), psapi::kDialogSilent, false);
}

SPErr PSMergeVisible(PSControl control, PSDescriptors descriptors)
{
    return PSEventBuilder(control, descriptors).Play(FourCC("MrgV"), psapi::kDialogSilent, false);
}

SPErr PSRasterizeTargetLayer(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), TargetLayer());
    // If the look-up fails, event is 0, but the builder has kept the failure and Play returns it
    // without playing event 0.
    const DescriptorEventID event = e.Id("rasterizeLayer");
    return e.Play(event, psapi::kDialogSilent);
}

SPErr PSSelectBackgroundLayer(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    return OnReference(control, descriptors, references, FourCC("slct"), BackgroundLayer(),
                       psapi::kDialogSilent);
}

SPErr PSSelectLayerByID(PSControl control, PSDescriptors descriptors, PSReferences references, int32_t id,
                        bool add)
{
    return Select(control, descriptors, references, PSRefID(FourCC("Lyr "), uint32_t(id)),
                  add ? "addToSelection" : nullptr);
}

SPErr PSSelectLayerByName(PSControl control, PSDescriptors descriptors, PSReferences references,
                          const char* name, bool add)
{
    return Select(control, descriptors, references, PSRefName(FourCC("Lyr "), name),
                  add ? "addToSelection" : nullptr);
}

SPErr PSDeselectLayerByID(PSControl control, PSDescriptors descriptors, PSReferences references, int32_t id)
{
    return Select(control, descriptors, references, PSRefID(FourCC("Lyr "), uint32_t(id)),
                  "removeFromSelection");
}

SPErr PSDeselectLayerByName(PSControl control, PSDescriptors descriptors, PSReferences references,
                            const char* name)
{
    return Select(control, descriptors, references, PSRefName(FourCC("Lyr "), name), "removeFromSelection");
}

SPErr PSShowLayerByID(PSControl control, PSDescriptors descriptors, PSReferences references, PSLists lists,
                      int32_t id, bool show)
{
    return Show(control, descriptors, references, lists, PSRefID(FourCC("Lyr "), uint32_t(id)), show);
}

SPErr PSShowLayerByName(PSControl control, PSDescriptors descriptors, PSReferences references, PSLists lists,
                        const char* name, bool show)
{
    return Show(control, descriptors, references, lists, PSRefName(FourCC("Lyr "), name), show);
}

SPErr PSSetLayerLock(PSControl control, PSDescriptors descriptors, PSReferences references, int32_t id,
                     bool value, const char* lockName)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefID(FourCC("Lyr "), uint32_t(id)));
    PSEventBuilder lock = e.Nested();
    // Built from the inside out: the one lock flag goes into lock, lock into locking, and locking
    // into e. Each Object call comes after its nested builder is complete, so a failed look-up of
    // the lock name travels up to e and stops Play.
    lock.Boolean(lock.Id(lockName ? lockName : ""), value);
    PSEventBuilder locking = e.Nested();
    // The same identifier serves as key and as class of the inner object. It is looked up through
    // e, so a failure is kept there at once.
    const DescriptorTypeID lockingId = e.Id("layerLocking");
    locking.Object(lockingId, lockingId, lock);
    e.Object(FourCC("T   "), FourCC("Lyr "), locking);
    return e.Play(FourCC("setd"), psapi::kDialogSilent);
}

SPErr PSUnlockLayer(PSControl control, PSDescriptors descriptors, PSReferences references, int32_t id)
{
    // Unlocking means setting the lock "protectNone" to true, not setting one of the other locks
    // to false.
    return PSSetLayerLock(control, descriptors, references, id, true, "protectNone");
}

SPErr PSTransformTargetLayer(PSControl control, PSDescriptors descriptors, PSReferences references,
                             const PSLayerTransform& t)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), TargetLayer());
    // With no flag set at all, the event still plays, holding only the target reference.
    if (t.move) {
        e.Boolean(FourCC("Rltv"), t.relative);
        PutPair(e, FourCC("Ofst"), FourCC("Ofst"), t.offsetH, t.offsetV, t.offsetUnit);
    }
    if (t.referencePoint) {
        e.Enumerated(FourCC("FTcs"), FourCC("QCSt"), t.pointValue);
        // Only 'Qcsi' sends coordinates: with another pointValue, pointH, pointV, pointUnit and
        // pointAsOffset are ignored. With pointH 10, pointV 20 and pointAsOffset false, a 'Pnt '
        // object with 'Hrzn' 10 and 'Vrtc' 20 goes under 'Pstn'.
        if (t.pointValue == FourCC("Qcsi")) {
            if (t.pointAsOffset)
                PutPair(e, FourCC("Ofst"), FourCC("Ofst"), t.pointH, t.pointV, t.pointUnit);
            else
                PutPair(e, FourCC("Pstn"), FourCC("Pnt "), t.pointH, t.pointV, t.pointUnit);
        }
    }
    if (t.skew)
        PutPair(e, FourCC("Skew"), FourCC("Pnt "), t.skewH, t.skewV, psapi::kUnitAngle);
    if (t.rotation)
        e.UnitFloat(FourCC("Angl"), psapi::kUnitAngle, t.angle);
    if (t.size) {
        // 'CnsP' is sent only as true; when constrain is false the key is absent, not false.
        if (t.constrain)
            e.Boolean(FourCC("CnsP"), true);
        e.UnitFloat(FourCC("Wdth"), t.sizeUnit, t.width).UnitFloat(FourCC("Hght"), t.sizeUnit, t.height);
    }
    return e.Play(FourCC("Trnf"), psapi::kDialogSilent);
}
