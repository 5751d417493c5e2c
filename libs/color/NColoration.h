#pragma once
// A coloration (element "Coloration"): one complete colouring of a separated design.
// Its items (one per channel, in order), its profile, proofing record, ink setting,
// information data and curve, and the settings the coloration filter renders with
// (predominances, dark mode, ink limit, support density, simulation type). It asks the
// set that owns it for working and listed profiles, can resolve its profile and library
// colours through the host application's callback, and keeps the distinct transforms
// handed to it for its own life (see README.md).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "libs/color/HostCallback.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColorCurve.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradientCache.h"
#include "libs/color/NIData.h"
#include "libs/color/NInkSetting.h"
#include "libs/color/NProfile.h"
#include "libs/color/NProofing.h"
#include "libs/utilities/NPath.h"

class NColorations;
class NDataContainerArray;
class NInkScheme;

class NColoration;

// Called from every coloration's destructor while installed (one per process, null:
// none): records kept per coloration object by a higher layer (the colorations plug-in's
// edit histories) go with their coloration.
using ColorationDestroyedHook = void (*)(const NColoration& coloration);
void SetColorationDestroyedHook(ColorationDestroyedHook hook);
ColorationDestroyedHook GetColorationDestroyedHook();

class NColoration : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NColoration)

public:
    using Items = std::vector<std::unique_ptr<NColorationItem>>;

    // Simulation types of "SimulationType" (text without regard to case).
    enum SimulationType : int32_t {
        kSimulationMethods = 0,
        kSimulationProduction = 1,
        kSimulationPigment = 2
    };
    // Locations of "Location": bit values, so that a set can count them by mask.
    enum Location : int32_t {
        kLocationEmbedded = 0,
        kLocationLocal = 1,
        kLocationRemote = 2,
        kLocationBinary = 4
    };
    // Channel number of an extra item, which the owning set can hide.
    static constexpr int32_t kExtraChannel = -2;
    // Error of a failed put while writing.
    static constexpr int kErrPut = -2;
    // Host-callback code that tells the host the coloration lets its items go.
    static constexpr int kHostCodeRelease = 104;

    // A new coloration of space 0 without owner.
    NColoration();
    NColoration(int32_t space, NColorations* owner);
    NColoration(const NXML& element, ProfileSearchProc resolver, void* userData, int32_t space,
                NColorations* owner);
    // Text that does not parse leaves the new coloration.
    NColoration(const char* text, uint32_t length, ProfileSearchProc resolver, void* userData, int32_t space,
                NColorations* owner);
    // The profile: the standard profile of profileSpace for an empty name, else the one
    // of that name.
    NColoration(int32_t profileSpace, const NString& profileName, int32_t space, NColorations* owner);
    NColoration(const NColoration& other);
    NColoration& operator=(const NColoration&) = delete;
    ~NColoration() override;
    static NColoration* Create() { return new NColoration(); }

    static int32_t ParseColorationMethod(const std::string& text);
    static std::string ColorationMethodName(int32_t code);
    static int32_t ParseLocation(const std::string& text);
    static std::string LocationName(int32_t code);

    std::string GetTagName() const override;
    // The coloration's attributes and their defaults, which its settings presets share.
    static std::span<const std::pair<const char*, const char*>> SettingDefaults();
    // The written element; a failure ends the writing and leaves a partial document
    // (WriteXML reports it).
    NXML GetXML() const override;
    int SetXML(const NXML& xml) override;
    ProfileHandle GetWorkingProfileHandle(int space) override;
    ProfileHandle GetProfileHandleByChecksum(uint32_t checksum) override;
    void UpdateChecksum(NChecksum& sum) const override;
    // Reads the element with the reader options: 0, or the first failing record's or
    // item's code (items read before it stay), -1 for an exception.
    virtual int SetXML(const NXML& element, ProfileSearchProc resolver, void* userData, int32_t space);

    // Writes the element into out: 0, -2 for a failed put, an item's code, -1.
    int WriteXML(NXML& out) const;

    // Items. Positions given to GetItemAt, RemoveItemAt, NextItem and PrevItem step over
    // extra items while the owning set hides them.
    void AddItem(NColorationItem* item, bool copy);
    void RemoveItem(NColorationItem* item);
    // 0, or -1 (nothing changed) for a position outside the list.
    int RemoveItemAt(int32_t position);
    // Raw list positions; the item ends at to when to < from, else at to - 1 (to may
    // be the count). A source or destination outside the list throws std::out_of_range.
    void MoveItem(int32_t from, int32_t to);
    NColorationItem* GetItemAt(int32_t position) const;
    NColorationItem* NextItem(int32_t& cursor) const;
    NColorationItem* PrevItem(int32_t& cursor) const;
    NColorationItem* ItemAfter(const NColorationItem* item) const;
    NColorationItem* ItemBefore(const NColorationItem* item) const;
    // A copy; an empty item of space 0 outside the list.
    NColorationItem CopyItemAt(int32_t position) const;
    int32_t IndexOfItem(const NColorationItem* item) const;
    NColorationItem* FindItemByChannel(int32_t channel) const;
    NColorationItem* FindExtraItem() const;
    // 0 all, 1 not disabled (both less the hidden extra item), 2 not extra, 3 not extra
    // and not disabled, 4 the largest channel number + 1, 5 all; other kinds 0.
    int32_t CountItems(int32_t kind) const;
    void RenumberItems();
    void SortItems();
    Items::const_iterator ItemsBegin() const { return m_items.begin(); }
    Items::const_iterator ItemsEnd() const { return m_items.end(); }
    size_t GetItemCount() const { return m_items.size(); }
    // Deletes the items and the cache entries; a kept host callback hears 104 once and
    // is forgotten.
    void ClearItems();
    // ClearItems, then closes every kept transform.
    void Clear();

    NProfile& GetProfile() { return m_profile; }
    NProfile CopyProfile() const { return NProfile(m_profile, nullptr); }
    NProofing& GetProofing() { return m_proofing; }
    NProofing CopyProofing() const { return NProofing(m_proofing, nullptr); }
    void SetProofing(const NProofing& proofing);
    NInkSetting& GetInkSetting() { return m_inkSetting; }
    NInkSetting CopyInkSetting() const { return m_inkSetting; }
    void SetInkSetting(const NInkSetting& setting) { m_inkSetting = setting; }
    NIData& GetIData() { return m_idata; }
    NIData CopyIData() const { return m_idata; }
    void SetIData(const NIData& data) { m_idata.Assign(data); }
    NColorCurve& GetCurve() { return m_curve; }
    NColorCurve CopyCurve() const { return m_curve; }
    void SetCurve(const NColorCurve& curve) { m_curve.Assign(curve); }
    int32_t GetSpace() const { return m_space; }
    void SetSpace(int32_t space) { m_space = space; }
    NColorations* GetOwner() const { return m_owner; }
    void SetOwner(NColorations* owner) { m_owner = owner; }
    void* GetUserPointer() const { return m_userPointer; }
    void SetUserPointer(void* pointer) { m_userPointer = pointer; }
    // The mark word: the row selection of the lists that show the coloration.
    int32_t GetUserTag() const { return m_userTag; }
    void SetUserTag(int32_t tag) { m_userTag = tag; }
    // A number no other coloration object of this process had or will have: keys of
    // per-object records that must not pass to a later object at the same address.
    uint64_t GetSerial() const { return m_serial; }
    const NPath& GetPath() const { return m_path; }
    void SetPath(const NPath& path) { m_path = path; }
    HostCallback GetHostCallback() const { return m_hostCallback; }
    void* GetHostUserData() const { return m_hostUser; }

    // Every item through the record, then the record becomes the coloration's profile
    // and the ink setting is cleared. 0, or a thrown code.
    int ConvertToProfile(NProfile& profile, bool assign, int32_t targetSpace, int options, bool force);
    int ConvertToProfileSimple(NProfile& profile, int32_t targetSpace, int options)
    {
        return ConvertToProfile(profile, true, targetSpace, options, false);
    }
    // With a scheme: the items' ramps from their ink levels, then into the scheme's
    // output profile, and the ink setting names the scheme. Without: the ink setting
    // is cleared only. 0.
    int ApplyInkScheme(const NInkScheme* scheme, bool assign, int32_t space);
    int ApplyInkSchemeOrProfile(const NInkScheme* scheme);
    int ConvertToSRGB();
    void SetProfileFromHost(const NProfile& fallback);
    // 0 or the last conversion's result, -307 no callback, -106 no profile, -100 no
    // pixel format for the profile's space, or the library's code.
    int ResolveWithHost(HostCallback callback, void* userData);
    // Asks the callback once about the coloration's profile (a different text answered
    // with 0 names the profile file to take), then substitutes every item's ramp through
    // it. 0, -307 no callback, -106 no profile, -100 no colour type for the space, the
    // profile library's code, or the first non-zero status of a step.
    int ColorSubstitution(ColorSubstitutionProc callback, uint64_t userValue);
    int ResolveItemProfiles(NProfile& rgb, NProfile& cmyk);
    void SetItemProfiles(ProfileHandle profile);
    void CollectProfiles(NDataContainerArray& list, int flags);
    // Keeps the transform unless one with the same checksum is kept (then it is closed).
    void AddTransform(TransformHandle transform);
    size_t GetTransformCount() const { return m_transforms.size(); }
    int AdjustHSL(double hueDegrees, double saturationPercent, double lightnessPercent);
    int AdjustHue(double degrees);
    int AdjustLightness(int percent);
    int AdjustSaturation(double percent);
    void SetHSB2LCH(bool on);

    // As the item's, at full opacity, in the coloration's own cache.
    NGradient& GetCachedGradient(const NGradient& gradient, const NInkScheme* scheme);
    NGradient& GetCachedConvertedGradient(const NGradient& gradient, NProfile* profile, int32_t targetSpace,
                                          int options);
    NGradientCache& GetCache() { return m_cache; }

    // Both stores, items, records, space, cache, user tag, path and host callback;
    // owner, user pointer and kept transforms stay.
    void CopyFrom(const NColoration& other);
    void CopySettingsFrom(const NColoration& other);
    bool IsEqual(const NColoration& other) const;
    bool IsNotEqual(const NColoration& other) const { return !IsEqual(other); }
    bool IsEqualSettings(const NColoration& other) const;
    bool IsNotEqualSettings(const NColoration& other) const { return !IsEqualSettings(other); }
    uint32_t GetChecksum() const;

private:
    void Init(int32_t space, NColorations* owner);
    bool HidesExtraItems() const;
    // The raw position of a logical one (unchanged unless the owner hides extra items).
    int32_t MapPosition(int32_t position) const;
    bool SameSettingAttributes(const NColoration& other) const;
    // The record becomes the coloration's profile (tag "ProfileInfo", owner this).
    void TakeProfile(const NProfile& profile);
    void CloseTransforms();

    int32_t m_space = 0;
    Items m_items;
    NIData m_idata;
    NProfile m_profile;
    NProofing m_proofing;
    NInkSetting m_inkSetting;
    NColorCurve m_curve;
    NColorations* m_owner = nullptr;
    void* m_userPointer = nullptr;
    int32_t m_userTag = 0;
    NPath m_path;
    HostCallback m_hostCallback = nullptr;
    void* m_hostUser = nullptr;
    NGradientCache m_cache;
    std::vector<TransformHandle> m_transforms;
    const uint64_t m_serial = NextSerial();

    static uint64_t NextSerial();
};
