#pragma once
// NColor: the colour value passed between all subsystems: a colour space, up to 16
// components as doubles, the precision in which they were last given (8 bytes, 16
// words, 32 floating values) and optionally a profile of the colour-management
// library that says what the numbers mean. A colour owns exactly one reference to
// its profile; handles passed in are retained, never adopted.
//
// Components of LAB are L* (0..100), a*, b*; LCH holds lightness and chroma on a
// 0..100 scale and hue in degrees; every other space holds fractions 0..1.
// Nothing here throws.
#include <cstdint>
#include <string>

#include "libs/color/ColorCMM.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

class NChecksum;
class NXML;

class NColor : public NBaseObject
{
    N_DECLARE_CLASSINFO(NColor)

public:
    static constexpr uint32_t kMaxComponents = 16;

    NColor();
    NColor(const NColor& other);
    explicit NColor(int32_t space);
    NColor(int32_t space, uint32_t count);
    NColor(int32_t space, uint32_t count, const uint8_t* bytes);
    NColor(int32_t space, uint32_t count, const uint16_t* words);
    NColor(int32_t space, uint32_t count, const float* values);
    NColor(int32_t space, uint32_t count, const double* values);
    // Comma-separated components in the given precision; at most 16 are kept.
    NColor(int32_t space, int32_t precision, const NString& text);
    explicit NColor(ProfileHandle profile);
    NColor(ProfileHandle profile, uint32_t count, const uint8_t* bytes);
    NColor(ProfileHandle profile, uint32_t count, const uint16_t* words);
    NColor(ProfileHandle profile, uint32_t count, const float* values);
    NColor(ProfileHandle profile, uint32_t count, const double* values);
    explicit NColor(const NPath& profileFile);
    NColor(const NPath& profileFile, uint32_t count, const double* values);
    explicit NColor(const NString& profileName);
    NColor(const NString& profileName, uint32_t count, const double* values);
    NColor(const NXML& xml, ProfileSearchProc callback, void* userData, int32_t precision);
    NColor(const void* text, uint32_t length, ProfileSearchProc callback, void* userData, int32_t precision);
    ~NColor() override;

    NColor& operator=(const NColor& other);
    static NBaseObject* CreateInstance();
    // The default colour of a space with count components (multichannel: all 1).
    static NColor MakeDefault(int32_t space, uint32_t count);

    virtual std::string GetTagName() const;
    // The "Color" element. Never throws.
    virtual NXML ToXML() const;
    // Rebuilds the colour from a "Color" element: 0, or -1 (the colour is then white
    // RGB). A missing element gives the empty colour and 0. profile is a handle the
    // caller holds (may be null); precision applies when the element has no "Space".
    virtual int SetXML(const NXML& source, ProfileHandle profile, ProfileSearchProc callback, void* userData,
                       int32_t precision);
    virtual void UpdateChecksum(NChecksum& sum) const;

    int32_t GetSpace() const { return m_space; }
    uint32_t GetCount() const { return m_count; }
    int32_t GetPrecision() const { return m_precision; }
    void SetPrecision(int32_t precision) { m_precision = precision; }
    // Drops the profile; the count follows the space; components untouched.
    void SetSpace(int32_t space);
    void SetSpaceAndProfile(int32_t space, uint32_t count, ProfileHandle profile);
    void Init(int32_t space, uint32_t count, ProfileHandle profile);
    int Clear();
    void ClearValues();
    ProfileHandle GetProfileHandle(bool retain) const;
    int SetProfile(ProfileHandle profile);
    int SetProfileByPath(const NString& path);
    int SetProfileByName(const NString& name);
    void Assign(const NColor& other);

    double GetValue(uint32_t index) const;
    float GetFloatValue(uint32_t index) const;
    void SetValue(uint32_t index, double value);
    void SetFloatValue(uint32_t index, float value);
    // Appends a component; a 17th is ignored.
    void AddValue(double value);
    void SetValues(uint32_t count, const float* values);
    void SetValues(uint32_t count, const double* values);
    void GetFloatValues(uint32_t count, float* values) const;
    void GetValues(uint32_t count, double* values) const;
    const double* GetValuePointer() const { return m_values; }
    double* GetValuePointer() { return m_values; }
    void SetByte(uint32_t index, uint8_t value);
    void SetWord(uint32_t index, uint16_t value);
    // Not clamped: a component outside its range keeps the low bits of its rounded value.
    uint8_t GetByte(uint32_t index) const;
    uint16_t GetWord(uint32_t index) const;
    void SetBytes(uint32_t count, const uint8_t* bytes);
    void SetWords(uint32_t count, const uint16_t* words);
    // Clamped to 0..255.
    void GetBytes(uint32_t count, uint8_t* bytes) const;
    // Not clamped, as GetWord.
    void GetWords(uint32_t count, uint16_t* words) const;
    // Clamped to 0..65535: the 16-bit form of tables, where a component outside its range
    // (a colour converted into a smaller gamut) is the nearest value the table can hold.
    void GetClampedWords(uint32_t count, uint16_t* words) const;
    // The components as comma-separated text: 0, or -1 (buffer untouched) when the
    // text and its terminating zero do not fit.
    int GetBytesText(char* buffer, uint32_t size) const;
    int GetWordsText(char* buffer, uint32_t size) const;
    int GetFloatsText(char* buffer, uint32_t size) const;
    void Invert();
    float DistanceSquared(const NColor& other) const;
    void Multiply(const NColor& other);
    void LinearBurn(const NColor& other);
    bool operator==(const NColor& other) const;
    bool operator!=(const NColor& other) const { return !(*this == other); }

    static NColor InitDefault(int32_t space);

    // Conversions. slot: an optional transform slot of the caller: an empty slot receives
    // the transform made (the caller closes it); ConvertThroughProfiles converts with a
    // transform found there and never closes it. Results: 0, the library's code, -108
    // when a profile transform cannot be made, -1 for other failures (values kept).
    // A profile transform that is not found in the slot comes from a small process-wide
    // set kept by what it was made from (the profiles' contents, intents, flags and
    // option), safe to use from several threads: making one costs milliseconds, so a
    // conversion of colour after colour makes it once.
    int ConvertToSpace(int32_t space, TransformHandle* slot = nullptr);
    int ConvertThroughProfiles(const ProfileHandle* profiles, const int* intents, int count, int flags,
                               int option, TransformHandle* slot = nullptr);
    // intent -1: the library's default intent and flags for the pair.
    int ConvertToProfileFile(const NString& path, int intent, int flags, int option,
                             TransformHandle* slot = nullptr);
    int ConvertToProfileName(const NString& name, int intent, int flags, int option,
                             TransformHandle* slot = nullptr);
    // Squared colour difference: 0 CIE 1976, 1 CMC 1:1, 2 CMC 2:1, 3 CIE 1994 graphic
    // arts, 4 CIE 1994 textiles; any other method 0. Colours that are not LAB are
    // compared through a converted copy. context is handed to the library unchanged.
    static float DeltaESquared(const NColor& a, const NColor& b, int method, void* context = nullptr);
    float DeltaE(const NColor& other, int method, void* context = nullptr) const;
    // Lets every kept transform go (those handed to slots stay with their holders).
    static void ForgetSharedTransforms();

private:
    int ConvertToTarget(ProfileHandle target, int intent, int flags, int option, TransformHandle* slot);
    template <typename T>
    void InitWith(int32_t space, ProfileHandle profile, uint32_t count, const T* values);
    void Reset();
    void TakeProfile(ProfileHandle adopted);
    // 8-bit or 16-bit form of one component (rounded, not clamped).
    int64_t ScaledComponent(uint32_t index, bool words) const;
    double ComponentFromScaled(uint32_t index, uint32_t scaled, bool words) const;
    void SetScaled(uint32_t count, const uint32_t* scaled, bool words);
    void SetScaledOne(uint32_t index, uint32_t value, bool words);
    void LabToEncoded(int format, uint32_t out[3]) const;

    ProfileHandle m_profile = nullptr;
    int32_t m_space = kSpaceNone;
    int32_t m_precision = 32;
    uint32_t m_count = 0;
    double m_values[kMaxComponents] = {};
};

// Finds a profile: the file at path, a known profile of path's file name, the
// callback, then the name. A miss reports "Profile '<path, else name>' not found" to
// the error handler unless quiet. Never throws; a new reference or null.
ProfileHandle LoadProfileByPathOrName(const NString& path, const NString& name, ProfileSearchProc callback,
                                      void* userData, int32_t options, bool quiet);
ProfileHandle LoadProfileByPathOrName(const NString& path, const NString& name, ProfileSearchProc callback,
                                      void* userData, int32_t options);
// The space of a profile's class; kSpaceNone for a null handle or an unknown class.
int32_t SpaceOfProfile(ProfileHandle profile);
