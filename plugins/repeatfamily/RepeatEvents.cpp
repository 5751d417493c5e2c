/*
 * Adds a guide to the host's document by playing a "make" event whose descriptor holds the guide's
 * own descriptor, and supplies the string that names the rapport plug-in's event.
 */
#include "plugins/repeatfamily/RepeatEvents.h"

#include "platform/psapi/PSCodes.h"

int32_t PSMakeGuide(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                    int32_t position, uint32_t orientation)
{
    if (!control || !descriptors)
        return psapi::kErrParm;
    PIActionDescriptor event = nullptr, guide = nullptr, result = nullptr;
    // Later steps run while err is still 0, so the first failure reaches the caller unchanged, and
    // control still arrives at the frees below.
    SPErr err = descriptors->Make(&event);
    if (err == 0)
        err = descriptors->Make(&guide);
    if (err == 0)
        err = descriptors->PutUnitFloat(guide, FourCC("Pstn"), FourCC("#Pxl"), double(position));
    if (err == 0)
        err = descriptors->PutEnumerated(guide, FourCC("Ornt"), FourCC("Ornt"), orientation);
    if (err == 0)
        err = descriptors->PutObject(event, FourCC("Nw  "), FourCC("Gd  "), guide);
    if (err == 0)
        err = control->Play(&result, FourCC("Mk  "), event, psapi::kDialogSilent);
    // Pointers start null, so a descriptor that was not made is skipped here.
    if (result)
        descriptors->Free(result);
    if (event)
        descriptors->Free(event);
    if (guide)
        descriptors->Free(guide);
    // The host's answer as it stands: its four-character codes do not fit 16 bits.
    return err;
}

void AppendRapportEventString(std::string& text)
{
    text += "Tvrk";
    text += " ";
    text += "Cv Tesmaro";
}
