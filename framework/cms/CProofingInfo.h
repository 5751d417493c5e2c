#pragma once
// The profile to soft-proof against, with the proofing options and the gamut warning
// (record type 'Prfg'). Stored as a 1080-byte big-endian block (version, 256-byte name,
// intent, black-point compensation, paper white, black ink, show gamut, gamut colour
// space, four gamut colour bytes, active, preserve colours, 804 zero bytes), as
// data-container entries ('sNme' "ProfileName", 'sCSp' "ColorSpace", 'sPre'
// "PreserveColors", 'sRdI' "RenderingIntent", 'sBPt' "BlackPointCompensation", 'sWhP'
// "WhitePaper", 'sBkI' "BlackInk", 'sGSw' "ShowGammut", 'sGCl' "GammutColor", 'sGSp'
// "SpaceGammutColor", 'sGAc' "Active") or copied from another record. The proof
// profile's colour space is not in the block: setting the name derives it.

#include "libs/utilities/NString.h"

#include <cstddef>
#include <cstdint>

class CDataContainer;

class CProofingInfo
{
public:
    static constexpr uint32_t kFlatSize = 1080;

    explicit CProofingInfo(void* owner);
    CProofingInfo(const CProofingInfo& other, void* owner);
    CProofingInfo(const CProofingInfo&) = delete;
    CProofingInfo& operator=(const CProofingInfo&) = delete;

    virtual ~CProofingInfo();
    virtual uint32_t GetRecordType() const;
    virtual void* GetOwner() const;
    virtual void Assign(const CProofingInfo& other);
    virtual bool IsEqual(const CProofingInfo& other) const;
    virtual uint32_t GetFlatSize() const;
    virtual void Flatten(void* buffer) const;
    virtual void Unflatten(const void* buffer);
    virtual void SaveToContainer(CDataContainer& container) const;
    virtual void LoadFromContainer(CDataContainer& container);
    virtual void GetName(NString& name) const;
    virtual void GetName(char* buffer, size_t capacity) const;
    // Stores the name as its alias and, when the library opens it, takes its colour space.
    virtual void SetName(const NString& name);
    virtual void SetName(const char* name);
    // -1 is ignored.
    virtual void SetColorSpace(int16_t space);
    virtual int16_t GetColorSpace() const;
    virtual uint8_t GetPreserveColors() const;
    virtual void SetPreserveColors(uint8_t value);
    virtual int32_t GetRenderingIntent() const;
    virtual void SetRenderingIntent(int32_t intent);
    virtual int8_t GetBlackPointCompensation() const;
    virtual void SetBlackPointCompensation(int8_t value);
    virtual int8_t GetWhitePaper() const;
    virtual void SetWhitePaper(int8_t value);
    virtual int8_t GetBlackInk() const;
    virtual void SetBlackInk(int8_t value);
    virtual uint8_t GetShowGamut() const;
    virtual void SetShowGamut(uint8_t value);
    virtual void GetGamutColor(uint8_t color[3]) const;
    // Three bytes; the fourth becomes 0.
    virtual void SetGamutColor(const uint8_t color[3]);
    virtual int16_t GetGamutColorSpace() const;
    virtual void SetGamutColorSpace(int16_t space);
    virtual void SetActive(uint8_t value);
    virtual uint8_t GetActive() const;
    virtual void Init(void* owner);
    virtual void CopyFrom(const CProofingInfo& other);
    virtual bool Equals(const CProofingInfo& other) const;
    virtual void Reserved();

    uint32_t GetVersion() const { return m_version; }
    // All four gamut colour bytes (the block and the container keep four).
    const uint8_t* GetGamutColorBytes() const { return m_gamutColor; }

private:
    void* m_owner = nullptr;
    NString m_name;
    uint32_t m_version = 0x20000;
    int16_t m_colorSpace = 0;
    uint8_t m_preserveColors = 0;
    int32_t m_intent = -1;
    int8_t m_blackPoint = -1;
    int8_t m_whitePaper = -1;
    int8_t m_blackInk = -1;
    uint8_t m_showGamut = 0;
    uint8_t m_gamutColor[4] = {255, 0, 0, 0};
    int16_t m_gamutColorSpace = 0;
    uint8_t m_active = 0;
};
