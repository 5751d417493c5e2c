#pragma once
// The colour addition of a recipe (BLACK_ADD=, COLOR_ADDnn=). Its entries are
// not read yet: the section stays empty, so the pipeline skips its step.

#include "framework/cms/recipe/CChromuxContainer.h"

class CChromuxColorAdditionContainer : public CChromuxContainer
{
public:
    CChromuxColorAdditionContainer();
    ~CChromuxColorAdditionContainer() override;

    uint32_t GetType() const override;
    // Empties the section and keeps the variables link.
    void Init() override;
};
