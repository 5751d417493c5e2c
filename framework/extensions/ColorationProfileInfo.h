#pragma once
// A coloration's colour-management and proofing settings in the form the colour chips
// of layouts take them: its profile record copied into a CProfileInfo, its proofing
// record into a CProofingInfo, and the two handed to a chip as the sources of its
// display conversion and its proofing.

#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/layout/CLayoutConversionSource.h"
#include "framework/layout/CLayoutProofingSource.h"

class NProfile;
class NProofing;

// Every value is set: "ProfileName", the colour mode of "Space" (-1 for none), the
// tri-state of "BlackPoint" ("D" -1, "Y" 1, else 0), the code of "Intent" and
// "PreserveColors"; what the record lacks reads as empty.
void CopyProfileInfo(const NProfile& profile, CProfileInfo& info);
// Only the values the record holds: "ProfileName", "Space", "BlackPoint", "Intent",
// "PreserveColors", "WhitePaper", "BlackInk", "ShowGammut", "Active"; the gamut warning
// colour as RGB when the record names its space (RGB, CMYK or LAB).
void CopyProofingInfo(const NProofing& proofing, CProofingInfo& info);

// The profile information as a chip's conversion source: the colour goes to the
// profile's mode and profile; a preserve-colours profile leaves a colour of its own mode
// as it is. The information must outlive the call it is handed to.
class ProfileInfoConversion final : public CLayoutConversionSource
{
public:
    explicit ProfileInfoConversion(const CProfileInfo& info) : m_info(info) {}
    uint8_t GetTargetSpace() const override;
    void GetProfileName(char name[256]) const override;
    uint8_t GetFlag() const override;
    int32_t GetIntent() const override;
    uint8_t GetByte() const override;

private:
    const CProfileInfo& m_info;
};

// The proofing information as a chip's proofing source.
class ProofingInfoSource final : public CLayoutProofingSource
{
public:
    explicit ProofingInfoSource(const CProofingInfo& info) : m_info(info) {}
    uint8_t IsEnabled() const override;
    void GetProfileName(char name[256]) const override;
    int32_t GetValue() const override;
    uint8_t GetByte() const override;
    uint8_t GetFlagA() const override;
    uint8_t GetFlagB() const override;
    uint8_t GetFlagC() const override;
    void FillBytes(uint8_t bytes[3]) const override;

private:
    const CProofingInfo& m_info;
};

// A coloration's two records copied into one pair of informations, with the sources
// over them, for one fill of a chip.
class NColoration;
struct ColorationChipSettings
{
    explicit ColorationChipSettings(NColoration& coloration);
    ColorationChipSettings(const ColorationChipSettings&) = delete;
    ColorationChipSettings& operator=(const ColorationChipSettings&) = delete;

    CProfileInfo profile{nullptr};
    CProofingInfo proofing{nullptr};
    ProfileInfoConversion conversion{profile};
    ProofingInfoSource proof{proofing};
};
