#include "platform/host/suites/ColorTransform.h"

#include "platform/cmm/jovCMM.h"

namespace tvrk::host::suites {

namespace {
jovCMMProfile ProfileOf(int space)
{
    return space == ColorTransform::kScreen ? jovCMM_LoadStandardProfile(2) : jovCMM_GetWorkingProfile(space);
}
} // namespace

ColorTransform::ColorTransform(int sourceSpace, int destinationSpace)
{
    jovCMMProfile profiles[2] = {ProfileOf(sourceSpace), ProfileOf(destinationSpace)};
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
    if (!m_transform || count <= 0)
        return count == 0;
    return jovCMM_ConvertColors(static_cast<jovCMMTransform>(m_transform), source, sourceFormat, destination,
                                destinationFormat, count, nullptr) == 0;
}

} // namespace tvrk::host::suites
