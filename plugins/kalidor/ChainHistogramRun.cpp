/*
 * Counts the document's pixels that pass a mask into hue, saturation, lightness and brightness
 * tables, by pulling a reduced document through a chain of three stages. ReserveRun has to succeed
 * first, since it makes the chain view that RunHistogram works in. Each run puts its mask into the
 * shared filter, marks the histogram stage dirty, processes the area and then copies the filter's
 * tables to the caller. ReleaseRun drops the view, and the destructor does so too.
 */
#include "plugins/kalidor/ChainHistogramRun.h"

#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>

namespace {

// The result of a run when AnalysisSize rejects the document's size.
constexpr int32_t kNoPixels = -1;
// The planes of the HSL/HSB stage: hue, saturation, lightness, brightness.
constexpr int32_t kPlanesMode = 4;
constexpr uint64_t kFourPlanes = 0xF;

// Clamps before narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast would wrap them to
// 44 and 251.
uint8_t Byte(int32_t v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

// Ignores the channels and mode asked for and requests the same rectangle, because the filter
// counts exactly the pixels it is given.
int16_t ChainHistogramRun::PlanesHistogram::MapRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                                       int32_t& sourceMode, const VRect& bounds,
                                                       const ChannelSelection&, int32_t)
{
    sourceBounds = bounds;
    sourceChannels = EmptyChannelSelection();
    sourceChannels.mode = kPlanesMode;
    sourceChannels.mask[kChannelListComposite] = kFourPlanes;
    sourceMode = kPlanesMode;
    return 0;
}

ChainHistogramRun::ChainHistogramRun(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                     const ChannelSelection& pixels, double width, double height)
    : m_pixels(pixels), m_width(width), m_height(height), m_reader(suite, controller),
      m_planes(suite, controller), m_histogram(suite, controller, &m_filter),
      m_chain(suite, controller, &m_pixels)
{
    // The order of adding is the path of the data: the reader's pixels become planes, and the
    // planes are counted.
    m_chain.AddStage(&m_reader);
    m_chain.AddStage(&m_planes);
    m_chain.AddStage(&m_histogram);
    m_reader.SetActive(true);
    m_planes.SetActive(true);
    m_histogram.SetActive(true);
}

ChainHistogramRun::~ChainHistogramRun()
{
    ReleaseRun();
    // The stages go from the last to the first.
    while (m_chain.GetStageCount() > 0)
        m_chain.RemoveStage(m_chain.GetStageCount() - 1);
}

bool ChainHistogramRun::ReserveRun()
{
    // Drops an earlier view first, so the object holds at most one; a negative index from AddView
    // means failure.
    ReleaseRun();
    m_run = m_chain.AddView(nullptr, -2);
    return m_run >= 0;
}

void ChainHistogramRun::ReleaseRun()
{
    if (m_run >= 0)
        m_chain.DeleteView(m_run);
    m_run = -1;
}

int32_t ChainHistogramRun::RunHistogram(const MaskedHistogramRequest& request, THistogramHSLB& out)
{
    if (m_run < 0)
        return psapi::kPSMemFullErr;
    int32_t width = 0, height = 0;
    if (!AnalysisSize(m_width, m_height, width, height))
        return kNoPixels;
    // The smallest of width, height and 1024 over the longer side: 4000 by 3000 gives 1024 / 4000
    // = 0.256, and 2000 by 500 gives 500 / 2000 = 0.25.
    const double scale = double(std::min({int32_t(m_width), int32_t(m_height), 1024})) /
                         double(std::max(int32_t(m_width), int32_t(m_height)));
    if (const int32_t status =
            tvrk::AtBoundary("ChainHistogramRun::RunHistogram", psapi::kPSMemFullErr, [&]() -> int32_t {
                // The lightness range of these runs is always the whole range; the limits and
                // the minimum saturation are the filter's cuts.
                m_filter.SetMask(request.hueMask, Byte(request.saturationLow), Byte(request.saturationHigh),
                                 0, 255, Byte(request.lightnessLower), Byte(request.lightnessUpper),
                                 Byte(request.minimumSaturation));
                m_histogram.SetViewActive(true, m_run);
                // The mask has changed but the pixels have not, so the stage must be told that its
                // earlier count no longer holds.
                m_histogram.SetViewRectDirty(true, m_run, nullptr);
                const VRect area{0, 0, height, width};
                ChannelSelection asked = EmptyChannelSelection();
                asked.mask[kChannelListComposite] = InheritMask;
                bool changed = false, computed = false;
                if (int16_t e = m_chain.PullPixels(area, area, asked, m_pixels.mode, scale, &m_pixels, 8,
                                                   &changed, m_run))
                    return e;
                if (int16_t e =
                        m_chain.ProcessViewRect(nullptr, area, &m_pixels, &computed, nullptr, nullptr, m_run))
                    return e;
                return 0;
            }))
        return status;
    // Reached only on success, so a failed run leaves the caller's tables untouched. The division
    // below works on this copy, not on the filter's own block.
    out = *static_cast<const THistogramHSLB*>(m_filter.GetParameters());
    // The mask weighs each pixel 255: the tables become pixel counts.
    for (double* table : {out.hue, out.saturation, out.lightness, out.brightness})
        for (int32_t i = 0; i < 256; ++i)
            table[i] /= 255.0;
    return 0;
}
