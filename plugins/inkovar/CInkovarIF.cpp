/*
 * Builds one 256-bin histogram per channel from 8-bit samples and derives the ink figures from
 * them; a second, smaller filter copies channel data out of a tile. FilterTile chooses the area
 * and Accumulate counts it through Counts(), so the same loop fills either an open turn's block or
 * the filter's own. The figures read the filter's own block alone, so a turn's samples show in
 * them after CommitTurn has added them. A channel's bins and pixelCount must grow together,
 * because the figures divide one by the other.
 */
#include "plugins/inkovar/CInkovarIF.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Two decimals, halves away from zero.
double Hundredths(double x)
{
    // x comes in already multiplied by 100: 4980.39 rounds to 4980 and gives 49.8.
    return static_cast<double>(static_cast<int64_t>(std::round(x))) / 100.0;
}

} // namespace

// Data{} zeroes the count and every bin, so the figures answer -1.0 until something is counted.
CInkovarIF::CInkovarIF() : m_data(new Data{}) {}

CInkovarIF::Data& CInkovarIF::Counts()
{
    Data* turn = m_turns.Current();
    return turn ? *turn : *m_data;
}

void CInkovarIF::OpenTurn(int64_t ticket)
{
    m_turns.Open(ticket);
}

void CInkovarIF::CloseTurn()
{
    m_turns.Close();
}

int16_t CInkovarIF::CommitTurn(int64_t ticket)
{
    // The block now belongs to this function and is freed on return. A ticket without a block adds
    // nothing and still succeeds.
    const std::unique_ptr<Data> turn = m_turns.Take(ticket);
    if (!turn)
        return 0;
    m_data->pixelCount += turn->pixelCount;
    for (int32_t k = 0; k < kInkovarChannels; ++k)
        for (int v = 0; v < 256; ++v)
            m_data->bins[k][v] += turn->bins[k][v];
    return 0;
}

void CInkovarIF::DropTurns()
{
    m_turns.Drop();
}

CInkovarIF::~CInkovarIF()
{
    delete m_data;
}

void CInkovarIF::SetParameters(const void* params)
{
    // params must point to a whole Data block. Null leaves the counts as they are.
    if (params)
        std::memcpy(m_data, params, sizeof(Data));
}

void* CInkovarIF::GetParameters()
{
    // This is the live block, not a copy: later counting changes it, and samples of uncommitted
    // turns are not in it.
    return m_data;
}

void CInkovarIF::Reset()
{
    // Clears the filter's own block only; blocks held by turns are DropTurns' business.
    std::memset(m_data, 0, sizeof(Data));
}

const double* CInkovarIF::GetHistogram(int32_t position) const
{
    if (position < 0 || position >= kInkovarChannels)
        return nullptr;
    return m_data->bins[position];
}

double CInkovarIF::InkAmountOf(const Data& data, int32_t position)
{
    const double n = data.pixelCount;
    // Written as !(n > 0) so that a NaN count is refused along with zero and negative ones.
    if (!(n > 0) || position < 0 || position >= kInkovarChannels)
        return -1.0;
    double s = 0;
    for (int v = 0; v < 256; ++v)
        s += v * data.bins[position][v];
    // The mean sample is scaled to 0..100 and inverted, since 255 is no ink. With every sample at
    // 128, 128 * 100 / 255 is 50.196, leaving 49.804, which is returned as 49.8.
    return Hundredths((100.0 - (s / n) * 100.0 / 255.0) * 100.0);
}

double CInkovarIF::AreaCoverageOf(const Data& data, int32_t position)
{
    const double n = data.pixelCount;
    if (!(n > 0) || position < 0 || position >= kInkovarChannels)
        return -1.0;
    // Bin 255 holds the pixels without ink. With 3 pixels, one of them at 255, 2 * 100 / 3 gives
    // 66.67.
    return Hundredths((n - data.bins[position][255]) * 100.0 / n * 100.0);
}

double CInkovarIF::GetInkAmount(int32_t position) const
{
    return InkAmountOf(*m_data, position);
}

double CInkovarIF::GetAreaCoverage(int32_t position) const
{
    return AreaCoverageOf(*m_data, position);
}

namespace {

// count samples, step bytes apart, into bins: whole-number counters for the row, added
// into the doubles once, so no rounding drift and a short dependency chain per sample.
void CountSamples(double* bins, const uint8_t* samples, int32_t count, int32_t step)
{
    // A 32-bit counter cannot overflow here, because count is itself at most INT32_MAX.
    std::array<uint32_t, 256> counts{};
    for (int32_t i = 0; i < count; ++i)
        ++counts[samples[static_cast<int64_t>(i) * step]];
    for (int v = 0; v < 256; ++v)
        bins[v] += counts[v];
}

} // namespace

void CInkovarIF::AddSamples(int32_t position, const uint8_t* samples, int32_t count, int32_t step)
{
    if (position < 0 || position >= kInkovarChannels || count <= 0 || !samples)
        return;
    CountSamples(Counts().bins[position], samples, count, step);
}

int16_t CInkovarIF::Accumulate(const TImageRect& src, const VRect& area)
{
    // Depth matters only for a Kind above 2, where 0 is accepted as well as 8.
    if (src.Kind > 2 && src.Depth != 0 && src.Depth != 8)
        return -1;
    // Widened before subtracting, so that rectangle edges far apart do not overflow 32 bits.
    const int64_t rows = static_cast<int64_t>(area.bottom) - area.top;
    const int64_t columns = static_cast<int64_t>(area.right) - area.left;
    if (rows <= 0 || columns <= 0 || !src.Data)
        return 0;
    // CountSamples takes the row length as an int32.
    if (columns > INT32_MAX)
        return -1;
    // LastChannel is inclusive: channels 0 to 3 make 4. Channels past the histogram limit are not
    // counted.
    const int32_t n = std::min<int32_t>(src.LastChannel - src.FirstChannel + 1, kInkovarChannels);
    Data& counts = Counts();
    for (int64_t r = area.top; r < area.bottom; ++r) {
        // The steps serve both layouts. For interleaved data with RowStep 400 and ColumnStep 4,
        // row 2 at left 3 starts at 800 + 12 = 812, and PlaneStep 1 puts channel k at 812 + k.
        const uint8_t* row = src.Data + r * src.RowStep + static_cast<int64_t>(area.left) * src.ColumnStep;
        for (int32_t k = 0; k < n; ++k)
            CountSamples(counts.bins[k], row + static_cast<int64_t>(k) * src.PlaneStep,
                         static_cast<int32_t>(columns), src.ColumnStep);
    }
    // Added once per tile, not per channel, since each channel has one sample per pixel.
    counts.pixelCount += static_cast<double>(rows) * static_cast<double>(columns);
    return 0;
}

int16_t CInkovarIF::FilterTile(const TImageRect* source, const TImageRect*, const VRect* sourceArea,
                               const VRect* destinationArea)
{
    if (!source)
        return -50;
    // The source's own area wins; the destination's stands in when none is given. The destination
    // image is not touched.
    const VRect* area = sourceArea ? sourceArea : destinationArea;
    if (!area)
        return -50;
    return Accumulate(*source, *area);
}

void CSplitChannelIF::SetParameters(const void* params)
{
    // The channel is stored unchecked; its range depends on the source's planes, so FilterTile
    // tests it for each tile.
    if (params)
        std::memcpy(&m_channel, params, sizeof m_channel);
}

int16_t CSplitChannelIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                    const VRect* sourceArea, const VRect* destinationArea)
{
    if (!source || !destination || !destinationArea || !source->Data || !destination->Data)
        return -50;
    const VRect& area = *destinationArea;
    const int64_t rows = static_cast<int64_t>(area.bottom) - area.top;
    const int64_t columns = static_cast<int64_t>(area.right) - area.left;
    if (rows <= 0 || columns <= 0)
        return 0;
    const int32_t m = destination->LastChannel - destination->FirstChannel + 1;
    const int32_t sourcePlanes = source->LastChannel - source->FirstChannel + 1;
    // The source position is the offset point; without one, the destination's.
    const int64_t sv = sourceArea ? sourceArea->top : area.top;
    const int64_t sh = sourceArea ? sourceArea->left : area.left;
    // A PlaneStep of 1 means that the next channel of a pixel is the next byte.
    const bool sourceInterleaved = source->PlaneStep == 1;
    const bool destinationInterleaved = destination->PlaneStep == 1;
    if (sourceInterleaved && destinationInterleaved) {
        if (m_channel < 0 || m_channel >= sourcePlanes)
            return -50;
        for (int64_t r = 0; r < rows; ++r) {
            const uint8_t* in =
                source->Data + (sv + r) * source->RowStep + sh * source->ColumnStep + m_channel;
            uint8_t* out = destination->Data + (area.top + r) * destination->RowStep +
                           static_cast<int64_t>(area.left) * destination->ColumnStep;
            for (int64_t c = 0; c < columns; ++c) {
                // Repeats the one sample over the pixel's m channels: 90 with m = 3 becomes 90,
                // 90, 90. Bytes of a wider ColumnStep beyond m keep their value.
                std::memset(out, *in, static_cast<size_t>(m));
                out += destination->ColumnStep;
                in += source->ColumnStep;
            }
        }
    } else if (!sourceInterleaved && !destinationInterleaved) {
        // Here destination plane i takes source plane m_channel + i, so the whole run must exist:
        // with 4 source planes, channel 2 works for m = 1 but fails for m = 3.
        if (m_channel < 0 || m_channel + m > sourcePlanes)
            return -50;
        for (int32_t i = 0; i < m; ++i)
            for (int64_t r = 0; r < rows; ++r) {
                const uint8_t* in = source->Data + static_cast<int64_t>(m_channel + i) * source->PlaneStep +
                                    (sv + r) * source->RowStep + sh * source->ColumnStep;
                uint8_t* out = destination->Data + static_cast<int64_t>(i) * destination->PlaneStep +
                               (area.top + r) * destination->RowStep +
                               static_cast<int64_t>(area.left) * destination->ColumnStep;
                // Copying the row as one block relies on a ColumnStep of 1 on both sides.
                std::memcpy(out, in, static_cast<size_t>(columns));
            }
    }
    return 0;
}
