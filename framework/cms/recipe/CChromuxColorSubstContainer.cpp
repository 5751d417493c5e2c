/*
 * Tags the section CCSU and lets initialising do no more than the base container's clearing.
 */
#include "framework/cms/recipe/CChromuxColorSubstContainer.h"

CChromuxColorSubstContainer::CChromuxColorSubstContainer() = default;

CChromuxColorSubstContainer::~CChromuxColorSubstContainer() = default;

uint32_t CChromuxColorSubstContainer::GetType() const
{
    return ChromuxFourCC("CCSU");
}

void CChromuxColorSubstContainer::Init()
{
    Clear();
}
