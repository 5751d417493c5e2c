#pragma once
// The ink coverage counter: one histogram of the 8-bit sample values per channel
// position, over every pixel the chain hands it, from which the ink amount (mean ink
// percentage) and the covered area (share of pixels with any ink) are read. Host pixels
// are 0 for full ink, 255 for none. Bands never split a tile (the histograms are one),
// but tiles can be counted at once in turns: each turn counts into histograms of its own,
// added into the filter's when the turn is committed. Every count is a whole number held
// exactly in a double, so the sums do not depend on the order the tiles come in.

#include "framework/filters/CImageFilter.h"
#include "framework/filters/FilterTurns.h"
#include "platform/psapi/ImageModes.h"

#include <cstdint>

// The most channels a host document carries.
constexpr int32_t kInkovarChannels = psapi::kMaxDocumentChannels;

class CInkovarIF : public CImageFilter
{
public:
    // The pixel count followed by the 56 x 256 bins, one block.
    struct Data
    {
        double pixelCount;
        double bins[kInkovarChannels][256];
    };

    CInkovarIF();
    ~CInkovarIF() override;

    void SetParameters(const void* params) override;
    void* GetParameters() override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    // The histograms are shared by every band: never split.
    bool CanFilterInBands() override { return false; }
    bool FiltersTilesInTurn() override { return true; }
    void OpenTurn(int64_t ticket) override;
    void CloseTurn() override;
    int16_t CommitTurn(int64_t ticket) override;
    void DropTurns() override;

    void Reset();
    double GetPixelCount() const { return m_data->pixelCount; }
    const double* GetHistogram(int32_t position) const;
    // Two decimals; -1.0 before any pixel was counted or for a position out of range.
    double GetInkAmount(int32_t position) const;
    double GetAreaCoverage(int32_t position) const;

    // Counts the 8-bit samples of every channel of src over area (rows and columns from
    // the data origin); positions are relative to src's first channel. 0, or -1 for a
    // depth other than 8 bits or an area outside 32 bits.
    int16_t Accumulate(const TImageRect& src, const VRect& area);
    // count samples of one channel position, step bytes apart, into its histogram (the
    // pixel count is the caller's).
    void AddSamples(int32_t position, const uint8_t* samples, int32_t count, int32_t step);
    void AddPixels(double count) { Counts().pixelCount += count; }

    static double InkAmountOf(const Data& data, int32_t position);
    static double AreaCoverageOf(const Data& data, int32_t position);

private:
    // What this thread counts into: its open turn's histograms, else the filter's.
    Data& Counts();

    Data* m_data;
    FilterTurns<Data> m_turns;
};

// Copies one channel of the source into every plane of the destination, for the grey
// thumbnail of that channel: interleaved to interleaved and planar to planar; a mixed
// pair copies nothing.
class CSplitChannelIF : public CImageFilter
{
public:
    // params: an int32 channel position.
    void SetParameters(const void* params) override;
    void* GetParameters() override { return &m_channel; }
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    int32_t GetChannel() const { return m_channel; }

private:
    int32_t m_channel = 0;
};
