#pragma once
// One 256-entry tone curve (CCurveIF) applied, per view, to the channels the stage passes:
// the production curve the combinations plug-in shows its separation through. A view
// shows the separation (StageMessages::kViewFirst + 3 to + 6) or not (kViewFirst to + 2);
// while it shows it, the curve flag of the view (toggled by kViewLast) switches the stage
// on or off for that view. kLoadCurve loads the curve from the map file the path text
// names (its first map); a file
// that cannot be read is ignored. Flags exist for view ids 0..1024; other ids count as
// not showing the separation, with the curve off.
//
// Host thread only.

#include "framework/colorfilters/CCurveIF.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/OwnedImageFilter.h"

#include <array>
#include <cstdint>

class CPILayerSepCurve : private OwnedImageFilter<CCurveIF>, public CPILayerFilterItem
{
public:
    static constexpr int32_t kMaxViewId = 1024;

    CPILayerSepCurve(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerSepCurve() override;

    // Copies the curve table into the filter; 0.
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;
    // The messages above and the invalidation messages (StageMessages::IsInvalidation);
    // others are ignored.
    void ListenToMessage(int32_t message, void* parameter) override;

    // The 256-byte curve table (identity at first), for reading and writing.
    virtual uint8_t* GetCurveTable();

    bool IsViewEnabled(int32_t id) const;
    bool IsCurveOn(int32_t id) const;

protected:
    // The dirty tiles of a row are mapped at once: the table is only read while tiles run.
    bool TransfersTilesAtOnce() const override;

private:
    void LoadCurve(const char* path);
    // The stage on or off for the view, the view marked dirty here and after.
    void ShowCurve(bool on, int32_t id);

    std::array<uint8_t, 256> m_table{};
    std::array<uint8_t, kMaxViewId + 1> m_enabled{};
    std::array<uint8_t, kMaxViewId + 1> m_curveOn{};
};
