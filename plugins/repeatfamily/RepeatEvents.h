#pragma once
// Two small conversations with the host through its events: adding a guide to the
// current document, and the unique event string by which the rapport plug-in is found.

#include "platform/psapi/PSSuites.h"

#include <cstdint>
#include <string>

// Plays 'Mk  ' silently with a new 'Gd  ' at position pixels ('Pstn' in '#Pxl') and
// orientation 'Hrzn' or 'Vrtc' ('Ornt'). The first failing host call's answer, else 0;
// every descriptor made is freed.
int32_t PSMakeGuide(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                    int32_t position, uint32_t orientation);

// Appends "Tvrk Cv Tesmaro".
void AppendRapportEventString(std::string& text);
