#pragma once
// One ink channel of a plug-in coloration: which document channel it colours, the
// gradient that paints the channel from full ink to bare paper with its colour space and
// profile, an opacity, a blend method and its attachments (source file record, keyed info
// block, and through its extension a texture and RIP ink levels). It keeps ready copies
// of its gradient converted to RGB, Lab, CMYK and sRGB, rebuilt only when stale or when
// asked for another profile, keep flag or (RGB) path through Lab.
//
// Items are made, owned and deleted by their coloration (CColoration); the owner may be
// null. Status codes: 0, -50 a refused argument, -108 no memory, or the allocator's last
// error. Items are used on the host's thread only.

#include "framework/colorfilters/AllocatorBlock.h"
#include "framework/colorfilters/CColorationItemEXT.h"
#include "framework/colorfilters/ColorationOpTables.h"
#include "framework/colorfilters/ColorationSourceRecord.h"
#include "framework/colorfilters/TColorationGradient.h"
#include "framework/colorfilters/TRipInkSet.h"
#include "framework/filters/MemoryHandles.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CMemoryController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CArbitraryMap;
class CSerializer;
class CColoration;

class CColorationItem : public CMarker
{
public:
    static constexpr int32_t kSourceRecordSize = 264;
    static constexpr int32_t kVersion = 0x10000;
    static constexpr int16_t kMethodNone = colorationops::kMethodNone;
    static constexpr int16_t kMethodMultiply = colorationops::kMethodMultiply;
    static constexpr int32_t kMarkHidden1 = 256;
    static constexpr int32_t kMarkHidden2 = 512;
    static constexpr const char* kSRGBProfile = "Generic sRGB Profile";

    // The source of the random start colours of new items (each byte is a draw modulo
    // 255); null restores the default generator. For tests.
    using RandomSource = uint32_t (*)();
    static void SetRandomSource(RandomSource source);

    // name: length-prefixed (null: empty).
    CColorationItem(CMemoryController* allocator, int16_t channel, const unsigned char* name,
                    CColoration* owner, const NPath& folder);
    CColorationItem(const CColorationItem& source, CColoration* owner);
    CColorationItem(const CColorationItem&) = delete;
    virtual ~CColorationItem();

    virtual uint32_t GetType() const;
    virtual CColoration* GetOwner() const;
    virtual CColorationItem& operator=(const CColorationItem& other);
    virtual bool IsEqual(const CColorationItem& other) const;

    // The item block (version 0x10000 written; 0x10000 and 0x20000 read): 1558 + H + I
    // bytes, H the source record (0 or 264) and I the kept info block; 0x20000 blocks add
    // the selected byte and 1024 reserved bytes. Unflatten reads from available bytes and
    // checks every length first: -1 (nothing changed) when the block does not hold; a
    // block of another version changes only the version field (length 4).
    virtual int32_t GetFlattenedSizeForVersion(int32_t version) const;
    virtual int32_t GetFlattenedSize() const;
    virtual int16_t Flatten(uint8_t* buffer, int32_t& length) const;
    virtual int16_t Unflatten(const uint8_t* buffer, size_t available, int32_t& length);
    // Legacy item records (no version word; the caller names the version): sizes for
    // versions 30, 40, 50/51, 52/60 and 61; FlattenLegacy writes version 60 (the RGB ramp
    // as last built) and sets the item's version to 60; UnflattenLegacy reads versions
    // 20 to 61 from available bytes (-1 when the record is not all there, -50 for
    // another version) and reports the bytes consumed.
    virtual int32_t GetLegacySize30() const;
    virtual int32_t GetLegacySize40() const;
    virtual int32_t GetLegacySize50() const;
    virtual int32_t GetLegacySize60() const;
    virtual int32_t GetLegacySize61() const;
    virtual int16_t FlattenLegacy(uint8_t* buffer, int32_t& version);
    virtual int16_t UnflattenLegacy(const uint8_t* buffer, size_t available, int32_t version,
                                    int32_t& length);
    // The item block, then the extension's 2161 bytes.
    virtual int32_t GetFlattenedSizeWithExtension() const;
    virtual int16_t FlattenWithExtension(uint8_t* buffer) const;
    virtual int16_t UnflattenWithExtension(const uint8_t* buffer, size_t available);

    // Colour and adjustments.
    virtual int16_t GetColorSpace() const;
    // The own profile name (own-profile flag 1), the coloration's when the flag is 0 and
    // the coloration's profile is in the item's space, else the own one; any other flag
    // leaves buffer untouched.
    virtual void GetProfileName(char* buffer, size_t capacity) const;
    virtual void GetColor(uint8_t color[4]) const;
    virtual void GetColorRGB(uint8_t color[4], const char* profile = nullptr, bool keepNumbers = false);
    virtual void GetColorLab(uint8_t color[4], const char* profile = nullptr, bool keepNumbers = false);
    virtual void GetColorCMYK(uint8_t color[4], const char* profile = nullptr, bool keepNumbers = false);
    virtual void SetColorSpace(int16_t space, const char* profile);
    // A two-key gradient from color to the paper of the space (spaces above 6 keep entry
    // 255 as it was).
    virtual void SetColor(const uint8_t color[4], int16_t space, const char* profile, bool setProfile);
    virtual int32_t GetOwnProfileFlag() const;
    virtual void SetOwnProfileFlag(int32_t flag);
    virtual void SetColorAndClearInfo(const uint8_t color[4], int16_t space, const char* profile,
                                      bool setProfile);
    // Hue in degrees, the others in percent (-100..100). Items with the RIP flag are left
    // alone; the result is the RIP flag.
    virtual uint8_t AdjustHSL(int32_t hue, int32_t saturation, int32_t lightness);
    virtual uint8_t ShiftHue(int32_t hue);
    virtual uint8_t AdjustSaturation(int32_t saturation);
    virtual uint8_t AdjustLightness(int32_t lightness);

    // Gradient and converted ramps (256 entries of 4 bytes each).
    virtual const TColorationGradient* GetGradient() const;
    virtual const uint8_t* GetGradientRGB(const char* profile = nullptr, bool keepNumbers = false,
                                          int32_t intent = -1, uint8_t blackPoint = 255);
    virtual const uint8_t* GetGradientLab(const char* profile = nullptr, bool keepNumbers = false,
                                          int32_t intent = -1, uint8_t blackPoint = 255);
    virtual const uint8_t* GetGradientCMYK(const char* profile = nullptr, bool keepNumbers = false,
                                           int32_t intent = -1, uint8_t blackPoint = 255);
    // Copies entry 255 - opacity; returns that index.
    virtual int32_t GetOpacityColor(uint8_t color[4]) const;
    virtual const uint8_t* GetGradientWithOpacity();
    virtual const uint8_t* GetGradientRGBViaLab(const char* profile = nullptr, bool keepNumbers = false,
                                                int32_t intent = -1, uint8_t blackPoint = 255);
    virtual const uint8_t* GetGradientRGBWithOpacity(const char* profile = nullptr, bool keepNumbers = false,
                                                     int32_t intent = -1, uint8_t blackPoint = 255);
    virtual const uint8_t* GetGradientLabWithOpacity(const char* profile = nullptr, bool keepNumbers = false,
                                                     int32_t intent = -1, uint8_t blackPoint = 255);
    virtual const uint8_t* GetGradientCMYKWithOpacity(const char* profile = nullptr, bool keepNumbers = false,
                                                      int32_t intent = -1, uint8_t blackPoint = 255);
    virtual const TColorationGradient* GetGradientData() const;
    virtual const uint8_t* ComputeGradientWithOpacity();
    virtual void SetGradient(const TColorationGradient& gradient, int16_t space, const char* profile,
                             bool setProfile);
    // Null while the sRGB gradient is stale (rebuild first builds it).
    virtual const TColorationGradient* GetSRGBGradient(bool rebuild);
    virtual void SetSRGBGradient(const TColorationGradient& gradient);
    virtual void SetGradientAndClearInfo(const TColorationGradient& gradient, int16_t space,
                                         const char* profile, bool setProfile);
    virtual void ConvertGradient(int16_t space, const char* profile, bool setProfile, int32_t intent,
                                 uint8_t blackPoint);
    virtual void RefreshCaches(bool forced);
    virtual void UpdateRGBViaLab(bool forced, const char* profile, bool keepNumbers, int32_t intent,
                                 uint8_t blackPoint);
    virtual void UpdateRGBCache(bool forced, const char* profile, bool keepNumbers, int32_t intent,
                                uint8_t blackPoint);
    virtual void UpdateLabCache(bool forced, const char* profile, bool keepNumbers, int32_t intent,
                                uint8_t blackPoint);
    virtual void UpdateCMYKCache(bool forced, const char* profile, bool keepNumbers, int32_t intent,
                                 uint8_t blackPoint);
    virtual void UpdateSRGBCache(bool forced);

    // State.
    virtual uint8_t GetStateFlag() const;
    virtual void SetStateFlag(uint8_t flag);
    virtual int32_t GetMarkMode() const;
    virtual void SetMarkMode(int32_t mode);
    virtual void SetSelected(uint8_t selected);
    virtual void ClearSelected();
    virtual uint8_t IsSelected() const;
    virtual bool GetText(char* buffer, size_t capacity) const;
    virtual void SetText(const char* text);
    virtual void GetName(unsigned char name[33]) const;
    virtual void SetName(const unsigned char* name);
    virtual int16_t GetChannelNumber() const;
    virtual void SetChannelNumber(int16_t channel);
    virtual int16_t GetOpacity() const;
    // Held to 0..255; marks every converted ramp stale.
    virtual void SetOpacity(int16_t opacity);
    // The method, or 1 while the mark of the mark mode (1: 256, 2: 512) is set.
    virtual int16_t GetEffectiveMethod() const;
    virtual int16_t GetMethod() const;
    virtual void SetMethod(int16_t method);

    // Info block (keyed records, ColorationInfoRecords.h).
    // The kept records, then "Color", "Gradient", "Profile", "InkLevels" (RIP flag set and
    // an owner) and "Channel"; null when no block can be had. size receives its length.
    virtual const uint8_t* BuildInfoBlock(int32_t& size);
    // The data of the first kept record with that key, or null; length and normalised
    // type of the record.
    virtual const uint8_t* FindInfoRecord(std::string_view key, uint32_t& length, uint8_t& type) const;
    // Keeps the records of a foreign block except the standard colour, gradient and
    // profile records; with a suffix, "Name" becomes "<name>-<suffix>". -1 (the kept
    // block unchanged) for a block whose lengths do not hold.
    virtual int16_t MergeInfoBlock(const uint8_t* data, int32_t size, std::string_view suffix);
    virtual int16_t SetInfoBlock(const uint8_t* data, int32_t size);
    // Replaces the kept record of the same key and normalised type, or adds one.
    virtual int16_t SetInfoRecord(const void* data, uint32_t length, std::string_view key, uint8_t type);
    virtual void DisposeInfoBlock();
    const uint8_t* GetInfoBlock(int32_t& size) const;

    // Source record: 8 bytes kept as given, then a length-prefixed file path (up to 255
    // bytes), 264 bytes in a memory handle.
    virtual bool HasSourceRecord() const;
    // 1 without a record; -50 (nothing copied) for a handle shorter than 264 bytes.
    virtual int16_t GetSourceRecord(HostMemoryHandle record) const;
    virtual CArbitraryMap* GetSourceMap() const;
    // 64 bytes: length byte and at most 63 bytes.
    virtual void GetSourceName(unsigned char name[64]) const;
    // -50 for a null handle or one shorter than 264 bytes, -108 without memory (the
    // former record stays); otherwise the result of LoadSourceFile.
    virtual int16_t SetSourceRecord(HostMemoryHandle record);
    virtual void ClearSourceRecord();
    virtual int16_t LoadSourceFile(const uint8_t record[264]);

    // Forwarded to the extension.
    virtual bool HasTexture() const;
    virtual bool HasTextureBase() const;
    virtual bool IsTextureRelative() const;
    virtual void GetTexturePath(NString& text, bool relative) const;
    virtual NPath GetAbsoluteTexturePath() const;
    virtual void SetTexturePath(NPath path, bool makeRelative);
    virtual void ReleaseTexture();
    virtual int32_t GetTextureMode() const;
    virtual void SetTextureMode(int32_t mode);
    virtual double GetTextureWidth(int32_t* unit) const;
    virtual double GetTextureHeight(int32_t* unit) const;
    virtual void SetTextureWidth(double width, int32_t unit);
    virtual void SetTextureHeight(double height, int32_t unit);
    virtual int32_t GetTextureWidthPixels(double resolution, double reference) const;
    virtual int32_t GetTextureHeightPixels(double resolution, double reference) const;
    virtual double GetTextureScale() const;
    virtual void SetTextureScale(double scale);
    virtual int32_t GetTextureOpacity() const;
    virtual void SetTextureOpacity(int32_t opacity);
    virtual TRipInkData* GetRipInkData();
    virtual uint8_t GetRipFlag() const;
    virtual void SetRipFlag(uint8_t flag);
    virtual TInkLevelBlock* GetInkLevels();
    virtual void CopyInkLevels(TInkLevelBlock& levels) const;
    virtual void SetInkLevels(const TInkLevelBlock& levels);
    virtual CColorationItemEXT* GetExtension();
    virtual const CColorationItemEXT* GetExtension() const;

    virtual void Init(CMemoryController* allocator, int16_t channel, const unsigned char* name,
                      CColoration* owner);
    virtual void Clear();
    virtual void CopyFrom(const CColorationItem& source);
    virtual bool IsEqualTo(const CColorationItem& other) const;
    virtual int16_t AllocInfoBlock(int32_t size);
    virtual int16_t AllocBuildBlock(int32_t size);
    virtual void DisposeBuildBlock();

    // For each ink below the count with a non-zero level whose identifier is in the ink
    // set: the set's short name, "=" and the level, separated by separator. Empty
    // without an ink set.
    static std::string FormatInkLevelList(const TInkLevelBlock& levels, const TRipInkSet* inkSet,
                                          char separator);
    // The paper colour of a space; false for spaces above 6.
    static bool PaperColor(int16_t space, uint8_t color[4]);

    int32_t GetVersion() const { return m_version; }
    CMemoryController* GetAllocator() const { return m_allocator; }

private:
    // One converted ramp: without and with opacity, and what it was last built with.
    struct ConvertedRamp
    {
        uint8_t ramp[256][4];
        uint8_t withOpacity[256][4];
        char profile[65];
        uint8_t keep;
        uint8_t stale;
    };

    void UpdateCache(ConvertedRamp& cache, int16_t target, bool forced, const char* profile, bool keepNumbers,
                     int32_t intent, uint8_t blackPoint);
    // The ramp with opacity of a cache, converted from the item's space like its ramp.
    void BuildOpacityRamp(ConvertedRamp& cache, int16_t target, const char* current, const char* profile,
                          bool keepNumbers, int32_t intent, uint8_t blackPoint);
    void MarkStale();
    // The kept info block's length (big-endian) and bytes.
    void WriteInfoBlock(CSerializer& out) const;
    uint8_t AdjustColors(int32_t last, const void* change,
                         void (*adjust)(uint8_t rgb[3], const void* change));
    // The RIP ink set of the owning coloration, when there is one.
    std::optional<TRipInkSet> OwnerRipInkSet() const;
    // The owning coloration's profile name when its profile is in the item's space.
    bool OwnerProfileName(char* buffer, size_t capacity) const;

    CColoration* m_owner = nullptr;
    CMemoryController* m_allocator = nullptr;
    ColorationSourceRecord m_source;
    uint8_t m_stateFlag = 1;
    int32_t m_markMode = 0;
    uint8_t m_selected = 0;
    TColorationGradient m_gradient{};
    int16_t m_colorSpace = 0;
    ConvertedRamp m_rgb{};
    ConvertedRamp m_lab{};
    ConvertedRamp m_cmyk{};
    uint8_t m_viaLab = 0;
    int16_t m_opacity = 255;
    int16_t m_method = kMethodMultiply;
    AllocatorBlock m_info;
    AllocatorBlock m_built;
    uint8_t m_ownOpacity[256][4] = {};
    uint8_t m_ownOpacityKeys[256] = {};
    uint8_t m_srgbStale = 1;
    TColorationGradient m_srgb{};
    int32_t m_version = kVersion;
    CColorationItemEXT m_extension;
};
