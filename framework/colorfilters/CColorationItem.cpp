/*
 * Holds one ink of a coloration: a 256-entry gradient in the item's own colour space, from full
 * ink at entry 0 to paper at entry 255, with opacity, method and marks. RGB, Lab, CMYK and sRGB
 * versions are derived from it; changes to gradient or opacity end in MarkStale, and the ramp
 * getters go through UpdateCache or UpdateRGBViaLab, which rebuild what is out of date. Name,
 * channel, texture and RIP data live in the embedded extension, to which those methods forward.
 * Constructors enter the item in the live list and the destructor takes it out.
 */
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/LiveColorationItems.h"

#include "framework/colorfilters/CColoration.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorRamp.h"
#include "framework/cms/ColorType.h"
#include "framework/cms/FourCharCode.h"
#include "framework/filters/BoundedText.h"
#include "framework/filters/ColorationInfoRecords.h"
#include "libs/utilities/CArbitraryMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

uint32_t DefaultRandom()
{
    static std::minstd_rand generator{std::random_device{}()};
    return static_cast<uint32_t>(generator());
}

// Shared by all items in the process. Init calls it without a test, so it must not be null;
// SetRandomSource puts DefaultRandom back when given null.
CColorationItem::RandomSource g_random = DefaultRandom;

std::string_view Text(const char* text)
{
    return text == nullptr ? std::string_view{} : std::string_view{text};
}

// A target profile as remembered: empty for null and for names over 64 bytes.
std::string_view RememberedName(const char* profile)
{
    const std::string_view name = Text(profile);
    return name.size() > 64 ? std::string_view{} : name;
}

// Turns 255 into -1, so the unsigned black point arguments can carry the -1 that UpdateSRGBCache
// passes to the conversion directly.
int8_t SignedByte(uint8_t value)
{
    return static_cast<int8_t>(value);
}

// Limits the intent to -1..3, so a request of 7 reaches the conversion as 3.
int16_t Intent16(int32_t intent)
{
    return static_cast<int16_t>(std::clamp<int32_t>(intent, -1, 3));
}

// Rounds before clamping: 0.5 becomes 127.5 and then 128, and a result slightly over 1 ends at 255
// instead of leaving the range of the cast.
uint8_t ToByte(float x)
{
    const float scaled = std::round(x * 255.0f);
    return static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

// Hue, saturation and lightness changes of the HSL model, in single precision.
struct HSLChange
{
    // A false flag leaves that component as computed from the colour. dh is a fraction of a full
    // turn; ds and dl are percentages divided by 100.
    bool hue, saturation, lightness;
    float dh, ds, dl;
};

// One RGB channel from a hue position c and the low and high levels t1 and t2. After a wrap into
// 0..1 the result rises up to 1/6, holds t2 until 1/2, falls until 2/3 and stays at t1 after that.
float HSLChannel(float c, float t1, float t2)
{
    if (c < 0.0f)
        c += 1.0f;
    if (c > 1.0f)
        c -= 1.0f;
    if (6.0f * c < 1.0f)
        return t1 + (t2 - t1) * 6.0f * c;
    if (2.0f * c < 1.0f)
        return t2;
    if (3.0f * c < 2.0f)
        return t1 + (t2 - t1) * (2.0f / 3.0f - c) * 6.0f;
    return t1;
}

void AdjustRGBInHSL(uint8_t rgb[3], const void* context)
{
    const HSLChange& change = *static_cast<const HSLChange*>(context);
    const float r = rgb[0] / 255.0f;
    const float g = rgb[1] / 255.0f;
    const float b = rgb[2] / 255.0f;
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    float l = (mx + mn) / 2.0f;
    float h = 0.0f;
    float s = 0.0f;
    // Grey keeps hue and saturation 0; the test also avoids dividing by d = 0.
    if (mx != mn) {
        const float d = mx - mn;
        s = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
        float h6 = 0.0f;
        // When two channels share the maximum the later test wins, with the same hue: for yellow,
        // with r and g at mx, both formulas give 1.
        if (r == mx)
            h6 = (g - b) / d;
        if (g == mx)
            h6 = (b - r) / d + 2.0f;
        if (b == mx)
            h6 = (r - g) / d + 4.0f;
        if (h6 < 0.0f)
            h6 += 6.0f;
        h = h6 / 6.0f;
    }
    if (change.hue) {
        // HueShift returns a value between -1 and 1, so one correction in either direction is
        // enough.
        h += change.dh;
        if (h > 1.0f)
            h -= 1.0f;
        // A hue is circular: a shift below 0 wraps, so no channel leaves 0..1.
        if (h < 0.0f)
            h += 1.0f;
    }
    // A positive change covers part of the way to 1, a negative one part of the way to 0: s = 0.4
    // becomes 0.7 with ds = 0.5 and 0.2 with ds = -0.5. Lightness follows the same rule.
    if (change.saturation)
        s += (change.ds <= 0.0f ? s : 1.0f - s) * change.ds;
    if (change.lightness)
        l += (change.dl <= 0.0f ? l : 1.0f - l) * change.dl;
    const float t2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float t1 = 2.0f * l - t2;
    rgb[0] = ToByte(HSLChannel(h + 1.0f / 3.0f, t1, t2));
    rgb[1] = ToByte(HSLChannel(h, t1, t2));
    rgb[2] = ToByte(HSLChannel(h - 1.0f / 3.0f, t1, t2));
}

// Rotates the hue and keeps value and saturation as measured. context points to a double here, not
// to an HSLChange, so this function goes with ShiftHue.
void ShiftRGBHueInHSB(uint8_t rgb[3], const void* context)
{
    const double dh = *static_cast<const double*>(context);
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double v = mx / 255.0;
    const double s = mx == 0.0 ? 0.0 : (mx - mn) / mx;
    double h = 0.0;
    if (s != 0.0) {
        const double d = mx - mn;
        double h6;
        // Pure red, with g and b both at mn, comes out as 5 + 1 = 6, a hue of 1.0 and not 0; after
        // a positive shift the wrap below brings it back into range.
        if (r == mx)
            h6 = g != mn ? 1.0 - (mx - g) / d : 5.0 + (mx - b) / d;
        else if (g == mx)
            h6 = b != mn ? 3.0 - (mx - b) / d : 1.0 + (mx - r) / d;
        else
            h6 = r != mn ? 5.0 - (mx - r) / d : 3.0 + (mx - g) / d;
        h = h6 / 6.0;
    }
    h += dh;
    if (h > 1.0)
        h -= 1.0;
    if (h < 0.0)
        h += 1.0;
    HSVFloatToRGB(h, s, v, rgb);
}

// The remainder keeps the sign: 450 gives 0.25 and -90 gives -0.25.
float HueShift(int32_t hue)
{
    return static_cast<float>(hue % 360) / 360.0f;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a == b;
}

} // namespace

void CColorationItem::SetRandomSource(RandomSource source)
{
    g_random = source != nullptr ? source : DefaultRandom;
}

// Returns false and leaves color untouched for a space outside 0..6, the rows of the table.
bool CColorationItem::PaperColor(int16_t space, uint8_t color[4])
{
    static const uint8_t kPaper[7][4] = {{0xFF, 0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xFF, 0x00},
                                         {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x80, 0x80, 0x00},
                                         {0xFF, 0x00, 0x00, 0x00}, {0x00, 0x00, 0xFF, 0x00},
                                         {0x00, 0x00, 0x00, 0x00}};
    if (space < 0 || space > 6)
        return false;
    std::memcpy(color, kPaper[space], 4);
    return true;
}

// The extension is a member here and not an entry of an extension list, so it gets no owner; its
// second folder is empty.
CColorationItem::CColorationItem(CMemoryController* allocator, int16_t channel, const unsigned char* name,
                                 CColoration* owner, const NPath& folder)
    : m_extension(allocator, channel, name, nullptr, folder, NPath())
{
    Init(allocator, channel, name, owner);
    // Listed once fully made: a constructor that throws leaves no entry behind.
    EnterLiveColorationItem(this);
}

// Init makes a complete default item first, then operator= overwrites it with the source's state.
// The owner is the argument, since CopyFrom leaves m_owner alone. For an item with a channel Init
// still draws a start colour, so copying advances the random source.
CColorationItem::CColorationItem(const CColorationItem& source, CColoration* owner)
    : CMarker(), m_extension(source.m_extension, nullptr)
{
    unsigned char name[33];
    source.GetName(name);
    Init(source.m_allocator, source.GetChannelNumber(), name, owner);
    operator=(source);
    EnterLiveColorationItem(this);
}

CColorationItem::~CColorationItem()
{
    // Leaves the live list before its blocks are released, so that no half-destroyed item can be
    // found there.
    LeaveLiveColorationItem(this);
    CColorationItem::Clear();
}

uint32_t CColorationItem::GetType() const
{
    return FourCharCode("Coli");
}

CColoration* CColorationItem::GetOwner() const
{
    return m_owner;
}

CColorationItem& CColorationItem::operator=(const CColorationItem& other)
{
    // Self-assignment would otherwise drop the source record and info block before copying them.
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

bool CColorationItem::IsEqual(const CColorationItem& other) const
{
    return this == &other || IsEqualTo(other);
}

// ---- colour -------------------------------------------------------------------------

int16_t CColorationItem::GetColorSpace() const
{
    return m_colorSpace;
}

// The owner's profile counts only if it describes the item's own colour space; otherwise buffer is
// left untouched and GetProfileName falls back to the extension.
bool CColorationItem::OwnerProfileName(char* buffer, size_t capacity) const
{
    if (m_owner == nullptr || m_owner->GetProfileColorSpace() != m_colorSpace)
        return false;
    m_owner->GetProfileName(buffer, capacity);
    return true;
}

std::optional<TRipInkSet> CColorationItem::OwnerRipInkSet() const
{
    return m_owner != nullptr ? m_owner->GetRipInkSet() : std::nullopt;
}

void CColorationItem::GetProfileName(char* buffer, size_t capacity) const
{
    if (buffer == nullptr || capacity == 0)
        return;
    // Flag 0 prefers the owner's profile and falls back to the item's own; flag 1 takes the item's
    // own. Other values write nothing, so callers have to pass a cleared buffer, as the methods
    // below do.
    const int32_t flag = m_extension.GetOwnProfileFlag();
    if (flag == 0 && m_owner != nullptr && OwnerProfileName(buffer, capacity))
        return;
    if (flag == 0 || flag == 1)
        m_extension.GetProfileName(buffer, capacity);
}

void CColorationItem::GetColor(uint8_t color[4]) const
{
    std::memcpy(color, m_gradient.entries[0], 4);
}

// Not const, because the call may rebuild the RGB ramp. Entry 0 sits at the start of the ramp, so
// its first 4 bytes are the colour.
void CColorationItem::GetColorRGB(uint8_t color[4], const char* profile, bool keepNumbers)
{
    std::memcpy(color, GetGradientRGB(profile, keepNumbers), 4);
}

void CColorationItem::GetColorLab(uint8_t color[4], const char* profile, bool keepNumbers)
{
    std::memcpy(color, GetGradientLab(profile, keepNumbers), 4);
}

void CColorationItem::GetColorCMYK(uint8_t color[4], const char* profile, bool keepNumbers)
{
    std::memcpy(color, GetGradientCMYK(profile, keepNumbers), 4);
}

void CColorationItem::SetColorSpace(int16_t space, const char* profile)
{
    m_colorSpace = space;
    m_extension.SetProfileName(profile);
}

// Sets flags and computes nothing; the ramps are rebuilt when a getter next needs them.
void CColorationItem::MarkStale()
{
    m_rgb.stale = m_cmyk.stale = m_lab.stale = 1;
    m_srgbStale = 1;
    m_viaLab = 0;
}

void CColorationItem::SetColor(const uint8_t color[4], int16_t space, const char* profile, bool setProfile)
{
    // Both ends and fresh marks have to be in place before BuildColorRamp, which fills the entries
    // between them in the given space.
    std::memcpy(m_gradient.entries[0], color, 4);
    PaperColor(space, m_gradient.entries[255]);
    InitRampMarks(m_gradient.keys, 256);
    BuildColorRamp(&m_gradient.entries[0][0], m_gradient.keys, 256, space);
    m_colorSpace = space;
    if (setProfile)
        m_extension.SetProfileName(profile);
    MarkStale();
}

int32_t CColorationItem::GetOwnProfileFlag() const
{
    return m_extension.GetOwnProfileFlag();
}

void CColorationItem::SetOwnProfileFlag(int32_t flag)
{
    m_extension.SetOwnProfileFlag(flag);
}

// SetColor alone keeps the info block; this variant also drops it.
void CColorationItem::SetColorAndClearInfo(const uint8_t color[4], int16_t space, const char* profile,
                                           bool setProfile)
{
    SetColor(color, space, profile, setProfile);
    DisposeInfoBlock();
}

uint8_t CColorationItem::AdjustColors(int32_t last, const void* change,
                                      void (*adjust)(uint8_t rgb[3], const void* change))
{
    // A set RIP flag blocks the change: its value is returned and the gradient stays as it was, so
    // 0 means that the adjustment ran.
    const uint8_t rip = m_extension.GetRipFlag();
    if (rip != 0)
        return rip;
    TColorationGradient copy = m_gradient;
    for (int32_t i = 0; i <= last; ++i) {
        // Just the marked entries are adjusted; BuildColorRamp below recomputes those in between.
        if (copy.keys[i] == 0)
            continue;
        uint8_t color[4];
        std::memcpy(color, copy.entries[i], 4);
        // A colour the converter refuses keeps its entry.
        if (!StConvertColor8(color, ColorConversionArgs(m_colorSpace, kColorRGB)))
            continue;
        adjust(color, change);
        if (!StConvertColor8(color, ColorConversionArgs(kColorRGB, m_colorSpace)))
            continue;
        std::memcpy(copy.entries[i], color, 4);
    }
    // The work is done on a copy; storing it through SetGradient marks the converted ramps stale
    // in the same step. The profile name is not changed.
    BuildColorRamp(&copy.entries[0][0], copy.keys, 256, m_colorSpace);
    SetGradient(copy, m_colorSpace, nullptr, false);
    return 0;
}

uint8_t CColorationItem::AdjustHSL(int32_t hue, int32_t saturation, int32_t lightness)
{
    const HSLChange change{true,
                           true,
                           true,
                           HueShift(hue),
                           static_cast<float>(saturation) / 100.0f,
                           static_cast<float>(lightness) / 100.0f};
    // Stops at 254, so the paper colour in entry 255 stays; the other three adjustments run to 255
    // and include it when it is marked.
    return AdjustColors(254, &change, AdjustRGBInHSL);
}

uint8_t CColorationItem::ShiftHue(int32_t hue)
{
    const double shift = static_cast<double>(hue % 360) / 360.0;
    return AdjustColors(255, &shift, ShiftRGBHueInHSB);
}

uint8_t CColorationItem::AdjustSaturation(int32_t saturation)
{
    const HSLChange change{false, true, false, 0.0f, static_cast<float>(saturation) / 100.0f, 0.0f};
    return AdjustColors(255, &change, AdjustRGBInHSL);
}

uint8_t CColorationItem::AdjustLightness(int32_t lightness)
{
    const HSLChange change{false, false, true, 0.0f, 0.0f, static_cast<float>(lightness) / 100.0f};
    return AdjustColors(255, &change, AdjustRGBInHSL);
}

// ---- gradient and converted ramps -----------------------------------------------------

const TColorationGradient* CColorationItem::GetGradient() const
{
    return &m_gradient;
}

const TColorationGradient* CColorationItem::GetGradientData() const
{
    return &m_gradient;
}

// Returns the cache itself, 256 entries of 4 bytes owned by the item. A later call for another
// profile overwrites it, so a caller that needs two results at once must copy the first.
const uint8_t* CColorationItem::GetGradientRGB(const char* profile, bool keepNumbers, int32_t intent,
                                               uint8_t blackPoint)
{
    UpdateRGBCache(false, profile, keepNumbers, intent, blackPoint);
    return &m_rgb.ramp[0][0];
}

const uint8_t* CColorationItem::GetGradientLab(const char* profile, bool keepNumbers, int32_t intent,
                                               uint8_t blackPoint)
{
    UpdateLabCache(false, profile, keepNumbers, intent, blackPoint);
    return &m_lab.ramp[0][0];
}

const uint8_t* CColorationItem::GetGradientCMYK(const char* profile, bool keepNumbers, int32_t intent,
                                                uint8_t blackPoint)
{
    UpdateCMYKCache(false, profile, keepNumbers, intent, blackPoint);
    return &m_cmyk.ramp[0][0];
}

int32_t CColorationItem::GetOpacityColor(uint8_t color[4]) const
{
    // Opacity 255 gives entry 0 and opacity 100 gives entry 155. The clamp in SetOpacity keeps the
    // index in 0..255.
    const int32_t index = 255 - m_opacity;
    std::memcpy(color, m_gradient.entries[index], 4);
    return index;
}

const uint8_t* CColorationItem::GetGradientWithOpacity()
{
    // At full opacity the ramp is the gradient itself, so a copy replaces the rescaling.
    if (m_opacity == 255) {
        std::memcpy(m_ownOpacity, m_gradient.entries, sizeof m_ownOpacity);
        return &m_ownOpacity[0][0];
    }
    return ComputeGradientWithOpacity();
}

const uint8_t* CColorationItem::ComputeGradientWithOpacity()
{
    // Rescales in the item's own colour space with the same index that GetOpacityColor reports,
    // 155 for opacity 100. The marks of the new ramp go to m_ownOpacityKeys.
    RescaleColorRamp(&m_gradient.entries[0][0], m_gradient.keys, 255 - m_opacity, &m_ownOpacity[0][0],
                     m_ownOpacityKeys, 256, m_colorSpace);
    return &m_ownOpacity[0][0];
}

// Shares the m_rgb cache with the direct RGB getters, so switching between the two kinds forces a
// rebuild.
const uint8_t* CColorationItem::GetGradientRGBViaLab(const char* profile, bool keepNumbers, int32_t intent,
                                                     uint8_t blackPoint)
{
    UpdateRGBViaLab(false, profile, keepNumbers, intent, blackPoint);
    return &m_rgb.withOpacity[0][0];
}

const uint8_t* CColorationItem::GetGradientRGBWithOpacity(const char* profile, bool keepNumbers,
                                                          int32_t intent, uint8_t blackPoint)
{
    UpdateRGBCache(false, profile, keepNumbers, intent, blackPoint);
    return &m_rgb.withOpacity[0][0];
}

const uint8_t* CColorationItem::GetGradientLabWithOpacity(const char* profile, bool keepNumbers,
                                                          int32_t intent, uint8_t blackPoint)
{
    UpdateLabCache(false, profile, keepNumbers, intent, blackPoint);
    return &m_lab.withOpacity[0][0];
}

const uint8_t* CColorationItem::GetGradientCMYKWithOpacity(const char* profile, bool keepNumbers,
                                                           int32_t intent, uint8_t blackPoint)
{
    UpdateCMYKCache(false, profile, keepNumbers, intent, blackPoint);
    return &m_cmyk.withOpacity[0][0];
}

void CColorationItem::SetGradient(const TColorationGradient& gradient, int16_t space, const char* profile,
                                  bool setProfile)
{
    // Allows a caller to pass the item's own gradient, as returned by GetGradient.
    if (&gradient != &m_gradient)
        m_gradient = gradient;
    m_colorSpace = space;
    if (setProfile)
        m_extension.SetProfileName(profile);
    MarkStale();
}

const TColorationGradient* CColorationItem::GetSRGBGradient(bool rebuild)
{
    // Without rebuild a stale gradient is reported as null, so the caller must test for it; with
    // rebuild the result is not null.
    if (rebuild)
        UpdateSRGBCache(true);
    return m_srgbStale != 0 ? nullptr : &m_srgb;
}

void CColorationItem::SetSRGBGradient(const TColorationGradient& gradient)
{
    m_srgb = gradient;
    m_srgbStale = 0;
}

void CColorationItem::SetGradientAndClearInfo(const TColorationGradient& gradient, int16_t space,
                                              const char* profile, bool setProfile)
{
    SetGradient(gradient, space, profile, setProfile);
    DisposeInfoBlock();
}

void CColorationItem::ConvertGradient(int16_t space, const char* profile, bool setProfile, int32_t intent,
                                      uint8_t blackPoint)
{
    // Read before SetGradient, because the name depends on m_colorSpace: after the change the
    // owner's profile may start or cease to apply.
    char current[65] = {};
    GetProfileName(current, sizeof current);
    if (space == m_colorSpace && SameName(Text(current), Text(profile)))
        return;
    TColorationGradient copy = m_gradient;
    BuildMarkedColorRamp(&copy.entries[0][0], copy.keys, 256, m_colorSpace, space, current, profile,
                         Intent16(intent), SignedByte(blackPoint));
    SetGradient(copy, space, profile, setProfile);
}

// Repeats the conversions for the profile and keep flag last used. Unforced, it skips ramps that
// are current, except that an RGB ramp made through Lab is replaced by a direct one.
void CColorationItem::RefreshCaches(bool forced)
{
    const std::string rgb(m_rgb.profile), lab(m_lab.profile), cmyk(m_cmyk.profile);
    UpdateRGBCache(forced, rgb.c_str(), m_rgb.keep != 0, -1, 255);
    UpdateLabCache(forced, lab.c_str(), m_lab.keep != 0, -1, 255);
    UpdateCMYKCache(forced, cmyk.c_str(), m_cmyk.keep != 0, -1, 255);
}

// Expects cache.ramp to be finished, since full opacity just copies it.
void CColorationItem::BuildOpacityRamp(ConvertedRamp& cache, int16_t target, const char* current,
                                       const char* profile, bool keepNumbers, int32_t intent,
                                       uint8_t blackPoint)
{
    if (m_opacity == 255) {
        std::memcpy(cache.withOpacity, cache.ramp, sizeof cache.withOpacity);
        return;
    }
    // Rescaled first in the item's own space and converted afterwards; the conversion needs the
    // marks that the rescaling has just written.
    RescaleColorRamp(&m_gradient.entries[0][0], m_gradient.keys, 255 - m_opacity, &m_ownOpacity[0][0],
                     m_ownOpacityKeys, 256, m_colorSpace);
    std::memcpy(cache.withOpacity, m_ownOpacity, sizeof cache.withOpacity);
    // No conversion when the space already matches and either the numbers are to be kept or both
    // profiles have the same name.
    if (!(m_colorSpace == target && (keepNumbers || SameName(Text(current), Text(profile)))))
        BuildMarkedColorRamp(&cache.withOpacity[0][0], m_ownOpacityKeys, 256, m_colorSpace, target, current,
                             profile, Intent16(intent), SignedByte(blackPoint));
}

void CColorationItem::UpdateCache(ConvertedRamp& cache, int16_t target, bool forced, const char* profile,
                                  bool keepNumbers, int32_t intent, uint8_t blackPoint)
{
    // A separate copy, so profile may even point into the cache's own field, which is rewritten
    // below. A name over 64 bytes becomes empty for both the comparison and the conversion.
    const std::string name(RememberedName(profile));
    // m_rgb can also hold a ramp made through Lab; such a ramp is not accepted here even when name
    // and keep flag match.
    if (!forced && cache.stale == 0 && SameName(name, cache.profile) && keepNumbers == (cache.keep != 0) &&
        (target != kColorRGB || m_viaLab == 0))
        return;
    char current[65] = {};
    GetProfileName(current, sizeof current);
    std::memcpy(cache.ramp, m_gradient.entries, sizeof cache.ramp);
    if (!(m_colorSpace == target && (keepNumbers || SameName(current, name))))
        BuildMarkedColorRamp(&cache.ramp[0][0], m_gradient.keys, 256, m_colorSpace, target, current,
                             name.c_str(), Intent16(intent), SignedByte(blackPoint));
    BuildOpacityRamp(cache, target, current, name.c_str(), keepNumbers, intent, blackPoint);
    StoreFieldText(cache.profile, sizeof cache.profile, 64, name);
    cache.keep = keepNumbers ? 1 : 0;
    // Cleared at the end, so a conversion that throws leaves a stale ramp marked stale.
    cache.stale = 0;
    if (target == kColorRGB)
        m_viaLab = 0;
}

void CColorationItem::UpdateRGBCache(bool forced, const char* profile, bool keepNumbers, int32_t intent,
                                     uint8_t blackPoint)
{
    UpdateCache(m_rgb, kColorRGB, forced, profile, keepNumbers, intent, blackPoint);
}

void CColorationItem::UpdateLabCache(bool forced, const char* profile, bool keepNumbers, int32_t intent,
                                     uint8_t blackPoint)
{
    UpdateCache(m_lab, kColorLab, forced, profile, keepNumbers, intent, blackPoint);
}

void CColorationItem::UpdateCMYKCache(bool forced, const char* profile, bool keepNumbers, int32_t intent,
                                      uint8_t blackPoint)
{
    UpdateCache(m_cmyk, kColorCMYK, forced, profile, keepNumbers, intent, blackPoint);
}

void CColorationItem::UpdateRGBViaLab(bool forced, const char* profile, bool keepNumbers, int32_t intent,
                                      uint8_t blackPoint)
{
    const std::string name(RememberedName(profile));
    if (!forced && m_rgb.stale == 0 && m_viaLab != 0 && SameName(name, m_rgb.profile) &&
        keepNumbers == (m_rgb.keep != 0))
        return;
    // The Lab step asks for the empty profile name and default intent, and so can replace a Lab
    // ramp kept for another profile.
    UpdateLabCache(forced, "", keepNumbers, -1, 255);
    std::memcpy(m_rgb.ramp, m_lab.ramp, sizeof m_rgb.ramp);
    BuildMarkedColorRamp(&m_rgb.ramp[0][0], m_gradient.keys, 256, kColorLab, kColorRGB, "", name.c_str(),
                         Intent16(intent), SignedByte(blackPoint));
    char current[65] = {};
    GetProfileName(current, sizeof current);
    BuildOpacityRamp(m_rgb, kColorRGB, current, name.c_str(), keepNumbers, intent, blackPoint);
    StoreFieldText(m_rgb.profile, sizeof m_rgb.profile, 64, name);
    m_rgb.keep = keepNumbers ? 1 : 0;
    m_rgb.stale = 0;
    m_viaLab = 1;
}

void CColorationItem::UpdateSRGBCache(bool forced)
{
    if (!forced && m_srgbStale == 0)
        return;
    // Copying the gradient brings its marks along, which the conversion uses; a gradient already
    // in sRGB needs nothing more.
    m_srgb = m_gradient;
    char current[65] = {};
    GetProfileName(current, sizeof current);
    if (!(m_colorSpace == kColorRGB && SameName(current, kSRGBProfile)))
        BuildMarkedColorRamp(&m_srgb.entries[0][0], m_srgb.keys, 256, m_colorSpace, kColorRGB, current,
                             kSRGBProfile, -1, -1);
    m_srgbStale = 0;
}

// ---- state ------------------------------------------------------------------------------

uint8_t CColorationItem::GetStateFlag() const
{
    return m_stateFlag;
}

void CColorationItem::SetStateFlag(uint8_t flag)
{
    m_stateFlag = flag;
}

int32_t CColorationItem::GetMarkMode() const
{
    return m_markMode;
}

void CColorationItem::SetMarkMode(int32_t mode)
{
    m_markMode = mode;
}

void CColorationItem::SetSelected(uint8_t selected)
{
    m_selected = selected;
}

void CColorationItem::ClearSelected()
{
    m_selected = 0;
}

uint8_t CColorationItem::IsSelected() const
{
    return m_selected;
}

bool CColorationItem::GetText(char* buffer, size_t capacity) const
{
    return m_extension.GetText(buffer, capacity);
}

void CColorationItem::SetText(const char* text)
{
    m_extension.SetText(text);
}

void CColorationItem::GetName(unsigned char name[33]) const
{
    m_extension.GetName(name);
}

void CColorationItem::SetName(const unsigned char* name)
{
    m_extension.SetName(name);
}

int16_t CColorationItem::GetChannelNumber() const
{
    return m_extension.GetChannelNumber();
}

void CColorationItem::SetChannelNumber(int16_t channel)
{
    m_extension.SetChannelNumber(channel);
}

int16_t CColorationItem::GetOpacity() const
{
    return m_opacity;
}

void CColorationItem::SetOpacity(int16_t opacity)
{
    // The opacity picks a gradient entry (255 - opacity): it never leaves the gradient.
    m_opacity = std::clamp<int16_t>(opacity, 0, 255);
    // The ramps with opacity depend on this value, so they must be rebuilt.
    MarkStale();
}

int16_t CColorationItem::GetEffectiveMethod() const
{
    // Mark mode 1 looks at kMarkHidden1 and mode 2 at kMarkHidden2. An item with the matching mark
    // reports kMethodNone while m_method keeps its value.
    const int32_t mark = m_markMode == 1 ? kMarkHidden1 : (m_markMode == 2 ? kMarkHidden2 : 0);
    return mark != 0 && HasMark(mark) ? kMethodNone : m_method;
}

int16_t CColorationItem::GetMethod() const
{
    return m_method;
}

void CColorationItem::SetMethod(int16_t method)
{
    // No MarkStale here: the ramps do not depend on the method.
    m_method = method;
}

// ---- source record -------------------------------------------------------------------------

bool CColorationItem::HasSourceRecord() const
{
    return m_source.Has();
}

int16_t CColorationItem::GetSourceRecord(HostMemoryHandle record) const
{
    return m_source.Get(record);
}

CArbitraryMap* CColorationItem::GetSourceMap() const
{
    return m_source.GetMap();
}

void CColorationItem::GetSourceName(unsigned char name[64]) const
{
    m_source.GetName(name);
}

int16_t CColorationItem::SetSourceRecord(HostMemoryHandle record)
{
    return m_source.Set(record, m_allocator);
}

void CColorationItem::ClearSourceRecord()
{
    m_source.Clear();
}

int16_t CColorationItem::LoadSourceFile(const uint8_t record[264])
{
    return m_source.Load(record, m_allocator);
}

// ---- forwarded to the extension ----------------------------------------------------------

bool CColorationItem::HasTexture() const
{
    return m_extension.HasTexture();
}

bool CColorationItem::HasTextureBase() const
{
    return m_extension.HasTextureBase();
}

bool CColorationItem::IsTextureRelative() const
{
    return m_extension.IsTextureRelative();
}

void CColorationItem::GetTexturePath(NString& text, bool relative) const
{
    m_extension.GetTexturePath(text, relative);
}

NPath CColorationItem::GetAbsoluteTexturePath() const
{
    return m_extension.GetAbsoluteTexturePath();
}

void CColorationItem::SetTexturePath(NPath path, bool makeRelative)
{
    m_extension.SetTexturePath(std::move(path), makeRelative);
}

void CColorationItem::ReleaseTexture()
{
    m_extension.ReleaseTexture();
}

int32_t CColorationItem::GetTextureMode() const
{
    return m_extension.GetTextureMode();
}

void CColorationItem::SetTextureMode(int32_t mode)
{
    m_extension.SetTextureMode(mode);
}

double CColorationItem::GetTextureWidth(int32_t* unit) const
{
    return m_extension.GetTextureWidth(unit);
}

double CColorationItem::GetTextureHeight(int32_t* unit) const
{
    return m_extension.GetTextureHeight(unit);
}

void CColorationItem::SetTextureWidth(double width, int32_t unit)
{
    m_extension.SetTextureWidth(width, unit);
}

void CColorationItem::SetTextureHeight(double height, int32_t unit)
{
    m_extension.SetTextureHeight(height, unit);
}

int32_t CColorationItem::GetTextureWidthPixels(double resolution, double reference) const
{
    return m_extension.GetTextureWidthPixels(resolution, reference);
}

int32_t CColorationItem::GetTextureHeightPixels(double resolution, double reference) const
{
    return m_extension.GetTextureHeightPixels(resolution, reference);
}

double CColorationItem::GetTextureScale() const
{
    return m_extension.GetTextureScale();
}

void CColorationItem::SetTextureScale(double scale)
{
    m_extension.SetTextureScale(scale);
}

int32_t CColorationItem::GetTextureOpacity() const
{
    return m_extension.GetTextureOpacity();
}

void CColorationItem::SetTextureOpacity(int32_t opacity)
{
    m_extension.SetTextureOpacity(opacity);
}

TRipInkData* CColorationItem::GetRipInkData()
{
    return m_extension.GetRipInkData();
}

uint8_t CColorationItem::GetRipFlag() const
{
    return m_extension.GetRipFlag();
}

// While the flag is set, AdjustColors refuses to change the gradient.
void CColorationItem::SetRipFlag(uint8_t flag)
{
    m_extension.SetRipFlag(flag);
}

TInkLevelBlock* CColorationItem::GetInkLevels()
{
    return m_extension.GetInkLevels();
}

void CColorationItem::CopyInkLevels(TInkLevelBlock& levels) const
{
    m_extension.CopyInkLevels(levels);
}

void CColorationItem::SetInkLevels(const TInkLevelBlock& levels)
{
    m_extension.SetInkLevels(levels);
}

// Points to a member: it lives as long as the item and must not be deleted by the caller.
CColorationItemEXT* CColorationItem::GetExtension()
{
    return &m_extension;
}

const CColorationItemEXT* CColorationItem::GetExtension() const
{
    return &m_extension;
}

// ---- lifetime ------------------------------------------------------------------------------

void CColorationItem::Init(CMemoryController* allocator, int16_t channel, const unsigned char* name,
                           CColoration* owner)
{
    // Set early, because UpdateSRGBCache below asks the owner for its profile.
    m_owner = owner;
    m_allocator = allocator;
    m_source.Clear();
    m_stateFlag = 1;
    m_markMode = 0;
    m_selected = 0;
    m_opacity = 255;
    uint8_t start[4] = {0xFF, 0xFF, 0xFF, 0x00};
    // An item without a channel gets the fixed start colour and no mixing method; others get a
    // random colour, with components 0..254 because of % 255.
    if (channel == CColorationItemEXT::kNoChannel) {
        m_method = kMethodNone;
    } else {
        for (int i = 0; i < 3; ++i)
            start[i] = static_cast<uint8_t>(g_random() % 255);
        m_method = kMethodMultiply;
    }
    for (ConvertedRamp* cache : {&m_rgb, &m_lab, &m_cmyk}) {
        std::memset(cache->profile, 0, sizeof cache->profile);
        cache->keep = 0;
    }
    MarkStale();
    // setProfile is false, so the profile name the extension already holds is kept.
    SetColor(start, kColorRGB, nullptr, false);
    SetName(name);
    SetChannelNumber(channel);
    // Has to follow SetColor, which marks the sRGB version stale; a new item can then answer
    // GetSRGBGradient(false).
    UpdateSRGBCache(true);
    m_version = kVersion;
}

// Drops the source record and both blocks; colour, name and method stay.
void CColorationItem::Clear()
{
    ClearSourceRecord();
    DisposeInfoBlock();
    DisposeBuildBlock();
}

// m_owner is left alone, so the item stays with its coloration. Of the converted versions just
// sRGB is copied, together with its stale flag.
void CColorationItem::CopyFrom(const CColorationItem& source)
{
    CopyMarks(source);
    m_allocator = source.m_allocator;
    m_source.CopyFrom(source.m_source, m_allocator);
    m_stateFlag = source.m_stateFlag;
    m_markMode = source.m_markMode;
    m_selected = source.m_selected;
    m_opacity = source.m_opacity;
    m_method = source.m_method;
    m_gradient = source.m_gradient;
    m_colorSpace = source.m_colorSpace;
    m_srgb = source.m_srgb;
    m_srgbStale = source.m_srgbStale;
    m_extension = source.m_extension;
    // The three ramps are not copied. Their profile names and keep flags are, so RefreshCaches
    // rebuilds them for the same targets as in the source.
    m_rgb.stale = m_cmyk.stale = m_lab.stale = 1;
    for (auto [to, from] : {std::pair{&m_rgb, &source.m_rgb}, std::pair{&m_lab, &source.m_lab},
                            std::pair{&m_cmyk, &source.m_cmyk}}) {
        StoreFieldText(to->profile, sizeof to->profile, 64, RememberedName(from->profile));
        to->keep = from->keep;
    }
    m_viaLab = 0;
    unsigned char name[33];
    source.GetName(name);
    SetName(name);
    SetChannelNumber(source.GetChannelNumber());
    DisposeInfoBlock();
    DisposeBuildBlock();
    // If the block cannot be allocated, the copy has no info block. The build block is not carried
    // over.
    if (source.m_info.Data() != nullptr && AllocInfoBlock(source.m_info.Size()) == 0)
        std::memcpy(m_info.Data(), source.m_info.Data(), static_cast<size_t>(source.m_info.Size()));
    m_version = source.m_version;
}

// Converted ramps, owner, version and build block are not compared.
bool CColorationItem::IsEqualTo(const CColorationItem& other) const
{
    if (!m_source.IsEqual(other.m_source))
        return false;
    if (m_stateFlag != other.m_stateFlag || m_markMode != other.m_markMode ||
        m_selected != other.m_selected || m_opacity != other.m_opacity || m_method != other.m_method ||
        m_colorSpace != other.m_colorSpace)
        return false;
    if (m_colorSpace < 0 || m_colorSpace > 6)
        return false;
    // Bytes that carry colour: 4 for CMYK, 1 for grey, 3 for the rest. A difference in the
    // remaining bytes is ignored.
    const size_t colorBytes = m_colorSpace == kColorCMYK ? 4 : (m_colorSpace == kColorGray ? 1 : 3);
    for (int i = 0; i < 256; ++i) {
        // The marks must agree in all 256 places, but colours are compared just where the mark is
        // 255.
        if (m_gradient.keys[i] != other.m_gradient.keys[i])
            return false;
        if (m_gradient.keys[i] == 255 &&
            std::memcmp(m_gradient.entries[i], other.m_gradient.entries[i], colorBytes) != 0)
            return false;
    }
    if (!m_extension.IsEqual(other.m_extension))
        return false;
    // An item with an info block differs from one without; with none on either side the comparison
    // ends below as equal.
    if ((m_info.Data() == nullptr) != (other.m_info.Data() == nullptr))
        return false;
    if (m_info.Data() == nullptr)
        return true;
    std::vector<ColorationInfoRecord> mine;
    std::vector<ColorationInfoRecord> theirs;
    ReadInfoRecords(m_info.Data(), static_cast<size_t>(m_info.Size()), mine);
    ReadInfoRecords(other.m_info.Data(), static_cast<size_t>(other.m_info.Size()), theirs);
    if (mine.size() != theirs.size())
        return false;
    // Records are matched by key, so their order in the block does not matter. The counts are
    // already equal; type and data must agree for each record of this item.
    for (const ColorationInfoRecord& record : mine) {
        const auto match = std::find_if(theirs.begin(), theirs.end(),
                                        [&](const ColorationInfoRecord& r) { return r.key == record.key; });
        if (match == theirs.end() || match->type != record.type ||
            !InfoRecordDataEqual(record.type, record, *match))
            return false;
    }
    return true;
}
