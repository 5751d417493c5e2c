/*
 * Turns an item's ink levels and opacity into one amount per ink, and picks the two functions that
 * lay those amounts onto pixels. Prepare does this once; afterwards the prepare step sets or keeps
 * the coverage sample, and the apply step reads it to change the ink values. Both function
 * pointers are null until Prepare has run, and again after Reset, so Run needs a prepared filter.
 */
#include "libs/color/NInkChannelFilter.h"

#include "libs/color/MixMethods.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NInkHead.h"
#include "libs/utilities/Boundary.h"

namespace {

void DoNothing(uint32_t& /*sample*/) {}
void ApplyNothing(uint32_t /*sample*/, void* /*inkValues*/, const int32_t* /*amounts*/, int32_t /*count*/) {}

// The complement is computed in int after promotion, so the cast back to T is needed to get 255 or
// 65535.
template <typename T> constexpr uint32_t kMax = static_cast<T>(~T(0));
template <typename T> constexpr uint32_t kShift = sizeof(T) * 8;

template <typename T> void NoCoverage(uint32_t& sample)
{
    sample = kMax<T>;
}

void FullCoverage(uint32_t& sample)
{
    sample = 0;
}

// Adding the maximum before the shift makes full coverage return the amount unchanged, while a
// zero amount or zero cover gives 0. At 8 bits, amount 128 and cover 255 give 32640 + 255 = 32895,
// which shifts down to 128.
template <typename T> uint32_t Take(int32_t amount, uint32_t cover)
{
    const uint64_t scaled = static_cast<uint64_t>(static_cast<T>(amount)) * cover + kMax<T>;
    return static_cast<uint32_t>(scaled >> kShift<T>);
}

template <typename T> void Additive(uint32_t sample, void* inkValues, const int32_t* amounts, int32_t count)
{
    T* inks = static_cast<T*>(inkValues);
    const uint32_t cover = kMax<T> - static_cast<T>(sample);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t take = Take<T>(amounts[i], cover);
        // Ink values fall as ink is added. The comparison stops them at 0, where the narrowed
        // subtraction would wrap: 20 minus a take of 50 gives 0.
        inks[i] = take > inks[i] ? T(0) : static_cast<T>(inks[i] - take);
    }
}

template <typename T> void Covering(uint32_t sample, void* inkValues, const int32_t* amounts, int32_t count)
{
    // An uncovered pixel must keep its inks, because the loop below replaces values instead of
    // adding to them. On a covered pixel, an ink with amount 0 is set to the maximum, which
    // removes what was there.
    if (static_cast<T>(sample) == kMax<T>)
        return;
    T* inks = static_cast<T*>(inkValues);
    const uint32_t cover = kMax<T> - static_cast<T>(sample);
    for (int32_t i = 0; i < count; ++i)
        inks[i] = static_cast<T>(kMax<T> - Take<T>(amounts[i], cover));
}

} // namespace

NInkChannelFilter::NInkChannelFilter(const NColorationItem& item, const int32_t* inkIDs, int32_t inkCount,
                                     int32_t depth, int32_t flags)
{
    Prepare(item, inkIDs, inkCount, depth, flags);
}

NInkChannelFilter::~NInkChannelFilter() = default;

int32_t NInkChannelFilter::GetAmount(int32_t channel) const
{
    return channel >= 0 && channel < kMaxInks ? m_amounts[channel] : 0;
}

// The idle steps are real functions, so an idle filter can be run without a test for null.
void NInkChannelFilter::MakeIdle()
{
    m_prepare = DoNothing;
    m_apply = ApplyNothing;
    m_idle = true;
}

int32_t NInkChannelFilter::Prepare(const NColorationItem& item, const int32_t* inkIDs, int32_t inkCount,
                                   int32_t depth, int32_t flags)
{
    try {
        const int32_t method = colormix::MethodKindOf(item);
        item.GetInt("Opacity", m_opacity);
        if (depth != 8 && depth != 16) {
            // Unset steps would crash the next pixel: the filter is idle instead.
            MakeIdle();
            return kErrDepth;
        }
        // Opacity and levels are numbers from a file: scaled in unsigned arithmetic, so a
        // value far out of range keeps its low bits instead of overflowing.
        if (depth == 16)
            m_opacity = static_cast<int32_t>(static_cast<uint32_t>(m_opacity) * 257u);
        item.GetInt("ChannelNo", m_channel);
        const NInkLevels levels = item.CopyInkLevels();
        if (levels.IsEmpty()) {
            m_channel = -1;
        } else {
            if (inkCount > kMaxInks || inkCount < 0) {
                MakeIdle();
                return kErrTooManyInks;
            }
            m_count = inkCount;
            for (const auto& entry : levels) {
                int id = 0;
                int level = 0;
                entry->GetInt("ID", id);
                entry->GetInt("Level", level);
                // There is no break: an ID found at several positions fills each of them, and a
                // later entry with the same ID overwrites the amount. Positions that no entry
                // names keep their value, which is 0 in a new or Reset filter.
                for (int32_t i = 0; i < m_count; ++i) {
                    if (inkIDs[i] != id)
                        continue;
                    if (depth == 8) {
                        // Rounds like Take: opacity 128 and level 200 give 25600 + 255, which
                        // shifts down to 100.
                        const uint32_t product = (static_cast<uint32_t>(m_opacity) & 0xFF) *
                                                     (static_cast<uint32_t>(level) & 0xFF) +
                                                 255;
                        m_amounts[i] = static_cast<int32_t>((product >> 8) & 0xFF);
                    } else {
                        // Times 257 stretches 0..255 to 0..65535. The product needs 64 bits
                        // because the scaled opacity may use all 32 of its own.
                        const uint64_t wide = static_cast<uint16_t>(static_cast<uint32_t>(level) * 257u);
                        m_amounts[i] =
                            static_cast<int32_t>((wide * static_cast<uint32_t>(m_opacity) + 65535) >> 16);
                    }
                }
            }
        }
        m_idle = false;
        const bool active = colormix::MixesFromTable(method);
        const bool covering = colormix::Covers(method);
        const ApplyStep apply = depth == 8 ? (covering ? Covering<uint8_t> : Additive<uint8_t>)
                                           : (covering ? Covering<uint16_t> : Additive<uint16_t>);
        if (m_channel == -1 || !active) {
            if (m_channel < 0)
                m_channel = 0;
            MakeIdle();
        } else if (m_channel == -2) {
            // Channel -2 stands for full coverage everywhere: the sample is overwritten with 0,
            // and the channel number becomes 0.
            m_channel = 0;
            m_prepare = FullCoverage;
            m_apply = apply;
        } else {
            // Without the flag the sample becomes "no coverage", and then neither apply step
            // changes a pixel.
            m_prepare = (flags & kFlagKeepSample) != 0
                            ? DoNothing
                            : (depth == 8 ? NoCoverage<uint8_t> : NoCoverage<uint16_t>);
            m_apply = apply;
        }
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -999;
    }
}
