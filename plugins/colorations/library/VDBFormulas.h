#pragma once
// Formulas over a colour field, run record by record by the set walks of VDBSearch.h:
// the two passes of a nearest-colour search (the minimum colour difference, then the
// records at exactly that difference), the colour sort key written into "__Code", and
// the in-place conversion of colours and gradients to another space and profile. Each
// exists for the three depths of colour fields. A formula is made for one run and
// deleted after it; its profiles and colour transform are made once, at construction or
// on the first record, and closed when it goes.

#include "libs/color/ColorCMM.h"
#include "libs/color/NColor.h"
#include "plugins/colorations/library/VDBSearch.h"

#include <cstdint>
#include <memory>
#include <vector>

// The key of an H, S, B colour for a sort mode: 1 lightness (NOT(B<<24|S<<12|H)),
// 2 colour (H<<24|S<<12|B), 3 saturation (NOT(S<<24|B<<12|H)), 4 darkness
// (B<<24|S<<12|H); any other mode answers key unchanged.
uint32_t HSBSortKey(int32_t mode, uint8_t h, uint8_t s, uint8_t b, uint32_t key);

// The colours one record's value gives the distance formulas and the sort: the single
// colour, or the entries of a gradient (channel bytes, words or floats, channel 0
// first), decoded from the kit's bytes or read through the field for BLOBs.
class ColorValueReader
{
public:
    ColorValueReader(uint8_t fieldType, const VDBFieldRef& field);
    // False when the type is not one of the colour or gradient codes or the value does
    // not have the size of its code.
    bool Read(const unsigned char* value);
    bool IsGradient() const { return m_gradient; }
    // Entry i (0 for a single colour) as an 8-, 16- or 32-bit colour of four channels.
    const unsigned char* Entry(uint32_t i) const { return m_bytes + i * m_entrySize; }
    int32_t Depth() const { return m_depth; }
    const unsigned char* Table() const { return m_bytes; }

private:
    uint8_t m_type;
    VDBFieldRef m_field;
    int32_t m_depth;
    bool m_gradient;
    uint32_t m_entrySize;
    uint32_t m_size;
    alignas(8) unsigned char m_bytes[4576];
};

class ColorDistanceFormulaBase : public FBL_ConstFormula
{
public:
    ColorDistanceFormulaBase(uint8_t fieldType, const char* profileName, const NColor& reference,
                             int32_t method, const VDBFieldRef& field, int32_t depth, uint16_t entryCount,
                             const uint8_t* entryTable, double distance);
    ~ColorDistanceFormulaBase() override;
    double GetDistance() const { return m_distance; }
    void SetDistance(double d) { m_distance = d; }
    // A new reference for the next walk (converted to Lab once); the record colours'
    // transform made for the first walk stays.
    void SetReference(const NColor& reference);

    // The squared difference of one record colour from the reference, widened to
    // double: both passes compute it through this one function, so that the second
    // finds exactly the float the first kept.
    double Difference(const unsigned char* entry);

protected:
    // Calls visit(difference) for every compared colour of the value until it answers
    // true; false when the value gave no colour.
    template <class Visit> bool ForEachDifference(const unsigned char* value, Visit visit);

    uint8_t m_fieldType;
    VDBFieldRef m_field;
    int32_t m_spaceIndex;
    colorcmm::OwnedProfile m_profile;
    int32_t m_method;
    NColor m_reference;
    double m_distance;
    uint16_t m_entryCount;
    uint8_t m_entryTable[256];
    ColorValueReader m_reader;

private:
    void PrepareLabTransform();
    bool m_prepared = false;
    int32_t m_modelSpace = 0;
    TransformHandle m_toLab = nullptr;
};

// The minimum pass: the distance becomes every strictly smaller difference met.
class CVDFCalcMinColorDistance : public ColorDistanceFormulaBase
{
public:
    using ColorDistanceFormulaBase::ColorDistanceFormulaBase;
    bool Evaluate(fbl::REC_ID id, const unsigned char* value, bool isNull) override;
};
class CVDFCalcMinColorDistance16 : public CVDFCalcMinColorDistance
{
public:
    using CVDFCalcMinColorDistance::CVDFCalcMinColorDistance;
};
class CVDFCalcMinColorDistance32 : public CVDFCalcMinColorDistance
{
public:
    using CVDFCalcMinColorDistance::CVDFCalcMinColorDistance;
};

// The selection pass: a record whose difference equals the target distance exactly is
// marked true in the mark field, any other false; records with a null value are left
// alone. Without a mark field the matching record ids are collected instead, in walk
// order, and the records are not changed.
class CVDFSelEqualColorDistance : public ColorDistanceFormulaBase
{
public:
    CVDFSelEqualColorDistance(uint8_t fieldType, const char* profileName, const NColor& reference,
                              int32_t method, double distance, const VDBFieldRef& field,
                              const VDBFieldRef& markField, int32_t depth, uint16_t entryCount,
                              const uint8_t* entryTable);
    bool Evaluate(fbl::REC_ID id, const unsigned char* value, bool isNull) override;
    const std::vector<fbl::REC_ID>& GetMatches() const { return m_matches; }
    void ClearMatches() { m_matches.clear(); }

private:
    VDBFieldRef m_markField;
    std::vector<fbl::REC_ID> m_matches;
};
class CVDFSelEqualColorDistance16 : public CVDFSelEqualColorDistance
{
public:
    using CVDFSelEqualColorDistance::CVDFSelEqualColorDistance;
};
class CVDFSelEqualColorDistance32 : public CVDFSelEqualColorDistance
{
public:
    using CVDFSelEqualColorDistance::CVDFSelEqualColorDistance;
};

// Writes the colour's sort key (HSBSortKey) into the key field and stores the record.
class CVDFSortColors : public FBL_ConstFormula
{
public:
    CVDFSortColors(uint8_t fieldType, const VDBFieldRef& field, uint8_t mode, const VDBFieldRef& keyField);
    ~CVDFSortColors() override;
    bool Evaluate(fbl::REC_ID id, const unsigned char* value, bool isNull) override;

private:
    uint8_t m_fieldType;
    VDBFieldRef m_field;
    uint8_t m_mode;
    VDBFieldRef m_keyField;
    ColorValueReader m_reader;
    TransformHandle m_toRGB = nullptr;
};

// Converts a record's colour or gradient in place from the source space and profile to
// the target ones. Same space and profile names equal without case: nothing changes.
// A gradient is stored through the field and answers false.
class CVDFConvertColorSpace : public FBL_Formula
{
public:
    CVDFConvertColorSpace(uint8_t sourceType, uint8_t targetType, const VDBFieldRef& field, int32_t depth,
                          const char* sourceProfile, const char* targetProfile, int16_t intent,
                          int8_t blackPoint);
    ~CVDFConvertColorSpace() override;
    bool Evaluate(fbl::REC_ID id, unsigned char* value, bool isNull) override;

protected:
    uint8_t m_sourceType, m_targetType;
    VDBFieldRef m_field;
    int32_t m_depth;
    int32_t m_sourceSpace, m_targetSpace;
    char m_sourceName[256] = {}, m_targetName[256] = {};
    int16_t m_intent;
    int8_t m_blackPoint;
    uint8_t m_gradientIntent;
    bool m_gradientBlackPoint;
    uint8_t m_gradientOption = 0;
    colorcmm::OwnedProfile m_source, m_target;
    TransformHandle m_transform = nullptr;
    ColorValueReader m_reader;
};
class CVDFConvertColorSpace8 : public CVDFConvertColorSpace
{
public:
    using CVDFConvertColorSpace::CVDFConvertColorSpace;
};
class CVDFConvertColorSpace16 : public CVDFConvertColorSpace
{
public:
    using CVDFConvertColorSpace::CVDFConvertColorSpace;
};
class CVDFConvertColorSpace32 : public CVDFConvertColorSpace
{
public:
    using CVDFConvertColorSpace::CVDFConvertColorSpace;
};

// Depth 8 and 16 make those classes, any other depth the 32-bit one. An entry count of
// 0 or no table compares all 256 gradient entries.
std::unique_ptr<CVDFCalcMinColorDistance>
CreateCalcMinColorDistance(uint8_t fieldType, const char* profileName, const NColor& reference,
                           int32_t method, const VDBFieldRef& field, int32_t depth, uint16_t entryCount,
                           const uint8_t* entryTable, double startDistance);
std::unique_ptr<CVDFSelEqualColorDistance>
CreateSelEqualColorDistance(uint8_t fieldType, const char* profileName, const NColor& reference,
                            int32_t method, double distance, const VDBFieldRef& field,
                            const VDBFieldRef& markField, int32_t depth, uint16_t entryCount,
                            const uint8_t* entryTable);
// The distance both passes of a nearest-colour search start from: larger than any
// squared difference of two colours.
constexpr double kVDBStartColorDistance = 2139062400.0;

// The records whose colour in the colour or gradient field is nearest to the reference
// by the difference method (the minimum difference over all records, then every record
// at exactly that difference), in ascending record id order; empty for any other field,
// an empty table, or a kit error.
std::vector<fbl::REC_ID> VDBFindNearestColors(const VDBTableRef& table, uint16_t index,
                                              const char* profileName, const NColor& reference,
                                              int32_t method);

std::unique_ptr<CVDFConvertColorSpace> CreateConvertColorSpace(uint8_t sourceType, uint8_t targetType,
                                                               const VDBFieldRef& field, int32_t depth,
                                                               const char* sourceProfile,
                                                               const char* targetProfile, int16_t intent,
                                                               int8_t blackPoint);
