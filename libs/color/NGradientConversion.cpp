// Whole-gradient conversions: to a space, through profile records, to a profile file or
// description, white-point adaptation, the hue, saturation and lightness adjustments and
// the white point of the gradient's profile. The core through a chain of handles is
// ConvertThroughHandles (NGradient.cpp); everything here ends in it or in the same tail.
#include <algorithm>
#include <vector>

#include "libs/color/ColorErrors.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/Boundary.h"

namespace {

// Marks an intent or black point that no record has given yet; ConvertThroughProfiles replaces it
// with a default before the chain runs.
constexpr int kUnset = -1;

// Callers of the whole-gradient conversions get a status, never an exception: a failure
// thrown inside gives its own code (the fallback when it carries none) and is told once.
template <typename Body> int Guarded(int fallback, Body body)
{
    try {
        return body();
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), "gradient conversion", fallback);
    }
}

// When either end of a conversion is outside these four spaces, as with the HSL that AdjustInHSL
// asks for, ConvertToSpace takes the direct way without profiles.
bool UsesProfiles(int32_t space)
{
    return space == kSpaceRGB || space == kSpaceLab || space == kSpaceCMYK || space == kSpaceXYZ;
}

// The position in the list is the intent number handed to the engine, so the order matters:
// "relative" gives 2 and "Absolute" gives 3. An unknown word gives kUnset and is then treated like
// a missing one.
int IntentOfWord(const NString& word)
{
    static const char* const kWords[] = {"Perceptual", "Saturation", "Relative", "Absolute", "Matching"};
    for (int i = 0; i < 5; ++i)
        if (word.CompareNoCase(kWords[i]) == 0)
            return i;
    return kUnset;
}

// Towards 1 for a positive percent, towards 0 otherwise (0 leaves x).
double Moved(double x, double percent)
{
    // The move is a share of the room left, so x in 0..1 stays there for -100 to 100 percent: 0.4
    // at +50 becomes 0.4 + 0.6 * 0.5 = 0.7, at -50 it becomes 0.2.
    return percent > 0 ? x + (1 - x) * percent / 100 : x + x * percent / 100;
}

} // namespace

int NGradient::ConvertToSpace(int32_t space, void* cache)
{
    return Guarded(-1, [&]() -> int {
        if (space == m_space)
            return 0;
        if (!UsesProfiles(m_space) || !UsesProfiles(space))
            return ConvertDirect(space, cache);
        // The owner's working profile comes first; the general one for the space's class is asked
        // for only when there is no owner or it gives none.
        ProfileHandle working = m_owner != nullptr ? m_owner->GetWorkingProfileHandle(space) : nullptr;
        if (working == nullptr)
            working = colorcmm::GetWorkingProfile(SpaceToProfileClass(space));
        // Both handles are owned from here, so they are closed on every return and also when a
        // later step throws.
        colorcmm::OwnedProfile destination(working);
        colorcmm::OwnedProfile source(ResolvedProfile());
        int intent = 0;
        int flags = 0;
        colorcmm::DefaultColorSettings(source.Get(), destination.Get(), &intent, &flags);
        // The chain names only the destination. The source handle above serves just to choose the
        // default intent and flags.
        const ProfileHandle chain[1] = {destination.Get()};
        return ConvertThroughHandles(chain, &intent, 1, flags, 0, nullptr);
    });
}

// Converts without profiles. It lets exceptions out after closing the transform, so it relies on
// the guard in ConvertToSpace to turn them into a status.
int NGradient::ConvertDirect(int32_t space, void* cache)
{
    TransformHandle transform = colorcmm::CreateDirectColorTrans(nullptr);
    if (transform == nullptr)
        return kColorErrNoDirectTransform;
    int result = 0;
    try {
        const uint32_t inCount = static_cast<uint32_t>(std::max(m_componentCount, 0));
        const uint32_t outCount = static_cast<uint32_t>(std::max(ChannelCountOfSpace(space), 0));
        // At least one float is reserved per stop, so that taking the address of a stop's first
        // value stays within the buffer even for a gradient of zero components.
        std::vector<float> in(m_stops.size() * std::max<uint32_t>(inCount, 1));
        // Three stops going to a space of three channels get 9 + 16 = 25 floats; the spare ones
        // also give an empty ramp a real buffer.
        std::vector<float> out(m_stops.size() * std::max<uint32_t>(outCount, 1) + 16);
        for (size_t i = 0; i < m_stops.size(); ++i)
            m_stops[i].GetFloatValues(inCount, &in[i * inCount]);
        // A ramp without stops has nothing to convert but still goes on to ApplyConvertedStops
        // with the new space, result being 0.
        if (!m_stops.empty())
            result =
                colorcmm::ConvertColors(transform, in.data(), FormatOfSpace(m_space, 32), out.data(),
                                        FormatOfSpace(space, 32), static_cast<int>(m_stops.size()), nullptr);
        // The stops are written only after the whole batch has converted, so an engine error
        // leaves them as they were.
        if (result == 0)
            ApplyConvertedStops(space, out.data(), nullptr);
    } catch (...) {
        colorcmm::CloseTransform(&transform, cache);
        throw;
    }
    colorcmm::CloseTransform(&transform, cache);
    return result;
}

// Collects one handle and one intent per record, fills in what the records leave out, and runs the
// chain. An error status from the chain is reported as -1; only a thrown failure can carry another
// code.
int NGradient::ConvertThroughProfiles(NProfile* records, int count, int option, TransformHandle* out)
{
    // Declared outside the guarded body so that the closing loop at the end reaches every handle
    // opened so far, also after an early return or an exception.
    std::vector<ProfileHandle> handles;
    int result = Guarded(-1, [&]() -> int {
        if (records == nullptr || count <= 0)
            return -1;
        std::vector<int> intents;
        int blackPoint = kUnset;
        for (int i = 0; i < count; ++i) {
            handles.push_back(records[i].GetHandle(true));
            // A record whose profile cannot be opened would be skipped by the chain and
            // the gradient reported as converted into it.
            if (handles.back() == nullptr)
                return -1;
            NString word;
            intents.push_back(records[i].GetString("Intent", word) ? IntentOfWord(word) : kUnset);
            // A missing intent depends on the profile that follows, so it is settled one step
            // late. With two records and no intents, the pass for i = 1 sets intents[0] from
            // profiles 0 and 1, and intents[1] waits until after the loop.
            if (i > 0 && intents[i - 1] == kUnset) {
                int flags = 0;
                colorcmm::DefaultColorSettings(handles[i - 1], handles[i], &intents[i - 1], &flags);
            }
            // One black point setting serves the whole chain: the last record with an exact "N" or
            // "Y" decides, and other words change nothing.
            if (records[i].GetString("BlackPoint", word)) {
                if (word.Compare("N") == 0)
                    blackPoint = 0;
                else if (word.Compare("Y") == 0)
                    blackPoint = 1;
            }
        }
        if (records[count - 1].GetSpace() == -1)
            return -1;
        // The last intent has no following profile to be derived from, so it comes from the
        // gradient's own profile paired with the final one. The same call yields the default black
        // point, and each value is used only where the records gave none.
        if (intents.back() == kUnset || blackPoint == kUnset) {
            colorcmm::OwnedProfile source(ResolvedProfile());
            int intent = 0;
            int flags = 0;
            colorcmm::DefaultColorSettings(source.Get(), handles.back(), &intent, &flags);
            if (intents.back() == kUnset)
                intents.back() = intent;
            if (blackPoint == kUnset)
                blackPoint = flags;
        }
        return ConvertThroughHandles(handles.data(), intents.data(), count, blackPoint, option, out) == 0
                   ? 0
                   : -1;
    });
    for (ProfileHandle& handle : handles)
        colorcmm::CloseProfile(&handle);
    return result;
}

// Takes over the loaded handle and closes it on every path; null, meaning nothing was loaded,
// gives -1. It has no guard of its own, so callers wrap it.
int NGradient::ConvertToLoaded(ProfileHandle loaded, int intent, int flags, int option)
{
    colorcmm::OwnedProfile target(loaded);
    if (!target)
        return -1;
    // An intent of -1 asks for defaults, and the flags passed by the caller are then replaced
    // together with the intent.
    if (intent == -1)
        colorcmm::DefaultColorSettings(m_profile.GetHandle(false), target.Get(), &intent, &flags);
    const ProfileHandle chain[1] = {target.Get()};
    return ConvertThroughHandles(chain, &intent, 1, flags, option, nullptr);
}

// An empty path is not looked up; it becomes a null handle and so -1. The UTF-8 bytes are a
// temporary that lives until the load call has returned, which is as long as the pointer is
// needed.
int NGradient::ConvertToProfileFile(const NString& path, int intent, int flags, int option)
{
    return Guarded(-1, [&]() -> int {
        return ConvertToLoaded(path.IsEmpty() ? nullptr
                                              : colorcmm::LoadProfileFromFile(
                                                    path.GetBytesWithBOM(NString::kEncodingUTF8).c_str()),
                               intent, flags, option);
    });
}

// Works like ConvertToProfileFile, but finds the profile by its description; an empty description
// likewise gives -1.
int NGradient::ConvertToProfileName(const NString& description, int intent, int flags, int option)
{
    return Guarded(-1, [&]() -> int {
        return ConvertToLoaded(description.IsEmpty()
                                   ? nullptr
                                   : colorcmm::LoadProfileFromName(
                                         description.GetBytesWithBOM(NString::kEncodingUTF8).c_str(), 0),
                               intent, flags, option);
    });
}

// Takes the stops to XYZ, adapts them from one white to the other, and brings them back to the
// gradient's space. The stops are written only after every conversion has succeeded.
int NGradient::ChromaticAdaptation(const NColor& sourceWhite, const NColor& destinationWhite)
{
    // Kept outside the guarded body so that the close after it runs whether the body returns or
    // throws.
    TransformHandle transform = nullptr;
    const int result = Guarded(-1, [&]() -> int {
        transform = colorcmm::CreateDirectColorTrans(nullptr);
        if (transform == nullptr)
            return kColorErrNoDirectTransform;
        if (m_stops.empty())
            return 0;
        const int32_t format = FormatOfSpace(m_space, 32);
        const int32_t xyzFormat = FormatOfSpace(kSpaceXYZ, 32);
        const uint32_t count = static_cast<uint32_t>(std::max(m_componentCount, 0));
        const size_t stops = m_stops.size();
        // This buffer carries the stops out and later receives them back in the same format, so
        // its stride must stay count in both directions.
        std::vector<float> values(stops * std::max<uint32_t>(count, 3) + 16);
        std::vector<float> xyz(stops * 3);
        for (size_t i = 0; i < stops; ++i)
            m_stops[i].GetFloatValues(count, &values[i * count]);
        int status = colorcmm::ConvertColors(transform, values.data(), format, xyz.data(), xyzFormat,
                                             static_cast<int>(stops), nullptr);
        if (status != 0)
            return status;
        float whites[2][3] = {};
        const NColor* given[2] = {&sourceWhite, &destinationWhite};
        for (int w = 0; w < 2; ++w) {
            // The given whites are constant and may be in another space, so copies are converted
            // to XYZ, the space the adaptation works in.
            NColor white(*given[w]);
            status = white.ConvertToSpace(kSpaceXYZ, nullptr);
            if (status != 0)
                return status;
            white.GetFloatValues(3, whites[w]);
        }
        // The adaptation runs in place: the same XYZ buffer is both input and output.
        status =
            jovCMM_ChromaticAdaptation(xyz.data(), whites[0], xyz.data(), whites[1], static_cast<int>(stops));
        if (status != 0)
            return status;
        status = colorcmm::ConvertColors(transform, xyz.data(), xyzFormat, values.data(), format,
                                         static_cast<int>(stops), nullptr);
        if (status != 0)
            return status;
        // The top of the ramp stays paper; every other stop takes its adapted values.
        for (size_t i = 0; i < stops; ++i) {
            // With 256 levels this skips a stop at index 255. The test for zero levels keeps
            // m_levels - 1 from wrapping round to the largest unsigned value.
            if (m_levels > 0 && static_cast<uint32_t>(m_stops[i].GetIndex()) == m_levels - 1)
                continue;
            m_stops[i].SetSpace(m_space);
            m_stops[i].SetValues(count, &values[i * count]);
        }
        return 0;
    });
    colorcmm::CloseTransform(&transform, nullptr);
    return result;
}

// Shared by the four public adjustments: goes to HSL, changes the chosen components of each stop,
// returns to the former space and puts the former profile back. shift holds degrees, then two
// percentages; apply says which of them count.
int NGradient::AdjustInHSL(const double* shift, const bool* apply)
{
    // The handle is held separately because the two space conversions can leave the gradient with
    // another profile.
    colorcmm::OwnedProfile kept(m_profile.GetHandle(true));
    return Guarded(-1, [&]() -> int {
        const int32_t space = m_space;
        int result = ConvertToSpace(kSpaceHSL, nullptr);
        if (result != 0)
            return result;
        for (NColorIndexed& stop : m_stops) {
            float v[16] = {};
            stop.GetFloatValues(3, v);
            double hsl[3] = {v[0], v[1], v[2]};
            if (apply[0]) {
                // Hue is a fraction of a turn here: 0.9 shifted by 72 degrees gives 0.9 + 0.2 =
                // 1.1, which wraps to 0.1. A result of exactly 1 stays 1.
                hsl[0] += shift[0] / 360;
                // Whole turns either way leave the hue where it was.
                while (hsl[0] > 1)
                    hsl[0] -= 1;
                while (hsl[0] < 0)
                    hsl[0] += 1;
            }
            if (apply[1])
                hsl[1] = Moved(hsl[1], shift[1]);
            if (apply[2])
                hsl[2] = Moved(hsl[2], shift[2]);
            stop.SetValues(3, hsl);
        }
        result = ConvertToSpace(space, nullptr);
        if (result != 0)
            return result;
        // Must come after the conversion back, which could otherwise replace the restored profile.
        return SetProfile(kept.Get());
    });
}

// All three components are applied; a zero shift leaves saturation and lightness as they are,
// since Moved returns x for 0 percent.
int NGradient::AdjustHSL(double hueDegrees, double saturationPercent, double lightnessPercent)
{
    const double shift[3] = {hueDegrees, saturationPercent, lightnessPercent};
    const bool apply[3] = {true, true, true};
    return AdjustInHSL(shift, apply);
}

// The false entries make the body pass saturation and lightness through untouched instead of
// moving them by zero.
int NGradient::AdjustHue(double degrees)
{
    const double shift[3] = {degrees, 0, 0};
    const bool apply[3] = {true, false, false};
    return AdjustInHSL(shift, apply);
}

// Hue is not applied at all, so it also skips the wrapping into 0..1.
int NGradient::AdjustSaturation(double percent)
{
    const double shift[3] = {0, percent, 0};
    const bool apply[3] = {false, true, false};
    return AdjustInHSL(shift, apply);
}

int NGradient::AdjustLightness(int percent)
{
    const double shift[3] = {0, 0, static_cast<double>(percent)};
    const bool apply[3] = {false, false, true};
    return AdjustInHSL(shift, apply);
}

// Has no status to return: three zeros mean that the profile, its white point or a conversion was
// not available. The results are assigned only after the last conversion.
void NGradient::GetWhitePointLCH(double& lightness, double& chroma, double& hue)
{
    lightness = chroma = hue = 0;
    try {
        ProfileHandle profile = m_profile.GetHandle(false);
        float white[3] = {};
        if (profile == nullptr ||
            colorcmm::GetProfileInformation(profile, kJovCMMInfoMediaWhite, white, sizeof white) != 0)
            return;
        // The profile gives its white on a scale around 1 while the colour takes XYZ around 100,
        // so a Y of 1.0 becomes 100.
        const double xyz[3] = {white[0] * 100.0, white[1] * 100.0, white[2] * 100.0};
        NColor point(kSpaceXYZ, 3, xyz);
        // LCH is reached in two steps, through Lab first.
        if (point.ConvertToSpace(kSpaceLab, nullptr) != 0 || point.ConvertToSpace(kSpaceLCH, nullptr) != 0)
            return;
        float lch[16] = {};
        point.GetFloatValues(3, lch);
        lightness = lch[0];
        chroma = lch[1];
        hue = lch[2];
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        lightness = chroma = hue = 0;
    }
}
