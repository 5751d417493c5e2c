#pragma once
// Lays one coloration item's ink levels, scaled by its opacity, onto the ink values
// of each pixel in proportion to the item's coverage there (see README.md). Ink values
// and coverage samples run from the depth's maximum (no ink, no coverage) down to 0.
// The coloration filter calls the prepare step on the coverage sample, then the apply
// step on the pixel's ink values (uint8_t at depth 8, uint16_t at depth 16).
#include <cstdint>

class NColorationItem;

class NInkChannelFilter
{
public:
    static constexpr int32_t kMaxInks = 32;
    // Flag value that keeps the coverage sample of a channel.
    static constexpr int32_t kFlagKeepSample = 8;
    static constexpr int kErrDepth = -103;
    static constexpr int kErrTooManyInks = -201;

    using PrepareStep = void (*)(uint32_t& sample);
    using ApplyStep = void (*)(uint32_t sample, void* inkValues, const int32_t* amounts, int32_t count);

    NInkChannelFilter() = default;
    NInkChannelFilter(const NInkChannelFilter& other) = default;
    NInkChannelFilter& operator=(const NInkChannelFilter& other) = default;
    // Runs Prepare with these arguments; its result is not kept.
    NInkChannelFilter(const NColorationItem& item, const int32_t* inkIDs, int32_t inkCount, int32_t depth,
                      int32_t flags);
    virtual ~NInkChannelFilter();

    // 0; -103 for a depth other than 8 or 16 and -201 for more than 32 inks, both
    // leaving an idle filter; -999 for any other failure.
    int32_t Prepare(const NColorationItem& item, const int32_t* inkIDs, int32_t inkCount, int32_t depth,
                    int32_t flags);
    void Reset() { *this = NInkChannelFilter(); }
    bool IsIdle() const { return m_idle; }

    int32_t GetChannel() const { return m_channel; }
    int32_t GetOpacity() const { return m_opacity; }
    int32_t GetCount() const { return m_count; }
    // The amount of the ink at this position at full coverage; 0 outside 0..31.
    int32_t GetAmount(int32_t channel) const;
    PrepareStep GetPrepareStep() const { return m_prepare; }
    ApplyStep GetApplyStep() const { return m_apply; }
    // The two steps on one pixel.
    void Run(uint32_t sample, void* inkValues) const
    {
        m_prepare(sample);
        m_apply(sample, inkValues, m_amounts, m_count);
    }

private:
    void MakeIdle();

    int32_t m_channel = 0;
    int32_t m_opacity = 255;
    int32_t m_count = 0;
    int32_t m_amounts[kMaxInks] = {};
    PrepareStep m_prepare = nullptr;
    ApplyStep m_apply = nullptr;
    bool m_idle = false;
};
