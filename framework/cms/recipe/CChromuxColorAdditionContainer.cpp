/*
 * Tags the section CADC and makes initialising it the same as clearing it, through the base
 * container.
 */
#include "framework/cms/recipe/CChromuxColorAdditionContainer.h"

CChromuxColorAdditionContainer::CChromuxColorAdditionContainer() = default;

CChromuxColorAdditionContainer::~CChromuxColorAdditionContainer() = default;

uint32_t CChromuxColorAdditionContainer::GetType() const
{
    return ChromuxFourCC("CADC");
}

void CChromuxColorAdditionContainer::Init()
{
    Clear();
}
