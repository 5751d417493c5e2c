/*
 * Asks the host for its interface brightness level and writes the level's string name into the
 * caller's buffer. An action reference names the preferences property, Get answers an application
 * descriptor, and the preferences object taken from it holds the level as an enumerated value. A
 * missing suite is thrown as a code, while a failing host call is returned.
 */
#include "framework/host/InterfaceBrightness.h"

#include "framework/host/CommandSuites.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSSuites.h"

namespace {

template <class Suite> const Suite& Require(const Suite* suite)
{
    if (!suite)
        throw static_cast<uint32_t>(psapi::kErrSuiteNotFound);
    return *suite;
}

} // namespace

SPErr PSGetInterfaceBrightness(char* buffer, uint32_t size)
{
    const PSActionControlSuite6& control = Require(ActionControlSuite());
    const PSActionReferenceSuite3& references = Require(ReferenceSuite());
    const PSActionDescriptorSuite5& descriptors = Require(DescriptorSuite());

    // The two conversions always answer an identifier; their codes are not read.
    DescriptorTypeID prefsKey = 0;
    control.StringIDToTypeID("interfacePrefs", &prefsKey);

    // The property of the application, read as an object.
    PIActionReference reference = nullptr;
    SPErr err = references.Make(&reference);
    if (err)
        return err;
    // The reference names the property first and then its owner, the application; after a failure
    // the later steps are skipped.
    err = references.PutProperty(reference, FourCC("Prpr"), prefsKey);
    if (!err)
        err = references.PutEnumerated(reference, FourCC("capp"), FourCC("Ordn"), FourCC("Trgt"));
    PIActionDescriptor application = nullptr;
    if (!err)
        err = control.Get(&application, reference);
    references.Free(reference);
    PIActionDescriptor prefs = nullptr;
    if (!err) {
        DescriptorClassID prefsClass = 0;
        err = descriptors.GetObject(application, prefsKey, &prefsClass, &prefs);
    }
    // The preferences object has its own handle, so it is still read after this release and freed
    // separately at the end.
    if (application)
        descriptors.Free(application);
    if (err)
        return err;

    DescriptorTypeID levelKey = 0;
    control.StringIDToTypeID("kuiBrightnessLevel", &levelKey);
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID value = 0;
    err = descriptors.GetEnumerated(prefs, levelKey, &type, &value);
    if (!err)
        err = control.TypeIDToStringID(value, buffer, size);
    descriptors.Free(prefs);
    return err;
}
