/*
 * Stores one process-wide integer without checking it, and derives the reading mode from a value
 * passed in.
 */
#include "framework/cms/ColorManagementSetting.h"

namespace {

int32_t g_setting = 0;

} // namespace

int32_t GetColorManagementSetting()
{
    return g_setting;
}

void SetColorManagementSetting(int32_t setting)
{
    g_setting = setting;
}

int32_t ColorationsReadModeForSetting(int32_t setting)
{
    return setting == 2 ? 2 : 0;
}
