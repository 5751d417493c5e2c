#pragma once
// The interface of a set of tone curves that a curve set (NCurve) owns: load,
// save, compare, get and set a curve's points and rasterise one curve into a
// table of 256 or 65,536 32-bit entries. The base answers as an empty map.
//
// A curve point is a 32-bit value of two signed 16-bit halves; which half is
// the input depends on the map (NCurveACV: input high, NCurveLUT: output high).
#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NString.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

using NCurvePoints = std::vector<int32_t>;

// The point of two signed 16-bit halves.
inline int32_t MakeCurvePoint(int32_t high, int32_t low)
{
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu));
}
inline int16_t CurvePointHigh(int32_t point)
{
    return static_cast<int16_t>(static_cast<uint32_t>(point) >> 16);
}
inline int16_t CurvePointLow(int32_t point)
{
    return static_cast<int16_t>(static_cast<uint32_t>(point) & 0xFFFFu);
}

class NCurveMap : public NBaseObject
{
    N_DECLARE_CLASSINFO(NCurveMap)
public:
    NCurveMap();
    ~NCurveMap() override;

    // The records of the map classes a curve set can create, in the order callers
    // offer them: NCurveACV, then NCurveLUT.
    static const std::array<const NClassInfo*, 2>& GetKinds();

    // Copies another map of the same class; nothing here.
    virtual void Assign(const NCurveMap& other);
    virtual bool IsEqual(const NCurveMap& other) const;
    bool IsNotEqual(const NCurveMap& other) const { return !IsEqual(other); }
    virtual int LoadFromStream(std::istream& stream);
    // path: UTF-8 bytes.
    virtual int LoadFromFile(const std::string& path);
    virtual int SaveToFile(const std::string& path);
    // Appends the curve's points to list.
    virtual int GetPoints(int index, NCurvePoints& list) const;
    virtual int SetPoints(int index, const NCurvePoints& list);
    virtual int PushBack(const NCurvePoints& list);
    // table: 256 (Raster8) or 65,536 (Raster16) entries.
    virtual bool Raster8(int32_t* table, int index) const;
    virtual bool Raster16(int32_t* table, int index) const;
    virtual std::string GetCurveName(int index) const;
    virtual int Count() const;
};
