#pragma once
// The colour-management state of one open colour library: its profile entry, profile
// and proofing settings, the RIP ink scheme its ink levels refer to, and a mode byte.
// The library browser makes one when it opens a library and attaches it to the open
// database (VDBSetForeignPluginObject); other code fetches it from there.

#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/cms/TProfileEntry.h"
#include "libs/color/InkSchemeTable.h"

#include <cstdint>

class CVDBColorManagementInfo
{
public:
    // context is kept; owner is handed to the profile and proofing records. The entry
    // and records are copied when given.
    CVDBColorManagementInfo(void* context, void* owner, uint8_t mode, const TProfileEntry* entry = nullptr,
                            const CProfileInfo* profile = nullptr, const CProofingInfo* proofing = nullptr);
    CVDBColorManagementInfo(const CVDBColorManagementInfo&) = delete;
    CVDBColorManagementInfo& operator=(const CVDBColorManagementInfo&) = delete;
    virtual ~CVDBColorManagementInfo();

    virtual const TProfileEntry& GetProfileEntry() const;
    virtual CProfileInfo* GetProfileInfo() const;
    virtual CProofingInfo* GetProofingInfo() const;
    // Copies the entry and gives its name and colour type to the profile record.
    virtual void SetProfileEntry(const TProfileEntry& entry);
    // Copies; an error is swallowed.
    virtual void AssignProfileInfo(const CProfileInfo& other);
    virtual void AssignProofingInfo(const CProofingInfo& other);
    virtual const char* GetRipSettingsName() const;
    // The ink table of the named ink scheme of the process-wide scheme folder, or null
    // when the scheme is off, unnamed, or not in the folder (or there is no folder).
    virtual const InkSchemeTable* GetRipInkTable();
    virtual void ClearRipSettingsName();
    // A name of more than 63 bytes is ignored and the old one kept.
    virtual void SetRipSettingsName(const char* name);
    virtual uint8_t GetRipSettingsEnable() const;
    virtual void SetRipSettingsEnable(uint8_t enable);
    virtual uint8_t GetMode() const;
    virtual void SetMode(uint8_t mode);

    void* GetContext() const { return m_context; }

private:
    void* m_context;
    void* m_owner;
    TProfileEntry m_entry;
    uint8_t m_mode;
    CProfileInfo* m_profile;
    CProofingInfo* m_proofing;
    uint8_t m_ripEnable = 0;
    char m_ripName[64] = {};
    InkSchemeTable m_inkTable;
};
