#pragma once
// A masked histogram run over a list of flat colour areas, counting as the chain's
// histogram filter does, for the automatic separation's tests and benchmark: it
// records every request and can fail or throw at a chosen run.

#include "plugins/kalidor/AutoSeparator.h"
#include "plugins/kalidor/MaskedHistogramRun.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace kalidortest {

// An area of one colour in the analysed image.
struct Area
{
    int h, s, l, b;
    int pixels;
};

// A masked run over a list of areas, counting as the chain's histogram filter does;
// it records every request and can fail at a chosen run.
class AreaHistogramRun : public MaskedHistogramRun
{
public:
    explicit AreaHistogramRun(std::vector<Area> areas) : m_areas(std::move(areas)) {}

    bool ReserveRun() override
    {
        ++reserved;
        held = reservable;
        return reservable;
    }
    void ReleaseRun() override
    {
        ++released;
        held = false;
    }
    int32_t RunHistogram(const MaskedHistogramRequest& r, THistogramHSLB& out) override
    {
        requests.push_back(r);
        if (!held)
            return -108;
        if (int(requests.size()) == failAt)
            return failCode;
        if (int(requests.size()) == throwAt)
            throw std::runtime_error("chain");
        out = THistogramHSLB{};
        for (const Area& a : m_areas) {
            if (!(a.l > r.lightnessLower && a.l < r.lightnessUpper && a.s > r.minimumSaturation &&
                  a.s >= r.saturationLow && a.s <= r.saturationHigh))
                continue;
            const double w = r.hueMask[a.h] * double(a.pixels) / 255.0;
            out.count += a.pixels;
            out.hue[a.h] += w;
            out.saturation[a.s] += w;
            out.lightness[a.l] += w;
            out.brightness[a.b] += w;
        }
        return 0;
    }

    std::vector<MaskedHistogramRequest> requests;
    int reserved = 0, released = 0;
    bool held = false, reservable = true;
    int failAt = -1, failCode = 0, throwAt = -1;

private:
    std::vector<Area> m_areas;
};

// The names the tests give the automatic items and their filters.
inline AutoSeparationNames TestAutoNames()
{
    AutoSeparationNames n;
    n.autoPrefix = "Auto";
    n.whiteName = "White";
    n.blackName = "Black";
    n.greyName = "Grey";
    n.kindNames = {"HSL", "HSB", "CMY", "K", "W", "Chn", "Sep", "Indx", "Med"};
    return n;
}

// The document's histogram of the areas as the combination run keeps it: hue only of
// pixels with saturation, every table smoothed.
inline THistogramHSLB ImageHistogram(const std::vector<Area>& areas)
{
    THistogramHSLB block{};
    for (const Area& a : areas) {
        block.count += a.pixels;
        if (a.s > 0)
            block.hue[a.h] += a.pixels;
        block.saturation[a.s] += a.pixels;
        block.lightness[a.l] += a.pixels;
        block.brightness[a.b] += a.pixels;
    }
    SmoothHistogramTable(block.hue, 256, true);
    SmoothHistogramTable(block.saturation, 256, false);
    SmoothHistogramTable(block.lightness, 256, false);
    SmoothHistogramTable(block.brightness, 256, false);
    return block;
}

} // namespace kalidortest
