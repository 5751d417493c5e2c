#pragma once
// The soft-proof settings of a coloration (element "ProofingInfo"): a profile
// record whose profile is the simulated output profile, with the keys
// "Active" ("N"), "BlackInk" ("Y"), "WhitePaper" ("Y"), "GammutColor"
// ("255,0,0"), "GammutSpace" ("RGB") and "ShowGammut" ("N"), spelt as stored.
#include "libs/color/NProfile.h"

#include <cstdint>

class NProofing : public NProfile
{
    N_DECLARE_CLASSINFO(NProofing)
public:
    // Gamut colour modes.
    enum : int16_t { kGamutRGB = 0, kGamutCMYK = 2, kGamutLab = 3 };

    explicit NProofing(NColorBaseXML* owner = nullptr);
    NProofing(int options, NColorBaseXML* owner);
    NProofing(const NXML& xml, int options, NColorBaseXML* owner);
    NProofing(const char* text, int length, int options, NColorBaseXML* owner);
    NProofing(const NProofing& other, NColorBaseXML* owner);
    NProofing(const NProofing& other);
    NProofing& operator=(const NProofing& other);
    ~NProofing() override;

    // The profile record's contribution, then the six proofing keys.
    void UpdateChecksum(NChecksum& sum) const override;

    bool IsActive() const;
    void SetActive(bool active);
    // 0 "N", 1 "Y", 255 anything else.
    uint8_t GetBlackInk() const;
    // -1 "D", 0 "N", 1 "Y"; other values write nothing.
    void SetBlackInk(int value);
    uint8_t GetWhitePaper() const;
    void SetWhitePaper(int value);
    bool GetShowGamut() const;
    void SetShowGamut(bool show);
    // At most four values of "GammutColor" into components, the mode of
    // "GammutSpace"; false without both keys or for another space.
    bool GetGamutColor(uint8_t components[4], int16_t& mode) const;
    void SetGamutColor(const uint8_t components[4], int16_t mode);
    bool IsEqual(const NProofing& other) const;
    bool IsNotEqual(const NProofing& other) const { return !IsEqual(other); }

private:
    void ProofingDefaults();
    uint8_t GetChoice(const std::string& key) const;
    void SetChoice(const std::string& key, int value);
};
