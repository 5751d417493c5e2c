/*
 * Keeps the repeat description and line colour and draws the tile's edges from them. Both corners
 * are worked out afresh on each call, so a description replaced by a message, or edited by a
 * derived class through Description(), shows in the next Draw.
 */
#include "framework/host/preview/CPIRepeatTileComponent.h"

#include "libs/geometric/CheckedScaling.h"
#include "libs/utilities/gui/NDrawer.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

int32_t Clamped(int64_t value)
{
    return int32_t(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

} // namespace

CPIRepeatTileComponent::CPIRepeatTileComponent(const VRapport& description, int32_t messageCode)
    : m_description(description), m_messageCode(messageCode)
{
}

CPIRepeatTileComponent::~CPIRepeatTileComponent() = default;

VPoint CPIRepeatTileComponent::Position() const
{
    return VPoint{m_description.originV, m_description.originH};
}

// The origin plus the tile's size: originV 100 with tileTop 10 and tileBottom 60 gives 150.
VPoint CPIRepeatTileComponent::FarCorner() const
{
    // Summed in 64 bits and held to the 32-bit range: a hostile description cannot overflow.
    return VPoint{Clamped(int64_t(m_description.originV) + m_description.tileBottom - m_description.tileTop),
                  Clamped(int64_t(m_description.originH) + m_description.tileRight - m_description.tileLeft)};
}

int16_t CPIRepeatTileComponent::Draw(const VRect& visible, double zoom, int32_t, NDrawer* drawer, void*,
                                     void*)
{
    // The 0 lets a container go on to its next component.
    if (!drawer)
        return 0;
    const int32_t width = visible.right - visible.left;
    const int32_t height = visible.bottom - visible.top;
    drawer->SetForeColor(m_lineColor);
    for (const VPoint corner : {Position(), FarCorner()}) {
        Point32 at{corner.v, corner.h};
        if (!ScalePointChecked(at, zoom))
            continue;
        // A corner at h 200 with zoom 0.5 scales to 100; with visible.left 40 its vertical line
        // stands at x = 60. Each axis is tested by itself, so a corner outside the view on one
        // axis can still show its other line.
        const int64_t x = int64_t(at.h) - visible.left;
        const int64_t y = int64_t(at.v) - visible.top;
        if (x >= 0 && x < width)
            drawer->DrawLine(NDrawerPoint{0, int32_t(x)}, NDrawerPoint{height, int32_t(x)}, 1);
        if (y >= 0 && y < height)
            drawer->DrawLine(NDrawerPoint{int32_t(y), 0}, NDrawerPoint{int32_t(y), width}, 1);
    }
    return 0;
}

void CPIRepeatTileComponent::ReplaceMessageCode(int32_t oldCode, int32_t newCode)
{
    if (m_messageCode == oldCode)
        m_messageCode = newCode;
}

void CPIRepeatTileComponent::ListenToMessage(int32_t message, void* parameter)
{
    if (!parameter)
        return;
    if (message == kNewDescription) {
        // Overwrites the whole description, origin included, so the sender must supply a full
        // VRapport.
        std::memcpy(&m_description, parameter, sizeof m_description);
        RefreshStage(-1, true);
    } else if (message == kNewLineColor) {
        std::memcpy(&m_lineColor, parameter, sizeof m_lineColor);
        RefreshStage(-1, false);
    }
}
