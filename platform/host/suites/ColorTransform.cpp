/*
 * Wraps a colour library transform in an object that owns it. The constructor opens a profile for
 * each side, builds the transform and closes the profiles; Convert then runs pixels through it
 * until the destructor closes it. ScreenSourceOf stands apart, telling callers how an image mode
 * maps onto a source space and pixel format.
 */
#include "platform/host/suites/ColorTransform.h"

#include "platform/cmm/jovCMM.h"
#include "platform/psapi/PSCodes.h"

namespace tvrk::host::suites {

namespace {
jovCMMProfile ProfileOf(int space)
{
    return space == ColorTransform::kScreen ? jovCMM_LoadStandardProfile(2) : jovCMM_GetWorkingProfile(space);
}
} // namespace

// The format is the 8-bit one even for 16-bit modes: RGB16 gives 3 components, RGB8 and sixteen =
// true, so the samples must be reduced before Convert. On false, s is left untouched.
bool ColorTransform::ScreenSourceOf(int32_t mode, ScreenSource& s)
{
    switch (mode) {
    case psapi::kImageModeGrayscale:
    case psapi::kImageModeGray16:
    case psapi::kImageModeDuotone:
        s = {1, kJovCMMFormatGrey8, kGray, mode == psapi::kImageModeGray16};
        return true;
    case psapi::kImageModeRGB:
    case psapi::kImageModeRGB16:
        s = {3, kJovCMMFormatRGB8, kRGB, mode == psapi::kImageModeRGB16};
        return true;
    case psapi::kImageModeCMYK:
    case psapi::kImageModeCMYK16:
        s = {4, kJovCMMFormatHostCMYK8, kCMYK, mode == psapi::kImageModeCMYK16};
        return true;
    case psapi::kImageModeLab:
    case psapi::kImageModeLab16:
        s = {3, kJovCMMFormatLab8, kLab, mode == psapi::kImageModeLab16};
        return true;
    default:
        return false;
    }
}

ColorTransform::ColorTransform(int sourceSpace, int destinationSpace)
{
    jovCMMProfile profiles[2] = {ProfileOf(sourceSpace), ProfileOf(destinationSpace)};
    // If either profile is missing, m_transform stays null and IsValid reports it.
    if (profiles[0] && profiles[1]) {
        const int intents[1] = {0};
        m_transform = jovCMM_CreateProfileColorTrans(profiles, intents, 2, 0, 0, nullptr);
    }
    jovCMM_CloseProfile(&profiles[0]);
    jovCMM_CloseProfile(&profiles[1]);
}

ColorTransform::~ColorTransform()
{
    auto t = static_cast<jovCMMTransform>(m_transform);
    if (t)
        jovCMM_CloseTransform(&t, nullptr);
}

bool ColorTransform::Convert(const void* source, int sourceFormat, void* destination, int destinationFormat,
                             int count) const
{
    // Zero pixels succeed even without a transform; a negative count fails, as does a positive one
    // when there is no transform.
    if (!m_transform || count <= 0)
        return count == 0;
    return jovCMM_ConvertColors(static_cast<jovCMMTransform>(m_transform), source, sourceFormat, destination,
                                destinationFormat, count, nullptr) == 0;
}

} // namespace tvrk::host::suites
