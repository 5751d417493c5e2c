/*
 * Keeps a colour ramp as a sorted list of stops and changes it as a whole: building, copying,
 * stretching, switching between 256 and 65,536 levels, and relabelling or converting its profile.
 * Init clears the stops, so stops are placed after it. SetColorAt brings one colour into the
 * ramp's profile, while ConvertThroughHandles sends all stops through a chain of profiles in one
 * batch and passes the result to ApplyConvertedStops. Both use ResolvedProfile, whose reference
 * the caller must close. SetLevels and Rescale can make stops collide and therefore end with
 * KeepOneStopPerLevel.
 */
#include "libs/color/NGradient.h"

#include <algorithm>
#include <cmath>

#include "libs/color/ColorErrors.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"

N_IMPLEMENT_DYNCREATE(NGradient, NColorBaseXML)

namespace {

int32_t RoundHalfAway(double x)
{
    // Shifting by 0.5 before cutting sends halves away from zero: 2.5 gives 3 and -2.5 gives -3. A
    // plain cast would drop the fraction and turn 127.5 into 127.
    return static_cast<int32_t>(x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5));
}

ProfileHandle OpenFile(const NString& path)
{
    return path.IsEmpty()
               ? nullptr
               : colorcmm::LoadProfileFromFile(path.GetBytesWithBOM(NString::kEncodingUTF8).c_str());
}

ProfileHandle OpenName(const NString& description)
{
    return description.IsEmpty() ? nullptr
                                 : colorcmm::LoadProfileFromName(
                                       description.GetBytesWithBOM(NString::kEncodingUTF8).c_str(), 0);
}

// A colour's own profile, else the working profile of its space: a new reference.
ProfileHandle ResolvedProfileOf(const NColor& color, NColorBaseXML* owner)
{
    if (ProfileHandle own = color.GetProfileHandle(true))
        return own;
    if (owner != nullptr)
        if (ProfileHandle working = owner->GetWorkingProfileHandle(color.GetSpace()))
            return working;
    return colorcmm::GetWorkingProfile(SpaceToProfileClass(color.GetSpace()));
}

} // namespace

// ---- construction --------------------------------------------------------------------

NGradient::NGradient(NColorBaseXML* owner) : m_profile(this), m_owner(owner) {}

NGradient::NGradient(uint32_t levels, NColorBaseXML* owner) : NGradient(owner)
{
    // Init is not called here, so the space stays kSpaceNone, with no components and no stops,
    // until a later call fills them. Level counts other than 65,536 give 8 bits.
    m_levels = levels;
    m_bits = levels == 65536 ? 16 : 8;
}

NGradient::NGradient(uint32_t levels, int32_t space, bool useProfile, NColorBaseXML* owner) : NGradient(owner)
{
    Init(levels, space, ChannelCountOfSpace(space), nullptr, useProfile, owner);
}

NGradient::NGradient(uint32_t levels, ProfileHandle profile, bool useProfile, NColorBaseXML* owner)
    : NGradient(owner)
{
    const int32_t space = SpaceOfProfile(profile);
    Init(levels, space, ChannelCountOfSpace(space), profile, useProfile, owner);
}

NGradient::NGradient(uint32_t levels, const NPath& profileFile, bool useProfile, NColorBaseXML* owner)
    : NGradient(owner)
{
    // Space and component count are read from the opened profile, so they follow the file and not
    // a caller's claim. opened is a local holder: its handle lasts until the constructor ends,
    // long enough for Init to pass it to m_profile.
    colorcmm::OwnedProfile opened(OpenFile(profileFile));
    const int32_t space = SpaceOfProfile(opened.Get());
    Init(levels, space, ChannelCountOfSpace(space), opened.Get(), useProfile, owner);
}

NGradient::NGradient(uint32_t levels, const NString& profileDescription, bool useProfile,
                     NColorBaseXML* owner)
    : NGradient(owner)
{
    colorcmm::OwnedProfile opened(OpenName(profileDescription));
    const int32_t space = SpaceOfProfile(opened.Get());
    Init(levels, space, ChannelCountOfSpace(space), opened.Get(), useProfile, owner);
}

NGradient::NGradient(uint32_t levels, const NColor& color, bool useProfile, NColorBaseXML* owner)
    : NGradient(owner)
{
    // The level count has to be in place first, because SetFromColor passes m_levels to Init and
    // puts the default colour at m_levels - 1.
    m_levels = levels;
    SetFromColor(color, 0, useProfile);
}

// A copy shares the owner of the original, whereas assignment keeps the owner the target already
// has.
NGradient::NGradient(const NGradient& other) : NGradient(other, other.m_owner) {}

NGradient::NGradient(const NGradient& other, NColorBaseXML* owner) : NGradient(owner)
{
    CopyXML(other);
    CopyFrom(other);
}

NGradient::NGradient(const NGradient& other, double scale, NColorBaseXML* owner) : NGradient(owner)
{
    if (scale == 1.0) {
        CopyXML(other);
        CopyFrom(other);
    } else if (scale > 0.0 && scale < 1.0) {
        Rescale(other, scale);
    } else {
        // Reached for 0, negative scales, scales above 1 and NaN. std::max keeps a negative
        // component count from becoming a huge unsigned one. Gamma and the other settings are
        // those of Init, not those of other.
        m_levels = other.m_levels;
        SetFromColor(
            NColor::MakeDefault(other.m_space, static_cast<uint32_t>(std::max(other.m_componentCount, 0))), 0,
            false);
    }
}

NGradient::NGradient(const NXML& element, ProfileSearchProc resolver, void* userData, int32_t space,
                     NColorBaseXML* owner)
    : NGradient(owner)
{
    // SetXML is virtual, but during construction the call runs NGradient's own version, even when
    // a derived object is being built.
    SetXML(element, nullptr, resolver, userData, space);
}

NGradient::NGradient(const char* text, uint32_t length, ProfileSearchProc resolver, void* userData,
                     int32_t space, NColorBaseXML* owner)
    : NGradient(owner)
{
    ReadText(text, length, resolver, userData, space);
}

void NGradient::ReadText(const char* text, uint32_t length, ProfileSearchProc resolver, void* userData,
                         int32_t space)
{
    NXML parsed;
    ParseText(text, length, parsed);
    SetXML(parsed, nullptr, resolver, userData, space);
}

NGradient::~NGradient()
{
    m_profile.Reset();
}

NGradient& NGradient::operator=(const NGradient& other)
{
    Assign(other);
    return *this;
}

NBaseObject* NGradient::CreateInstance()
{
    // A failed allocation answers null instead of throwing, so the caller has to test the result.
    return new (std::nothrow) NGradient();
}

std::string NGradient::GetTagName() const
{
    return "Gradient";
}

ProfileHandle NGradient::GetWorkingProfileHandle(int space)
{
    return m_owner != nullptr ? m_owner->GetWorkingProfileHandle(space) : nullptr;
}

ProfileHandle NGradient::GetProfileHandleByChecksum(uint32_t checksum)
{
    return m_owner != nullptr ? m_owner->GetProfileHandleByChecksum(checksum) : nullptr;
}

// ---- fields and stops ----------------------------------------------------------------

void NGradient::Init(uint32_t levels, int32_t space, int32_t componentCount, ProfileHandle profile,
                     bool useProfile, NColorBaseXML* owner)
{
    if (profile != nullptr)
        m_profile.SetHandle(profile);
    else
        m_profile.Reset();
    m_levels = levels;
    m_space = space;
    m_componentCount = componentCount;
    m_useProfile = useProfile;
    m_owner = owner;
    // Any other level count leaves m_bits as it was.
    if (levels == 256)
        m_bits = 8;
    else if (levels == 65536)
        m_bits = 16;
    m_gamma = 1.0;
    m_hsb2lch = true;
    // Old stops carry levels and values of the previous space, so none may survive the change.
    m_stops.clear();
}

void NGradient::SetFromColor(const NColor& color, int option, bool useProfile)
{
    m_profile.Reset();
    // Init must come before both SetColorAt calls: it empties the stop list and adopts the
    // colour's profile, if it has one, against which those calls compare.
    Init(m_levels, color.GetSpace(), static_cast<int32_t>(color.GetCount()), color.GetProfileHandle(false),
         useProfile, m_owner);
    SetColorAt(0, color, option);
    if (m_levels > 0)
        SetColorAt(m_levels - 1, NColor::MakeDefault(color.GetSpace(), color.GetCount()), option);
    // Assigned last, because Init derives m_bits from the level count, 8 for 256 levels, and would
    // overwrite the colour's own precision.
    m_bits = color.GetPrecision();
}

ProfileHandle NGradient::ResolvedProfile()
{
    // Whichever source answers, the reference belongs to the caller: SetColorAt wraps it in
    // OwnedProfile, and ConvertThroughHandles closes it with the rest of its chain.
    if (ProfileHandle own = m_profile.GetHandle(true))
        return own;
    if (m_owner != nullptr)
        if (ProfileHandle working = m_owner->GetWorkingProfileHandle(m_space))
            return working;
    return colorcmm::GetWorkingProfile(SpaceToProfileClass(m_space));
}

bool NGradient::SetColorAt(uint32_t level, const NColor& color, int option)
{
    // This also refuses every level when m_levels is 0, so m_levels - 1 further down cannot wrap
    // around.
    if (level >= m_levels)
        return false;
    NColorIndexed stop(color, static_cast<int32_t>(level));
    if (m_profile.IsUnresolved()) {
        if (color.GetSpace() != m_space)
            return false;
    } else {
        colorcmm::OwnedProfile mine(ResolvedProfile());
        colorcmm::OwnedProfile theirs(ResolvedProfileOf(color, m_owner));
        // A colour already in the ramp's profile skips the conversion and keeps its exact values.
        if (colorcmm::CompareProfiles(theirs.Get(), mine.Get()) != 0) {
            int intent = 0;
            int flags = 0;
            colorcmm::DefaultColorSettings(theirs.Get(), mine.Get(), &intent, &flags);
            // The top stop only changes its profile label. Converting it could tint the paper
            // colour, which has to stay exact.
            if (level == m_levels - 1) {
                stop.SetProfile(m_profile.GetHandle(false));
            } else {
                // A single step from the colour's profile into the ramp's, with the intent and
                // flags the library proposes for this pair.
                const ProfileHandle target[1] = {mine.Get()};
                stop.ConvertThroughProfiles(target, &intent, 1, flags, option, nullptr);
            }
        }
    }
    // Finds the first stop at or above the level, so inserting before it keeps the list sorted.
    // With stops at 0 and 255, level 128 goes in front of 255; a stop already at that level is
    // replaced.
    auto it = std::find_if(m_stops.begin(), m_stops.end(), [&](const NColorIndexed& s) {
        return static_cast<uint32_t>(s.GetIndex()) >= level;
    });
    if (it != m_stops.end() && static_cast<uint32_t>(it->GetIndex()) == level)
        *it = stop;
    else
        m_stops.insert(it, stop);
    return true;
}

void NGradient::KeepOneStopPerLevel()
{
    Stops kept;
    for (const NColorIndexed& stop : m_stops) {
        // Comparing with the last kept stop alone is enough because the list is sorted, which puts
        // stops of equal level side by side.
        if (!kept.empty() && kept.back().GetIndex() == stop.GetIndex()) {
            // At the top level the later stop replaces the earlier one, so paper wins. After a
            // change from 65,536 to 256 levels, stops at 65500 and 65535 both land on 255, and the
            // one from 65535 stays.
            if (static_cast<uint32_t>(stop.GetIndex()) + 1 == m_levels)
                kept.back() = stop;
            continue;
        }
        kept.push_back(stop);
    }
    m_stops.swap(kept);
}

void NGradient::SetLevels(uint32_t levels)
{
    if (levels == m_levels)
        return;
    if (levels == 256) {
        // 257 is 65535 / 255, so the ends map exactly: 0 stays 0 and 65535 becomes 255. Stops
        // close together may merge, as 0 and 100 both give 0.
        for (NColorIndexed& stop : m_stops)
            stop.SetIndex(RoundHalfAway(stop.GetIndex() / 257.0));
    } else if (levels == 65536) {
        // The way up is exact and cannot merge stops: 128 becomes 32896 and 255 becomes 65535.
        for (NColorIndexed& stop : m_stops)
            stop.SetIndex(stop.GetIndex() * 257);
    } else {
        // Other level counts are ignored, and both stops and count stay as they were.
        return;
    }
    // Has to be set before KeepOneStopPerLevel, which recognises the top level by m_levels.
    m_levels = levels;
    KeepOneStopPerLevel();
}

int32_t NGradient::LevelOf(double fraction) const
{
    // With 256 levels, 0.5 gives 127.5 and so level 128. The fraction is not clamped: above 1 the
    // answer can lie beyond the top level, which SetColorAt refuses.
    return RoundHalfAway((static_cast<double>(m_levels) - 1.0) * fraction);
}

void NGradient::InvertStops()
{
    for (NColorIndexed& stop : m_stops)
        stop.Invert();
}

int NGradient::SetProfile(ProfileHandle profile)
{
    try {
        // The ramp and its stops are only told which profile they belong to; no colour is
        // recalculated, unlike in ConvertThroughHandles. With a null profile m_space keeps its
        // value.
        m_profile.SetHandle(profile);
        if (profile != nullptr)
            m_space = SpaceOfProfile(profile);
        for (NColorIndexed& stop : m_stops)
            stop.SetProfile(profile);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

int NGradient::SetProfileFromFile(const NString& path)
{
    try {
        // An empty path reaches SetProfile as a null profile and is not reported as an error here.
        colorcmm::OwnedProfile opened(OpenFile(path));
        return SetProfile(opened.Get());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

int NGradient::SetProfileFromName(const NString& description)
{
    try {
        colorcmm::OwnedProfile opened(OpenName(description));
        return SetProfile(opened.Get());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

void NGradient::ResetProfile()
{
    m_profile.Reset();
}

NProfile NGradient::GetProfile()
{
    // Borrowed without a new reference, so there is nothing to close on any way out.
    ProfileHandle handle = m_profile.GetHandle(false);
    if (handle == nullptr)
        return NProfile(static_cast<unsigned>(m_space), 0, nullptr);
    NProfile record(handle, 0, nullptr);
    char text[512] = {};
    if (colorcmm::GetProfileInformation(handle, colorcmm::kInfoDescription, text, sizeof text) == 0 &&
        text[0] != 0) {
        // The text may fill the whole buffer, so the last byte is forced to zero before it is read
        // as a C string.
        text[sizeof text - 1] = '\0';
        record.SetCString("ProfileName", text);
    }
    char path[512] = {};
    if (colorcmm::GetProfileInformation(handle, colorcmm::kInfoPath, path, sizeof path) == 0 &&
        path[0] != 0) {
        path[sizeof path - 1] = '\0';
        record.SetString("Alias", NPath(std::string(path)).GetFileName());
    }
    return record;
}

void NGradient::CopyFrom(const NGradient& other)
{
    if (this == &other)
        return;
    // The owner is left out on purpose of the copy's scope: it stays the target's own. The XML
    // record is not touched either; Assign copies that separately through CopyXML.
    m_useProfile = other.m_useProfile;
    m_profile.Assign(other.m_profile);
    m_space = other.m_space;
    m_levels = other.m_levels;
    m_bits = other.m_bits;
    m_componentCount = other.m_componentCount;
    m_gamma = other.m_gamma;
    m_hsb2lch = other.m_hsb2lch;
    m_stops = other.m_stops;
}

void NGradient::Assign(const NGradient& other)
{
    if (this == &other)
        return;
    CopyXML(other);
    CopyFrom(other);
}

void NGradient::Rescale(const NGradient& other, double scale)
{
    // Written as a negated range so that NaN is refused as well. The gradient itself is refused
    // because clearing m_stops below would destroy the stops still to be read.
    if (!(scale > 0.0 && scale < 1.0) || this == &other)
        return;
    CopyXML(other);
    CopyFrom(other);
    m_stops.clear();
    // b is the level where the ramp is cut. For 256 levels and scale 0.5 it is 127.5: the colour
    // at level 128 moves to 0, a stop at 200 moves to (200 - 127.5) / 0.5 = 145, and 255 stays
    // 255.
    const double b = (static_cast<double>(other.m_levels) - 1.0) * (1.0 - scale);
    // GetColorAt is not const, so the colour at the cut is read from a copy of other.
    NGradient source(other);
    NColorIndexed first(source.GetColorAt(static_cast<uint32_t>(RoundHalfAway(b))), 0);
    m_stops.push_back(first);
    for (const NColorIndexed& stop : other.m_stops) {
        const double c = stop.GetIndex();
        // Stops at or below the cut are dropped; the interpolated first stop takes their place.
        if (c > b) {
            NColorIndexed moved(stop);
            moved.SetIndex(RoundHalfAway((c - b) / scale));
            m_stops.push_back(moved);
        }
    }
    // A stop just above the cut can round to 0 and meet the first stop. With scale 0.75 and 256
    // levels b is 63.75, and a stop at 64 gives 0.33, so level 0; the first stop is kept.
    KeepOneStopPerLevel();
}

bool NGradient::IsEqual(const NGradient& other) const
{
    if (m_space != other.m_space || m_levels != other.m_levels ||
        m_componentCount != other.m_componentCount || m_gamma != other.m_gamma ||
        m_hsb2lch != other.m_hsb2lch || m_profile.Differs(other.m_profile) ||
        m_stops.size() != other.m_stops.size())
        return false;
    // The sizes were found equal above, so i is valid in both lists.
    for (size_t i = 0; i < m_stops.size(); ++i)
        if (static_cast<const NColor&>(m_stops[i]) != static_cast<const NColor&>(other.m_stops[i]))
            return false;
    return true;
}

void NGradient::UpdateChecksum(NChecksum& sum) const
{
    // The values go in as text in a fixed order. NGradientCache builds its keys from this sum, so
    // adding or reordering a field changes those keys.
    sum.Update(IntToString(m_space));
    sum.Update(IntToString(static_cast<int32_t>(m_levels)));
    sum.Update(IntToString(m_bits));
    sum.Update(IntToString(m_componentCount));
    sum.Update(DoubleToString(m_gamma));
    sum.Update(std::string(m_hsb2lch ? "Y" : "N"));
    if (ProfileHandle handle = m_profile.GetHandle(false))
        sum.Update(UIntToString(colorcmm::ChecksumProfile(handle)));
    for (const NColorIndexed& stop : m_stops)
        stop.UpdateChecksum(sum);
}

// ---- conversion through profiles -------------------------------------------------------

void NGradient::ApplyConvertedStops(int32_t space, const float* values, ProfileHandle profile)
{
    if (profile != nullptr)
        m_profile.SetHandle(profile);
    else
        m_profile.Reset();
    m_space = space;
    m_componentCount = ChannelCountOfSpace(space);
    // These spaces force 16 bits; any other space leaves the bit depth alone.
    if (space >= kSpaceNCHA5 && space <= kSpaceNCHA12)
        m_bits = 16;
    const uint32_t count = static_cast<uint32_t>(m_componentCount);
    // The values lie packed, count floats per stop, in stop order: with 4 channels the third stop
    // starts at float 8.
    for (size_t i = 0; i < m_stops.size(); ++i) {
        m_stops[i].SetSpace(space);
        m_stops[i].SetValues(count, values + i * count);
    }
    // The top of the ramp stays exactly paper.
    if (!m_stops.empty() && m_levels > 0) {
        NColorIndexed paper(NColor::InitDefault(space), static_cast<int32_t>(m_levels - 1));
        m_stops.back() = paper;
    }
}

int NGradient::ConvertThroughHandles(const ProfileHandle* handles, const int* intents, int count, int flags,
                                     int option, TransformHandle* out)
{
    std::vector<ProfileHandle> chain;
    std::vector<int> chainIntents;
    TransformHandle transform = nullptr;
    int result = 0;
    try {
        // The chain starts with the ramp's present profile and owns this reference.
        chain.push_back(ResolvedProfile());
        // A handle equal to the one before it adds no step and its intent is dropped. From profile
        // A, the handles A, B, B, C give the chain A, B, C with two intents, those of the first B
        // and of C.
        for (int j = 0; j < count && handles != nullptr && intents != nullptr; ++j)
            if (colorcmm::CompareProfiles(handles[j], chain.back()) != 0) {
                // Retained so that the closing loop at the end can treat all entries alike without
                // taking away the caller's own reference.
                chain.push_back(colorcmm::RetainProfile(handles[j]));
                chainIntents.push_back(intents[j]);
            }
        const int appended = static_cast<int>(chain.size()) - 1;
        if (appended >= 1) {
            transform = colorcmm::CreateProfileColorTrans(chain.data(), chainIntents.data(), appended + 1,
                                                          flags, option);
            if (transform == nullptr)
                result = kColorErrNoProfileTransform;
        } else {
            // No profile step is left, but the space may still differ from that of the profile,
            // which the direct transform handles.
            transform = colorcmm::CreateDirectColorTrans(nullptr);
            if (transform == nullptr)
                result = kColorErrNoCoreTransform;
        }
        if (result == 0) {
            const int32_t space = SpaceOfProfile(chain.back());
            const int32_t from = FormatOfSpace(m_space, 32);
            const int32_t to = FormatOfSpace(space, 32);
            // Without a profile step and with equal formats there is nothing to convert, and the
            // ramp keeps its stops and its profile.
            if (appended >= 1 || from != to) {
                const uint32_t inCount = static_cast<uint32_t>(std::max(m_componentCount, 0));
                const uint32_t outCount = static_cast<uint32_t>(ChannelCountOfSpace(space));
                // Input and output have their own buffers, so a failed conversion leaves the stops
                // as they were. The minimum of 1 keeps the element address taken below valid even
                // for zero components.
                std::vector<float> in(m_stops.size() * std::max<uint32_t>(inCount, 1));
                std::vector<float> converted(m_stops.size() * std::max<uint32_t>(outCount, 1) + 16);
                for (size_t i = 0; i < m_stops.size(); ++i)
                    m_stops[i].GetFloatValues(inCount, &in[i * inCount]);
                if (!m_stops.empty())
                    result = colorcmm::ConvertColors(transform, in.data(), from, converted.data(), to,
                                                     static_cast<int>(m_stops.size()), nullptr);
                if (result == 0)
                    ApplyConvertedStops(space, converted.data(), count > 0 ? handles[count - 1] : nullptr);
            }
        }
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        result = -1;
    }
    // With out given, the transform passes to the caller, who must close it, even when the
    // conversion itself failed. If no transform was made, *out is not written.
    if (transform != nullptr) {
        if (out != nullptr)
            *out = transform;
        else
            colorcmm::CloseTransform(&transform, nullptr);
    }
    // Runs after success, error codes and exceptions alike, so no reference in the chain is lost.
    for (ProfileHandle& p : chain)
        colorcmm::CloseProfile(&p);
    return result;
}
