#include "framework/host/docport/InterfaceBrightness.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSHeld.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSSuites.h"

SPErr PSGetInterfaceBrightness(char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return psapi::kErrParm;
    const PSActionControlSuite6& control = RequireActionControlSuite();
    const PSActionDescriptorSuite5& descriptors = RequireDescriptorSuite();
    // The conversions of these two fixed texts are not checked: a host that does not
    // know them answers no object, and the reads below report that.
    DescriptorTypeID prefsKey = 0;
    control.StringIDToTypeID("interfacePrefs", &prefsKey);
    PSHeldDescriptor prefs(descriptors);
    DescriptorClassID cls = 0;
    SPErr err = PSGetPropertyByOrdinal(FourCC("capp"), prefsKey, FourCC("Trgt"), prefs.Out(), &cls);
    if (err || !prefs)
        return err;
    DescriptorTypeID levelKey = 0;
    control.StringIDToTypeID("kuiBrightnessLevel", &levelKey);
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID level = 0;
    err = descriptors.GetEnumerated(prefs.Get(), levelKey, &type, &level);
    if (!err)
        err = control.TypeIDToStringID(level, buffer, size);
    return err;
}
