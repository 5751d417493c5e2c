#pragma once
// One channel of a coloration (element "ColorationItem"): its attributes (channel
// name and number, ID, method, opacity, transparency, visibility), its gradient with
// the sRGB display copy, library data, texture, ink levels and curve, an optional
// display profile that writes a 256-entry "Monitor" table in place of the sRGB
// gradient, and a cache of gradients computed from the gradient (see README.md).
#include <cstdint>
#include <string>

#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColorCurve.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NGradient.h"
#include "libs/color/NGradientCache.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NSRGBGradient.h"
#include "libs/color/NTexture.h"

class NInkScheme;
class NProfile;
struct InkSchemeTable;

class NColorationItem : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NColorationItem)

public:
    // Channel methods of the item's "Method" (text without regard to case).
    enum ChannelMethod : int32_t {
        kMethodUnknown = 0,
        kMethodDisable = 1,
        kMethodAdd = 2,
        kMethodMultiply = 3,
        kMethodPigment = 4,
        kMethodCorrosion = 5,
        kMethodTexture = 6,
        kMethodNormal = 7
    };
    // Error of a failed put while writing.
    static constexpr int kErrPut = -2;

    // A new item of space 0 without owner.
    NColorationItem();
    NColorationItem(int32_t space, NColorBaseXML* owner);
    NColorationItem(const NXML& element, ProfileHandle profile, ProfileSearchProc resolver, void* userData,
                    int32_t space);
    // Text that does not parse leaves the default item.
    NColorationItem(const char* text, uint32_t length, ProfileHandle profile, ProfileSearchProc resolver,
                    void* userData, int32_t space);
    NColorationItem(const NColorationItem& other);
    NColorationItem& operator=(const NColorationItem&) = delete;
    ~NColorationItem() override;
    static NColorationItem* Create() { return new NColorationItem(); }

    static int32_t ParseChannelMethod(const std::string& text);
    static std::string ChannelMethodName(int32_t code);

    std::string GetTagName() const override;
    // The written element; a failure ends the writing and leaves a partial document
    // (WriteXML reports it).
    NXML GetXML() const override;
    int SetXML(const NXML& xml) override;
    // "ChannelNo": the channel number; "ChannelIndex": channel number + 1, 0 when negative.
    bool GetString(const std::string& key, NString& out) const override;
    // "ChannelNo" also sets the channel number (0 for a text that is no number).
    bool SetString(const std::string& key, const NString& value) override;
    ProfileHandle GetWorkingProfileHandle(int space) override;
    ProfileHandle GetProfileHandleByChecksum(uint32_t checksum) override;
    void UpdateChecksum(NChecksum& sum) const override;
    // Reads the element with the reader options: 0, or the first failing member's
    // code (members read before it keep their values), -1 for an exception.
    virtual int SetXML(const NXML& element, ProfileHandle profile, ProfileSearchProc resolver, void* userData,
                       int32_t space);

    // Writes the element into out: 0, -2 for a failed put, a table's code, -1.
    int WriteXML(NXML& out);

    NGradient& GetGradient() { return m_gradient; }
    NGradient CopyGradient() const { return NGradient(m_gradient, nullptr); }
    void SetGradient(const NGradient& gradient) { m_gradient.Assign(gradient); }
    // A copy scaled by "Opacity"/255.
    NGradient CopyGradientWithOpacity() const;
    NSRGBGradient& GetSRGBGradient(bool update);
    NSRGBGradient CopySRGBGradient(bool update);
    NProfile GetProfile() { return m_gradient.GetProfile(); }
    NColorLibData& GetColorLibData() { return m_libData; }
    NColorLibData CopyColorLibData() const { return m_libData; }
    void SetColorLibData(const NColorLibData& data) { m_libData.Assign(data); }
    NInkLevels& GetInkLevels() { return m_inkLevels; }
    NInkLevels CopyInkLevels() const { return m_inkLevels; }
    void SetInkLevels(const NInkLevels& levels) { m_inkLevels.Assign(levels); }
    NTexture& GetTexture() { return m_texture; }
    NTexture CopyTexture() const { return m_texture; }
    void SetTexture(const NTexture& texture) { m_texture = texture; }
    NColorCurve& GetCurve() { return m_curve; }
    NColorCurve CopyCurve() const { return m_curve; }
    void SetCurve(const NColorCurve& curve) { m_curve.Assign(curve); }
    int32_t GetSpace() const { return m_space; }
    void SetSpace(int32_t space) { m_space = space; }
    NColorBaseXML* GetOwner() const { return m_owner; }
    void SetOwner(NColorBaseXML* owner) { m_owner = owner; }
    void* GetUserPointer() const { return m_userPointer; }
    void SetUserPointer(void* pointer) { m_userPointer = pointer; }
    int32_t GetUserTag() const { return m_userTag; }
    void SetUserTag(int32_t tag) { m_userTag = tag; }
    int32_t GetChannelNumber() const { return m_channel; }
    // Retains the given handle after closing the previous one; null clears.
    void SetItemProfile(ProfileHandle profile);
    void CloseItemProfile();
    ProfileHandle GetItemProfile() const { return m_itemProfile; }

    int ConvertToProfile(NProfile& profile, bool assign, int32_t targetSpace, int options, bool force);
    int ConvertToProfileSimple(NProfile& profile, int32_t targetSpace, int options)
    {
        return ConvertToProfile(profile, true, targetSpace, options, false);
    }
    // The sRGB gradient recomputed from the gradient; clears the cache.
    void UpdateSRGBGradient();

    // Gradients owned by the cache, valid until it is cleared or the item destroyed.
    NGradient& GetCachedGradient(const NInkScheme* scheme);
    NGradient& GetCachedConvertedGradient(NProfile* profile, int32_t targetSpace, int options);
    NGradientCache& GetCache() { return m_cache; }

    // A 256-level gradient from a preview table (256 entries of 4 components in the
    // host's convention, then the 256-byte key mask): one stop at every level whose
    // mask byte is 255, CMYK inverted into the record's convention, the profile of
    // that name when the name is not empty, the lock flag as the gradient's
    // profile-locked flag. Becomes the item's gradient; the ink levels are cleared.
    void SetGradientFromTable(const uint8_t* table, int16_t mode, std::string profileName, bool lock);
    void SetGradientFromTableFloat(const float* table, int16_t mode, std::string profileName, bool lock);
    // The ink scheme the owning coloration's ink setting names, in the process-wide
    // scheme folder; null without an owner, a name, a folder or such a scheme.
    NInkScheme* GetInkScheme() const;
    bool GetInkTable(InkSchemeTable& table) const;
    // The levels fitted to the owning coloration's scheme by ink "ID" become the
    // item's; with recolour the gradient becomes the scheme's mix of them, marked
    // profile-locked. False (nothing changed) without an owner or a scheme.
    bool ApplyInkLevels(const InkLevelTable& table, bool recolour);
    bool ApplyInkLevelsFromScheme(const NInkLevels& levels, bool recolour);

    bool IsEqual(const NColorationItem& other) const;
    bool IsNotEqual(const NColorationItem& other) const { return !IsEqual(other); }
    uint32_t GetChecksum() const;
    // Both stores, members, user tag, item profile, space, cache and channel number;
    // owner and user pointer stay.
    void CopyFrom(const NColorationItem& other);

private:
    void Init(int32_t space, NColorBaseXML* owner);
    int Opacity() const;
    template <typename T>
    void TakeTable(const T* table, int16_t mode, std::string profileName, bool lock, int32_t bits);
    // The "Monitor" element: the gradient through the item profile as 256 entries.
    int BuildMonitor(NXML& out);

    int32_t m_space = 0;
    NGradient m_gradient;
    NSRGBGradient m_srgbGradient;
    NColorLibData m_libData;
    NTexture m_texture;
    NInkLevels m_inkLevels;
    NColorCurve m_curve;
    ProfileHandle m_itemProfile = nullptr;
    NColorBaseXML* m_owner = nullptr;
    void* m_userPointer = nullptr;
    int32_t m_userTag = 0;
    NGradientCache m_cache;
    int32_t m_channel = 0;
};
