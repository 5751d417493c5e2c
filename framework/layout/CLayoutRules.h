#pragma once
// The RULES section of a layout: placed below the header, as wide as the body
// unless its own values say otherwise.

#include "framework/layout/CLayoutContainer.h"

class CLayoutRules : public CLayoutContainer
{
public:
    CLayoutRules(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutRules() override;

    uint32_t GetKind() const override { return kLayoutKindRules; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutRules& operator=(const CLayoutRules& other);
    double GetTop(double scale) const override;
    double GetLeft(double scale) const override;
    double GetWidth(double scale) const override;
};
