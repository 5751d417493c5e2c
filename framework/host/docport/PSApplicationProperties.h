#pragma once
// Properties of the host application itself (name, signature, version, ruler unit,
// interface brightness, names of the working colour spaces) and two application-wide
// commands, purge and reset colours.

#include "platform/psapi/PSSuites.h"

#include <cstdint>
#include <string>

// The host's name as UTF-8; size is the number of bytes the buffer holds without its
// terminator (so the buffer has size + 1). 'Parm' when the name is longer.
SPErr PSGetHostName(char* buffer, int32_t size);
// '8ELE' for a host whose name holds "Ele", else '8BIM' (also when the name cannot be
// read: the read's code is then returned).
SPErr PSGetHostSignature(int32_t* signature);
// major x 65536 + minor x 256 + fix.
SPErr PSGetHostVersion(int32_t* version);
// The host's ruler unit, as its enumeration value.
SPErr PSGetRulerUnitsEnum(int32_t* unit);
// The ruler unit as the framework's unit code: 0 pixels, 1 points, 2 inches,
// 3 millimetres, 4 centimetres, 5 picas, 6 percent; 0 for an unknown unit or a failed
// read.
int32_t PSGetRulerUnits();
// The interface brightness level: PSGetInterfaceBrightness (InterfaceBrightness.h).
// The names of the working RGB and CMYK spaces as marked UTF-8; a name that cannot be
// read stays as it was. Never raises.
SPErr PSGetColorSettings(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                         const ASZStringSuite1* strings, std::string& rgbName, std::string& cmykName);
// One name of the colour settings: the text under key, or, when key holds the
// enumeration value monitorID, the description of the monitor's profile. False with the
// name unchanged when neither gives a text.
bool PSGetSettingsProfileName(const PSActionDescriptorSuite5* descriptors, const ASZStringSuite1* strings,
                              std::string& name, PIActionDescriptor settings, DescriptorKeyID key,
                              DescriptorEnumID monitorID);
// 'Prge' of all history, played silently.
SPErr PSPurgeAll(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors);
// 'Rset' of the colours, played silently.
SPErr PSResetColors(const PSActionControlSuite6* control, const PSActionDescriptorSuite5* descriptors,
                    const PSActionReferenceSuite3* references);
