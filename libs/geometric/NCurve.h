#pragma once
// A set of tone curves: one owned curve map (NCurveACV or NCurveLUT), chosen by
// a type name or a file extension ("acv", "lut", compared lower-cased), and the
// curve XML text that curves travel in inside the colour records.
//
// Curve XML: one curve is an element's text, points separated by ";", each the
// input, ",", the output in decimal ("0,0;64,80;255,255"). A set is an element
// with a child "Curves" whose child elements (any name) hold one curve each; an
// element without "Curves" children is one curve read from its own text.
// Reading skips pieces without ",", keeps each number as a signed 16-bit
// value and at most 256 points. A set read from XML becomes an ACV map.
#include "libs/geometric/NCurveMap.h"
#include "libs/utilities/NPath.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class NDataContainer;

class NCurve : public NBaseObject
{
    N_DECLARE_CLASSINFO(NCurve)
public:
    static constexpr int kMaxTextPoints = 256;

    // An empty ACV map.
    NCurve();
    NCurve(const std::string& type, std::istream& stream);
    explicit NCurve(const NDataContainer& container);
    // Loads the file when it exists; otherwise the set has no map.
    explicit NCurve(const NPath& path);
    NCurve(const NCurve& other);
    NCurve& operator=(const NCurve& other);
    ~NCurve() override;

    // Both without map, or equal maps (two lookup-table maps never are).
    virtual bool operator==(const NCurve& other) const;
    virtual bool operator!=(const NCurve& other) const;
    // A known type replaces the map by a new one and answers its load; an
    // unknown type answers 0 and keeps the map.
    virtual int LoadFromStream(std::istream& stream, const std::string& type);
    virtual int LoadFromFile(const NPath& path);
    // 0 or the parse code; failures are logged at level FATAL.
    virtual int LoadFromXML(const NDataContainer& container);
    virtual bool GetPointsCurve(NCurvePoints& list, int index) const;
    virtual bool SetPointsCurve(const NCurvePoints& list, int index);
    virtual bool PushBackCurve(const NCurvePoints& list);
    // Tables of 256 / 65,536 32-bit entries; false without map.
    virtual bool RasterCurve8(int32_t* table, int index) const;
    virtual bool RasterCurve16(int32_t* table, int index) const;
    // -2 without map, -3 when the extension names another class than the
    // map's; 0 and nothing written for an unknown extension.
    virtual int SaveToFile(const NPath& path) const;
    // The curve as the value of "Curve" (a "Curve" document is made for an
    // empty container). 0; -2 without map; -3 without that curve.
    virtual int GetXMLCurve(NDataContainer& container, int index) const;
    virtual int GetCurvesID(std::vector<std::string>& names) const;
    // 0 ACV, 1 lookup table, -1 otherwise (also without map).
    virtual int GetCurveType() const;
    virtual int CountCurves() const;
    NCurveMap* GetCurveMap() const { return m_map.get(); }
    // One curve's text into inputs and outputs (256 entries each). 0, or -1.
    virtual int ParseCurveText(const NDataContainer& container, int16_t& count, int16_t* inputs,
                               int16_t* outputs) const;

private:
    // The index of the type table for a name ("acv" 0, "lut" 1), or -1.
    static int TypeIndex(const std::string& name);
    static std::unique_ptr<NCurveMap> NewMap(int typeIndex);

    std::unique_ptr<NCurveMap> m_map;
};
