/*
 * Holds the settings of a proof: a profile name, rendering options, and a gamut colour with its
 * own colour space. Setting the name does more than store it: SetName looks the profile up through
 * CMMLibrary and derives m_colorSpace from it. Hence the order wherever a whole record is filled:
 * name first, then an explicitly stored colour space, which replaces the derived one. The
 * container form stores that space, while the flat block does not and relies on the lookup when it
 * is read.
 */
#include "framework/cms/CProofingInfo.h"

#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CMMSpaces.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/FourCharCode.h"
#include "framework/cms/ProfileRecordFields.h"
#include "libs/utilities/CSerializer.h"

#include <cstring>

namespace {

// Follows 260 bytes of version and name and 16 bytes of fields, 1080 bytes in all. A field added
// to the block has to take its room from these zeros to keep that total.
constexpr int kReservedBytes = 804;
const unsigned char kZeros[kReservedBytes] = {};

} // namespace

CProofingInfo::CProofingInfo(void* owner)
{
    Init(owner);
}

CProofingInfo::CProofingInfo(const CProofingInfo& other, void* owner)
{
    // The defaults must stand before the copy: SetName leaves the colour space alone when the
    // profile cannot be loaded, and CopyFrom sets neither owner nor version.
    Init(owner);
    CopyFrom(other);
}

CProofingInfo::~CProofingInfo() = default;

uint32_t CProofingInfo::GetRecordType() const
{
    return FourCharCode("Prfg");
}

void* CProofingInfo::GetOwner() const
{
    return m_owner;
}

void CProofingInfo::Assign(const CProofingInfo& other)
{
    // Copying a record onto itself would repeat the profile lookup and give memcpy the same bytes
    // as source and destination.
    if (&other != this)
        CopyFrom(other);
}

bool CProofingInfo::IsEqual(const CProofingInfo& other) const
{
    return Equals(other);
}

uint32_t CProofingInfo::GetFlatSize() const
{
    return kFlatSize;
}

// The order of the fields must match Unflatten exactly, as nothing in the block marks where one
// begins. The profile's colour space is left out.
void CProofingInfo::Flatten(void* buffer) const
{
    auto* cursor = static_cast<unsigned char*>(buffer);
    CSerializer out(&cursor);
    ProfileRecordFields::WriteHead(out, m_name);
    out.WriteInt32(m_intent)
        .WriteInt8(static_cast<char>(m_blackPoint))
        .WriteInt8(static_cast<char>(m_whitePaper))
        .WriteInt8(static_cast<char>(m_blackInk))
        .WriteUInt8(m_showGamut)
        .WriteInt16(m_gamutColorSpace)
        .WriteBytes(m_gamutColor, 4)
        .WriteUInt8(m_active)
        .WriteUInt8(m_preserveColors)
        .WriteBytes(kZeros, kReservedBytes);
}

void CProofingInfo::Unflatten(const void* buffer)
{
    auto* cursor = static_cast<unsigned char*>(const_cast<void*>(buffer));
    NString name;
    const bool known = ProfileRecordFields::ReadHead(&cursor, m_version, name);
    if (!known)
        return;
    // Made only after ReadHead has moved the cursor past the name, whose length depends on the
    // version.
    CSerializer in(&cursor);
    int intent = 0;
    char blackPoint = 0, whitePaper = 0, blackInk = 0;
    unsigned char showGamut = 0, active = 0, preserve = 0;
    short gamutSpace = 0;
    uint8_t gamut[4] = {};
    in.ReadInt32(intent).ReadInt8(blackPoint).ReadInt8(whitePaper).ReadInt8(blackInk).ReadUInt8(showGamut);
    in.ReadInt16(gamutSpace).ReadBytes(gamut, 4).ReadUInt8(active).ReadUInt8(preserve);
    // Also brings m_colorSpace in line with the new name, since the block has no such field. If
    // the profile cannot be loaded, the record keeps the space it had before.
    SetName(name);
    m_intent = intent;
    m_blackPoint = static_cast<int8_t>(blackPoint);
    m_whitePaper = static_cast<int8_t>(whitePaper);
    m_blackInk = static_cast<int8_t>(blackInk);
    m_showGamut = showGamut;
    m_gamutColorSpace = gamutSpace;
    std::memcpy(m_gamutColor, gamut, 4);
    m_active = active;
    m_preserveColors = preserve;
}

// Loading finds the entries by their four-character codes alone. The key names, with "Gammut"
// spelled as it is, are part of the stored form.
void CProofingInfo::SaveToContainer(CDataContainer& c) const
{
    ProfileRecordFields::PutName(c, FourCharCode("sNme"), "ProfileName", m_name);
    ProfileRecordFields::PutNumber(c, FourCharCode("sCSp"), "ColorSpace", m_colorSpace);
    ProfileRecordFields::PutNumber(c, FourCharCode("sPre"), "PreserveColors", m_preserveColors);
    ProfileRecordFields::PutNumber(c, FourCharCode("sRdI"), "RenderingIntent", m_intent);
    ProfileRecordFields::PutNumber(c, FourCharCode("sBPt"), "BlackPointCompensation", m_blackPoint);
    ProfileRecordFields::PutNumber(c, FourCharCode("sWhP"), "WhitePaper", m_whitePaper);
    ProfileRecordFields::PutNumber(c, FourCharCode("sBkI"), "BlackInk", m_blackInk);
    ProfileRecordFields::PutNumber(c, FourCharCode("sGSw"), "ShowGammut", m_showGamut);
    ProfileRecordFields::PutGamutColor(c, FourCharCode("sGCl"), "GammutColor", m_gamutColor);
    ProfileRecordFields::PutNumber(c, FourCharCode("sGSp"), "SpaceGammutColor", m_gamutColorSpace);
    ProfileRecordFields::PutNumber(c, FourCharCode("sGAc"), "Active", m_active);
}

void CProofingInfo::LoadFromContainer(CDataContainer& c)
{
    NString name;
    if (ProfileRecordFields::GetName(c, FourCharCode("sNme"), name))
        SetName(name);
    int32_t n = 0;
    // Has to follow the name: SetName may just have derived a space from the installed profile,
    // and the stored one takes precedence. Without this entry the derived space remains.
    if (ProfileRecordFields::GetNumber(c, FourCharCode("sCSp"), n))
        m_colorSpace = static_cast<int16_t>(n);
    // The switches are reduced to 0 or 1, while the black-point, white-paper and black-ink values
    // below are only narrowed, so that their -1 survives.
    if (ProfileRecordFields::GetNumber(c, FourCharCode("sPre"), n))
        m_preserveColors = n != 0 ? 1 : 0;
    if (ProfileRecordFields::GetNumber(c, FourCharCode("sRdI"), n))
        m_intent = n;
    if (ProfileRecordFields::GetNumber(c, FourCharCode("sBPt"), n))
        m_blackPoint = static_cast<int8_t>(n);
    if (ProfileRecordFields::GetNumber(c, FourCharCode("sWhP"), n))
        m_whitePaper = static_cast<int8_t>(n);
    if (ProfileRecordFields::GetNumber(c, FourCharCode("sBkI"), n))
        m_blackInk = static_cast<int8_t>(n);
    if (ProfileRecordFields::GetNumber(c, FourCharCode("sGSw"), n))
        m_showGamut = n != 0 ? 1 : 0;
    ProfileRecordFields::GetGamutColor(c, FourCharCode("sGCl"), m_gamutColor);
    if (ProfileRecordFields::GetNumber(c, FourCharCode("sGSp"), n))
        m_gamutColorSpace = static_cast<int16_t>(n);
    if (ProfileRecordFields::GetNumber(c, FourCharCode("sGAc"), n))
        m_active = n != 0 ? 1 : 0;
}

void CProofingInfo::GetName(NString& name) const
{
    name = m_name;
}

void CProofingInfo::GetName(char* buffer, size_t capacity) const
{
    ProfileRecordFields::CopyName(m_name, buffer, capacity);
}

// Stores the name, then tries to learn the colour space of the profile it names. An empty name, a
// profile that cannot be loaded or a failed query each leave m_colorSpace unchanged, and the new
// name stays in all three cases. Callers get no sign of which case occurred.
void CProofingInfo::SetName(const NString& name)
{
    m_name = name;
    if (m_name.IsEmpty())
        return;
    // Works on the member itself, so GetName afterwards returns the alias form, which may differ
    // from the text passed in.
    ProfileNameToAlias(m_name);
    CMMLibrary& cmm = CMMLibrary::Calls();
    // Kept in a local so that the characters passed to the library outlive the call.
    const std::string alias = m_name.GetUtf8();
    jovCMMProfile profile = cmm.m_loadProfileFromName(alias.c_str(), 0);
    if (!profile)
        return;
    int32_t space = -1;
    if (cmm.m_getProfileInformation(profile, kJovCMMInfoSpace, &space, sizeof space) == 0) {
        const int16_t type = ColorTypeFromCMMSpace(space);
        // 255 stands for a profile whose space has no colour type here. A stored -1 would be lost
        // in CopyFrom, because SetColorSpace ignores that value.
        m_colorSpace = type < 0 ? 255 : type;
    }
    // Reached whether or not the query succeeded, so each profile that was loaded is closed again.
    cmm.m_closeProfile(&profile);
}

void CProofingInfo::SetName(const char* name)
{
    // A null name counts as an empty one: the name is cleared, no profile is looked up and the
    // colour space stays.
    SetName(NString(name ? name : ""));
}

void CProofingInfo::SetColorSpace(int16_t space)
{
    // -1 means "leave it as it is"; other values, 255 among them, are taken without a range check.
    if (space != -1)
        m_colorSpace = space;
}

int16_t CProofingInfo::GetColorSpace() const
{
    return m_colorSpace;
}

uint8_t CProofingInfo::GetPreserveColors() const
{
    return m_preserveColors;
}

void CProofingInfo::SetPreserveColors(uint8_t value)
{
    m_preserveColors = value;
}

int32_t CProofingInfo::GetRenderingIntent() const
{
    return m_intent;
}

void CProofingInfo::SetRenderingIntent(int32_t intent)
{
    m_intent = intent;
}

int8_t CProofingInfo::GetBlackPointCompensation() const
{
    return m_blackPoint;
}

void CProofingInfo::SetBlackPointCompensation(int8_t value)
{
    m_blackPoint = value;
}

int8_t CProofingInfo::GetWhitePaper() const
{
    return m_whitePaper;
}

void CProofingInfo::SetWhitePaper(int8_t value)
{
    m_whitePaper = value;
}

int8_t CProofingInfo::GetBlackInk() const
{
    return m_blackInk;
}

void CProofingInfo::SetBlackInk(int8_t value)
{
    m_blackInk = value;
}

uint8_t CProofingInfo::GetShowGamut() const
{
    return m_showGamut;
}

void CProofingInfo::SetShowGamut(uint8_t value)
{
    m_showGamut = value;
}

void CProofingInfo::GetGamutColor(uint8_t color[3]) const
{
    // The caller's array has three entries, so the fourth stored byte must not be copied out.
    std::memcpy(color, m_gamutColor, 3);
}

void CProofingInfo::SetGamutColor(const uint8_t color[3])
{
    std::memcpy(m_gamutColor, color, 3);
    // Clears the byte the caller cannot supply, so nothing of an earlier four-byte colour stays
    // behind.
    m_gamutColor[3] = 0;
}

int16_t CProofingInfo::GetGamutColorSpace() const
{
    return m_gamutColorSpace;
}

void CProofingInfo::SetGamutColorSpace(int16_t space)
{
    m_gamutColorSpace = space;
}

void CProofingInfo::SetActive(uint8_t value)
{
    m_active = value;
}

uint8_t CProofingInfo::GetActive() const
{
    return m_active;
}

// Writes the members directly rather than through SetName, so making an empty record needs no
// profile lookup.
void CProofingInfo::Init(void* owner)
{
    m_owner = owner;
    m_name.Clear();
    m_version = ProfileRecordFields::kVersion2;
    m_colorSpace = 0;
    m_preserveColors = 0;
    m_intent = -1;
    m_blackPoint = -1;
    m_whitePaper = -1;
    m_blackInk = -1;
    m_showGamut = 0;
    // The member has four bytes, as in the flat block; with colour space 0 only the first three
    // count in Equals.
    const uint8_t red[4] = {255, 0, 0, 0};
    std::memcpy(m_gamutColor, red, 4);
    m_gamutColorSpace = 0;
    m_active = 0;
}

void CProofingInfo::CopyFrom(const CProofingInfo& other)
{
    SetName(other.m_name);
    // Must come after SetName, which may have set the space from the profile. If the other record
    // was given space 4 by hand and its profile yields 0, the copy still ends with 4.
    SetColorSpace(other.m_colorSpace);
    m_intent = other.m_intent;
    m_blackPoint = other.m_blackPoint;
    m_preserveColors = other.m_preserveColors;
    m_whitePaper = other.m_whitePaper;
    m_blackInk = other.m_blackInk;
    SetGamutColor(other.m_gamutColor);
    m_showGamut = other.m_showGamut;
    m_gamutColorSpace = other.m_gamutColorSpace;
    m_active = other.m_active;
}

// Owner, version and the active flag do not count, so two records that differ only in being active
// are equal.
bool CProofingInfo::Equals(const CProofingInfo& other) const
{
    if (m_name.GetStdString() != other.m_name.GetStdString() || m_colorSpace != other.m_colorSpace ||
        m_preserveColors != other.m_preserveColors || m_intent != other.m_intent ||
        m_blackPoint != other.m_blackPoint || m_whitePaper != other.m_whitePaper ||
        m_blackInk != other.m_blackInk || m_showGamut != other.m_showGamut ||
        m_gamutColorSpace != other.m_gamutColorSpace)
        return false;
    // Above 6 there is no component count to compare by, so such records never count as equal,
    // even with the same bytes.
    if (m_gamutColorSpace > 6)
        return false;
    // Compares only the bytes the gamut colour space uses: four for 2, one for 4, otherwise three.
    // In space 4 the colours {10, 1, 2, 0} and {10, 9, 9, 0} are therefore equal.
    const size_t compared = m_gamutColorSpace == 2 ? 4 : m_gamutColorSpace == 4 ? 1 : 3;
    return std::memcmp(m_gamutColor, other.m_gamutColor, compared) == 0;
}

void CProofingInfo::Reserved() {}
