/*
 * Plays events on host objects and reads properties back. The select routines differ only in the
 * lambda that names their object; PlaySelect passes it through PSPlayOnReference to a
 * PSEventBuilder, which builds and plays the event. Reading runs the other way: a property getter
 * has GetProperty fetch the object's descriptor through PSGetReferencedObject, and ReadItem then
 * picks the host call that fits the key's stored type. The file also owns the plug-in suite
 * pointers, which stay null until AcquirePluginSuites has run.
 */
#include "framework/host/docport/PSDescriptorUtilities.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSEventBuilder.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSUnicodeText.h"

#include <algorithm>
#include <cstdint>
#include <functional>

const PSColorSpaceSuite1* sPluginColorSpace = nullptr;
const PSBufferSuite1* sPluginBuffer = nullptr;
const SPPluginsSuite5* sPluginPlugins = nullptr;
const PSGetFileListSuite4* sPluginGetFileList = nullptr;
const ASZStringSuite1* sPluginZString = nullptr;

namespace {

// Each suite row pairs a name and version with the address of the pointer above that receives the
// suite. A new suite needs its own pointer and a row before the closing null row.
SuiteTableEntry g_pluginSuiteTable[] = {
    {kPSColorSpaceSuite, kPSColorSpaceSuiteVersion, reinterpret_cast<const void**>(&sPluginColorSpace)},
    {kPSBufferSuite, kPSBufferSuiteVersion, reinterpret_cast<const void**>(&sPluginBuffer)},
    {kSPPluginsSuite, kSPPluginsSuiteVersion, reinterpret_cast<const void**>(&sPluginPlugins)},
    {kPSGetFileListSuite, kPSGetFileListSuiteVersion, reinterpret_cast<const void**>(&sPluginGetFileList)},
    {kASZStringSuite, kASZStringSuiteVersion, reinterpret_cast<const void**>(&sPluginZString)},
    {nullptr, 0, nullptr},
};

SPErr PlaySelect(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                 const PSActionReferenceSuite3* references, bool extend, const PSNameObject& name)
{
    // Left empty unless extending. PSPlayOnReference skips an empty function, so a plain select
    // carries no 'Extd' key at all rather than a false one.
    PSPutKeys extendKey;
    if (extend)
        extendKey = [](const PSActionDescriptorSuite5& d, PIActionDescriptor descriptor) {
            return d.PutBoolean(descriptor, FourCC("Extd"), 1);
        };
    return PSPlayOnReference(control, descriptors, references, FourCC("slct"), name, extendKey,
                             psapi::kDialogSilent);
}

// The typed read shared by both getters; narrowText selects the host sample reader's
// text form (plain UTF-8, sized by a character count) over the marked form.
SPErr ReadItem(PIActionDescriptor descriptor, DescriptorKeyID key, void* out, uint32_t* extra,
               bool narrowText)
{
    if (!out)
        return psapi::kErrParm;
    const PSActionDescriptorSuite5& d = RequireDescriptorSuite();
    uint8_t has = 0;
    if (const SPErr err = d.HasKey(descriptor, key, &has))
        return err;
    // An absent key counts as success, so callers must set out to a default first if they want to
    // tell the cases apart.
    if (!has)
        return psapi::kNoErr;
    DescriptorTypeID type = 0;
    if (const SPErr err = d.GetType(descriptor, key, &type))
        return err;
    uint32_t ignored = 0;
    uint32_t* side = extra ? extra : &ignored;
    switch (type) {
    case psapi::kTypeInteger:
        return d.GetInteger(descriptor, key, static_cast<int32_t*>(out));
    case psapi::kTypeFloat:
        return d.GetFloat(descriptor, key, static_cast<double*>(out));
    case psapi::kTypeUnitFloat:
        return d.GetUnitFloat(descriptor, key, side, static_cast<double*>(out));
    case psapi::kTypeBoolean:
        return d.GetBoolean(descriptor, key, static_cast<uint8_t*>(out));
    case psapi::kTypeEnumerated:
        return d.GetEnumerated(descriptor, key, side, static_cast<DescriptorEnumID*>(out));
    // The descriptor written here is the caller's to free; PSGetChannelList receives its 'AChn'
    // object in a PSHeldDescriptor for that reason.
    case psapi::kTypeObject:
        return d.GetObject(descriptor, key, side, static_cast<PIActionDescriptor*>(out));
    case psapi::kTypeGlobalObject:
        return d.GetGlobalObject(descriptor, key, side, static_cast<PIActionDescriptor*>(out));
    case psapi::kTypeGlobalClass:
    case psapi::kTypeClass:
        return d.GetClass(descriptor, key, static_cast<DescriptorClassID*>(out));
    case psapi::kTypeReference:
        return d.GetReference(descriptor, key, static_cast<PIActionReference*>(out));
    case psapi::kTypeList:
        return d.GetList(descriptor, key, static_cast<PIActionList*>(out));
    case psapi::kTypeAlias:
    case psapi::kTypePath:
        return d.GetAlias(descriptor, key, static_cast<PSHandle*>(out));
    case psapi::kTypeLargeInteger:
        return d.GetInteger64(descriptor, key, static_cast<int64_t*>(out));
    case psapi::kTypeText: {
        if (!extra)
            return psapi::kErrParm;
        if (narrowText) {
            // Saved first because GetStringLength overwrites *extra. With a 256-byte buffer the
            // caller passes 255: a text of 255 bytes is read with size 256, terminator included,
            // while one of 256 answers 'Parm'. *extra then holds the text's length, so it must be
            // set again before another try.
            const uint32_t room = *extra;
            if (const SPErr err = d.GetStringLength(descriptor, key, extra))
                return err;
            if (*extra > room)
                return psapi::kErrParm;
            return d.GetString(descriptor, key, static_cast<char*>(out), *extra + 1);
        }
        PSHeldZString text(RequireZStringSuite());
        if (const SPErr err = d.GetZString(descriptor, key, text.Out()))
            return err;
        // Capped because the conversion takes a signed size; a larger unsigned value would turn
        // negative in the cast.
        const int32_t size = static_cast<int32_t>(std::min<uint32_t>(*extra, INT32_MAX));
        return PSZStringToCString(text.Get(), static_cast<char*>(out), size) ? psapi::kNoErr
                                                                             : psapi::kErrPARM;
    }
    default:
        return psapi::kErrNotImplemented;
    }
}

SPErr GetProperty(DescriptorKeyID key, void* out, uint32_t* extra, bool narrowText, const PSNameObject& name)
{
    if (!out)
        return psapi::kErrParm;
    PSHeldDescriptor object(RequireDescriptorSuite());
    SPErr getResult = psapi::kNoErr;
    // The property goes into the reference before the object that owns it, as the host reads a
    // reference from the innermost part outwards. With key 0 only the object is named, so its
    // whole descriptor comes back.
    const SPErr err = PSGetReferencedObject(
        [&](const PSActionReferenceSuite3& r, PIActionReference reference) {
            const SPErr e = key != 0 ? r.PutProperty(reference, FourCC("Prpr"), key) : psapi::kNoErr;
            return e ? e : name(r, reference);
        },
        object.Out(), getResult);
    // Both codes are folded into one here, with a failure to build the reference ahead of a
    // failure of Get.
    if (err || getResult)
        return err ? err : getResult;
    // Release passes ownership to the caller; without it the holder would free the descriptor on
    // return.
    if (key == 0) {
        *static_cast<PIActionDescriptor*>(out) = object.Release();
        return psapi::kNoErr;
    }
    if (!object)
        return psapi::kNoErr;
    return ReadItem(object.Get(), key, out, extra, narrowText);
}

} // namespace

// When result is given it is written even if Play failed, so the caller has to look at it on error
// too. It is not written when control is null.
SPErr PSPlayEvent(const PSActionControlSuite6* control, DescriptorEventID event,
                  PIActionDescriptor descriptor, int32_t dialogOption, PIActionDescriptor* result)
{
    if (!control)
        return psapi::kErrParm;
    PIActionDescriptor answer = nullptr;
    // The answer is freed when nobody asked for it. The test for a cancelled dialog further down
    // only compares the pointer with null and does not touch the descriptor. A silent play without
    // an answer stays a success.
    const SPErr err = control->Play(&answer, event, descriptor, dialogOption);
    if (result)
        *result = answer;
    else if (answer)
        RequireDescriptorSuite().Free(answer);
    if (!err && dialogOption == psapi::kDialogDisplay && !answer)
        return psapi::kErrStop;
    return err;
}

SPErr PSPlayOnReference(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                        const PSActionReferenceSuite3* references, DescriptorEventID event,
                        const PSNameObject& name, const PSPutKeys& putKeys, int32_t dialogOption)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), name);
    // putKeys works on the suite and descriptor directly, so it may run only while the builder has
    // no failure; otherwise there may be no descriptor to fill. Its code goes back into the
    // builder, and Play is called in either case.
    if (putKeys && !e.Result())
        e.Fail(putKeys(*descriptors, e.Descriptor()));
    return e.Play(event, dialogOption);
}

// Keeps two failures apart: when making or naming the reference fails, Get is not called and
// getResult stays 0. The outputs are reset before the suites are fetched, since a suite the host
// cannot hand out is raised out of this function.
SPErr PSGetReferencedObject(const PSNameObject& name, PIActionDescriptor* object, SPErr& getResult)
{
    getResult = psapi::kNoErr;
    if (!object)
        return psapi::kErrParm;
    *object = nullptr;
    const PSActionReferenceSuite3& references = RequireReferenceSuite();
    const PSActionControlSuite6& control = RequireActionControlSuite();
    PSHeldReference reference(references);
    SPErr err = references.Make(reference.Out());
    if (!err)
        err = name(references, reference.Get());
    if (!err)
        getResult = control.Get(object, reference.Get());
    return err;
}

// The lambda captures the arguments by reference, which holds because the event is built and
// played before PlaySelect returns. The other select routines rely on the same.
SPErr PSSelectClass(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                    const PSActionReferenceSuite3* references, DescriptorClassID desiredClass, bool extend)
{
    return PlaySelect(control, descriptors, references, extend,
                      [&](const PSActionReferenceSuite3& r, PIActionReference ref) {
                          return r.PutClass(ref, desiredClass);
                      });
}

SPErr PSSelectByEnum(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                     const PSActionReferenceSuite3* references, DescriptorClassID desiredClass,
                     DescriptorEnumTypeID type, DescriptorEnumID value, bool extend)
{
    return PlaySelect(control, descriptors, references, extend,
                      [&](const PSActionReferenceSuite3& r, PIActionReference ref) {
                          return r.PutEnumerated(ref, desiredClass, type, value);
                      });
}

SPErr PSSelectByID(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                   const PSActionReferenceSuite3* references, DescriptorClassID desiredClass, uint32_t id,
                   bool extend)
{
    return PlaySelect(control, descriptors, references, extend,
                      [&](const PSActionReferenceSuite3& r, PIActionReference ref) {
                          return r.PutIdentifier(ref, desiredClass, id);
                      });
}

// An index names a position, so the same number can mean another object after a reorder or delete;
// PSSelectByID does not depend on position.
SPErr PSSelectByIndex(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                      const PSActionReferenceSuite3* references, DescriptorClassID desiredClass,
                      uint32_t index, bool extend)
{
    return PlaySelect(control, descriptors, references, extend,
                      [&](const PSActionReferenceSuite3& r, PIActionReference ref) {
                          return r.PutIndex(ref, desiredClass, index);
                      });
}

SPErr PSSelectByName(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                     const PSActionReferenceSuite3* references, DescriptorClassID desiredClass,
                     const char* name, bool extend)
{
    if (!name)
        return psapi::kErrPARM;
    // Made before anything is played, so a name that cannot be converted sends no event. The
    // holder sits outside the lambda because the text must live until PlaySelect returns.
    PSHeldZString text(RequireZStringSuite());
    if (!PSMakeUnicodeString(name, text.Out()))
        return psapi::kErrPARM;
    return PlaySelect(control, descriptors, references, extend,
                      [&](const PSActionReferenceSuite3& r, PIActionReference ref) {
                          return r.PutNameZString(ref, desiredClass, text.Get());
                      });
}

SPErr PSGetDescriptorItem(PIActionDescriptor descriptor, DescriptorKeyID key, void* out, uint32_t* extra)
{
    return ReadItem(descriptor, key, out, extra, false);
}

SPErr PSGetSampleDescriptorItem(PIActionDescriptor descriptor, DescriptorKeyID key, void* out,
                                uint32_t* extra)
{
    return ReadItem(descriptor, key, out, extra, true);
}

// Reads text in the plain form, so for a text property *extra is the buffer size less one for the
// terminator. PSGetPropertyByIndex takes the full buffer size instead.
SPErr PSGetPropertyByOrdinal(DescriptorClassID desiredClass, DescriptorKeyID key, DescriptorEnumID ordinal,
                             void* out, uint32_t* extra)
{
    return GetProperty(key, out, extra, true, [&](const PSActionReferenceSuite3& r, PIActionReference ref) {
        return r.PutEnumerated(ref, desiredClass, FourCC("Ordn"), ordinal);
    });
}

SPErr PSGetPropertyByIndex(uint32_t index, DescriptorClassID desiredClass, DescriptorKeyID key, void* out,
                           uint32_t* extra)
{
    return GetProperty(key, out, extra, false, [&](const PSActionReferenceSuite3& r, PIActionReference ref) {
        return r.PutIndex(ref, desiredClass, index);
    });
}

SPErr PSGetResultMessage(const PSActionDescriptorSuite5* descriptors, PIActionDescriptor descriptor,
                         char* buffer, uint32_t size)
{
    // Tested before the buffer arguments, so a play that left no result is a success even with a
    // null buffer. The buffer is not cleared here; callers should empty it beforehand.
    if (!descriptor)
        return psapi::kNoErr;
    if (!descriptors || !buffer || size == 0)
        return psapi::kErrParm;
    uint8_t has = 0;
    if (const SPErr err = descriptors->HasKey(descriptor, FourCC("Msge"), &has))
        return err;
    if (!has)
        return psapi::kNoErr;
    return descriptors->GetString(descriptor, FourCC("Msge"), buffer, size);
}

SPErr PSPutResultMessage(const PSActionDescriptorSuite5* descriptors, PIActionParameters* parameters,
                         const char* text)
{
    if (!descriptors || !parameters || !text)
        return psapi::kErrParm;
    if (!parameters->descriptor) {
        // Made in a local first, so a failing Make leaves parameters unchanged. Once stored, the
        // descriptor belongs to parameters and stays there even if the text cannot be put.
        PIActionDescriptor made = nullptr;
        if (const SPErr err = descriptors->Make(&made))
            return err;
        parameters->descriptor = made;
    }
    return descriptors->PutString(parameters->descriptor, FourCC("Msge"), text);
}

SPErr AcquirePluginSuites()
{
    return AcquireSuiteTable(g_pluginSuiteTable);
}

void ReleasePluginSuites()
{
    ReleaseSuiteTable(g_pluginSuiteTable);
}
