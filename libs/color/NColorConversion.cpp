// Conversions of a colour between spaces and through chains of profiles, and the
// colour differences of two colours.
#include <cmath>
#include <mutex>
#include <vector>

#include "libs/color/ColorDifference.h"
#include "libs/color/NColor.h"
#include "libs/utilities/Boundary.h"

namespace {

// The spaces that ConvertToSpace converts by way of profiles. Both ends must be listed: RGB to
// CMYK goes through profiles, RGB to LCH through a direct transform.
bool UsesProfiles(int32_t space)
{
    return space == kSpaceRGB || space == kSpaceLab || space == kSpaceCMYK || space == kSpaceXYZ;
}

// The transform goes to the caller's empty slot, else it is closed.
void HandOver(TransformHandle& transform, TransformHandle* slot)
{
    if (slot != nullptr && *slot == nullptr)
        *slot = transform;
    else
        colorcmm::CloseTransform(&transform, nullptr);
    // The handle now belongs to the slot or is closed, so the caller's variable must not lead to a
    // second close.
    transform = nullptr;
}

// The transforms of conversions that bring none: a colour converted after colour
// through the same chain makes its transform once. Sixteen chains cover a document's
// working spaces, proofs and ink sets at once.
constexpr int kSharedTransforms = 16;
// Guards the pointer g_shared as well as the making of transforms in the set.
std::mutex g_sharedMutex;
// Made on first use by SharedProfileTransform.
jovCMMTransformCache g_shared = nullptr;

// A transform through the chain from the shared set, made there when missing. The lock
// is held while it is made, so two threads never make the same chain twice; the set's
// transforms themselves are safe to use from several threads.
TransformHandle SharedProfileTransform(const ProfileHandle* chain, const int* intents, int count, int flags,
                                       int option)
{
    std::lock_guard<std::mutex> hold(g_sharedMutex);
    if (g_shared == nullptr)
        g_shared = colorcmm::CreateTransformCache(kSharedTransforms);
    // Without a set the conversion still works; the transform is just made anew for each call.
    if (g_shared == nullptr)
        return colorcmm::CreateProfileColorTrans(chain, intents, count, flags, option);
    return colorcmm::CreateProfileColorTrans(chain, intents, count, flags, option, g_shared);
}

} // namespace

void NColor::ForgetSharedTransforms()
{
    // Takes the same lock as SharedProfileTransform, so the set is not deleted while another
    // thread is making a transform in it.
    std::lock_guard<std::mutex> hold(g_sharedMutex);
    colorcmm::DeleteTransformCache(&g_shared);
}

// Takes one of two routes: through working profiles when both spaces use them, otherwise through a
// direct transform that leaves the colour without a profile. Asking for the present space returns
// 0 and touches neither profile nor slot.
int NColor::ConvertToSpace(int32_t space, TransformHandle* slot)
{
    if (space == m_space)
        return 0;
    try {
        if (UsesProfiles(m_space) && UsesProfiles(space)) {
            colorcmm::OwnedProfile target(colorcmm::GetWorkingProfile(SpaceToProfileClass(space)));
            // Numbers without a profile are read as belonging to the working profile of their
            // space. It is stored in the colour so that the default settings and the conversion
            // below start from the same source.
            if (m_profile == nullptr)
                TakeProfile(colorcmm::GetWorkingProfile(SpaceToProfileClass(m_space)));
            int intent = 0;
            int flags = 0;
            colorcmm::DefaultColorSettings(m_profile, target.Get(), &intent, &flags);
            // Names the target alone, because ConvertThroughProfiles puts the colour's own profile
            // in front.
            const ProfileHandle chain[1] = {target.Get()};
            return ConvertThroughProfiles(chain, &intent, 1, flags, 0, slot);
        }
        const int32_t from = FormatOfSpace(m_space, 32);
        const int32_t to = FormatOfSpace(space, 32);
        // A format of 0 means that the space cannot be converted here; leaving now avoids making a
        // transform for nothing.
        if (from == 0 || to == 0)
            return -1;
        TransformHandle transform = colorcmm::CreateDirectColorTrans(nullptr);
        if (transform == nullptr)
            return -1;
        float in[kMaxComponents] = {};
        float out[kMaxComponents] = {};
        GetFloatValues(m_count, in);
        // The result goes to a separate buffer, so a failed conversion leaves the colour's space,
        // profile and components as they were.
        const int status = colorcmm::ConvertColors(transform, in, from, out, to, 1, nullptr);
        // This route makes its own transform and does not use one found in the slot; if the slot
        // is taken, the new transform is closed.
        HandOver(transform, slot);
        if (status != 0)
            return status;
        // The profile describes the space being left, so it must not stay with the new numbers.
        colorcmm::CloseProfile(&m_profile);
        m_space = space;
        m_count = static_cast<uint32_t>(ChannelCountOfSpace(space));
        SetValues(m_count, out);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

int NColor::ConvertThroughProfiles(const ProfileHandle* profiles, const int* intents, int count, int flags,
                                   int option, TransformHandle* slot)
{
    // Chain and transform stand outside the try block so that the clean-up at the end can still
    // reach the chain after an exception.
    std::vector<ProfileHandle> chain;
    TransformHandle transform = nullptr;
    int result = 0;
    try {
        if (count > 0 && (profiles == nullptr || intents == nullptr))
            return -1;
        // The colour's own profile is retained, so the closing loop can treat it like the other
        // entries of the chain.
        ProfileHandle source = m_profile != nullptr
                                   ? colorcmm::RetainProfile(m_profile)
                                   : colorcmm::GetWorkingProfile(SpaceToProfileClass(m_space));
        std::vector<int> chainIntents;
        if (source != nullptr) {
            chain.push_back(source);
            // Consecutive repeats, and a first profile equal to the source, are dropped.
            for (int i = 0; i < count; ++i)
                if (colorcmm::CompareProfiles(profiles[i], chain.back()) != 0) {
                    chain.push_back(colorcmm::RetainProfile(profiles[i]));
                    chainIntents.push_back(intents[i]);
                }
        }
        // False when nothing was added to the source, which leaves no step between profiles to
        // make a transform for.
        const bool appended = chain.size() > 1;
        // A transform found in the slot stays the caller's and is not closed here.
        const bool borrowed = slot != nullptr && *slot != nullptr;
        if (borrowed) {
            transform = *slot;
        } else {
            transform = appended ? SharedProfileTransform(chain.data(), chainIntents.data(),
                                                          static_cast<int>(chain.size()), flags, option)
                                 : colorcmm::CreateDirectColorTrans(nullptr);
            if (transform == nullptr)
                result = -108;
        }
        if (result == 0) {
            // Taken from the caller's list, not from the chain, so the colour receives the last
            // profile asked for even when it was dropped as a repeat.
            const ProfileHandle last = count > 0 ? profiles[count - 1] : nullptr;
            const int32_t destination = SpaceOfProfile(last);
            const int32_t from = FormatOfSpace(m_space, 32);
            const int32_t to = FormatOfSpace(destination, 32);
            float out[kMaxComponents] = {};
            // With no profile step and equal formats there is nothing to compute, and the library
            // call is skipped.
            if (appended || from != to) {
                float in[kMaxComponents] = {};
                GetFloatValues(m_count, in);
                result = colorcmm::ConvertColors(transform, in, from, out, to, 1, nullptr);
            } else {
                GetFloatValues(m_count, out);
            }
            if (result == 0) {
                // The caller keeps its own reference to the profile, so the colour needs one more.
                TakeProfile(colorcmm::RetainProfile(last));
                m_space = destination;
                m_count = static_cast<uint32_t>(ChannelCountOfSpace(destination));
                // The same test as above: when nothing was converted, the stored doubles stay, as
                // a trip through float would round them.
                if (appended || from != to)
                    SetValues(m_count, out);
                m_precision = 32;
            }
        }
        if (!borrowed && transform != nullptr)
            HandOver(transform, slot);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        result = -1;
    }
    // Gives back the references gathered for the chain, on failure too; the caller's handles are
    // unaffected.
    for (ProfileHandle& p : chain)
        colorcmm::CloseProfile(&p);
    return result;
}

int NColor::ConvertToTarget(ProfileHandle target, int intent, int flags, int option, TransformHandle* slot)
{
    if (target == nullptr)
        return -1;
    // Replaces the flags along with the intent, so flags passed together with intent -1 are not a
    // request the caller can rely on.
    if (intent == -1)
        colorcmm::DefaultColorSettings(m_profile, target, &intent, &flags);
    return ConvertThroughProfiles(&target, &intent, 1, flags, option, slot);
}

int NColor::ConvertToProfileFile(const NString& path, int intent, int flags, int option,
                                 TransformHandle* slot)
{
    // An empty path gives a null target, which ConvertToTarget turns into -1. The loaded handle is
    // released on return, after the colour has retained its own reference.
    colorcmm::OwnedProfile target(
        path.IsEmpty() ? nullptr
                       : colorcmm::LoadProfileFromFile(path.GetBytesWithBOM(NString::kEncodingUTF8).c_str()));
    return ConvertToTarget(target.Get(), intent, flags, option, slot);
}

int NColor::ConvertToProfileName(const NString& name, int intent, int flags, int option,
                                 TransformHandle* slot)
{
    colorcmm::OwnedProfile target(
        name.IsEmpty()
            ? nullptr
            : colorcmm::LoadProfileFromName(name.GetBytesWithBOM(NString::kEncodingUTF8).c_str(), 0));
    return ConvertToTarget(target.Get(), intent, flags, option, slot);
}

float NColor::DeltaESquared(const NColor& a, const NColor& b, int method, void* context)
{
    // Works on copies, because ConvertToSpace changes the colour it is called on.
    NColor labA(a);
    NColor labB(b);
    if (labA.GetSpace() != kSpaceLab)
        labA.ConvertToSpace(kSpaceLab);
    if (labB.GetSpace() != kSpaceLab)
        labB.ConvertToSpace(kSpaceLab);
    const float L1 = labA.GetFloatValue(0), a1 = labA.GetFloatValue(1), b1 = labA.GetFloatValue(2);
    const float L2 = labB.GetFloatValue(0), a2 = labB.GetFloatValue(1), b2 = labB.GetFloatValue(2);
    switch (method) {
    case 0:
        // L 50, a 0, b 0 against L 50, a 3, b 4 gives 9 + 16 = 25, which DeltaE turns into 5.
        return DeltaE76Squared(L1, a1, b1, L2, a2, b2);
    case 1:
        return DeltaECMCSquared(L1, a1, b1, L2, a2, b2, 1, 1, context);
    case 2:
        // The pair 2, 1 weighs lightness against chroma: a lightness difference counts half as
        // much as with 1, 1 before squaring.
        return DeltaECMCSquared(L1, a1, b1, L2, a2, b2, 2, 1, context);
    case 3:
        return DeltaE94Squared(L1, a1, b1, L2, a2, b2, false);
    case 4:
        return DeltaE94Squared(L1, a1, b1, L2, a2, b2, true);
    default:
        return 0.0f;
    }
}

float NColor::DeltaE(const NColor& other, int method, void* context) const
{
    // The static method yields the square, so a limit of 2 here corresponds to 4 there. An unknown
    // method gives 0, which reads like two equal colours.
    return std::sqrt(DeltaESquared(*this, other, method, context));
}
