#pragma once
// The process-wide server actions of the colorations plug-in: made at "Reload", deleted
// at "Unload". Until the server settings are read it holds no action, so every lookup
// by name finds none and the plug-in treats the custom local and remote locations as
// not configured.

#include <cstdint>

class CStServerActions
{
public:
    CStServerActions() = default;
    CStServerActions(const CStServerActions&) = delete;
    CStServerActions& operator=(const CStServerActions&) = delete;

    int32_t GetCount() const { return 0; }
};
