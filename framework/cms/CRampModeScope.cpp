/*
 * Swaps the ramp mode during construction and back on destruction, so nested scopes unwind.
 */
#include "framework/cms/CRampModeScope.h"

#include "framework/cms/ColorRamp.h"

CRampModeScope::CRampModeScope(int16_t mode) : m_previous(GetRampMode())
{
    SetRampMode(mode);
}

CRampModeScope::~CRampModeScope()
{
    SetRampMode(m_previous);
}
