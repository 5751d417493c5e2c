#pragma once
// NGradient: the colour ramp of one ink channel. Colour stops (indexed colours, sorted
// by level, at most one per level) over 256 or 65,536 levels, in one colour space,
// optionally tied to a profile; the operations that build ramps put the full colour
// at level 0 and the space's default colour (paper) at the top level. Every other
// level is interpolated: RGB in HSB (with LCH mixed in near black), LAB in LCH, the
// rest component by component. Written as the element "Gradient" (see README.md).
#include <cstdint>
#include <string>
#include <vector>

#include "libs/color/HostCallback.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColorIndexed.h"
#include "libs/color/NProfile.h"
#include "libs/color/NPromisedProfile.h"

class NInkScheme;

class NGradient : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NGradient)

public:
    using Stops = std::vector<NColorIndexed>;

    explicit NGradient(NColorBaseXML* owner = nullptr);
    NGradient(uint32_t levels, NColorBaseXML* owner);
    NGradient(uint32_t levels, int32_t space, bool useProfile, NColorBaseXML* owner);
    NGradient(uint32_t levels, ProfileHandle profile, bool useProfile, NColorBaseXML* owner);
    NGradient(uint32_t levels, const NPath& profileFile, bool useProfile, NColorBaseXML* owner);
    NGradient(uint32_t levels, const NString& profileDescription, bool useProfile, NColorBaseXML* owner);
    NGradient(uint32_t levels, const NColor& color, bool useProfile, NColorBaseXML* owner);
    // From a level table (256 entries of 4 component slots, then 256 stop flags; see
    // GetTable8): a stop at every level flagged 255, CMYK stops complemented. The space
    // comes from the code or from the profile (retained); flag is Init's useProfile.
    NGradient(int levels, int32_t space, const uint8_t* table, int flag);
    NGradient(int levels, ProfileHandle profile, const uint8_t* table, int flag);
    NGradient(int levels, int32_t space, const uint16_t* table, int flag);
    NGradient(int levels, ProfileHandle profile, const uint16_t* table, int flag);
    NGradient(int levels, int32_t space, const float* table, int flag);
    NGradient(int levels, ProfileHandle profile, const float* table, int flag);
    NGradient(const NGradient& other);
    NGradient(const NGradient& other, NColorBaseXML* owner);
    // scale 1: a copy; 0 < scale < 1: the top part of other's ramp (Rescale); any other
    // scale: the default colour of other's space alone.
    NGradient(const NGradient& other, double scale, NColorBaseXML* owner);
    NGradient(const NXML& element, ProfileSearchProc resolver, void* userData, int32_t space,
              NColorBaseXML* owner);
    NGradient(const char* text, uint32_t length, ProfileSearchProc resolver, void* userData, int32_t space,
              NColorBaseXML* owner);
    ~NGradient() override;
    NGradient& operator=(const NGradient& other);
    static NBaseObject* CreateInstance();

    std::string GetTagName() const override;
    NXML GetXML() const override;
    // Records that belong to an item pass its profile questions on.
    ProfileHandle GetWorkingProfileHandle(int space) override;
    ProfileHandle GetProfileHandleByChecksum(uint32_t checksum) override;
    void UpdateChecksum(NChecksum& sum) const override;
    // Reads the element (stored in the record store) with the reader options: a
    // profile the caller holds (or null), the profile resolver with its user value, and
    // the caller's coloration space (option of the conversions, space of the loader).
    // Never fails towards the caller: 0.
    virtual int SetXML(const NXML& element, ProfileHandle defaultProfile, ProfileSearchProc resolver,
                       void* userData, int32_t space);
    using NColorBaseXML::SetXML;

    int32_t GetSpace() const { return m_space; }
    uint32_t GetLevels() const { return m_levels; }
    int32_t GetBits() const { return m_bits; }
    void SetBits(int32_t bits) { m_bits = bits; }
    int32_t GetComponentCount() const { return m_componentCount; }
    double GetGamma() const { return m_gamma; }
    void SetGamma(double gamma) { m_gamma = gamma; }
    bool GetHSB2LCH() const { return m_hsb2lch; }
    void SetHSB2LCH(bool on) { m_hsb2lch = on; }
    bool GetUseProfile() const { return m_useProfile; }
    void SetUseProfile(bool on) { m_useProfile = on; }
    NColorBaseXML* GetOwner() const { return m_owner; }
    void SetOwner(NColorBaseXML* owner) { m_owner = owner; }
    Stops::const_iterator StopsBegin() const { return m_stops.begin(); }
    Stops::const_iterator StopsEnd() const { return m_stops.end(); }
    const Stops& GetStops() const { return m_stops; }
    NPromisedProfile& GetPromisedProfile() { return m_profile; }
    ProfileHandle GetProfileHandle(bool retain) { return m_profile.GetHandle(retain); }

    void Init(uint32_t levels, int32_t space, int32_t componentCount, ProfileHandle profile, bool useProfile,
              NColorBaseXML* owner);
    void SetFromColor(const NColor& color, int option, bool useProfile);
    // Refuses a level at or beyond the level count, and a colour of another space while
    // the gradient's profile is not open; converts into the gradient's profile otherwise.
    bool SetColorAt(uint32_t level, const NColor& color, int option);
    void SetLevels(uint32_t levels);
    int32_t LevelOf(double fraction) const;
    void InvertStops();
    int SetProfile(ProfileHandle profile);
    int SetProfileFromFile(const NString& path);
    int SetProfileFromName(const NString& description);
    void ResetProfile();
    NProfile GetProfile();
    void CopyFrom(const NGradient& other);
    void Assign(const NGradient& other);
    void Rescale(const NGradient& other, double scale);
    void AssignRescaled(const NGradient& other, double scale) { Rescale(other, scale); }
    bool IsEqual(const NGradient& other) const;
    bool Differs(const NGradient& other) const { return !IsEqual(other); }
    // The gradient's profile, else the owner's or the library's working profile of
    // its space: a new reference, or null.
    ProfileHandle ResolvedProfile();

    // Converts every stop from the gradient's profile through a chain of handles:
    // 0, the library's code, -105 (no profile transform) or -108 (no direct transform).
    int ConvertThroughHandles(const ProfileHandle* handles, const int* intents, int count, int flags,
                              int option, TransformHandle* out);

    // Whole-gradient conversions (NGradientConversion.cpp). Each answers 0, a library
    // status or a ColorRecordError code and never throws; until the stops are replaced
    // a failure leaves the gradient as it was.
    // Pairs among RGB, LAB, CMYK and XYZ through profiles, any other pair through the
    // direct transform, which is closed with the cache (null for none).
    int ConvertToSpace(int32_t space, void* cache = nullptr);
    // Through profile records with their "Intent" and "BlackPoint"; every failure -1.
    int ConvertThroughProfiles(NProfile* records, int count, int option, TransformHandle* out);
    // intent -1: intent and flags are the library's default for the step.
    int ConvertToProfileFile(const NString& path, int intent, int flags, int option);
    int ConvertToProfileName(const NString& description, int intent, int flags, int option);
    // Adapts every stop but the top one from one white to another; space and profile stay.
    int ChromaticAdaptation(const NColor& sourceWhite, const NColor& destinationWhite);
    int AdjustHSL(double hueDegrees, double saturationPercent, double lightnessPercent);
    int AdjustHue(double degrees);
    int AdjustSaturation(double percent);
    int AdjustLightness(int percent);
    // The media white of the gradient's profile in LCH; 0, 0, 0 without one.
    void GetWhitePointLCH(double& lightness, double& chroma, double& hue);
    // Carries the stops of an RGB ramp into the ink channels of the scheme's colour
    // engine (NGradientEngine.cpp): 0, the engine's status, a ColorRecordError code, or
    // -999 for an unexpected failure. The gradient is untouched unless it succeeds.
    int ConvertWithColorEngine(const NInkScheme* scheme);
    // Asks the host (code 103) for the library colour name at every stop and takes its
    // answers, in the requested format or in the gradient's own, into the profile at
    // profilePath; stops the host leaves (a positive answer) are converted into that
    // profile (NGradientHost.cpp). Option bit 0 asks at every odd level as well. A ramp
    // of 65,536 levels is brought to 256. 0, the host's negative answer, a library status
    // or a ColorRecordError code; a failure leaves the gradient unchanged.
    int ConvertThroughHost(const NString& name, int32_t requestedFormat, const NString& profilePath,
                           HostCallback callback, void* user, int32_t space, int32_t options);
    // Hands every stop (the ramp brought to 256 levels) to the callback with its level,
    // the colour type of the ramp's space, the text of its profile and the colour name,
    // and takes the colours it answers with 0 (NColorSubstitution.cpp). 0, the callback's
    // negative answer, -100 for a space or an answered type without a pixel format;
    // the gradient is untouched unless it succeeds.
    // option: the caller's coloration space, the option of the conversions.
    int ColorSubstitution(ColorSubstitutionProc callback, uint64_t userValue, const NString& colorName,
                          int& flags, int32_t option);

    // Levels and tables (NGradientTables.cpp).
    NColor GetColorAt(uint32_t level);
    // 0; -1 buffer too small; -3 no stop; -4 one stop. A null buffer: size becomes the
    // bytes needed. bits 0: the gradient's; mode 0: by the gradient's space (1 HSB,
    // 3 LCH, any other linear).
    // Large buffers are filled once for the same stops and settings and then copied.
    int GetValues(void* buffer, uint32_t& size, int32_t bits, int32_t mode);
    // Forgets the kept buffers.
    static void ClearFilledTables();
    // 256 entries of 4 slots, then a 256-byte mask (255 at every stop's level).
    int GetTable8(void* table);
    int GetTable16(void* table);
    int GetTableFloat(void* table);
    // The tables as the colour pickers show them: a CMYK ramp inverted into the host's
    // convention (255 - v, 65535 - v, 1 - v; the maximum is no ink). A ramp of 65,536 levels is read
    // through a 256-level copy, so this gradient keeps its levels.
    int GetPreviewTable8(void* table);
    int GetPreviewTable16(void* table);
    int GetPreviewTableFloat(void* table);
    // The tables colour libraries store: the gradient at 256 levels (a copy is resampled
    // when it has another count), CMYK inverted as in the preview tables.
    int GetTable8CMYKInverted(void* table);
    int GetTable16CMYKInverted(void* table);
    int GetTableFloatCMYKInverted(void* table);
    int FillValuesHSB(void* buffer, double weight);
    int FillValuesLCH(void* buffer, double weight);
    int FillValuesLinear(void* buffer, double weight);
    double GetHSB2LCHWeight() const;
    int FadeTowardsDefault(double strength);
    // XYZ floats of every level of an RGB ramp: levels x 3 floats.
    int GetXYZTable(float* output);

protected:
    // Parses the text (exactly length bytes) and reads it as the element.
    void ReadText(const char* text, uint32_t length, ProfileSearchProc resolver, void* userData,
                  int32_t space);
    void ReadStops(const NXML& element, int32_t space);
    void WriteXML(NXML& out) const;

private:
    template <typename T>
    void InitFromTable(int levels, int32_t space, ProfileHandle profile, const T* table, int flag);
    enum class Kernel { HSB, LCH, Linear };
    int Fill(void* buffer, double weight, Kernel kernel);
    int GetTable(void* table, int32_t bits, uint32_t valueSize);
    void ApplyConvertedStops(int32_t space, const float* values, ProfileHandle profile);
    int ConvertDirect(int32_t space, void* cache);
    int ConvertToLoaded(ProfileHandle loaded, int intent, int flags, int option);
    // Shifts hue (degrees) and moves saturation and lightness (percent) in HSL; a
    // component whose flag is off stays.
    int AdjustInHSL(const double* shift, const bool* apply);
    // The stops become multichannel with count values each (bytes or words).
    void TakeInkValues(uint32_t count, const uint8_t* bytes, const uint16_t* words);
    // One stop per level: the first wins, except at the top level, where the last does.
    void KeepOneStopPerLevel();

    bool m_useProfile = false;
    mutable NPromisedProfile m_profile;
    int32_t m_space = kSpaceNone;
    int32_t m_bits = 8;
    uint32_t m_levels = 256;
    int32_t m_componentCount = 0;
    double m_gamma = 1.0;
    Stops m_stops;
    bool m_hsb2lch = true;
    NColorBaseXML* m_owner = nullptr;
};
