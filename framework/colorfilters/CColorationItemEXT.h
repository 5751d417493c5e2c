#pragma once
// The extension record every coloration item embeds: the channel's name and number, the
// item's own profile name, a texture attachment (path, mode, size with units, scale,
// transparency), the RIP flag with the item's ink levels, and a free text. The coloration
// extension (CColorationEXT) keeps the extensions of its items in a list.
//
// A texture path is relative to the base folder or absolute. While one is set its
// absolute path is registered with the shared-image registry (SharedImageRegistry.h);
// each extension that holds a path holds one registration, also a copy.

#include "framework/colorfilters/TInkLevelBlock.h"
#include "libs/utilities/NPath.h"

#include <cstdint>
#include <string>

class CColorationEXT;
class CMemoryController;

class CColorationItemEXT
{
public:
    static constexpr int32_t kNameLength = 32;
    static constexpr int32_t kProfileNameLength = 64;
    static constexpr int32_t kTextLength = 255;
    static constexpr int16_t kNoChannel = -2;
    static constexpr int32_t kVersion = 0x10000;

    // name: length-prefixed (null: empty); folders may be empty.
    CColorationItemEXT(CMemoryController* allocator, int16_t channel, const unsigned char* name,
                       CColorationEXT* owner, const NPath& baseFolder, const NPath& secondBaseFolder);
    CColorationItemEXT(const CColorationItemEXT& source, CColorationEXT* owner);
    CColorationItemEXT(const CColorationItemEXT&) = delete;
    virtual ~CColorationItemEXT();

    virtual uint32_t GetType() const;
    virtual CColorationEXT* GetOwner() const;
    // The base folder as bytes with their encoding mark.
    virtual std::string GetBaseFolder() const;
    virtual CColorationItemEXT& operator=(const CColorationItemEXT& other);
    virtual bool IsEqual(const CColorationItemEXT& other) const;

    // The stream block: always 2161 bytes, version 0x10000, big-endian but for the ink
    // count, which is little-endian. Unflatten reads from available bytes: -1 (nothing
    // changed) when the block is not all there; a block of another version changes only
    // the version field (4 bytes must be there for it).
    static constexpr int32_t kFlatSize = 2161;
    virtual int32_t GetFlattenedSize() const;
    virtual int16_t Flatten(uint8_t* buffer) const;
    virtual int16_t Unflatten(const uint8_t* buffer, size_t available);

    // Copies the own profile name into buffer (cut to capacity - 1 bytes).
    virtual void GetProfileName(char* buffer, size_t capacity) const;
    // Names longer than 64 bytes leave the profile name empty; sets the own-profile flag.
    virtual void SetProfileName(const char* name);
    virtual int32_t GetOwnProfileFlag() const;
    virtual void SetOwnProfileFlag(int32_t flag);
    // 33 bytes: length byte and at most 32 bytes.
    virtual void GetName(unsigned char name[33]) const;
    // Cut to 32 bytes at a character boundary.
    virtual void SetName(const unsigned char* name);
    virtual int16_t GetChannelNumber() const;
    virtual void SetChannelNumber(int16_t channel);

    virtual bool HasTexture() const;
    virtual bool HasTextureBase() const;
    virtual bool IsTextureRelative() const;
    // Without relative, the absolute path (as GetAbsoluteTexturePath). With relative, an
    // absolute path with a base folder becomes relative to it, a relative path is given
    // as stored, and an absolute path without a base folder leaves text as it was given.
    virtual void GetTexturePath(NString& text, bool relative) const;
    // A relative path with a base folder resolved against it; otherwise as stored.
    virtual NPath GetAbsoluteTexturePath() const;
    virtual NPath CopyTexturePath() const;
    // Stores the path (relative to the base folder when asked and one is set), releases
    // the former absolute path from the registry and registers the new one.
    virtual void SetTexturePath(NPath path, bool makeRelative);
    // Stores the path as given; the registry is not told.
    virtual void StoreTexturePath(const NPath& path);
    // Releases the absolute path from the registry and empties the path.
    virtual void ReleaseTexture();
    virtual int32_t GetTextureMode() const;
    virtual void SetTextureMode(int32_t mode);
    virtual double GetTextureWidth(int32_t* unit) const;
    virtual double GetTextureHeight(int32_t* unit) const;
    virtual void SetTextureWidth(double width, int32_t unit);
    virtual void SetTextureHeight(double height, int32_t unit);
    // Converted to whole pixels (truncated) at a resolution and reference length.
    virtual int32_t GetTextureWidthPixels(double resolution, double reference) const;
    virtual int32_t GetTextureHeightPixels(double resolution, double reference) const;
    // A stored 0 reads as 1.0.
    virtual double GetTextureScale() const;
    virtual void SetTextureScale(double scale);
    // 255 minus the stored transparency.
    virtual int32_t GetTextureOpacity() const;
    virtual void SetTextureOpacity(int32_t opacity);

    virtual TRipInkData* GetRipInkData();
    virtual uint8_t GetRipFlag() const;
    virtual void SetRipFlag(uint8_t flag);
    virtual TInkLevelBlock* GetInkLevels();
    virtual const TInkLevelBlock* GetInkLevels() const;
    virtual void CopyInkLevels(TInkLevelBlock& levels) const;
    virtual void SetInkLevels(const TInkLevelBlock& levels);
    // Copies the text only when it is shorter than capacity; false otherwise.
    virtual bool GetText(char* buffer, size_t capacity) const;
    // At most 255 bytes, cut at a character boundary; null gives an empty text.
    virtual void SetText(const char* text);

    virtual void Init(CMemoryController* allocator, int16_t channel, const unsigned char* name,
                      CColorationEXT* owner, const NPath& baseFolder, const NPath& secondBaseFolder);
    virtual void Clear();
    virtual void CopyFrom(const CColorationItemEXT& source);
    virtual bool IsEqualTo(const CColorationItemEXT& other) const;

    CMemoryController* GetAllocator() const { return m_allocator; }
    const NPath& GetBaseFolderPath() const { return m_baseFolder; }
    const NPath& GetSecondBaseFolderPath() const { return m_secondBaseFolder; }
    void SetOwner(CColorationEXT* owner) { m_owner = owner; }
    int32_t GetVersion() const { return m_version; }
    int32_t GetTextureTransparency() const { return m_transparency; }

private:
    CColorationEXT* m_owner = nullptr;
    CMemoryController* m_allocator = nullptr;
    uint8_t m_name[33] = {};
    int16_t m_channel = kNoChannel;
    int32_t m_version = kVersion;
    char m_profileName[65] = {};
    int32_t m_ownProfile = 0;
    NPath m_texturePath;
    int32_t m_textureMode = 0;
    double m_textureWidth = 0.0;
    double m_textureHeight = 0.0;
    int32_t m_widthUnit = 3;
    int32_t m_heightUnit = 3;
    double m_textureScale = 1.0;
    int32_t m_transparency = 0;
    NPath m_baseFolder;
    NPath m_secondBaseFolder;
    TRipInkData m_rip{};
    // The path this extension registered, released exactly once.
    NPath m_registeredPath;
    bool m_registered = false;
    char m_text[256] = {};
};
