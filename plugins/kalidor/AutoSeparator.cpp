/*
 * Turns an image's hue, saturation and lightness histograms, or a palette, into separation items
 * with filters. The histogram path reserves the shared masked run, narrows one request from hue to
 * saturation to lightness, and collects clusters; items are built from them after the run is
 * released, and not at all if a step failed. The palette path makes plain-ink items directly and
 * can stop partway with an error. The rebuild works on the items already in the list: it sets the
 * greys apart, gives items without a colour filter one, has both groups adjusted and sorts the
 * result by name.
 */
#include "plugins/kalidor/AutoSeparator.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/colorfilters/CColorIndexed.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationGray.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationPixels.h"
#include "libs/color/HueArithmetic.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/SeparationPeaks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// A fixed limit for joining close saturation bands; the hue and lightness bands use one derived
// from the tolerance instead.
constexpr int64_t kCloseSaturationLimit = 0x100000;

// Index of a filter kind in the list of short kind names.
int32_t KindIndex(uint32_t kind)
{
    switch (kind) {
    case CSepFilterHSL::kType:
        return 0;
    case FourCC("sHSB"):
        return 1;
    case FourCC("sCMY"):
        return 2;
    case CSepFilterK::kType:
        return 3;
    case CSepFilterW::kType:
        return 4;
    case FourCC("sChn"):
        return 5;
    case FourCC("sSep"):
        return 6;
    case CSepFilterColorIndexed::kType:
        return 7;
    case FourCC("sMed"):
        return 8;
    default:
        return -1;
    }
}

} // namespace

// Weighted mean over seven bins, divided by the weights actually used, so a flat table stays flat
// up to its edges. A lone 8 in the middle of a table becomes 8 / 4 = 2; at bin 0 of a non-circular
// table it becomes 8 / 2.5 = 3.2, because three neighbours drop out.
void SmoothHistogramTable(double* values, int32_t count, bool circular)
{
    static constexpr double kWeights[7] = {0.25, 0.5, 0.75, 1.0, 0.75, 0.5, 0.25};
    if (!values || count <= 0)
        return;
    // The sums read this copy, since the results overwrite the table and later bins would
    // otherwise average values that are already smoothed.
    const std::vector<double> in(values, values + count);
    for (int32_t i = 0; i < count; ++i) {
        double sum = 0;
        double weights = 0;
        for (int32_t d = -3; d <= 3; ++d) {
            // On a circle the index wraps, and count is added because % keeps the sign: for 256
            // bins, -1 becomes 255.
            int32_t j = i + d;
            if (circular)
                j = ((j % count) + count) % count;
            else if (j < 0 || j >= count)
                continue;
            sum += kWeights[d + 3] * in[size_t(j)];
            weights += kWeights[d + 3];
        }
        values[i] = sum / weights;
    }
}

namespace {

// Hue is a circle, so bins 0 and 255 are neighbours; the other three tables end at their edges.
void SmoothBlock(THistogramHSLB& block)
{
    SmoothHistogramTable(block.hue, 256, true);
    SmoothHistogramTable(block.saturation, 256, false);
    SmoothHistogramTable(block.lightness, 256, false);
    SmoothHistogramTable(block.brightness, 256, false);
}

SepBand BandOf(const SepPeak& p)
{
    return SepBand{p.position, p.start, p.end};
}

// A band shrunk to one value, used as a plain limit where there is no adjoining neighbour band.
SepBand Three(int32_t v)
{
    return SepBand{v, v, v};
}

// A band of the hue circle as a mask: 255 from its start to its end (wrapping).
void HueMask(const SepPeak& band, uint8_t mask[256])
{
    std::fill(mask, mask + 256, uint8_t(0));
    int32_t bin = band.start & 0xFF;
    const int32_t last = band.end & 0xFF;
    // The bin is set before it is compared, so both ends belong to the band: 250 to 5 sets 12
    // bins, and equal ends set one. The counter bounds the walk to one turn.
    for (int32_t k = 0; k < 256; ++k, bin = (bin + 1) & 0xFF) {
        mask[bin] = 255;
        if (bin == last)
            break;
    }
}

// Moves an inclusive band end one step outward, but leaves 255 where it is: 150 becomes 151.
int32_t PlusOneBelow255(int32_t v)
{
    return v < 255 ? v + 1 : v;
}

// The band-count distance of LimitPeaks: the peaks' span shared by the bands.
int32_t BandDistance(const SepPeakTable& peaks, int32_t count, int32_t intensities)
{
    // Without peaks there is no last entry to read, as the index would be -1.
    if (count < 1)
        return 0;
    // A span from 0 to 200 with 3 intensities gives 200 / 4 = 50. Negative intensities count as 0,
    // so the divisor is at least 1.
    return (peaks[count - 1].end - peaks[0].start) / (std::max(intensities, 0) + 1);
}

// Releases the reserved run however the separation ends.
class ReservedRun
{
public:
    // A null run or a refused reservation leaves m_held false, and the destructor then releases
    // nothing. Copying is deleted so that one reservation is not released twice.
    explicit ReservedRun(MaskedHistogramRun* run) : m_run(run), m_held(run && run->ReserveRun()) {}
    ReservedRun(const ReservedRun&) = delete;
    ReservedRun& operator=(const ReservedRun&) = delete;
    ~ReservedRun()
    {
        if (m_held)
            m_run->ReleaseRun();
    }
    bool Held() const { return m_held; }

private:
    MaskedHistogramRun* m_run;
    bool m_held;
};

} // namespace

// Takes hue, saturation and lightness as 0..255 and clamps them first, so a value outside that
// range gives the nearest valid colour. A channel of exactly 0.5 is 127.5 and becomes 127.
void AutoItemColor(int32_t hue, int32_t saturation, int32_t lightness, uint8_t rgb[3])
{
    double unit[3];
    HSLToRGBUnit(std::clamp(hue, 0, 255) / 255.0, std::clamp(saturation, 0, 255) / 255.0,
                 std::clamp(lightness, 0, 255) / 255.0, unit);
    for (int32_t i = 0; i < 3; ++i) {
        // Nearest, halves going down.
        const double v = std::ceil(unit[i] * 255.0 - 0.5);
        rgb[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
}

AutoSeparator::AutoSeparator(CSeparation* separation, MaskedHistogramRun* run,
                             const THistogramHSLB& imageHistogram, double width, double height,
                             AutoSeparationNames names)
    : m_separation(separation), m_run(run), m_image(imageHistogram), m_width(width), m_height(height),
      m_names(std::move(names))
{
}

// Rounds up, so a cluster with at least one pixel never shows 0 per cent: 1 pixel of 10000 gives
// 1, and 2500 give 25. An unusable analysis size or an empty count gives 0.
int32_t AutoSeparator::SharePercent(int64_t count) const
{
    int32_t w = 0, h = 0;
    if (!AnalysisSize(m_width, m_height, w, h) || count <= 0)
        return 0;
    const int64_t area = int64_t(w) * h;
    return static_cast<int32_t>((count * 100 + area - 1) / area);
}

// Clears the output before the run, so nothing from an earlier histogram is left in it. Callers
// treat a non-zero result as the end of the separation.
int32_t AutoSeparator::Run(const MaskedHistogramRequest& request, THistogramHSLB& out)
{
    out = THistogramHSLB{};
    return m_run ? m_run->RunHistogram(request, out) : psapi::kPSMemFullErr;
}

// The inner block limits the reservation to the histogram work: the run is released before any
// item is built. Clusters gathered before a failure are dropped, so the list gains no items from a
// failed analysis.
int32_t AutoSeparator::AutoSeparate(int32_t tolerance)
{
    std::vector<AutoSepCluster> clusters;
    int32_t result = 0;
    {
        ReservedRun reserved(m_run);
        // The list's command turns any failure into a result code.
        result = tvrk::AtBoundary("AutoSeparator::AutoSeparate", psapi::kPSMemFullErr, [&] {
            return reserved.Held() ? Separate(tolerance, clusters) : psapi::kPSMemFullErr;
        });
    }
    if (result == 0)
        BuildAutoSeparations(clusters);
    return result;
}

// Appends clusters in the order black, white, grey, chromatic. That order matters, because
// BuildAutoSeparations cuts the list at kMaxItems and so drops from the end. On a failed run the
// clusters found so far stay in the vector.
int32_t AutoSeparator::Separate(int32_t tolerance, std::vector<AutoSepCluster>& clusters)
{
    double hueSum = 0;
    for (double v : m_image.hue)
        hueSum += v;
    // The tolerance as a number of pixels, with the sum of the hue table as the total: 2 per cent
    // of 1000000 is 20000.
    const int64_t threshold = static_cast<int64_t>(double(tolerance) * hueSum / 100.0);
    const int32_t intensities = m_options.intensities;
    const bool overprint = m_options.overprint != 0;

    // Black and white from the document's lightness peaks.
    SepPeakTable peaks;
    int32_t count = FindPeaks(m_image.lightness, false, peaks);
    int32_t lowerLimit = 0, upperLimit = 255;
    // Black needs a second peak beside it, so an image with a single lightness peak is not taken
    // as all black, and its band must reach down to 0.
    if (count >= 2 && peaks[0].start == 0 && peaks[0].count > 0) {
        AutoSepCluster c;
        c.hue = SepBand{0, 0, 255};
        c.lightness = SepBand{peaks[0].position, 0, peaks[0].end};
        c.saturation = SepBand{255, 0, 255};
        c.count = peaks[0].count;
        c.black = 1;
        c.previousLightness = c.nextLightness = c.lightness;
        c.lowerSaturation = c.upperSaturation = SepBand{255, 0, 255};
        // Later histogram requests start from the end of the black band; without a black cluster
        // the limit stays 0.
        lowerLimit = peaks[0].end;
        clusters.push_back(c);
    }
    // The max keeps the index valid when no peak was found. The reference points into peaks, which
    // the grey search refills, so it must not be used after that.
    const SepPeak& last = peaks[std::max(count - 1, 0)];
    if (m_options.separateWhite && count >= 2 && last.end == 255 && last.count > 0) {
        AutoSepCluster c;
        c.hue = SepBand{0, 0, 255};
        c.lightness = SepBand{last.position, last.start, 255};
        c.saturation = SepBand{255, 0, 255};
        c.count = last.count;
        c.white = 1;
        c.previousLightness = c.nextLightness = c.lightness;
        c.lowerSaturation = c.upperSaturation = SepBand{255, 0, 255};
        upperLimit = last.start;
        clusters.push_back(c);
    }

    // Grey from the saturation of every hue between the two limits.
    MaskedHistogramRequest request;
    std::fill(std::begin(request.hueMask), std::end(request.hueMask), uint8_t(255));
    request.lightnessLower = lowerLimit;
    request.lightnessUpper = upperLimit;
    THistogramHSLB all;
    if (int32_t e = Run(request, all))
        return e;
    SmoothBlock(all);
    int32_t minimumSaturation = 0;
    count = FindPeaks(all.saturation, false, peaks);
    // Grey is the lowest saturation band, and it counts as grey only if it begins at 0.
    if (count >= 1 && peaks[0].start == 0) {
        AutoSepCluster c;
        c.hue = SepBand{0, 0, 255};
        c.lightness = SepBand{lowerLimit, lowerLimit, upperLimit};
        c.saturation = SepBand{peaks[0].position, 0, peaks[0].end};
        c.count = peaks[0].count;
        // Both flags are set: black selects the same filter kind, while grey decides the name
        // because it is tested first.
        c.grey = c.black = 1;
        c.previousLightness = Three(lowerLimit);
        c.nextLightness = Three(upperLimit);
        c.lowerSaturation = Three(0);
        c.upperSaturation = Three(peaks[0].end);
        minimumSaturation = peaks[0].end;
        clusters.push_back(c);
    }
    // The chromatic runs leave out what grey has claimed; with no grey cluster the minimum stays
    // 0.
    request.minimumSaturation = minimumSaturation;

    // Chromatic clusters: hue bands, then saturation bands, then lightness bands.
    SepPeakTable hues;
    // Hue bands come from the whole image's table, while the saturation and lightness bands below
    // come from runs masked to one hue band.
    int32_t hueCount = FindPeaks(m_image.hue, true, hues);
    hueCount = MergePeaks(m_image.hue, hues, hueCount, threshold, kPeakHue);
    hueCount = MergeClosePeaks(m_image.hue, hues, hueCount, threshold / 2, kPeakHue, 2);
    for (int32_t h = 0; h < hueCount; ++h) {
        const SepPeak& hueBand = hues[h];
        HueMask(hueBand, request.hueMask);
        // The request is reused, and the saturation loop of the previous hue band left its last
        // narrow range here, so it is opened again.
        request.saturationLow = 0;
        request.saturationHigh = 255;
        THistogramHSLB bandRun;
        if (int32_t e = Run(request, bandRun))
            return e;
        SmoothBlock(bandRun);
        SepPeakTable saturations;
        int32_t satCount = FindPeaks(bandRun.saturation, false, saturations);
        satCount = MergePeaks(bandRun.saturation, saturations, satCount, threshold, kPeakSaturation);
        satCount = MergeClosePeaks(bandRun.saturation, saturations, satCount, kCloseSaturationLimit,
                                   kPeakSaturation, 8);
        satCount = LimitPeaks(bandRun.saturation, saturations, satCount, intensities, kPeakSaturation,
                              BandDistance(saturations, satCount, intensities));

        // The neighbours on the hue circle, unwrapped around this band.
        SepBand previousHue = BandOf(hues[h > 0 ? h - 1 : hueCount - 1]);
        if (h == 0)
            previousHue = SepBand{previousHue.peak - 255, previousHue.start - 255, previousHue.end - 255};
        // A neighbour that does not adjoin is replaced by this band's own edge: if the previous
        // band ends at 90 and this one starts at 100, the previous becomes 100.
        if (previousHue.end + 1 < hueBand.start)
            previousHue = Three(hueBand.start);
        SepBand nextHue = BandOf(hues[h + 1 < hueCount ? h + 1 : 0]);
        if (h + 1 >= hueCount)
            nextHue = SepBand{nextHue.peak + 255, nextHue.start + 255, nextHue.end + 255};
        if (hueBand.end < nextHue.start - 1)
            nextHue = Three(hueBand.end);

        for (int32_t s = 0; s < satCount; ++s) {
            const SepPeak& satBand = saturations[s];
            request.saturationLow = std::clamp(satBand.start, 0, 255);
            request.saturationHigh = std::clamp(satBand.end, 0, 255);
            THistogramHSLB satRun;
            if (int32_t e = Run(request, satRun))
                return e;
            // Counted before smoothing, which would spread the counts into fractions that the
            // whole-number cast cuts off.
            int64_t pixels = 0;
            for (double v : satRun.hue)
                pixels += v > 0 ? static_cast<int64_t>(v) : 0;
            SmoothBlock(satRun);
            SepPeakTable lights;
            int32_t lightCount = FindPeaks(satRun.lightness, false, lights);
            // The bands are judged on the lightness of the whole hue band.
            lightCount = MergePeaks(bandRun.lightness, lights, lightCount, threshold, kPeakLightness);
            lightCount =
                MergeClosePeaks(bandRun.lightness, lights, lightCount, threshold, kPeakLightness, 16);
            lightCount = LimitPeaks(bandRun.lightness, lights, lightCount, intensities, kPeakLightness,
                                    BandDistance(lights, lightCount, intensities));

            for (int32_t l = 0; l < lightCount; ++l) {
                AutoSepCluster c;
                c.hue = BandOf(hueBand);
                c.lightness = BandOf(lights[l]);
                c.saturation = BandOf(satBand);
                // Capped first, since the 64-bit sum may not fit the narrower count.
                c.count = static_cast<int32_t>(std::min<int64_t>(pixels, INT32_MAX));
                c.previousHue = previousHue;
                c.nextHue = nextHue;
                c.previousLightness = l > 0 ? BandOf(lights[l - 1]) : Three(c.lightness.start);
                if (overprint) {
                    // With overprint a band reaches down to the start of the darkest one: of
                    // 20..80, 81..150 and 151..230, the last becomes 20..230.
                    c.lightness.start = lights[0].start;
                    c.previousLightness = BandOf(lights[0]);
                } else if (l > 0 && c.lightness.start == lights[l - 1].end + 1) {
                    // Adjoining bands meet at a sharp limit; when there is a gap, the previous
                    // band is kept as it is.
                    c.previousLightness = Three(c.lightness.start);
                }
                if (overprint && l + 1 < lightCount) {
                    const SepPeak& next = lights[l + 1];
                    // Across a gap the limit is the start of the next band; if the two adjoin, the
                    // whole next band is taken.
                    c.nextLightness = lights[l].end < next.start - 1 ? Three(next.start) : BandOf(next);
                } else {
                    c.nextLightness = Three(lights[l].end + 1);
                }
                c.lowerSaturation = Three(satBand.start);
                c.upperSaturation = Three(satBand.end + 1);
                clusters.push_back(c);
            }
        }
    }
    return 0;
}

// Stops quietly when an item cannot be added, and the items made so far stay. A chromatic name
// holds the hue peak, the saturation start and the share, as in prefix-30-100 12%.
void AutoSeparator::BuildAutoSeparations(const std::vector<AutoSepCluster>& clusters)
{
    const size_t n = std::min<size_t>(clusters.size(), kMaxItems);
    for (size_t i = 0; i < n; ++i) {
        const AutoSepCluster& c = clusters[i];
        CSeparationItem* item = NewAutoItemFromHSL(c.hue.peak, c.saturation.peak, c.lightness.peak);
        if (!item)
            return;
        const std::string share = " " + std::to_string(SharePercent(c.count)) + "%";
        const std::string& prefix = m_names.autoPrefix;
        if (c.grey)
            item->SetName((prefix + "-" + m_names.greyName + share).c_str());
        else if (c.black)
            item->SetName((prefix + "-" + m_names.blackName + share).c_str());
        else if (c.white)
            item->SetName((prefix + "-" + m_names.whiteName + share).c_str());
        else
            item->SetName(
                (prefix + "-" + std::to_string(c.hue.peak) + "-" + std::to_string(c.saturation.start) + share)
                    .c_str());
        const uint32_t kind = (c.grey || c.black) ? CSepFilterK::kType
                              : c.white           ? CSepFilterW::kType
                                                  : CSepFilterHSL::kType;
        CSeparationFilter* filter = AddNamedFilter(item, kind);
        item->SetContrast(0);
        // An item whose filter could not be made still stays in the list, with its name and
        // colour.
        if (filter)
            ShapeFilter(item, filter, c);
    }
}

void AutoSeparator::ShapeFilter(CSeparationItem* item, CSeparationFilter* filter,
                                const AutoSepCluster& c) const
{
    // The values are the peak, the band's own limits and then the outer ends of its neighbours.
    // The saturation set below takes the neighbours' peaks instead.
    const CurvePresetParameters light{c.lightness.peak, c.lightness.start, PlusOneBelow255(c.lightness.end),
                                      c.previousLightness.start, PlusOneBelow255(c.nextLightness.end)};
    const CurvePresetParameters saturation{c.saturation.peak, c.saturation.start,
                                           PlusOneBelow255(c.saturation.end), c.lowerSaturation.peak,
                                           PlusOneBelow255(c.upperSaturation.peak)};
    switch (filter->GetFilterType()) {
    case CSepFilterHSL::kType: {
        auto* hsl = static_cast<CSepFilterHSL*>(filter);
        int32_t start = c.hue.start, end = c.hue.end, previous = c.previousHue.peak, next = c.nextHue.peak;
        // Must be worked out before start or end is moved, because afterwards start > end no
        // longer holds.
        const bool endRaised = start > end && c.hue.peak >= start;
        if (start > end) {
            if (c.hue.peak < start)
                start -= 255;
            else
                end += 255;
        }
        // The neighbours go round the circle with the band: below it the previous
        // peak, above it the next one (a band whose end was raised past 255 takes its
        // next peak up with it rather than its previous peak down).
        if (next < previous) {
            // Take a band 240..10 with previous 240 and next 10. With its peak at 250 the end
            // becomes 265 and next 265; with its peak at 5 the start becomes -15 and previous -15.
            // Both ways the five values run in order along one line.
            if (endRaised)
                next += 255;
            else
                previous -= 255;
        }
        ApplyCurvePreset(*hsl->GetHueCurve(), 4,
                         CurvePresetParameters{c.hue.peak, start, end, previous, next}, 5);
        ApplyCurvePreset(*hsl->GetLightCurve(), 5, light, 6);
        ApplyCurvePreset(*hsl->GetSaturationCurve(), 5, saturation, 6);
        if (!item->IsPlainInk()) {
            // For a band 81..150 that adjoins the one below it, without overprint, x is 81 and the
            // two values are 97 and 166. Bands ending above 247 give 0.
            const int32_t x = m_options.overprint ? c.previousLightness.end : c.previousLightness.peak;
            ApplyCurvePreset(*hsl->GetLevelCurve(), 2,
                             CurvePresetParameters{std::max(247 - c.lightness.end, 0), std::max(247 - x, 0)},
                             6);
        }
        break;
    }
    case CSepFilterK::kType: {
        auto* black = static_cast<CSepFilterK*>(filter);
        ApplyCurvePreset(*black->GetLightCurve(), 5, light, 6);
        ApplyCurvePreset(*black->GetSaturationCurve(), 5, saturation, 6);
        break;
    }
    // White is shaped by lightness alone; its cluster's saturation band has no curve here.
    case CSepFilterW::kType:
        ApplyCurvePreset(*static_cast<CSepFilterW*>(filter)->GetLightCurve(), 5, light, 6);
        break;
    default:
        break;
    }
}

CSeparationItem* AutoSeparator::NewAutoItemFromHSL(int32_t hue, int32_t saturation, int32_t lightness)
{
    uint8_t rgb[3];
    AutoItemColor(hue, saturation, lightness, rgb);
    return NewAutoItemFromRGB(rgb[0], rgb[1], rgb[2]);
}

// Returns null when there is no separation, the list is full or the item is refused, so callers
// must test the result.
CSeparationItem* AutoSeparator::NewAutoItemFromRGB(int32_t red, int32_t green, int32_t blue)
{
    if (!m_separation || m_separation->GetCount() >= kMaxItems)
        return nullptr;
    CSeparationItem* item = m_separation->AddItem(nullptr);
    if (!item)
        return nullptr;
    // Clamped before the cast, because a value such as 300 would otherwise wrap to 44.
    const uint8_t color[4] = {static_cast<uint8_t>(std::clamp(red, 0, 255)),
                              static_cast<uint8_t>(std::clamp(green, 0, 255)),
                              static_cast<uint8_t>(std::clamp(blue, 0, 255)), 0};
    item->SetColor(color, 0);
    item->SetAutomatic(true);
    return item;
}

// A kind without a short name still gets a name, made of the dash and the prefix.
std::string AutoSeparator::KindName(uint32_t kind) const
{
    const int32_t index = KindIndex(kind);
    return (index >= 0 ? m_names.kindNames[index] : std::string()) + "-" + m_names.autoPrefix;
}

CSeparationFilter* AutoSeparator::AddNamedFilter(CSeparationItem* item, uint32_t kind)
{
    if (!item)
        return nullptr;
    CSeparationFilter* filter = item->AddNewFilter(kind);
    if (filter)
        filter->SetName(KindName(kind).c_str());
    return filter;
}

CSeparationFilter* AutoSeparator::AddIndexedFilter(CSeparationItem* item)
{
    CSeparationFilter* filter = AddNamedFilter(item, CSepFilterColorIndexed::kType);
    // The cast relies on the kind requested just above. The filter gets the indexed source here,
    // before the caller picks colours from it.
    if (filter)
        static_cast<CSepFilterColorIndexed*>(filter)->SetPalette(m_indexedSource);
    return filter;
}

// An indexed filter does not count, so the rebuild gives a palette item one of these three kinds
// as well.
bool AutoSeparator::HasColorFilter(const CSeparationItem* item)
{
    if (!item)
        return false;
    for (int32_t i = 0; i < item->GetCount(); ++i) {
        const uint32_t kind = item->GetFilter(i)->GetFilterType();
        if (kind == CSepFilterHSL::kType || kind == CSepFilterK::kType || kind == CSepFilterW::kType)
            return true;
    }
    return false;
}

int32_t AutoSeparator::AddPaletteSeparations(const SepIndexedParams& palette)
{
    if (!m_separation)
        return psapi::kPSMemFullErr;
    // Keeps the loop within 256 entries, whatever count the palette states.
    const int32_t count = std::clamp(palette.paletteCount, 0, 256);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t r = palette.red[i], g = palette.green[i], b = palette.blue[i];
        // Only exact white is left out; 254, 255, 255 still becomes an item.
        if (r == 255 && g == 255 && b == 255 && !m_options.separateWhite)
            continue;
        CSeparationItem* item = NewAutoItemFromRGB(r, g, b);
        if (!item)
            return psapi::kPSMemFullErr;
        item->SetName(
            (m_names.autoPrefix + "-" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b))
                .c_str());
        item->SetPlainInk(true);
        auto* filter = static_cast<CSepFilterColorIndexed*>(AddIndexedFilter(item));
        CColorIndexed* chosen = filter ? filter->GetSelectedColors() : nullptr;
        CColorIndexedItem* colour = chosen ? chosen->NewItem(nullptr) : nullptr;
        // On this error the items already added stay in the list, including the one whose filter
        // or colour could not be completed.
        if (!colour)
            return psapi::kPSMemFullErr;
        const uint8_t bytes[4] = {r, g, b, 0};
        colour->SetColorBytes(bytes);
        // The index is the middle of the largest and smallest channel, not the palette position:
        // 200, 100, 50 gives 125.
        colour->SetIndex((std::max({r, g, b}) + std::min({r, g, b})) / 2);
        colour->SetThreshold(0);
        colour->SetStep(1);
        colour->SetGain(1);
        colour->SetIntensity(100);
    }
    return 0;
}

// Greys and chromatic items are adjusted apart, so neither group affects the other's filters.
// Existing colour filters are kept; one is added only where none is found.
void AutoSeparator::RebuildSeparations()
{
    if (!m_separation)
        return;
    auto hsl = [](const CSeparationItem& item) {
        uint8_t v[3];
        CSeparation::ItemHSL(item, v);
        return std::array<int32_t, 3>{v[0], v[1], v[2]};
    };
    auto achromatic = [](const std::array<int32_t, 3>& v) {
        // A saturation of up to 15 counts as grey whatever the hue.
        return (v[0] == v[1] && v[1] == v[2]) || v[1] <= 15;
    };

    // The achromatic items wait in a grey separation.
    CSeparationGray grey(m_separation->GetController());
    // The index moves on only when an item stays, because removing one shifts the next into its
    // place.
    for (int32_t i = 0; i < m_separation->GetCount();) {
        CSeparationItem* item = m_separation->GetSepItem(i);
        if (!achromatic(hsl(*item))) {
            ++i;
            continue;
        }
        // The item is removed and deleted only after the grey separation has accepted it; a
        // refused one stays and is treated with the chromatic items.
        if (!grey.AddItem(item)) {
            ++i;
            continue;
        }
        m_separation->RemoveItem(item);
        delete item;
    }
    for (int32_t i = 0; i < grey.GetCount(); ++i) {
        CSeparationItem* item = grey.GetSepItem(i);
        if (!HasColorFilter(item))
            AddNamedFilter(item, CSepFilterK::kType);
    }
    if (grey.GetCount() > 0) {
        grey.SortByLightness();
        grey.AutoAdjustBlackFilters();
    }

    m_separation->SortByHue();
    for (int32_t i = 0; i < m_separation->GetCount(); ++i) {
        CSeparationItem* item = m_separation->GetSepItem(i);
        if (HasColorFilter(item))
            continue;
        const int32_t lightness = hsl(*item)[2];
        // The extremes get the black or white filter, since hue tells nothing at lightness 0 or
        // 255.
        AddNamedFilter(item, lightness == 0     ? CSepFilterK::kType
                             : lightness == 255 ? CSepFilterW::kType
                                                : CSepFilterHSL::kType);
    }
    m_separation->AutoAdjustFilters(m_options.hueTolerance);

    // Runs backwards, so that removing an item does not shift those still to be visited.
    for (int32_t i = grey.GetCount() - 1; i >= 0; --i) {
        CSeparationItem* item = grey.GetSepItem(i);
        if (m_separation->AddItem(item)) {
            grey.RemoveItem(item);
            delete item;
        }
    }
    // The list is in hue order with the greys appended in reverse, so the final order is set here,
    // after the adjusting that ran on the hue order.
    m_separation->SortByName();
}
