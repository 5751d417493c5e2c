#pragma once
// The colour substitution of a recipe (GRAY_SUBST=, COLOR_SUBSTnn=). Its entries
// are not read yet: the section stays empty, so the pipeline skips its step.

#include "framework/cms/recipe/CChromuxContainer.h"

class CChromuxColorSubstContainer : public CChromuxContainer
{
public:
    CChromuxColorSubstContainer();
    ~CChromuxColorSubstContainer() override;

    uint32_t GetType() const override;
    // Empties the section and keeps the variables link.
    void Init() override;
};
