/*
 * Holds a profile's name with its conversion options and moves them between members, a flat block
 * and data-container entries. In the flat form ProfileRecordFields handles the version and name,
 * and CSerializer continues from the same cursor, so Flatten and Unflatten must list the fields in
 * the same order. In the container each value has its own code, and an absent entry leaves the
 * member as it is. The owner pointer belongs to the single record: it is set through Init and is
 * neither stored nor copied.
 */
#include "framework/cms/CProfileInfo.h"

#include "framework/cms/FourCharCode.h"
#include "framework/cms/ProfileRecordFields.h"
#include "libs/utilities/CSerializer.h"

namespace {
// Pads the block to kFlatSize: 4 bytes of version, 256 of name, 8 of fields and 804 zeros make
// 1072. A new field has to take its bytes from here for the size to hold.
constexpr int kReservedBytes = 804;
const unsigned char kZeros[kReservedBytes] = {};
} // namespace

CProfileInfo::CProfileInfo(void* owner)
{
    Init(owner);
}

CProfileInfo::CProfileInfo(const CProfileInfo& other, void* owner)
{
    // Needed before the copy, because CopyFrom sets neither the owner nor the version.
    Init(owner);
    CopyFrom(other);
}

CProfileInfo::~CProfileInfo() = default;

uint32_t CProfileInfo::GetRecordType() const
{
    return FourCharCode("Prfl");
}

void* CProfileInfo::GetOwner() const
{
    return m_owner;
}

void CProfileInfo::Assign(const CProfileInfo& other)
{
    if (&other != this)
        CopyFrom(other);
}

bool CProfileInfo::IsEqual(const CProfileInfo& other) const
{
    return Equals(other);
}

uint32_t CProfileInfo::GetFlatSize() const
{
    return kFlatSize;
}

void CProfileInfo::Flatten(void* buffer) const
{
    auto* cursor = static_cast<unsigned char*>(buffer);
    // The serializer holds the cursor's address, so the head and the fields after it advance one
    // shared position.
    CSerializer out(&cursor);
    ProfileRecordFields::WriteHead(out, m_name);
    out.WriteInt32(m_intent).WriteInt16(m_colorSpace).WriteInt8(static_cast<char>(m_blackPoint));
    out.WriteUInt8(m_preserveColors).WriteBytes(kZeros, kReservedBytes);
}

void CProfileInfo::Unflatten(const void* buffer)
{
    auto* cursor = static_cast<unsigned char*>(const_cast<void*>(buffer));
    NString name;
    // Moves the cursor past a name whose length depends on the version, so the fields start at
    // byte 260 for 0x20000 and at byte 68 for 0x10000. The serializer below must therefore be made
    // after this call.
    const bool known = ProfileRecordFields::ReadHead(&cursor, m_version, name);
    if (!known)
        return;
    CSerializer in(&cursor);
    int intent = 0;
    short space = 0;
    char blackPoint = 0;
    unsigned char preserve = 0;
    in.ReadInt32(intent).ReadInt16(space).ReadInt8(blackPoint).ReadUInt8(preserve);
    SetName(name);
    m_intent = intent;
    m_colorSpace = space;
    // Plain char is unsigned on some platforms; the cast makes a stored byte 255 come back as -1
    // on all of them.
    m_blackPoint = static_cast<int8_t>(blackPoint);
    m_preserveColors = preserve;
}

void CProfileInfo::SaveToContainer(CDataContainer& c) const
{
    ProfileRecordFields::PutName(c, FourCharCode("pNme"), "ProfileName", m_name);
    ProfileRecordFields::PutNumber(c, FourCharCode("pRdI"), "RenderingIntent", m_intent);
    ProfileRecordFields::PutNumber(c, FourCharCode("pCSp"), "ColorSpace", m_colorSpace);
    ProfileRecordFields::PutNumber(c, FourCharCode("pBPt"), "BlackPointCompensation", m_blackPoint);
    ProfileRecordFields::PutNumber(c, FourCharCode("pPre"), "PreserveColors", m_preserveColors);
}

void CProfileInfo::LoadFromContainer(CDataContainer& c)
{
    NString name;
    if (ProfileRecordFields::GetName(c, FourCharCode("pNme"), name))
        SetName(name);
    // One variable serves all the entries, which works because it is used only after GetNumber has
    // answered true.
    int32_t n = 0;
    if (ProfileRecordFields::GetNumber(c, FourCharCode("pRdI"), n))
        m_intent = n;
    if (ProfileRecordFields::GetNumber(c, FourCharCode("pCSp"), n))
        m_colorSpace = static_cast<int16_t>(n);
    if (ProfileRecordFields::GetNumber(c, FourCharCode("pBPt"), n))
        m_blackPoint = static_cast<int8_t>(n);
    // This option is a plain switch, so any nonzero number becomes 1. The black-point value above
    // keeps its number because -1 has a meaning there.
    if (ProfileRecordFields::GetNumber(c, FourCharCode("pPre"), n))
        m_preserveColors = n != 0 ? 1 : 0;
}

void CProfileInfo::GetName(NString& name) const
{
    name = m_name;
}

void CProfileInfo::GetName(char* buffer, size_t capacity) const
{
    ProfileRecordFields::CopyName(m_name, buffer, capacity);
}

void CProfileInfo::SetName(const NString& name)
{
    m_name = name;
}

void CProfileInfo::SetName(const char* name)
{
    // A null name counts as an empty one.
    SetName(NString(name ? name : ""));
}

int16_t CProfileInfo::GetColorSpace() const
{
    return m_colorSpace;
}

void CProfileInfo::SetColorSpace(int16_t space)
{
    m_colorSpace = space;
}

int32_t CProfileInfo::GetRenderingIntent() const
{
    return m_intent;
}

void CProfileInfo::SetRenderingIntent(int32_t intent)
{
    m_intent = intent;
}

int8_t CProfileInfo::GetBlackPointCompensation() const
{
    return m_blackPoint;
}

void CProfileInfo::SetBlackPointCompensation(int8_t value)
{
    m_blackPoint = value;
}

uint8_t CProfileInfo::GetPreserveColors() const
{
    return m_preserveColors;
}

void CProfileInfo::SetPreserveColors(uint8_t value)
{
    m_preserveColors = value;
}

// Sets every member, so it also returns a used record to its defaults. The constructors depend on
// it.
void CProfileInfo::Init(void* owner)
{
    m_owner = owner;
    m_name.Clear();
    m_version = ProfileRecordFields::kVersion2;
    m_intent = -1;
    m_colorSpace = 0;
    m_blackPoint = -1;
    m_preserveColors = 0;
}

// Owner and version stay those of the receiving record.
void CProfileInfo::CopyFrom(const CProfileInfo& other)
{
    m_name = other.m_name;
    m_intent = other.m_intent;
    m_colorSpace = other.m_colorSpace;
    m_blackPoint = other.m_blackPoint;
    m_preserveColors = other.m_preserveColors != 0 ? 1 : 0;
}

// Owner and version do not count, so a record read from a 0x10000 block can equal one made in
// memory.
bool CProfileInfo::Equals(const CProfileInfo& other) const
{
    return m_name.GetStdString() == other.m_name.GetStdString() && m_intent == other.m_intent &&
           m_colorSpace == other.m_colorSpace && m_blackPoint == other.m_blackPoint &&
           m_preserveColors == other.m_preserveColors;
}

void CProfileInfo::Reserved() {}
