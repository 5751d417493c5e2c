#pragma once
// One working path of a print job (element "Path"): "var" (the variable name,
// such as "$RemoteColoration"), "URL" (its location) and "create" ("Y"/"N").
#include "libs/color/NColorBaseXML.h"

class NWPath : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NWPath)
public:
    NWPath();
    explicit NWPath(const NXML& xml);
    NWPath(const void* text, uint32_t length);
    NWPath(const NWPath& other);
    NWPath& operator=(const NWPath& other);
    ~NWPath() override;

    std::string GetTagName() const override;
    // "var", "URL" (empty when absent), and "create" when present.
    void UpdateChecksum(NChecksum& sum) const override;

    // "var" and "URL" equal (absent in both, or the same bytes); "create" too
    // when this entry has it. Not symmetric.
    bool operator==(const NWPath& other) const;
    bool operator!=(const NWPath& other) const { return !(*this == other); }
};
