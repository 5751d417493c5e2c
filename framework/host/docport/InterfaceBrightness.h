#pragma once
// The brightness of the host's interface, as the text of the enumerated value the
// host keeps under the application property "interfacePrefs", key
// "kuiBrightnessLevel" (for example "kPanelBrightnessDarkGray").

#include "platform/psapi/PSTypes.h"

#include <cstdint>

// Writes the level's name into the buffer: 0, or the host's code of the first read
// that failed. Throws the host's code (uint32_t) when a descriptor suite is missing.
// Other name: GetHostBrightnessLevel.
SPErr PSGetInterfaceBrightness(char* buffer, uint32_t size);
