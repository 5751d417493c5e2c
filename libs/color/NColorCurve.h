#pragma once
// The tone curve of a coloration item or coloration (element "Curve", no
// defaults): "Alias", the curve file (UTF-8 path; its extension picks the map),
// "index", the curve in it ("0" when missing), and "Active" ("N" switches it
// off). The loaded curve set is empty until LoadCurve succeeds. Failures to
// load are logged at level FATAL under "NColorCurve::_loadCurve".
#include "libs/color/ColorCMM.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/geometric/NCurve.h"

#include <cstdint>

class NColorCurve : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NColorCurve)
public:
    NColorCurve();
    explicit NColorCurve(const NXML& xml);
    NColorCurve(const void* text, uint32_t length);
    // Loads the file; the element gets "Alias" (the path) and "index" "0".
    explicit NColorCurve(const NPath& file);
    NColorCurve(const NColorCurve& other);
    NColorCurve& operator=(const NColorCurve& other);
    ~NColorCurve() override;

    std::string GetTagName() const override;
    // The record store, then LoadCurve; when that fails the element is read as
    // curve XML. 0 (or the base's code).
    virtual int SetXMLWithResolver(const NXML& xml, ProfileSearchProc resolver, void* userData);

    // Loads "Alias" (through the resolver when the file is missing). True when
    // a curve set was loaded; the record keeps its curve set otherwise.
    bool LoadCurve(ProfileSearchProc resolver, void* userData);
    bool LoadFromXML(const NXML& xml);
    // The curve of "index" as 65,536 values 0..65,535 into values (count at
    // least 65,536, else -1 and nothing written); flags 4 inverts all count
    // entries, also when the curve could not be written. 0, -2 (no such curve)
    // or -108.
    int32_t GetLUT(int32_t* values, int32_t count, int32_t flags) const;
    bool HasCurves() const { return m_curve.CountCurves() > 0; }
    const NCurve& GetCurve() const { return m_curve; }
    void Assign(const NColorCurve& other);
    bool IsEqual(const NColorCurve& other) const { return m_curve == other.m_curve; }
    bool IsNotEqual(const NColorCurve& other) const { return !IsEqual(other); }

private:
    NCurve m_curve;
};
