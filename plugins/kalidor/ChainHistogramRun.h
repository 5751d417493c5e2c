#pragma once
// The masked histogram run over the document: the separation list's own layer filter
// chain (reader, HSL/HSB planes, the masked histogram filter), run on the document
// reduced as AnalysisSize says. A reserved run is one view of the chain: the reader
// reads the document once per view and every run recounts the histogram stage.
//
// Host thread only. The reader reaches the document through the channel-pixels helper.

#include "framework/filters/CHistogramHSLBMaskIF.h"
#include "framework/host/stages/CPILayerCConvertHSLBColorSpace.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/CPILayerReader.h"
#include "plugins/kalidor/MaskedHistogramRun.h"

#include <cstdint>

class ChainHistogramRun : public MaskedHistogramRun
{
public:
    // pixels describes the document's pixels (its mode and composite channels); width
    // and height are the document's.
    ChainHistogramRun(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                      const ChannelSelection& pixels, double width, double height);
    ~ChainHistogramRun() override;
    ChainHistogramRun(const ChainHistogramRun&) = delete;
    ChainHistogramRun& operator=(const ChainHistogramRun&) = delete;

    CPILayerReader& Reader() { return m_reader; }

    bool ReserveRun() override;
    void ReleaseRun() override;
    int32_t RunHistogram(const MaskedHistogramRequest& request, THistogramHSLB& out) override;

private:
    // The masked histogram as a chain stage: it reads the four planes of the HSL/HSB
    // stage before it, whatever the chain's defaults are.
    class PlanesHistogram : public CHistogramHSLBMaskIF
    {
    public:
        int16_t MapRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                           const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    };

    ChannelSelection m_pixels;
    double m_width;
    double m_height;
    PlanesHistogram m_filter;
    CPILayerReader m_reader;
    CPILayerCConvertHSLBColorSpace m_planes;
    CPILayerFilterItem m_histogram;
    CPILayerFilterCTNR m_chain;
    int32_t m_run = -1;
};
