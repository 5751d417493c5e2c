// NColorationFilter::MixRect: the per-pixel mixer over the prepared channel filters.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "framework/colorfilters/ColorationMixKernels.h"
#include "framework/colorfilters/ColorationMixRows.h"
#include "framework/colorfilters/HostSampleScale.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "libs/utilities/Boundary.h"

namespace {

// One participating channel filter, gathered once per call so that the pixel loop
// reads plain fields.
struct Gathered
{
    // Byte distance from the start of a source pixel to this filter's sample. Channel 6 with a
    // sample step of 2 bytes gives 12.
    int32_t sourceOffset = 0; // bytes
    // Upper bound of the level after the ink step. The pixel loop clamps to it before a colour
    // table is used, so it has to match the size of the table.
    uint32_t fullValue = 255;
    double opacity = 1.0;
    int32_t tableChannels = 0;
    const int32_t* lut = nullptr;
    // Codes 0 to 5 select a built-in read. Outside that range the pixel loop calls the function in
    // read, and leaves the raw sample as the level when that pointer is null.
    int32_t readCode = 0;
    MixReadOp read = nullptr;
    int32_t inkCode = 0;
    MixInkOp ink = nullptr;
    int32_t methodCode = 0;
    MixKernelOp kernel = nullptr;
    MixRowKernelOp rowKernel = nullptr;
    // Borrowed from the channel filter, like the other pointers here. The filter's plan has to
    // stay alive for the whole call.
    const void* table = nullptr;
    // Zero when the size is not known to describe table, which is the case when the kernel reads
    // something other than the filter's own table.
    size_t tableBytes = 0;
    const colorationmix::CompactColorTable* compact = nullptr;
    int32_t lightness = 0;
    int32_t chroma = 0;
    int32_t hue = 0;
};

// Pixels are mixed in runs along a row: every operation of a channel filter goes over the
// run before the next filter's, so that a method with a row form (a texture kernel) works
// out its sampling once per run. Each pixel still sees its operations in the order of the
// filters, and no pixel reads another's record.
constexpr int32_t kRunPixels = 64;

// Mixes pixel by pixel in three passes over each run: the base step, then the filters in order,
// then finish and background. It checks no bounds itself and relies on MixRectAt for matching
// sizes, a depth of 8 or 16 and enough destination channels. The depth is a template argument, so
// the sample width is settled at compile time instead of per pixel.
template <int SourceDepth>
void MixRows(const NColorationFilter& filter, const std::vector<Gathered>& channels, const NImageDesc& source,
             const NImageDesc& destination)
{
    using colorationmix::Working;
    const uint32_t L = static_cast<uint32_t>(filter.GetMaxInk());
    const uint32_t S = static_cast<uint32_t>(filter.GetSupportDensity());
    const int32_t darkPredominance = filter.GetDarkPredominance();
    // The same value is kept in two types because the host's finish function takes a pointer to
    // the signed one, while the built-in finish takes the unsigned one.
    const uint32_t W = static_cast<uint32_t>(darkPredominance);
    const int32_t workChannels = filter.GetWorkChannels();
    const int32_t baseCode = filter.GetBaseOpCode();
    const int32_t finishCode = filter.GetFinishOpCode();
    const int32_t backgroundCode = filter.GetBackgroundOpCode();
    const MixBaseOp baseOp = filter.GetBaseOp();
    const MixFinishOp finishOp = filter.GetFinishOp();
    const MixBackgroundOp backgroundOp = filter.GetBackgroundOp();
    // The background step uses the table width of the first filter in mixing order, or 0 when no
    // filter takes part.
    const int32_t backgroundChannels = channels.empty() ? 0 : channels.front().tableChannels;
    const int32_t step = destination.sampleStep;
    const int32_t productionMode = filter.GetProductionMode();
    const int32_t productionDarken = filter.GetProductionDarken() ? 1 : 0;
    // Bounds the part of the predominant record that is cleared per pixel: 3 work channels clear 4
    // entries, 5 clear 5, and 20 would clear 16.
    const int32_t predominantCount = std::clamp<int32_t>(workChannels, 4, 16);
    const std::ptrdiff_t sourceColumn = source.columnStep;
    const std::ptrdiff_t destinationColumn = destination.columnStep;
    // One record a pixel of the run for the whole call: clearing all of it per pixel cost a
    // tenth of the mix. A pixel's sort key is left by the last filter of the pixel before
    // it (nothing before the first pixel), as one record carried along the row would hold.
    std::array<Working, kRunPixels> run;
    // Record 0 is left at its defaults because nothing precedes the first pixel. From the second
    // run on no seeding is needed, since the filter loop has by then left the last filter's keys
    // in the records it used.
    if (!channels.empty())
        for (size_t i = 1; i < run.size(); ++i) {
            run[i].state.lightness = channels.back().lightness;
            run[i].state.chroma = channels.back().chroma;
            run[i].state.hue = channels.back().hue;
        }
    for (int32_t row = 0; row < destination.height; ++row) {
        // The row is widened before the multiplication so that large images do not overflow 32
        // bits: row 50,000 with a step of 60,000 bytes is 3,000,000,000, above the int32_t limit
        // of 2,147,483,647.
        const uint8_t* sourceRow =
            static_cast<const uint8_t*>(source.data) + static_cast<std::ptrdiff_t>(row) * source.rowStep;
        uint8_t* destinationRow =
            static_cast<uint8_t*>(destination.data) + static_cast<std::ptrdiff_t>(row) * destination.rowStep;
        for (int32_t first = 0; first < destination.width; first += kRunPixels) {
            // The last run of a row may be shorter. A width of 150 is mixed as 64, 64 and 22
            // pixels.
            const int32_t count = std::min(kRunPixels, destination.width - first);
            const uint8_t* sourceRun = sourceRow + static_cast<std::ptrdiff_t>(first) * sourceColumn;
            uint8_t* pixelRun = destinationRow + static_cast<std::ptrdiff_t>(first) * destinationColumn;
            for (int32_t i = 0; i < count; ++i) {
                // The record still holds values from the pixel that used this slot in the previous
                // run, so whatever must not carry over is reset here before the base step.
                Working& w = run[size_t(i)];
                const uint8_t* sourcePixel = sourceRun + i * sourceColumn;
                uint8_t* pixel = pixelRun + i * destinationColumn;
                // The per-pixel values start afresh; the base step sets the rest.
                w.level = 0;
                w.coverage = 0;
                w.inkSum = 0;
                // Null means that no background is wanted. The last pass runs the background step
                // only for pixels where an operation has set this pointer since.
                w.backgroundTable = nullptr;
                w.state.productionMode = productionMode;
                w.state.productionDarken = productionDarken;
                w.state.darkestLightness = 0;
                w.state.pigmentWeight = 0;
                for (int32_t& value : w.state.pigmentColor)
                    value = 0;
                for (int32_t k = 0; k < predominantCount; ++k)
                    w.predominant[k] = 0;
                const colorationmix::SourcePixel sourceView{sourcePixel, source.sampleStep, SourceDepth};
                // The unsigned comparison also catches negative codes: -1 becomes 4,294,967,295
                // and takes the host branch. With no host function installed the step is skipped
                // and the destination pixel keeps what it held.
                if (static_cast<uint32_t>(baseCode) > 16) {
                    if (baseOp != nullptr)
                        baseOp(sourcePixel, source.sampleStep, pixel, step, w.predominant, &w.state,
                               workChannels, nullptr);
                } else {
                    colorationmix::Base(baseCode, w, pixel, step, sourceView, workChannels);
                }
            }
            for (const Gathered& g : channels) {
                // A row kernel without a table is not used. Such a filter falls back to its method
                // code like the others.
                const bool byRun = g.rowKernel != nullptr && g.table != nullptr;
                for (int32_t i = 0; i < count; ++i) {
                    Working& w = run[size_t(i)];
                    const uint8_t* sourcePixel = sourceRun + i * sourceColumn;
                    uint8_t* pixel = pixelRun + i * destinationColumn;
                    // Set before the filter's own operations, because the kernels receive the
                    // state and may read the keys of the filter being mixed.
                    w.state.lightness = g.lightness;
                    w.state.chroma = g.chroma;
                    w.state.hue = g.hue;
                    if (SourceDepth == 8) {
                        w.level = sourcePixel[g.sourceOffset];
                    } else {
                        uint16_t v;
                        // Copied bytewise because a 16-bit sample may lie at an odd address, where
                        // reading it through a uint16_t pointer would be undefined.
                        std::memcpy(&v, sourcePixel + g.sourceOffset, sizeof v);
                        w.level = v;
                    }
                    if (static_cast<uint32_t>(g.readCode) > 5) {
                        if (g.read != nullptr)
                            g.read(&w.level, g.lut);
                    } else {
                        w.level = colorationmix::Read(g.readCode, w.level, g.lut);
                    }
                    // Taken before the ink step, which can change the coverage. The host's kernel
                    // thus receives the coverage left by the earlier filters, without this
                    // filter's share.
                    const uint32_t coverageBefore = w.coverage;
                    // Codes 0 to 11 are built in. The host's function gets pointers to the level,
                    // the coverage and the ink sum, so the ink step may rewrite all three, and
                    // later filters see the new totals.
                    if (static_cast<uint32_t>(g.inkCode) > 11) {
                        if (g.ink != nullptr)
                            g.ink(&w.level, g.fullValue, S, L, &w.coverage, &w.inkSum);
                    } else {
                        colorationmix::Ink(g.inkCode, w, g.fullValue, S, L);
                    }
                    // A level past the table's last entry would be read outside it.
                    if (w.level > g.fullValue)
                        w.level = g.fullValue;
                    // The level stays in the pixel's record until the row kernel reads it after
                    // this loop. Falling through would apply the filter's colour twice.
                    if (byRun)
                        continue;
                    if (static_cast<uint32_t>(g.methodCode) > 42) {
                        // The position passed is that of the destination rectangle plus the
                        // pixel's place in it: with x at 100, a run starting at 64 and i at 3, the
                        // kernel gets 167.
                        if (g.kernel != nullptr)
                            g.kernel(&w.level, &coverageBefore, pixel, step, w.predominant, &w.state,
                                     g.opacity, g.tableChannels, g.table, &w.backgroundTable,
                                     destination.x + first + i, destination.y + row);
                    } else if (g.table != nullptr || g.methodCode == 0) {
                        // Method 0 is the only built-in method that runs without a table. For
                        // other built-in codes a null table skips the colour, though the filter's
                        // ink step has already counted towards the coverage and the ink sum.
                        colorationmix::Colour(g.methodCode, w, pixel, step, g.table, g.opacity,
                                              g.tableChannels);
                    }
                }
                // Called once per run, after the levels of all its pixels are ready. It gets the
                // position of the run's first pixel and has to step through the others itself.
                if (byRun)
                    g.rowKernel(run.data(), count, pixelRun, destinationColumn, step, g.table,
                                destination.x + first, destination.y + row);
            }
            for (int32_t i = 0; i < count; ++i) {
                Working& w = run[size_t(i)];
                uint8_t* pixel = pixelRun + i * destinationColumn;
                // Runs only after the last filter, since the finish works on the complete mixture
                // and on the predominant record that the filters have built up.
                if (static_cast<uint32_t>(finishCode) > 20) {
                    if (finishOp != nullptr)
                        finishOp(pixel, step, w.predominant, &w.state, workChannels, &darkPredominance);
                } else {
                    colorationmix::Finish(finishCode, w, pixel, step, workChannels, W);
                }
                if (w.backgroundTable != nullptr) {
                    // Same scheme as the base code: 0 to 16 are built in, and anything else goes
                    // to the host's function if there is one. That function gets null in place of
                    // a first argument and has the final coverage to work from.
                    if (static_cast<uint32_t>(backgroundCode) > 16) {
                        if (backgroundOp != nullptr)
                            backgroundOp(nullptr, &w.coverage, pixel, step, w.predominant, &w.state,
                                         backgroundChannels, w.backgroundTable);
                    } else {
                        colorationmix::Background(backgroundCode, w, pixel, step, backgroundChannels);
                    }
                }
            }
        }
    }
}

// The call by rows when they cover it (the choices of every operation made once here).
bool MixByRows(const NColorationFilter& filter, const std::vector<Gathered>& channels,
               const tvrk::base::CpuPath* path, const NImageDesc& source, const NImageDesc& destination)
{
    // Rebuilt on each call from the gathered filters. Returning false from the loop below leaves
    // the destination untouched, so the caller can still mix the whole rectangle another way.
    std::vector<colorationmix::RowChannel> rows;
    rows.reserve(channels.size());
    for (const Gathered& g : channels) {
        // A host's own operation or row form stays with the per-pixel mixer.
        if (g.rowKernel != nullptr && g.table != nullptr)
            return false;
        // Only codes and data are handed over, none of the host's function pointers. Whether the
        // codes can be mixed by rows is decided by the row mixer, whose result this function
        // returns.
        colorationmix::RowChannel r;
        r.sourceOffset = g.sourceOffset;
        r.fullValue = g.fullValue;
        r.opacity = g.opacity;
        r.lut = g.lut;
        r.readCode = g.readCode;
        r.inkCode = g.inkCode;
        r.methodCode = g.methodCode;
        r.table = g.table;
        r.tableBytes = g.tableBytes;
        r.compact = g.compact;
        r.lightness = g.lightness;
        rows.push_back(r);
    }
    colorationmix::RowSettings settings;
    settings.baseCode = filter.GetBaseOpCode();
    settings.finishCode = filter.GetFinishOpCode();
    settings.productionMode = filter.GetProductionMode();
    settings.productionDarken = filter.GetProductionDarken();
    settings.maxInk = static_cast<uint32_t>(filter.GetMaxInk());
    settings.supportDensity = static_cast<uint32_t>(filter.GetSupportDensity());
    settings.darkPredominance = static_cast<uint32_t>(filter.GetDarkPredominance());
    // Tells the row mixer how to read the samples. MixRectAt may call with the source still on the
    // host's scale and, if refused, once more after converting it.
    settings.sourceOnHostScale = source.onHostScale;
    // Without a given path the row mixer makes its own choice. A given path is passed on as it is,
    // and a refusal comes back as false.
    if (path == nullptr)
        return colorationmix::MixRows(settings, rows.data(), rows.size(), source, destination);
    return colorationmix::MixRowsBy(*path, settings, rows.data(), rows.size(), source, destination);
}

} // namespace

// The unnamed image is not used. The parameter is there so that the signature matches StageOp and
// the mixer can be chained as a stage.
int32_t NColorationFilter::MixRect(const NColorationFilter& filter, NImageDesc* source, NImageDesc*,
                                   NImageDesc* destination)
{
    return MixRectAt(filter, filter.m_channelOffset, source, destination);
}

// The address of the by-value rowPath is enough here, because the mixer uses it only during this
// call. MixWay::PerPixel ignores it.
int32_t NColorationFilter::MixRectBy(const NColorationFilter& filter, MixWay way, NImageDesc* source,
                                     NImageDesc* destination, bool* byRows, tvrk::base::CpuPath rowPath)
{
    return MixRectAt(filter, filter.m_channelOffset, source, destination, way, &rowPath, byRows);
}

// Checks the images, gathers the filters that have a channel in this source, tries the rows if
// allowed and otherwise mixes per pixel. The offset comes in as an argument, so a band can pass
// its own without writing to the filter.
int32_t NColorationFilter::MixRectAt(const NColorationFilter& filter, int32_t channelOffset,
                                     NImageDesc* source, NImageDesc* destination, MixWay way,
                                     const tvrk::base::CpuPath* rowPath, bool* byRows)
{
    // Cleared ahead of the checks, so a call that ends in an error also reports that the rows did
    // not take it.
    if (byRows != nullptr)
        *byRows = false;
    return tvrk::AtBoundary("NColorationFilter::MixRectAt", kErrUnexpected, [&]() -> int32_t {
        if (source == nullptr || destination == nullptr || source->data == nullptr ||
            destination->data == nullptr)
            return kErrUnexpected;
        // Width is compared first: when both dimensions differ, the caller gets -101.
        if (source->width != destination->width)
            return -101;
        if (source->height != destination->height)
            return -102;
        if (source->depth != 8 && source->depth != 16)
            return kErrDepth;
        // Every way of mixing writes each sample of the work space: a destination with
        // fewer channels would be written past its pixels.
        if (destination->channels < filter.GetWorkChannels())
            return kErrSpace;
        // A copied source without its colour channels (a stage before that delivered
        // fewer) would be read past its pixels.
        if (static_cast<uint32_t>(filter.GetBaseOpCode()) <= 16 &&
            source->channels <
                colorationmix::BaseSourceChannels(filter.GetBaseOpCode(), filter.GetWorkChannels()))
            return kErrSpace;
        // Every participating channel filter, however many (the arrays grow).
        std::vector<Gathered> channels;
        // An upper bound, as filters without a channel in this source are left out below.
        channels.reserve(filter.m_plan->channelFilters.items.size());
        const bool eight = source->depth == 8;
        for (const std::shared_ptr<NColorChannelFilter>& cf : filter.m_plan->channelFilters.items) {
            // With 4 colour channels ahead of the inks, source channel 2 becomes channel 6. In a
            // source of only 5 channels that filter is skipped without an error, and its ink takes
            // no part in the mixture.
            const int32_t channel = cf->GetSourceChannel() + channelOffset;
            if (channel < 0 || channel >= source->channels)
                continue;
            Gathered g;
            g.sourceOffset = channel * source->sampleStep;
            g.fullValue = static_cast<uint32_t>(cf->GetFullValue());
            g.opacity = cf->GetOpacity();
            g.tableChannels = cf->GetTableChannels();
            g.lut = cf->GetCurveLut();
            // Read and ink operations exist per source depth, so code and function have to be
            // picked for the same depth. The method and its table do not depend on it.
            g.readCode = eight ? cf->GetReadCode8() : cf->GetReadCode16();
            g.read = eight ? cf->GetRead8() : cf->GetRead16();
            g.inkCode = eight ? cf->GetInkCode8() : cf->GetInkCode16();
            g.ink = eight ? cf->GetInk8() : cf->GetInk16();
            g.methodCode = cf->GetMethodCode();
            // The size is taken over only if the kernel reads the filter's own table. A separate
            // kernel table may have another size, so 0 is recorded for it.
            g.tableBytes = cf->GetKernelTable() == cf->GetTable() && cf->GetTableSize() > 0
                               ? static_cast<size_t>(cf->GetTableSize())
                               : 0;
            g.kernel = cf->GetKernel();
            g.rowKernel = cf->GetRowKernel();
            g.table = cf->GetKernelTable();
            // The compact form is offered only where the filter's own table is in use and its size
            // is known; otherwise the pointer stays null.
            if (g.tableBytes != 0 && !cf->GetCompactTable().Empty())
                g.compact = &cf->GetCompactTable();
            g.lightness = cf->GetMixState().lightness;
            g.chroma = cf->GetMixState().chroma;
            g.hue = cf->GetMixState().hue;
            channels.push_back(g);
        }
        const bool rowsMay = way != MixWay::PerPixel;
        // Samples on the host's scale are read as they stand by the rows that can; for
        // any other way they come to the full scale in place first (the caller's copy).
        if (source->onHostScale) {
            // First try with the samples as they stand, for 16 bits only. If the rows take it, the
            // source is neither rescaled nor has its flag changed.
            if (rowsMay && source->depth == 16 &&
                MixByRows(filter, channels, rowPath, *source, *destination)) {
                if (byRows != nullptr)
                    *byRows = true;
                return 0;
            }
            if (source->depth == 16)
                SamplesToFullScale(*source);
            // Cleared once the samples are on the full scale, so that neither the second attempt
            // below nor a later call with this image scales them again. An 8-bit source only loses
            // the flag, its samples stay unchanged.
            source->onHostScale = false;
        }
        // Also reached after a refusal above: rows that do not take samples on the host's scale
        // may take the same call now that the source is converted.
        if (rowsMay && MixByRows(filter, channels, rowPath, *source, *destination)) {
            if (byRows != nullptr)
                *byRows = true;
            return 0;
        }
        // The fallback for whatever the rows refused, including the host's own functions and row
        // kernels. The depth was checked above, so 16 is the only other case.
        if (eight)
            MixRows<8>(filter, channels, *source, *destination);
        else
            MixRows<16>(filter, channels, *source, *destination);
        return 0;
    });
}
