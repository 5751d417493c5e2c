/*
 * Switches a 256-entry curve on or off per view and copies it into the filter the stage owns.
 * ListenToMessage keeps two flags per view, one for showing the separation and one for the curve,
 * and passes their combination to ShowCurve. The table is written through GetCurveTable or
 * replaced by LoadCurve, and the filter gets the new bytes only when ApplyParameters next runs.
 */
#include "framework/host/stages/CPILayerSepCurve.h"

#include "framework/host/stages/StageMessages.h"
#include "libs/utilities/CArbitraryMap.h"
#include "libs/utilities/NPath.h"

#include <cstring>
#include <numeric>

namespace {

constexpr int32_t kStopLast = 16127;
constexpr int32_t kShowLast = 16131;
constexpr int32_t kToggleCurve = StageMessages::kViewLast;

bool Stored(int32_t id)
{
    return id >= 0 && id <= CPILayerSepCurve::kMaxViewId;
}

} // namespace

// OwnedImageFilter is listed first among the bases, so m_ownedFilter already exists when
// CPILayerFilterItem receives its pointer; the base order must stay as it is.
CPILayerSepCurve::CPILayerSepCurve(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, m_ownedFilter.get())
{
    std::iota(m_table.begin(), m_table.end(), uint8_t{0});
}

CPILayerSepCurve::~CPILayerSepCurve() = default;

uint8_t* CPILayerSepCurve::GetCurveTable()
{
    return m_table.data();
}

bool CPILayerSepCurve::IsViewEnabled(int32_t id) const
{
    return Stored(id) && m_enabled[size_t(id)] != 0;
}

bool CPILayerSepCurve::IsCurveOn(int32_t id) const
{
    return Stored(id) && m_curveOn[size_t(id)] != 0;
}

int16_t CPILayerSepCurve::ApplyParameters(const ChannelSelection&, int32_t)
{
    std::memcpy(m_ownedFilter->GetParameters(), m_table.data(), m_table.size());
    return 0;
}

void CPILayerSepCurve::ShowCurve(bool on, int32_t id)
{
    StageMessages::SetViewActive(*this, on, id);
}

void CPILayerSepCurve::LoadCurve(const char* path)
{
    if (!path || !*path)
        return;
    // The path comes from the user's settings: the map reader checks every length.
    CArbitraryMap map(GetController());
    if (map.ReadFromFile(NPath(path)) != 0)
        return;
    // The pointer from GetMapPtr is used only between Lock and Unlock; the bytes are copied out,
    // so m_table does not depend on the map afterwards.
    map.Lock();
    if (map.GetCount() > 0)
        if (const unsigned char* first = map.GetMapPtr(0))
            std::memcpy(m_table.data(), first, m_table.size());
    map.Unlock();
    StageMessages::InvalidateFrom(*this);
}

void CPILayerSepCurve::ListenToMessage(int32_t message, void* parameter)
{
    if (StageMessages::IsInvalidation(message)) {
        StageMessages::InvalidateFrom(*this);
        return;
    }
    if (message == StageMessages::kLoadCurve) {
        LoadCurve(static_cast<const char*>(parameter));
        return;
    }
    int32_t id = 0;
    if (message < StageMessages::kViewFirst || message > kToggleCurve ||
        !StageMessages::ViewIdOf(parameter, &id))
        return;
    if (message <= kStopLast) {
        if (Stored(id))
            m_enabled[size_t(id)] = 0;
        ShowCurve(false, id);
    } else if (message <= kShowLast) {
        if (Stored(id))
            m_enabled[size_t(id)] = 1;
        ShowCurve(IsCurveOn(id), id);
    } else {
        // For a view not showing the separation, a toggle only flips the flag; the next show
        // message then applies it.
        if (Stored(id))
            m_curveOn[size_t(id)] ^= 1;
        if (IsViewEnabled(id))
            ShowCurve(IsCurveOn(id), id);
    }
}

bool CPILayerSepCurve::TransfersTilesAtOnce() const
{
    return FilterTakesTilesAtOnce();
}
