#pragma once
// The information data of a coloration (element "IData"); its class is reported
// as "NInformation".
#include "libs/color/NInformation.h"

class NIData : public NInformation
{
public:
    NIData();
    explicit NIData(const NXML& xml);
    ~NIData() override;
    std::string GetTagName() const override;
};
