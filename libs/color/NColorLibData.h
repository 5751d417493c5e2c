#pragma once
// The colour-library data of a coloration item (element "ColorLibData"); its
// class is reported as "NInformation".
#include "libs/color/NInformation.h"

class NColorLibData : public NInformation
{
public:
    NColorLibData();
    explicit NColorLibData(const NXML& xml);
    ~NColorLibData() override;
    std::string GetTagName() const override;
};
