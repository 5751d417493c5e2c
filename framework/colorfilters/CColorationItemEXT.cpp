/*
 * Holds one coloration item's extension data in fixed-size text fields, paths and numbers, and
 * converts it to and from a stream block of fixed length. Init puts the fields into a defined
 * state; assignment goes through Clear and CopyFrom, so the old texture is given up before the new
 * one is taken over. Texture paths tie the object to the shared-image registry: m_registered and
 * m_registeredPath remember what was registered, independently of the current path and base
 * folder, so that the matching release can be made later. Flatten and Unflatten have to walk the
 * same fields in the same order and widths.
 */
#include "framework/colorfilters/CColorationItemEXT.h"

#include "framework/cms/FourCharCode.h"
#include "framework/colorfilters/ColorationFolder.h"
#include "framework/filters/BoundedText.h"
#include "framework/filters/SharedImageRegistry.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CSerializer.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A converted length as a whole number of pixels, truncated and held to 32 bits.
int32_t TruncatedPixels(double value)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // The limits are tested before the cast because converting a double outside the int32_t range
    // is undefined. In range the cast drops the fraction toward zero: 12.9 gives 12 and -12.9
    // gives -12.
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

CColorationItemEXT::CColorationItemEXT(CMemoryController* allocator, int16_t channel,
                                       const unsigned char* name, CColorationEXT* owner,
                                       const NPath& baseFolder, const NPath& secondBaseFolder)
{
    Init(allocator, channel, name, owner, baseFolder, secondBaseFolder);
}

// Init gives every plain field a value first, then the assignment overwrites them from the source.
// The owner comes from the parameter and stays, because CopyFrom does not touch m_owner.
CColorationItemEXT::CColorationItemEXT(const CColorationItemEXT& source, CColorationEXT* owner)
{
    Init(source.m_allocator, source.m_channel, source.m_name, owner, source.m_baseFolder,
         source.m_secondBaseFolder);
    operator=(source);
}

// Gives back a registration still held. The call is qualified because a destructor can only run
// this class's own version anyway.
CColorationItemEXT::~CColorationItemEXT()
{
    CColorationItemEXT::Clear();
}

uint32_t CColorationItemEXT::GetType() const
{
    return FourCharCode("Clxi");
}

CColorationEXT* CColorationItemEXT::GetOwner() const
{
    return m_owner;
}

std::string CColorationItemEXT::GetBaseFolder() const
{
    return m_baseFolder.GetBytesWithBOM();
}

CColorationItemEXT& CColorationItemEXT::operator=(const CColorationItemEXT& other)
{
    // Without this test, self-assignment would lose the texture: Clear empties m_texturePath
    // before CopyFrom reads it.
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

bool CColorationItemEXT::IsEqual(const CColorationItemEXT& other) const
{
    return this == &other || IsEqualTo(other);
}

int32_t CColorationItemEXT::GetFlattenedSize() const
{
    return kFlatSize;
}

// The buffer must have room for kFlatSize bytes; it is not checked. The fields take the first 722
// bytes, and the clearing below leaves the other 1439 zero. Owner and base folders are not
// written, and the version written is kVersion, whatever m_version holds.
int16_t CColorationItemEXT::Flatten(uint8_t* buffer) const
{
    std::memset(buffer, 0, kFlatSize);
    unsigned char* cursor = buffer;
    CSerializer out(&cursor);
    out.WriteInt32(kVersion).WriteInt16(m_channel).WriteBytes(m_name, sizeof m_name);
    out.WriteBytes(m_profileName, 64).WriteInt32(m_ownProfile);
    // The texture path as a length-prefixed UTF-8 text: empty when it does not fit.
    const std::string path = m_texturePath.GetUtf8();
    // One length byte leaves 255 for the text. A 12-byte path is stored as the byte 12, the 12
    // bytes and 243 zeros; a path of 256 bytes leaves the length 0, which reads back as no
    // texture.
    uint8_t pathField[256] = {};
    if (path.size() <= 255) {
        pathField[0] = static_cast<uint8_t>(path.size());
        std::memcpy(pathField + 1, path.data(), path.size());
    }
    out.WriteBytes(pathField, sizeof pathField).WriteInt32(m_textureMode);
    out.WriteDouble(m_textureWidth).WriteDouble(m_textureHeight);
    // Units are 32-bit in memory but 16-bit in the block, so only values that fit in 16 bits
    // survive a round trip.
    out.WriteInt16(static_cast<int16_t>(m_widthUnit)).WriteInt16(static_cast<int16_t>(m_heightUnit));
    out.WriteDouble(m_textureScale).WriteInt32(m_transparency).WriteUInt8(m_rip.ripFlag);
    // The ink count is little-endian on every host; identifiers and levels are bytes.
    const uint16_t count = m_rip.inkLevels.count;
    // Written as two single bytes so that the serializer's byte order does not apply: a count of
    // 258 (0x0102) becomes 02 01.
    out.WriteUInt8(static_cast<uint8_t>(count & 0xFF)).WriteUInt8(static_cast<uint8_t>(count >> 8));
    out.WriteBytes(m_rip.inkLevels.ids, 32).WriteBytes(m_rip.inkLevels.levels, 32);
    out.WriteBytes(m_text, sizeof m_text);
    return 0;
}

int16_t CColorationItemEXT::Unflatten(const uint8_t* buffer, size_t available)
{
    // Four bytes are enough to read the version, which decides whether the rest is looked at.
    if (buffer == nullptr || available < 4)
        return -1;
    tvrk::base::ByteReader in(buffer, available, 0, "coloration item extension", "block");
    const int32_t version = in.S32();
    // Another version still returns 0, so a caller has to look at GetVersion to learn that the
    // other fields were not loaded.
    if (version != kVersion) {
        m_version = version;
        return 0;
    }
    // Checked before the first field is assigned, so a short block leaves the object as it was.
    if (available < static_cast<size_t>(kFlatSize))
        return -1;
    m_version = version;
    m_channel = in.S16();
    StorePrefixedText(m_name, sizeof m_name, kNameLength, ReadPrefixedText(in.Take(33), 33));
    StoreFieldText(m_profileName, sizeof m_profileName, kProfileNameLength,
                   ReadFieldText(reinterpret_cast<const char*>(in.Take(64)), 64));
    m_ownProfile = in.S32();
    // The old path has to be released here, while m_registeredPath still names it, before the
    // loaded path replaces it.
    ReleaseTexture();
    std::string_view path = ReadPrefixedText(in.Take(256), 256);
    // One leading '$' is dropped, so "$a.tif" loads as "a.tif". Flatten does not add it back.
    if (!path.empty() && path.front() == '$')
        path.remove_prefix(1);
    m_texturePath = NPath(std::string(path), NString::kEncodingUTF8);
    m_textureMode = in.S32();
    m_textureWidth = in.F64();
    m_textureHeight = in.F64();
    m_widthUnit = in.S16();
    m_heightUnit = in.S16();
    m_textureScale = in.F64();
    // Keeps a zero scale from the block out of the field; GetTextureScale applies the same rule to
    // a zero set later.
    if (m_textureScale == 0.0)
        m_textureScale = 1.0;
    m_transparency = in.S32();
    m_rip.ripFlag = in.U8();
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order; two reads in one expression could swap the bytes. 02 01 gives 2 | (1 << 8) = 258.
    const uint8_t low = in.U8();
    m_rip.inkLevels.count = static_cast<uint16_t>(low | (in.U8() << 8));
    std::memcpy(m_rip.inkLevels.ids, in.Take(32), 32);
    std::memcpy(m_rip.inkLevels.levels, in.Take(32), 32);
    StoreFieldText(m_text, sizeof m_text, kTextLength,
                   ReadFieldText(reinterpret_cast<const char*>(in.Take(256)), 256));
    // A relative path without a base folder is taken from the second base folder.
    if (HasTexture() && m_texturePath.IsRelative() && !HasTextureBase()) {
        // With neither folder there is nothing to resolve the path against, so it is dropped.
        // Otherwise the joined path replaces it, and a later Flatten writes that resolved form.
        if (m_secondBaseFolder.IsEmpty()) {
            m_texturePath = NPath();
        } else {
            NPath joined(m_secondBaseFolder);
            joined.Append(m_texturePath);
            m_texturePath = joined.GetAbsolute();
        }
    }
    return 0;
}

void CColorationItemEXT::GetProfileName(char* buffer, size_t capacity) const
{
    // A zero capacity must stop here, since capacity - 1 would wrap around to a huge size.
    if (buffer == nullptr || capacity == 0)
        return;
    StoreFieldText(buffer, capacity, capacity - 1, ReadFieldText(m_profileName, sizeof m_profileName));
}

// The flag becomes 1 in every case, also for null or a name that is too long, where the cleared
// array stays empty. The array has 65 bytes, so a name of exactly 64 keeps its terminating zero.
void CColorationItemEXT::SetProfileName(const char* name)
{
    const std::string_view text = name == nullptr ? std::string_view{} : std::string_view{name};
    std::memset(m_profileName, 0, sizeof m_profileName);
    if (text.size() <= static_cast<size_t>(kProfileNameLength))
        std::memcpy(m_profileName, text.data(), text.size());
    m_ownProfile = 1;
}

int32_t CColorationItemEXT::GetOwnProfileFlag() const
{
    return m_ownProfile;
}

void CColorationItemEXT::SetOwnProfileFlag(int32_t flag)
{
    m_ownProfile = flag;
}

void CColorationItemEXT::GetName(unsigned char name[33]) const
{
    std::memcpy(name, m_name, sizeof m_name);
}

void CColorationItemEXT::SetName(const unsigned char* name)
{
    StorePrefixedText(m_name, sizeof m_name, kNameLength, PrefixedView(name));
}

int16_t CColorationItemEXT::GetChannelNumber() const
{
    return m_channel;
}

void CColorationItemEXT::SetChannelNumber(int16_t channel)
{
    m_channel = channel;
}

bool CColorationItemEXT::HasTexture() const
{
    return !m_texturePath.IsEmpty();
}

bool CColorationItemEXT::HasTextureBase() const
{
    return !m_baseFolder.IsEmpty();
}

bool CColorationItemEXT::IsTextureRelative() const
{
    return HasTexture() && m_texturePath.IsRelative();
}

void CColorationItemEXT::GetTexturePath(NString& text, bool relative) const
{
    if (!relative) {
        text = GetAbsoluteTexturePath();
        return;
    }
    if (!HasTexture() || m_texturePath.IsRelative()) {
        text = m_texturePath;
        return;
    }
    if (HasTextureBase())
        text = m_texturePath.MakeRelativeTo(m_baseFolder);
}

// A relative path without a base folder comes back still relative, so callers cannot count on an
// absolute result.
NPath CColorationItemEXT::GetAbsoluteTexturePath() const
{
    if (IsTextureRelative() && HasTextureBase()) {
        NPath path(m_baseFolder);
        path.Append(m_texturePath);
        return path.GetAbsolute();
    }
    return m_texturePath;
}

NPath CColorationItemEXT::CopyTexturePath() const
{
    return m_texturePath;
}

// The former registration is saved before the members are reset. Setting the same path again
// therefore makes one release followed by one registration. Without a registry the path is still
// stored, but marked as not registered.
void CColorationItemEXT::SetTexturePath(NPath path, bool makeRelative)
{
    if (makeRelative && HasTextureBase() && !path.IsEmpty() && path.IsAbsolute())
        path = path.MakeRelativeTo(m_baseFolder);
    const bool hadRegistration = m_registered;
    const NPath former = m_registeredPath;
    m_texturePath = path;
    m_registered = false;
    m_registeredPath = NPath();
    SharedImageRegistry* registry = GetSharedImageRegistry();
    if (registry == nullptr)
        return;
    if (hadRegistration)
        registry->ReleaseImage(former);
    if (HasTexture()) {
        m_registeredPath = GetAbsoluteTexturePath();
        m_registered = true;
        registry->RegisterImage(m_registeredPath);
    }
}

// m_registered and m_registeredPath go on describing the earlier path, which a later
// SetTexturePath or ReleaseTexture then releases.
void CColorationItemEXT::StoreTexturePath(const NPath& path)
{
    m_texturePath = path;
}

void CColorationItemEXT::ReleaseTexture()
{
    // Releases the remembered path, not one computed now, because the base folder or m_texturePath
    // may have changed since registration. Clearing the flag makes a second call harmless to the
    // registry.
    if (m_registered) {
        if (SharedImageRegistry* registry = GetSharedImageRegistry())
            registry->ReleaseImage(m_registeredPath);
        m_registered = false;
        m_registeredPath = NPath();
    }
    m_texturePath = NPath();
}

int32_t CColorationItemEXT::GetTextureMode() const
{
    return m_textureMode;
}

void CColorationItemEXT::SetTextureMode(int32_t mode)
{
    m_textureMode = mode;
}

double CColorationItemEXT::GetTextureWidth(int32_t* unit) const
{
    if (unit != nullptr)
        *unit = m_widthUnit;
    return m_textureWidth;
}

double CColorationItemEXT::GetTextureHeight(int32_t* unit) const
{
    if (unit != nullptr)
        *unit = m_heightUnit;
    return m_textureHeight;
}

void CColorationItemEXT::SetTextureWidth(double width, int32_t unit)
{
    m_textureWidth = width;
    m_widthUnit = unit;
}

void CColorationItemEXT::SetTextureHeight(double height, int32_t unit)
{
    m_textureHeight = height;
    m_heightUnit = unit;
}

// The stored unit tells the conversion what the width is measured in; a NaN result reads as 0
// pixels.
int32_t CColorationItemEXT::GetTextureWidthPixels(double resolution, double reference) const
{
    return TruncatedPixels(
        ConvertUnitValue(m_textureWidth, resolution, reference, m_widthUnit, kLengthPixels));
}

int32_t CColorationItemEXT::GetTextureHeightPixels(double resolution, double reference) const
{
    return TruncatedPixels(
        ConvertUnitValue(m_textureHeight, resolution, reference, m_heightUnit, kLengthPixels));
}

double CColorationItemEXT::GetTextureScale() const
{
    return m_textureScale == 0.0 ? 1.0 : m_textureScale;
}

void CColorationItemEXT::SetTextureScale(double scale)
{
    m_textureScale = scale;
}

int32_t CColorationItemEXT::GetTextureOpacity() const
{
    return 255 - m_transparency;
}

// Nothing is clamped: 200 is stored as transparency 55 and reads back as 200, while 300 is stored
// as -45.
void CColorationItemEXT::SetTextureOpacity(int32_t opacity)
{
    m_transparency = 255 - opacity;
}

// The pointer leads into this object, so writes through it change the item directly and it must
// not outlive the item.
TRipInkData* CColorationItemEXT::GetRipInkData()
{
    return &m_rip;
}

uint8_t CColorationItemEXT::GetRipFlag() const
{
    return m_rip.ripFlag;
}

void CColorationItemEXT::SetRipFlag(uint8_t flag)
{
    m_rip.ripFlag = flag;
}

TInkLevelBlock* CColorationItemEXT::GetInkLevels()
{
    return &m_rip.inkLevels;
}

const TInkLevelBlock* CColorationItemEXT::GetInkLevels() const
{
    return &m_rip.inkLevels;
}

void CColorationItemEXT::CopyInkLevels(TInkLevelBlock& levels) const
{
    levels = m_rip.inkLevels;
}

// Leaves the RIP flag alone; while that is 0, IsEqualTo ignores the levels.
void CColorationItemEXT::SetInkLevels(const TInkLevelBlock& levels)
{
    m_rip.inkLevels = levels;
}

bool CColorationItemEXT::GetText(char* buffer, size_t capacity) const
{
    const std::string_view text = ReadFieldText(m_text, sizeof m_text);
    // Equality fails too, because the terminator needs a byte: a 10-byte text needs a capacity of
    // 11. On failure the buffer is not written.
    if (buffer == nullptr || text.size() >= capacity)
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

void CColorationItemEXT::SetText(const char* text)
{
    StoreFieldText(m_text, sizeof m_text, kTextLength,
                   text == nullptr ? std::string_view{} : std::string_view{text});
}

// Empties the path without releasing a registration, so an object already in use needs Clear
// first.
void CColorationItemEXT::Init(CMemoryController* allocator, int16_t channel, const unsigned char* name,
                              CColorationEXT* owner, const NPath& baseFolder, const NPath& secondBaseFolder)
{
    m_owner = owner;
    m_allocator = allocator;
    m_baseFolder = ColorationFolder(baseFolder);
    m_secondBaseFolder = ColorationFolder(secondBaseFolder);
    SetName(name);
    m_channel = channel;
    std::memset(m_profileName, 0, sizeof m_profileName);
    m_ownProfile = 0;
    m_texturePath = NPath();
    m_textureMode = 0;
    m_textureWidth = 0.0;
    m_textureHeight = 0.0;
    m_widthUnit = 3;
    m_heightUnit = 3;
    m_textureScale = 1.0;
    m_transparency = 0;
    m_rip = TRipInkData{};
    // Has to follow the assignment above, which overwrites the whole structure, identifiers
    // included.
    std::memset(m_rip.inkLevels.ids, TInkLevelBlock::kNoInk, sizeof m_rip.inkLevels.ids);
    std::memset(m_text, 0, sizeof m_text);
    m_version = kVersion;
}

void CColorationItemEXT::Clear()
{
    ReleaseTexture();
}

// Copies all but the owner. The source must be a different object, since ReleaseTexture empties
// the path before it is copied.
void CColorationItemEXT::CopyFrom(const CColorationItemEXT& source)
{
    m_allocator = source.m_allocator;
    m_baseFolder = source.m_baseFolder;
    m_secondBaseFolder = source.m_secondBaseFolder;
    std::memcpy(m_name, source.m_name, sizeof m_name);
    m_channel = source.m_channel;
    const std::string_view profile = ReadFieldText(source.m_profileName, sizeof source.m_profileName);
    std::memset(m_profileName, 0, sizeof m_profileName);
    if (profile.size() <= static_cast<size_t>(kProfileNameLength))
        std::memcpy(m_profileName, profile.data(), profile.size());
    m_ownProfile = source.m_ownProfile;
    // m_baseFolder already belongs to the source here; the release still matches because it uses
    // m_registeredPath.
    ReleaseTexture();
    m_texturePath = source.m_texturePath;
    // The copy holds the path as long as the source does, and its Clear releases it: so
    // it registers the path too, keeping the registry's count balanced.
    SharedImageRegistry* registry = GetSharedImageRegistry();
    // The absolute path is built from the folder and path just copied, so both must be in place by
    // now. The source's own registration state is not consulted.
    if (registry != nullptr && HasTexture()) {
        m_registeredPath = GetAbsoluteTexturePath();
        m_registered = true;
        registry->RegisterImage(m_registeredPath);
    }
    m_textureMode = source.m_textureMode;
    m_textureWidth = source.m_textureWidth;
    m_textureHeight = source.m_textureHeight;
    m_widthUnit = source.m_widthUnit;
    m_heightUnit = source.m_heightUnit;
    m_textureScale = source.m_textureScale;
    m_transparency = source.m_transparency;
    m_rip = source.m_rip;
    std::memcpy(m_text, source.m_text, sizeof m_text);
    m_version = source.m_version;
}

// Owner, allocator, version, second base folder and registration state do not count. Sizes and
// scale are compared exactly, so a NaN in one of them makes the items unequal.
bool CColorationItemEXT::IsEqualTo(const CColorationItemEXT& other) const
{
    // Compares the length byte and the used bytes only: for a 4-byte name, 5 bytes. Differing
    // lengths already differ in the first byte, and leftovers behind the name have no effect.
    if (!(m_baseFolder == other.m_baseFolder) || std::memcmp(m_name, other.m_name, m_name[0] + 1u) != 0 ||
        m_channel != other.m_channel ||
        ReadFieldText(m_profileName, sizeof m_profileName) !=
            ReadFieldText(other.m_profileName, sizeof other.m_profileName) ||
        m_ownProfile != other.m_ownProfile || !(m_texturePath == other.m_texturePath) ||
        m_textureMode != other.m_textureMode || m_textureWidth != other.m_textureWidth ||
        m_textureHeight != other.m_textureHeight || m_widthUnit != other.m_widthUnit ||
        m_heightUnit != other.m_heightUnit || m_textureScale != other.m_textureScale ||
        m_transparency != other.m_transparency || m_rip.ripFlag != other.m_rip.ripFlag)
        return false;
    // Both flags are equal by now, so testing one is enough. Only the entries within UsedCount are
    // compared.
    if (m_rip.ripFlag != 0) {
        const TInkLevelBlock& a = m_rip.inkLevels;
        const TInkLevelBlock& b = other.m_rip.inkLevels;
        if (a.count != b.count)
            return false;
        for (int i = 0; i < a.UsedCount(); ++i)
            if (a.ids[i] != b.ids[i] || a.levels[i] != b.levels[i])
                return false;
    }
    return ReadFieldText(m_text, sizeof m_text) == ReadFieldText(other.m_text, sizeof other.m_text);
}
