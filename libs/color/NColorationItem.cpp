/*
 * Keeps one channel of a coloration as an attribute record plus typed members, and moves it
 * between XML, memory and colour profiles. Reading stores the element in the base record, hands
 * its children to the members and strips them from the record; writing starts from the record and
 * puts the members back. The gradient is the source: its sRGB copy and the cached gradients derive
 * from it, and recomputing the copy clears the cache. Profile lookups pass up to the owner, whose
 * ink setting also names the scheme used to mix ink levels into a gradient.
 */
#include "libs/color/NColorationItem.h"
#include "libs/color/LiveColorationRecords.h"

#include "libs/color/ColorSpaces.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"

#include <Poco/String.h>

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <vector>

N_IMPLEMENT_DYNCREATE(NColorationItem, NColorBaseXML)

namespace {

// Indexed by the ChannelMethod code, so the order must follow the enum. Slot 0 is the empty name
// of kMethodUnknown.
constexpr const char* kMethodNames[] = {"",        "Disable",   "Add",     "Multiply",
                                        "Pigment", "Corrosion", "Texture", "Normal"};
constexpr const char* kSRGBDescription = "sRGB IEC61966-2.1";
constexpr int kStandardSRGB = 2;
constexpr int kRelativeColorimetric = 2;

bool IsKey(const std::string& key, const char* name)
{
    return Poco::icompare(key, std::string(name)) == 0;
}

// The copy with its root element's attributes set.
NXML WithAttributes(const NXML& element,
                    std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    NXML copy(element);
    const std::string root = copy.GetRootName();
    for (const auto& [name, value] : attributes)
        copy.SetAttribute(root, name, value);
    return copy;
}

} // namespace

NColorationItem::NColorationItem() : NColorationItem(0, nullptr) {}

NColorationItem::NColorationItem(int32_t space, NColorBaseXML* owner)
{
    Init(space, owner);
}

// A status returned by SetXML is dropped here and an exception is only reported, so the item
// always comes into being; members read before the failure keep what they read.
NColorationItem::NColorationItem(const NXML& element, ProfileHandle profile, ProfileSearchProc resolver,
                                 void* userData, int32_t space)
{
    Init(space, nullptr);
    try {
        SetXML(element, profile, resolver, userData, space);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

NColorationItem::NColorationItem(const char* text, uint32_t length, ProfileHandle profile,
                                 ProfileSearchProc resolver, void* userData, int32_t space)
{
    Init(space, nullptr);
    try {
        NXML element;
        if (ParseText(text, length, element))
            SetXML(element, profile, resolver, userData, space);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

// The base is default constructed, not copied: Init first registers this object as a live item and
// sets up its own state, then CopyFrom brings over the content. The new item has no owner.
NColorationItem::NColorationItem(const NColorationItem& other) : NColorBaseXML()
{
    Init(other.m_space, nullptr);
    CopyFrom(other);
}

NColorationItem::~NColorationItem()
{
    LeaveLiveColorationRecordItem(this);
    CloseItemProfile();
}

// Each constructor ends up here before it reads or copies content. The gradients get this item as
// owner, and the item in turn forwards profile lookups to its own owner.
void NColorationItem::Init(int32_t space, NColorBaseXML* owner)
{
    EnterLiveColorationRecordItem(this);
    WriteDefaults({{"ChannelName", ""},
                   {"ChannelNo", "0"},
                   {"ID", "1"},
                   {"Method", "Multiply"},
                   {"Opacity", "255"},
                   {"Transparency", "255"},
                   {"Visible", "Y"}});
    CloseItemProfile();
    m_space = space;
    m_owner = owner;
    m_userPointer = nullptr;
    m_userTag = 0;
    m_channel = 0;
    m_gradient.SetOwner(this);
    m_srgbGradient.SetOwner(this);
    const NColor color(kSpaceRGB, 3);
    m_gradient.SetFromColor(color, space, false);
    m_srgbGradient.SetFromColor(color, space, false);
}

// Starts at kMethodDisable, so the empty slot 0 is never compared. "pigment" matches at index 4
// and gives kMethodPigment; empty or unlisted text gives kMethodUnknown.
int32_t NColorationItem::ParseChannelMethod(const std::string& text)
{
    for (int32_t code = kMethodDisable; code <= kMethodNormal; ++code)
        if (Poco::icompare(text, std::string(kMethodNames[code])) == 0)
            return code;
    return kMethodUnknown;
}

std::string NColorationItem::ChannelMethodName(int32_t code)
{
    // The range test guards the array index: 5 gives "Corrosion", while 0, 8 or -1 give an empty
    // string.
    return code >= kMethodDisable && code <= kMethodNormal ? kMethodNames[code] : "";
}

std::string NColorationItem::GetTagName() const
{
    return "ColorationItem";
}

// The channel number is answered from m_channel rather than from the stored attribute, and the
// index is derived from it: channel 0 has index 1, channel 4 has index 5.
bool NColorationItem::GetString(const std::string& key, NString& out) const
{
    if (IsKey(key, "ChannelNo")) {
        out = NString(std::to_string(m_channel));
        return true;
    }
    if (IsKey(key, "ChannelIndex")) {
        // Counted in 64 bits: the largest channel number a file can hold still has an index.
        out = NString(std::to_string(m_channel < 0 ? int64_t{0} : int64_t{m_channel} + 1));
        return true;
    }
    return NColorBaseXML::GetString(key, out);
}

// The number goes to m_channel and the text to the base record as well, so both hold the new
// value.
bool NColorationItem::SetString(const std::string& key, const NString& value)
{
    if (IsKey(key, "ChannelNo"))
        m_channel = value.ToInt();
    return NColorBaseXML::SetString(key, value);
}

// The item has no working profiles of its own and asks its owner; without an owner the answer is
// null, which UpdateSRGBGradient can meet for a gradient without a profile.
ProfileHandle NColorationItem::GetWorkingProfileHandle(int space)
{
    return m_owner != nullptr ? m_owner->GetWorkingProfileHandle(space) : nullptr;
}

ProfileHandle NColorationItem::GetProfileHandleByChecksum(uint32_t checksum)
{
    return m_owner != nullptr ? m_owner->GetProfileHandleByChecksum(checksum) : nullptr;
}

int NColorationItem::SetXML(const NXML& xml)
{
    return SetXML(xml, nullptr, nullptr, nullptr, 0);
}

// The base must take the element first, because the children are then fetched from it. A child
// that is absent leaves its member as it was. The given space is handed to the gradient only;
// m_space does not change.
int NColorationItem::SetXML(const NXML& element, ProfileHandle profile, ProfileSearchProc resolver,
                            void* userData, int32_t space)
{
    try {
        const int base = NColorBaseXML::SetXML(element);
        if (base != 0)
            return base;
        NString channel;
        // Calls the base version on purpose: this class's GetString would answer with the old
        // m_channel instead of the attribute just read. A missing attribute gives channel 0.
        m_channel = NColorBaseXML::GetString("ChannelNo", channel) ? channel.ToInt() : 0;
        NXML child;
        if (GetChildXML("Gradient", child)) {
            const int status = m_gradient.SetXML(child, profile, resolver, userData, space);
            if (status != 0)
                return status;
        }
        if (GetChildXML("sRGBGradient", child)) {
            // Whatever the child says about its space or profile, it is read as an sRGB gradient.
            // The attributes are set on a copy, and no resolver is needed.
            const NXML fixed = WithAttributes(
                child, {{"Space", "RGB"}, {"ProfileName", kSRGBDescription}, {"UseProfile", "Y"}});
            const int status = m_srgbGradient.SetXML(fixed, nullptr, nullptr, nullptr, 0);
            if (status != 0)
                return status;
        }
        // These three share the plain SetXML and are found by their own tag names. The curve is
        // read separately below because it also takes the resolver.
        for (NColorBaseXML* member :
             {static_cast<NColorBaseXML*>(&m_libData), static_cast<NColorBaseXML*>(&m_texture),
              static_cast<NColorBaseXML*>(&m_inkLevels)}) {
            if (!GetChildXML(member->GetTagName(), child))
                continue;
            const int status = member->SetXML(child);
            if (status != 0)
                return status;
        }
        if (GetChildXML("Curve", child)) {
            const int status = m_curve.SetXMLWithResolver(child, resolver, userData);
            if (status != 0)
                return status;
        }
        std::string root;
        // The children now live in the members. Left in the record they would be a second, ageing
        // copy next to what WriteXML puts from the members.
        if (m_record.GetRootName(&root))
            m_record.RemoveChildren(
                root, {"Gradient", "sRGBGradient", "ColorLibData", "Texture", "InkLevels", "Curve"});
        m_cache.Clear();
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

NXML NColorationItem::GetXML() const
{
    NXML out;
    // Writing recomputes the sRGB gradient and clears the cache, as every write does.
    const_cast<NColorationItem*>(this)->WriteXML(out);
    return out;
}

int NColorationItem::WriteXML(NXML& out)
{
    try {
        FillXML(out);
        const std::string tag = GetTagName();
        // Written from m_channel over whatever the record supplied, so the field decides.
        if (!out.SetAttribute(tag, "ChannelNo", std::to_string(m_channel)))
            return kErrPut;
        if (!out.PutNode(tag + ".Gradient", m_gradient.GetXML()))
            return kErrPut;
        // Setting or editing the gradient does not refresh the sRGB copy, so it is recomputed
        // before it is written.
        UpdateSRGBGradient();
        if (!out.PutNode(tag + ".sRGBGradient", m_srgbGradient.GetXML()))
            return kErrPut;
        // The table goes to the same path as the sRGB gradient just written, so this put has to
        // come second.
        if (m_itemProfile != nullptr) {
            NXML monitor;
            const int status = BuildMonitor(monitor);
            if (status != 0)
                return status;
            if (!out.PutNode(tag + ".sRGBGradient", monitor))
                return kErrPut;
        }
        for (const NColorBaseXML* member :
             {static_cast<const NColorBaseXML*>(&m_libData), static_cast<const NColorBaseXML*>(&m_texture),
              static_cast<const NColorBaseXML*>(&m_inkLevels), static_cast<const NColorBaseXML*>(&m_curve)}) {
            if (member->IsEmpty())
                continue;
            if (!out.PutNode(tag + "." + member->GetTagName(), member->GetXML()))
                return kErrPut;
        }
        return 0;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}

int NColorationItem::BuildMonitor(NXML& out)
{
    // Conversion and resampling work on a copy; the item's own gradient keeps its space and stops.
    NGradient converted(m_gradient, nullptr);
    const int intent = kRelativeColorimetric;
    converted.ConvertThroughHandles(&m_itemProfile, &intent, 1, 1, m_space, nullptr);
    converted.SetLevels(256);
    uint32_t size = 0;
    // Called twice: with a null buffer to learn the size, then with a buffer of that size to fetch
    // the values.
    int status = converted.GetValues(nullptr, size, 8, 0);
    if (status != 0)
        return status;
    std::vector<uint8_t> values(size);
    status = converted.GetValues(values.data(), size, 8, 0);
    if (status != 0)
        return status;
    // Bytes per level. With 768 bytes for 256 levels the width is 3, and a level holding 255, 128,
    // 0 becomes "0xFF8000".
    const size_t width = values.size() / 256;
    std::string text;
    // Room for "0x", two digits a byte and a separator per level. At width 3 that is 256 * 9 =
    // 2304 characters, one more than used, since no separator precedes the first entry.
    text.reserve(256 * (2 + 2 * width + 1));
    // Two hex digits and the terminating null; a byte never needs more.
    char digits[3];
    for (size_t level = 0; level < 256; ++level) {
        if (level > 0)
            text += ';';
        text += "0x";
        for (size_t byte = 0; byte < width; ++byte) {
            std::snprintf(digits, sizeof(digits), "%02X", values[level * width + byte]);
            text += digits;
        }
    }
    if (out.CreateDocument("Monitor") != 0 || !out.SetValue("Monitor", text))
        return kErrPut;
    return 0;
}

NGradient NColorationItem::CopyGradientWithOpacity() const
{
    // The division is done in double, so opacity 128 scales by about 0.502 instead of truncating
    // to 0.
    return NGradient(m_gradient, static_cast<double>(Opacity()) / 255.0, nullptr);
}

// Without update the copy is returned as last computed or read and may lag behind the gradient.
// With update the cache is cleared too, which ends references handed out by GetCachedGradient.
NSRGBGradient& NColorationItem::GetSRGBGradient(bool update)
{
    if (update)
        UpdateSRGBGradient();
    return m_srgbGradient;
}

NSRGBGradient NColorationItem::CopySRGBGradient(bool update)
{
    if (update)
        UpdateSRGBGradient();
    NSRGBGradient copy;
    copy.CopyFrom(m_srgbGradient);
    // The result can outlive this item, so it must not keep a pointer to it as owner.
    copy.SetOwner(nullptr);
    return copy;
}

// Starts afresh from the gradient each time, so earlier conversions do not add up. Anything set
// directly on the sRGB copy is lost.
void NColorationItem::UpdateSRGBGradient()
{
    m_srgbGradient.CopyFrom(m_gradient);
    m_srgbGradient.SetOwner(this);
    // The source profile is the gradient's own or else the working profile of its space. It serves
    // here only to choose the default intent and flags, and is released before the conversion.
    colorcmm::OwnedProfile source(m_gradient.GetProfileHandle(true));
    if (!source)
        source.Reset(GetWorkingProfileHandle(m_gradient.GetSpace()));
    colorcmm::OwnedProfile srgb(colorcmm::LoadStandardProfile(kStandardSRGB));
    int intent = 0;
    int flags = 0;
    colorcmm::DefaultColorSettings(source.Get(), srgb.Get(), &intent, &flags);
    source.Reset(nullptr);
    // A plain handle still owned by srgb. It is used by the conversion and by SetProfile below, so
    // srgb may be reset only after both.
    const ProfileHandle target = srgb.Get();
    m_srgbGradient.ConvertThroughHandles(&target, &intent, 1, flags, m_space, nullptr);
    // A gradient whose profile is not installed here is read in the working profile of its
    // space; its sRGB copy is in sRGB and no longer names the missing profile.
    if (m_srgbGradient.GetPromisedProfile().IsUnresolved())
        m_srgbGradient.SetProfile(target);
    srgb.Reset(nullptr);
    m_cache.Clear();
    // Set after the conversion so that the attributes describe the converted result, not the
    // gradient it was copied from.
    m_srgbGradient.SetCString("Space", "RGB");
    m_srgbGradient.SetCString("ProfileName", kSRGBDescription);
    m_srgbGradient.SetCString("Alias", "@sRGB");
    m_srgbGradient.SetUseProfile(true);
    m_srgbGradient.SetBits(8);
}

int NColorationItem::ConvertToProfile(NProfile& profile, bool assign, int32_t targetSpace, int options,
                                      bool force)
{
    (void)targetSpace;
    try {
        // Without assign or force, a gradient that uses its own profile is left alone, and that
        // counts as success.
        if (!assign && m_gradient.GetUseProfile() && !force)
            return 0;
        int result = 0;
        // Assigning attaches the profile without a conversion, which is possible only when both
        // are in the same space. With differing spaces the gradient is converted even if assign
        // was asked for.
        if (assign && m_gradient.GetSpace() == profile.GetSpace()) {
            colorcmm::OwnedProfile handle(profile.GetHandle(true));
            result = m_gradient.SetProfile(handle.Get());
        } else {
            result = m_gradient.ConvertThroughProfiles(&profile, 1, options, nullptr);
        }
        m_gradient.SetUseProfile(false);
        m_libData.Clear();
        return result;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}

int NColorationItem::Opacity() const
{
    // Opaque is the starting value, so it is the result when GetInt writes nothing.
    int opacity = 255;
    GetInt("Opacity", opacity);
    return opacity;
}

NGradient& NColorationItem::GetCachedGradient(const NInkScheme* scheme)
{
    // The current gradient and opacity are passed on each call; the item itself does not keep
    // track of which cached result belongs to them.
    return m_cache.GetWithScheme(m_gradient, Opacity(), scheme);
}

NGradient& NColorationItem::GetCachedConvertedGradient(NProfile* profile, int32_t targetSpace, int options)
{
    return m_cache.GetConverted(m_gradient, Opacity(), profile, targetSpace, options);
}

void NColorationItem::SetItemProfile(ProfileHandle profile)
{
    CloseItemProfile();
    m_itemProfile = colorcmm::RetainProfile(profile);
}

void NColorationItem::CloseItemProfile()
{
    colorcmm::CloseProfile(&m_itemProfile);
}

// Covers the content of the item. The derived sRGB copy, the cache, the item profile, the owner
// and the user values are left out, so changing them does not change the sum. The order of the
// updates is part of the result.
void NColorationItem::UpdateChecksum(NChecksum& sum) const
{
    for (const char* key : {"ChannelName", "ChannelNo", "ID", "Method", "Opacity", "Transparency", "Visible"})
        UpdateChecksumWithKey(sum, key);
    sum.Update(std::to_string(m_space));
    m_gradient.UpdateChecksum(sum);
    m_libData.UpdateChecksum(sum);
    m_texture.UpdateChecksum(sum);
    m_inkLevels.UpdateChecksum(sum);
    m_curve.UpdateChecksum(sum);
}

uint32_t NColorationItem::GetChecksum() const
{
    return ChecksumOfContent();
}

// Compares what describes the channel. ID, space, sRGB copy, item profile and user tag do not
// count, whereas the checksum does include ID and space, so two equal items can have different
// checksums.
bool NColorationItem::IsEqual(const NColorationItem& other) const
{
    return SameStringNoCase("ChannelName", other) && m_channel == other.m_channel &&
           SameBool("Visible", other) && SameBool("LockEdit", other) && SameStringNoCase("Comments", other) &&
           SameString("Method", other) && SameString("Opacity", other) && SameString("Transparency", other) &&
           m_gradient.IsEqual(other.m_gradient) && m_libData.IsEqual(other.m_libData) &&
           m_texture.IsEqual(other.m_texture) && m_inkLevels.IsEqual(other.m_inkLevels) &&
           m_curve.IsEqual(other.m_curve);
}

void NColorationItem::CopyFrom(const NColorationItem& other)
{
    // Needed for more than speed: SetItemProfile closes the current handle before it retains the
    // new one, and on a self-copy both would be the same handle.
    if (this == &other)
        return;
    CopyXML(other);
    m_gradient.CopyFrom(other.m_gradient);
    // The gradients must refer to this item, not to the one copied from, which may be destroyed
    // earlier.
    m_gradient.SetOwner(this);
    m_srgbGradient.CopyFrom(other.m_srgbGradient);
    m_srgbGradient.SetOwner(this);
    m_libData.Assign(other.m_libData);
    m_texture = other.m_texture;
    m_inkLevels.Assign(other.m_inkLevels);
    m_curve.Assign(other.m_curve);
    m_userTag = other.m_userTag;
    SetItemProfile(other.m_itemProfile);
    m_space = other.m_space;
    m_cache.CopyFrom(other.m_cache);
    m_channel = other.m_channel;
}

// Shared by the byte and float tables. The ramp is built completely on the side and assigned at
// the end, so the old gradient stays in place until then.
template <typename T>
void NColorationItem::TakeTable(const T* table, int16_t mode, std::string profileName, bool lock,
                                int32_t bits)
{
    const std::string name = std::move(profileName);
    const int32_t space = ColorModeToSpace(mode);
    // A table row has four components whatever the mode, so the count is capped at 4. A
    // one-channel space uses the first component, but rows still lie four apart.
    const uint32_t count = static_cast<uint32_t>(std::clamp(ChannelCountOfSpace(space), 0, 4));
    NGradient ramp(256, space, lock, this);
    if (!name.empty())
        ramp.SetProfileFromName(NString(name, NString::kEncodingUTF8));
    const ProfileHandle profile = ramp.GetProfileHandle(false);
    // The key mask follows the 256 entries of four components.
    const uint8_t* mask = reinterpret_cast<const uint8_t*>(table + 256 * 4);
    for (uint32_t level = 0; level < 256; ++level) {
        // Only exactly 255 makes a stop; 254 is skipped just like 0.
        if (mask[level] != 255)
            continue;
        T values[4];
        for (uint32_t c = 0; c < 4; ++c) {
            values[c] = table[level * 4 + c];
            // Byte tables turn 55 into 200 and 255 into 0; float tables, with 1.0 as full scale,
            // turn 0.25 into 0.75.
            if (space == kSpaceCMYK) {
                if constexpr (std::is_same_v<T, float>)
                    values[c] = 1.0f - values[c];
                else
                    values[c] = static_cast<T>(255 - values[c]);
            }
        }
        NColor color(space, count, values);
        if (profile != nullptr)
            color.SetProfile(profile);
        ramp.SetColorAt(level, color, 0);
    }
    ramp.SetBits(bits);
    m_gradient.Assign(ramp);
    m_gradient.SetOwner(this);
    m_inkLevels.Clear();
}

void NColorationItem::SetGradientFromTable(const uint8_t* table, int16_t mode, std::string profileName,
                                           bool lock)
{
    TakeTable(table, mode, std::move(profileName), lock, 8);
}

void NColorationItem::SetGradientFromTableFloat(const float* table, int16_t mode, std::string profileName,
                                                bool lock)
{
    TakeTable(table, mode, std::move(profileName), lock, 32);
}

NInkScheme* NColorationItem::GetInkScheme() const
{
    // The owner is held as the base type, and only an NColoration has an ink setting. The cast
    // also gives null for a null owner, so no separate test is needed.
    auto* coloration = dynamic_cast<NColoration*>(m_owner);
    if (coloration == nullptr)
        return nullptr;
    NString name;
    if (!coloration->GetInkSetting().GetString("Name", name))
        return nullptr;
    // Looked up by name on each call and not stored, so a change of the owner's ink setting takes
    // effect at once.
    return NInkSchemeFolder::FindGlobal(name);
}

// On false the table is left untouched.
bool NColorationItem::GetInkTable(InkSchemeTable& table) const
{
    const NInkScheme* scheme = GetInkScheme();
    if (scheme == nullptr)
        return false;
    scheme->GetInkTable(table);
    return true;
}

bool NColorationItem::ApplyInkLevels(const InkLevelTable& table, bool recolour)
{
    return ApplyInkLevelsFromScheme(NInkLevels(table), recolour);
}

bool NColorationItem::ApplyInkLevelsFromScheme(const NInkLevels& levels, bool recolour)
{
    // Checked before anything is assigned, so a missing scheme leaves both levels and gradient as
    // they were.
    const NInkScheme* scheme = GetInkScheme();
    if (scheme == nullptr)
        return false;
    // Fitting changes the levels, so it is done on a copy and the caller's object stays as given.
    NInkLevels fitted(levels);
    fitted.MatchScheme(*scheme);
    m_inkLevels.Assign(fitted);
    if (recolour) {
        NColor mixed;
        // Mixes the fitted levels just stored in m_inkLevels, so the assignment above has to come
        // first. The gradient is then built from that single mixed colour.
        scheme->MixInkLevels(mixed, &m_inkLevels, 0);
        m_gradient.Assign(NGradient(256, mixed, true, this));
        m_gradient.SetOwner(this);
    }
    return true;
}
