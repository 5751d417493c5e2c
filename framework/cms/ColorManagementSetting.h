#pragma once
// The framework's colour-management setting: one process-wide integer the plug-ins set
// when a command starts and read where colours are made. 0 and 1 are the plug-ins' own
// engine, 2 the system's; a colorations set made for a preview takes it as its space,
// and at 2 its colorations are read in the second reading mode. Any other value is
// kept and handed on unchanged. 0 until a plug-in sets it.
//
// Host thread only.

#include <cstdint>

int32_t GetColorManagementSetting();
void SetColorManagementSetting(int32_t setting);
// The reading mode of stored colorations under the setting: 2 at 2, else 0.
int32_t ColorationsReadModeForSetting(int32_t setting);
