/*
 * Keeps the colour settings of one library and resolves its RIP ink table on request. The profile
 * and proofing records are made in the constructor and freed in the destructor, and the setters
 * copy into them, so the pointers handed out stay valid while the object lives. The RIP scheme is
 * kept only as a name with an enable byte and is looked up again at each request.
 */
#include "plugins/colorations/library/CVDBColorManagementInfo.h"

#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"

#include <cstring>
#include <exception>

CVDBColorManagementInfo::CVDBColorManagementInfo(void* context, void* owner, uint8_t mode,
                                                 const TProfileEntry* entry, const CProfileInfo* profile,
                                                 const CProofingInfo* proofing)
    : m_context(context), m_owner(owner), m_mode(mode), m_profile(new CProfileInfo(owner)),
      m_proofing(new CProofingInfo(owner))
{
    ResetInkTable(m_inkTable, 0);
    if (entry)
        m_entry = *entry;
    if (profile)
        m_profile->Assign(*profile);
    if (proofing)
        m_proofing->Assign(*proofing);
}

CVDBColorManagementInfo::~CVDBColorManagementInfo()
{
    delete m_profile;
    delete m_proofing;
}

const TProfileEntry& CVDBColorManagementInfo::GetProfileEntry() const
{
    return m_entry;
}

CProfileInfo* CVDBColorManagementInfo::GetProfileInfo() const
{
    return m_profile;
}

CProofingInfo* CVDBColorManagementInfo::GetProofingInfo() const
{
    return m_proofing;
}

void CVDBColorManagementInfo::SetProfileEntry(const TProfileEntry& entry)
{
    m_entry = entry;
    // The entry's name is UTF-8 and is converted for the record. AssignProfileInfo changes the
    // record alone, so entry and record agree only until that is called.
    m_profile->SetName(NString(entry.m_name, NString::kEncodingUTF8));
    m_profile->SetColorSpace(entry.m_space);
}

void CVDBColorManagementInfo::AssignProfileInfo(const CProfileInfo& other)
{
    try {
        m_profile->Assign(other);
    } catch (const std::exception&) {
    }
}

void CVDBColorManagementInfo::AssignProofingInfo(const CProofingInfo& other)
{
    try {
        m_proofing->Assign(other);
    } catch (const std::exception&) {
    }
}

const char* CVDBColorManagementInfo::GetRipSettingsName() const
{
    return m_ripName;
}

const InkSchemeTable* CVDBColorManagementInfo::GetRipInkTable()
{
    if (m_ripEnable == 0 || m_ripName[0] == 0)
        return nullptr;
    const NInkScheme* scheme =
        NInkSchemeFolder::FindGlobal(NString(std::string(m_ripName), NString::kEncodingUTF8));
    if (scheme == nullptr)
        return nullptr;
    // Filled afresh on each call, so callers share this one member table and a later call
    // overwrites what an earlier pointer shows.
    scheme->GetInkTable(m_inkTable);
    return &m_inkTable;
}

void CVDBColorManagementInfo::ClearRipSettingsName()
{
    std::memset(m_ripName, 0, sizeof m_ripName);
}

void CVDBColorManagementInfo::SetRipSettingsName(const char* name)
{
    // The 64-byte buffer needs room for the closing zero: 63 bytes fit, 64 are refused.
    if (name == nullptr || std::strlen(name) >= sizeof m_ripName)
        return;
    std::memset(m_ripName, 0, sizeof m_ripName);
    std::strcpy(m_ripName, name);
}

uint8_t CVDBColorManagementInfo::GetRipSettingsEnable() const
{
    return m_ripEnable;
}

void CVDBColorManagementInfo::SetRipSettingsEnable(uint8_t enable)
{
    m_ripEnable = enable;
}

uint8_t CVDBColorManagementInfo::GetMode() const
{
    return m_mode;
}

void CVDBColorManagementInfo::SetMode(uint8_t mode)
{
    m_mode = mode;
}
