#pragma once
// Sets the process-wide ramp mode for one scope and restores the previous mode when the
// scope ends (the separation previews build one ramp in mode 2). Host thread only.

#include <cstdint>

class CRampModeScope
{
public:
    explicit CRampModeScope(int16_t mode);
    ~CRampModeScope();
    CRampModeScope(const CRampModeScope&) = delete;
    CRampModeScope& operator=(const CRampModeScope&) = delete;

private:
    int16_t m_previous;
};
