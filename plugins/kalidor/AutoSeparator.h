#pragma once
// The automatic separation and the rebuild of a separation: the work behind the
// separation list's "automatic separation" and "rebuild" commands, as plain code over
// the separation, the document's histogram block and palette, and a masked histogram
// run.
//
// Automatic separation (gradients): black and white clusters from the peaks of the
// lightness histogram, a grey cluster from the saturation histogram of the rest, then
// chromatic clusters band by band in hue, saturation and lightness, each band found
// as a peak of a masked histogram run. Every cluster becomes an automatic item named
// with its share of the image, coloured at the cluster's centre and given a filter
// whose curves are shaped around the cluster and its neighbours. Plain ink: one item
// per palette colour with an indexed-colour filter. At most 31 items are kept.
//
// The rebuild gives every item without a colour filter one that fits its colour,
// sorts the chromatic items by hue, fits the hue and black filters of the items made
// by hand to their neighbours and puts the achromatic items last.

#include "framework/filters/THistogramHSLB.h"
#include "framework/separation/CSeparationColorIndexedIF.h"
#include "plugins/kalidor/AutoSeparationOptions.h"
#include "plugins/kalidor/MaskedHistogramRun.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CColorIndexed;
class CSeparation;
class CSeparationFilter;
class CSeparationItem;

// Three values of a band: its peak, its first and its last bin.
struct SepBand
{
    int32_t peak = 0;
    int32_t start = 0;
    int32_t end = 0;
};

// One cluster of the image's colours, as the automatic separation finds it.
struct AutoSepCluster
{
    SepBand hue, lightness, saturation;
    int32_t count = 0;
    SepBand previousHue, nextHue, previousLightness, nextLightness;
    SepBand lowerSaturation, upperSaturation; // three copies of one value each
    uint8_t grey = 0, black = 0, white = 0;
};

// The texts the automatic items and filters are named with.
struct AutoSeparationNames
{
    std::string autoPrefix, whiteName, blackName, greyName;
    // Short names of the filter kinds: HSL, HSB, CMY, black, white, channel,
    // separation, indexed colour, median.
    std::array<std::string, 9> kindNames;
};

class AutoSeparator
{
public:
    // The most items a separation keeps.
    static constexpr int32_t kMaxItems = 31;

    // The separation, the run and the indexed-colour source are not owned. The
    // histogram block is the whole document's, smoothed; width and height are the
    // document's in pixels.
    AutoSeparator(CSeparation* separation, MaskedHistogramRun* run, const THistogramHSLB& imageHistogram,
                  double width, double height, AutoSeparationNames names);

    AutoSeparationOptions& Options() { return m_options; }
    const AutoSeparationOptions& Options() const { return m_options; }
    // The list new indexed-colour filters take as their palette.
    void SetIndexedColorSource(CColorIndexed* source) { m_indexedSource = source; }

    // Gradients mode: 0, or the error code of a histogram run (-108 for an
    // unexpected failure), in which case no item was made.
    int32_t AutoSeparate(int32_t tolerance);
    // Plain-ink mode: 0, or -108 when an item, filter or colour cannot be made (also
    // at 31 items); the items made before stay.
    // The palette of the indexed-colour analysis: its red, green and blue tables.
    int32_t AddPaletteSeparations(const SepIndexedParams& palette);
    void RebuildSeparations();

    // The clusters' items, in order, until the separation holds 31.
    void BuildAutoSeparations(const std::vector<AutoSepCluster>& clusters);
    // A new automatic item of the HSL colour (0..255 each) or RGB colour; null when
    // the separation holds 31 items or the item cannot be made.
    CSeparationItem* NewAutoItemFromHSL(int32_t hue, int32_t saturation, int32_t lightness);
    CSeparationItem* NewAutoItemFromRGB(int32_t red, int32_t green, int32_t blue);
    // A new filter of the kind ('sHSL', 'sK  ', 'sW  ', ...) named "<kind>-<prefix>";
    // null for a kind without a class.
    CSeparationFilter* AddNamedFilter(CSeparationItem* item, uint32_t kind);
    // A new indexed-colour filter on the indexed-colour source.
    CSeparationFilter* AddIndexedFilter(CSeparationItem* item);
    // True when the item has an HSL, black or white filter.
    static bool HasColorFilter(const CSeparationItem* item);

    // The share of the analysed image that count pixels make, in whole per cent
    // rounded up; 0 for a document without pixels.
    int32_t SharePercent(int64_t count) const;

private:
    int32_t Separate(int32_t tolerance, std::vector<AutoSepCluster>& clusters);
    int32_t Run(const MaskedHistogramRequest& request, THistogramHSLB& out);
    void ShapeFilter(CSeparationItem* item, CSeparationFilter* filter, const AutoSepCluster& c) const;
    std::string KindName(uint32_t kind) const;

    CSeparation* m_separation;
    MaskedHistogramRun* m_run;
    THistogramHSLB m_image;
    double m_width;
    double m_height;
    AutoSeparationNames m_names;
    AutoSeparationOptions m_options;
    CColorIndexed* m_indexedSource = nullptr;
};

// The colour of an automatic item: HSL (0..255 each) to RGB, each channel 255 x value
// rounded to the nearest integer with halves going down.
void AutoItemColor(int32_t hue, int32_t saturation, int32_t lightness, uint8_t rgb[3]);

// The histogram smoothing: each bin the weighted mean of the seven around it (0.25 ..
// 1 .. 0.25), from the unsmoothed values; the hue circle wraps, the other tables leave
// out the taps beyond their ends.
void SmoothHistogramTable(double* values, int32_t count, bool circular);
