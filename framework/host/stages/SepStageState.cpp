/*
 * Stores a display mode per view id, builds the two-colour ramp once at construction, and turns
 * stage messages into mode changes and view activity. ListenToMessage tries invalidation first,
 * then the range of view messages, and reports whether the message was its own.
 */
#include "framework/host/stages/SepStageState.h"

#include "framework/cms/CRampModeScope.h"
#include "framework/cms/ColorRamp.h"
#include "framework/cms/ColorType.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/separation/CSeparation.h"

#include <algorithm>

namespace {

constexpr int32_t kShowColors = 16128;
constexpr int32_t kShowOverComposite = 16129;
constexpr int32_t kStopLast = 16127;
constexpr int32_t kShowLast = 16131;

} // namespace

SepStageState::SepStageState(CSeparation* separation) : m_separation(separation)
{
    InitRampMarks(m_marks.data(), kRampEntries);
    // Sets the first three bytes of the last entry, 1020 to 1022; the first entry stays zero,
    // giving black to white.
    std::fill(m_ramp.end() - 4, m_ramp.end() - 1, uint8_t{255});
    const CRampModeScope twoColors(2);
    BuildColorRamp(m_ramp.data(), m_marks.data(), kRampEntries, kColorRGB);
}

int32_t SepStageState::GetMode(int32_t id) const
{
    return id >= 0 && id <= kMaxViewId ? m_modes[size_t(id)] : 0;
}

void SepStageState::SetMode(int32_t id, int32_t mode)
{
    if (id >= 0 && id <= kMaxViewId)
        m_modes[size_t(id)] = mode;
}

uint64_t SepStageState::AlphaMask() const
{
    const int32_t count = m_separation ? std::min(m_separation->GetCount(), kMaxChannels) : 0;
    if (count <= 0)
        return 1;
    // Three items give 0b111; the cap on count keeps the shift below 64.
    return (uint64_t{1} << count) - 1;
}

bool SepStageState::ListenToMessage(CPILayerFilter& stage, int32_t message, const void* parameter)
{
    if (StageMessages::IsInvalidation(message)) {
        StageMessages::InvalidateFrom(stage);
        return true;
    }
    if (message < StageMessages::kViewFirst || message > kShowLast)
        return false;
    int32_t id = 0;
    if (!StageMessages::ViewIdOf(parameter, &id))
        return true;
    // 16128 stores mode 0, 16129 mode 1, and 16130 and 16131 mode 2; stopping a view leaves its
    // mode as it was.
    if (message > kStopLast)
        SetMode(id, message == kShowColors ? 0 : message == kShowOverComposite ? 1 : 2);
    StageMessages::SetViewActive(stage, message > kStopLast, id);
    return true;
}
