#pragma once
// The profile an object's colours are in, with the rendering intent and options for
// converting them (record type 'Prfl'). Stored as a 1072-byte big-endian block
// (version, 256-byte name, intent, colour space, black-point compensation, preserve
// colours, 804 zero bytes), as data-container entries ('pNme' "ProfileName",
// 'pRdI' "RenderingIntent", 'pCSp' "ColorSpace", 'pBPt' "BlackPointCompensation",
// 'pPre' "PreserveColors") or copied from another record.
// Tri-state bytes: 1 on, 0 off, -1 the colour settings' value; intent -1: the default
// intent of the profile pair.

#include "libs/utilities/NString.h"

#include <cstddef>
#include <cstdint>

class CDataContainer;

class CProfileInfo
{
public:
    static constexpr uint32_t kFlatSize = 1072;

    explicit CProfileInfo(void* owner);
    CProfileInfo(const CProfileInfo& other, void* owner);
    CProfileInfo(const CProfileInfo&) = delete;
    CProfileInfo& operator=(const CProfileInfo&) = delete;

    virtual ~CProfileInfo();
    virtual uint32_t GetRecordType() const;
    virtual void* GetOwner() const;
    virtual void Assign(const CProfileInfo& other);
    virtual bool IsEqual(const CProfileInfo& other) const;
    virtual uint32_t GetFlatSize() const;
    // Writes GetFlatSize() bytes; the version written is always 0x20000.
    virtual void Flatten(void* buffer) const;
    // Reads a block of version 0x20000 or 0x10000 (64-byte name); any other version
    // only sets the version field.
    virtual void Unflatten(const void* buffer);
    virtual void SaveToContainer(CDataContainer& container) const;
    virtual void LoadFromContainer(CDataContainer& container);
    virtual void GetName(NString& name) const;
    virtual void GetName(char* buffer, size_t capacity) const;
    virtual void SetName(const NString& name);
    virtual void SetName(const char* name);
    virtual int16_t GetColorSpace() const;
    virtual void SetColorSpace(int16_t space);
    virtual int32_t GetRenderingIntent() const;
    virtual void SetRenderingIntent(int32_t intent);
    virtual int8_t GetBlackPointCompensation() const;
    virtual void SetBlackPointCompensation(int8_t value);
    virtual uint8_t GetPreserveColors() const;
    virtual void SetPreserveColors(uint8_t value);
    virtual void Init(void* owner);
    virtual void CopyFrom(const CProfileInfo& other);
    virtual bool Equals(const CProfileInfo& other) const;
    virtual void Reserved();

    uint32_t GetVersion() const { return m_version; }

private:
    void* m_owner = nullptr;
    NString m_name;
    uint32_t m_version = 0x20000;
    int32_t m_intent = -1;
    int16_t m_colorSpace = 0;
    int8_t m_blackPoint = -1;
    uint8_t m_preserveColors = 0;
};
