// NColorationFilter::Apply and its stages: the stage list built from the prepared
// state, the source conversion (through the colour-management library or the host),
// the depth and copy stages, the colour engine and the ink channel filters.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/colorfilters/HostSampleScale.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "libs/color/ColorEngineCalls.h"
#include "libs/color/ColorSpaces.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"

namespace {

// The stages report failure with these negative codes. Run stops at the first non-zero status and
// Apply hands it back unchanged, so a new code must stay distinct from these and from zero, which
// means success.
constexpr int32_t kErrKind = -5;
constexpr int32_t kErrWidth = -101;
constexpr int32_t kErrHeight = -102;
constexpr int32_t kErrDepth = -103;
constexpr int32_t kErrChannels = -107;

// A stage image that could not be had ends Apply with -1.
constexpr int32_t kErrStageImage = -1;

// About the bytes of a strip's widest stage image: a few of them stay in a core's
// second-level cache together.
constexpr size_t kStripBytes = 128 * 1024;

// Rows first .. first + count of an image, as an image of its own.
NImageDesc RowsOf(const NImageDesc& image, int32_t first, int32_t count)
{
    // The copy shares the pixels of the original and owns nothing, so it is valid only as long as
    // the original's memory. With rowStep 300 and first 4, data moves on by 1200 bytes, and row 0
    // of the result is row 4 of the image.
    NImageDesc rows = image;
    rows.y = image.y + first;
    rows.height = count;
    rows.data = static_cast<uint8_t*>(image.data) + static_cast<std::ptrdiff_t>(first) * image.rowStep;
    return rows;
}

// Steps are in bytes and independent of each other, so one formula serves interleaved and planar
// layouts. For interleaved 16-bit RGB (columnStep 6, sampleStep 2), column 2, sample 1 of row 0
// lies at 2 * 6 + 1 * 2 = 14. Nothing is checked against the image's bounds; callers keep the
// indices in range.
uint8_t* At(const NImageDesc& image, int32_t row, int32_t column, int32_t sample)
{
    return static_cast<uint8_t*>(image.data) + static_cast<std::ptrdiff_t>(row) * image.rowStep +
           static_cast<std::ptrdiff_t>(column) * image.columnStep +
           static_cast<std::ptrdiff_t>(sample) * image.sampleStep;
}

// Depth 8 reads one byte and any other depth reads two. Stages that also take 32-bit floats copy
// bytes through At instead, as ConvertResultRect does.
uint32_t Sample(const NImageDesc& image, int32_t row, int32_t column, int32_t sample)
{
    const uint8_t* at = At(image, row, column, sample);
    if (image.depth == 8)
        return *at;
    uint16_t v;
    // Copied rather than read through a uint16_t pointer, because a sample's address may be odd
    // and the buffer is declared as bytes.
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The value is cut to the sample's width without clamping or scaling, so callers bring it to the
// image's depth first, usually through Rescale.
void Store(const NImageDesc& image, int32_t row, int32_t column, int32_t sample, uint32_t value)
{
    uint8_t* at = At(image, row, column, sample);
    if (image.depth == 8) {
        *at = static_cast<uint8_t>(value);
    } else {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(at, &v, sizeof v);
    }
}

// A sample from one depth to another: 16 → 8 by the high byte, 8 → 16 by 257v.
uint32_t Rescale(uint32_t v, int32_t from, int32_t to)
{
    // Equal depths must leave first, since the next line treats every source depth other than 16
    // as 8. Widening maps 255 to 65535 and 128 to 32896, and narrowing 32896 gives 128 again, so
    // an 8-bit value survives the round trip.
    if (from == to)
        return v;
    return from == 16 ? v >> 8 : v * 257u;
}

// The host hands 16-bit samples on 0..32768 (RGB, CMYK stored as 32768 - ink, Lab); the
// stages that copy samples themselves bring them to 0..65535.
bool OnHostScale(const NImageDesc& image)
{
    // The format is consulted only for descriptions of kind 3 and up. The answer comes from kind,
    // depth and format alone; the separate onHostScale field, which SettleHostScale deals with,
    // plays no part here.
    return image.kind >= 3 && image.depth == 16 &&
           (image.format == kJovCMMFormatHostRGB16 || image.format == kJovCMMFormatHostCMYK16 ||
            image.format == kJovCMMFormatHostLab16Also);
}

// A sample of image at the usual scale of its depth.
uint32_t ScaledSample(const NImageDesc& image, int32_t row, int32_t column, int32_t sample)
{
    // For stages that copy or invert samples by themselves. Samples headed for the library go
    // through Sample or a raw copy instead, because the library is told the source's format and
    // interprets the scale itself.
    const uint32_t v = Sample(image, row, column, sample);
    return OnHostScale(image) ? FromHostScale(v) : v;
}

// The source conversion's row: the colour samples of row r gathered into a packed row
// for the library, and back the converted colour samples with the extra channels after
// them (rescaled from the source's depth), for one pair of 8- or 16-bit depths: the
// samples copied by pointer, without working out each one's address and depth.
template <typename In> void GatherColours(const NImageDesc& in, int32_t r, int32_t colours, uint8_t* packed)
{
    // The pointer starts at the row's first sample and moves by columnStep, so channels past the
    // colours are stepped over. A pixel of four samples with three colours gives three samples to
    // the packed row and leaves the fourth to ScatterColours.
    const uint8_t* pixel = At(in, r, 0, 0);
    // Three colours side by side (RGB, Lab): one copy of a known length a pixel.
    if (colours == 3 && in.sampleStep == int32_t(sizeof(In))) {
        // The length is a constant for each instantiation (3 or 6 bytes), which lets the copy
        // become a few moves instead of a loop over samples.
        for (int32_t c = 0; c < in.width; ++c, pixel += in.columnStep, packed += 3 * sizeof(In))
            std::memcpy(packed, pixel, 3 * sizeof(In));
        return;
    }
    // The general case takes any number of colours and any sample step, planar sources included,
    // and still writes the samples side by side.
    for (int32_t c = 0; c < in.width; ++c, pixel += in.columnStep)
        for (int32_t k = 0; k < colours; ++k, packed += sizeof(In))
            std::memcpy(packed, pixel + static_cast<std::ptrdiff_t>(k) * in.sampleStep, sizeof(In));
}

// The converted colours are already of type Out, while the extra channels are still of type In in
// the source row. Only the extras therefore need scaling. The faster paths below give the same
// bytes as the general loop at the end and must be kept in step with it.
template <typename In, typename Out>
void ScatterColours(const NImageDesc& in, int32_t sourceColours, const uint8_t* converted, int32_t colours,
                    const NImageDesc& out, int32_t r)
{
    const bool hostScale = OnHostScale(in);
    // Points at the first extra channel, just after the source's own colours. Without extra
    // channels it lies past the pixel's samples, and the loops below then read nothing through it.
    const uint8_t* source = At(in, r, 0, sourceColours);
    uint8_t* pixel = At(out, r, 0, 0);
    // Samples side by side at one depth: a pixel's colours and its extra channels are
    // copied as they stand, sample by sample at fixed offsets.
    if constexpr (std::is_same_v<In, Out>) {
        // Pixels of one layout, the colours where the source has its own: the row is
        // copied whole and the converted colours written over it.
        if (!hostScale && in.sampleStep == int32_t(sizeof(In)) && out.sampleStep == int32_t(sizeof(Out)) &&
            sourceColours == colours && in.columnStep == out.columnStep &&
            in.columnStep == in.channels * int32_t(sizeof(In)) &&
            out.columnStep == out.channels * int32_t(sizeof(Out))) {
            // Both column steps equal channels times the sample size and also equal each other, so
            // the two images have the same channel count and no padding. The extra channels
            // therefore land in place with the row copy, and the source's colours copied along
            // with them are replaced right after.
            std::memcpy(pixel, At(in, r, 0, 0), static_cast<size_t>(out.width) * size_t(out.columnStep));
            if (colours == 3) {
                for (int32_t c = 0; c < out.width; ++c, pixel += out.columnStep, converted += 3 * sizeof(Out))
                    std::memcpy(pixel, converted, 3 * sizeof(Out));
            } else {
                for (int32_t c = 0; c < out.width; ++c, pixel += out.columnStep)
                    for (int32_t k = 0; k < colours; ++k, converted += sizeof(Out))
                        std::memcpy(pixel + k * sizeof(Out), converted, sizeof(Out));
            }
            return;
        }
        // Covers a changed number of colours at one depth. With three source colours, four
        // converted ones and five output channels there is one extra: source sample 3 goes to
        // output sample 4. Host-scale sources are kept out because their extras need scaling, not
        // a plain copy.
        if (!hostScale && in.sampleStep == int32_t(sizeof(In)) && out.sampleStep == int32_t(sizeof(Out)) &&
            colours >= 0 && out.channels >= colours) {
            const int32_t extras = out.channels - colours;
            for (int32_t c = 0; c < out.width; ++c, pixel += out.columnStep, source += in.columnStep) {
                for (int32_t k = 0; k < colours; ++k, converted += sizeof(Out))
                    std::memcpy(pixel + k * sizeof(Out), converted, sizeof(Out));
                for (int32_t k = 0; k < extras; ++k)
                    std::memcpy(pixel + (colours + k) * sizeof(Out), source + k * sizeof(In), sizeof(Out));
            }
            return;
        }
    }
    // The general loop handles planar steps, differing depths and host-scale extras. Colours are
    // copied as the library wrote them.
    for (int32_t c = 0; c < out.width; ++c, pixel += out.columnStep, source += in.columnStep) {
        for (int32_t k = 0; k < colours; ++k, converted += sizeof(Out))
            std::memcpy(pixel + static_cast<std::ptrdiff_t>(k) * out.sampleStep, converted, sizeof(Out));
        for (int32_t k = colours; k < out.channels; ++k) {
            In v;
            std::memcpy(&v, source + static_cast<std::ptrdiff_t>(k - colours) * in.sampleStep, sizeof v);
            // Scale first, then depth: the host's range is widened to the full 16 bits before
            // Rescale takes the high byte. An 8-bit extra of 200 going to 16 bits becomes 200 *
            // 257 = 51400.
            const uint32_t scaled = hostScale ? FromHostScale(v) : v;
            const auto value = static_cast<Out>(Rescale(scaled, 8 * sizeof(In), 8 * sizeof(Out)));
            std::memcpy(pixel + static_cast<std::ptrdiff_t>(k) * out.sampleStep, &value, sizeof value);
        }
    }
}

// Width is compared first, so images differing in both directions report kErrWidth. Zero means
// equal sizes, which lets callers return any non-zero result directly.
int32_t CheckSize(const NImageDesc& a, const NImageDesc& b)
{
    if (a.width != b.width)
        return kErrWidth;
    if (a.height != b.height)
        return kErrHeight;
    return 0;
}

// These are the depths Sample and Store can handle. The stages use it to keep 32-bit float images
// away from them.
bool IsShallow(int32_t depth)
{
    return depth == 8 || depth == 16;
}

// Colour channels of a colour-management space code.
int32_t ChannelsOfCmmSpace(int32_t space)
{
    // Most codes need a table, but two ranges follow a rule: 5 to 8 are their own channel count,
    // and 13 to 16 stand for 9 to 12, so 13 gives 13 - 4 = 9. Unlisted codes count as three
    // channels, which BuildStages then uses as the number of source colours.
    switch (space) {
    case 0:
    case 2:
    case 3:
    case 11:
        return 3;
    case 1:
        return 1;
    case 4:
        return 4;
    default:
        if (space >= 5 && space <= 8)
            return space;
        if (space >= 13 && space <= 16)
            return space - 4;
        return 3;
    }
}

// The host's numbering of rendering intents in message 101.
int32_t HostIntent(int intent)
{
    // The input follows the order of the words in IntentOfWord, so Relative (2) becomes 1 and
    // Absolute (3) becomes 2. Anything outside 0 to 3 becomes 0.
    switch (intent) {
    case 0:
        return 3;
    case 1:
        return 4;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

// The pixel class of message 101, from the source's pixel format.
int32_t HostPixelClass(int32_t format)
{
    // Formats are classed by ranges of three, so format 8 falls in 7 to 9 and gives 3. Formats
    // outside the ranges share the answer 6.
    if (format >= 1 && format <= 3)
        return 2;
    if (format >= 7 && format <= 9)
        return 3;
    if (format >= 10 && format <= 12)
        return 4;
    if (format >= 25 && format <= 27)
        return 5;
    return 6;
}

// The position of a word in the table is the intent number handed to the library and to
// HostIntent, so the order must not change. Case is ignored. An unknown word gives -1, which
// ConvertSource takes as a request for the library's default.
int IntentOfWord(const NString& word)
{
    static const char* const kWords[] = {"Perceptual", "Saturation", "Relative", "Absolute"};
    for (int i = 0; i < 4; ++i)
        if (word.CompareNoCase(kWords[i]) == 0)
            return i;
    return -1;
}

} // namespace

// One mutex for all filters in the process, so calls into the host from different threads run one
// after another. The function-local static is made on first use, and the language guarantees that
// this happens once even when several threads arrive together.
NMutex& NColorationFilter::HostConversionMutex()
{
    static NMutex mutex;
    return mutex;
}

// Apply's stages over one source and destination. Each stage reads input (and second)
// and writes output; the stage images between them are described when the list is
// built (it reads their depth, channels and steps) and given their memory once the
// strip's rows are known.
struct NColorationFilter::StageList
{
    // The two special stages need the band as well as the images, which the plain StageOp
    // signature has no room for. Run calls them by name instead.
    enum class Special { None, ConvertSource, Mix };
    struct Stage
    {
        // Null for a special stage; Run looks at special before using it.
        StageOp op;
        Special special;
        // None of these pointers own their image. They lead into the list's images or to
        // stripSource and stripDestination, and a stage that makes its output from nothing, such
        // as the white fill, has a null input.
        NImageDesc* input;
        NImageDesc* second;
        NImageDesc* output;
    };
    // Entry i describes entry i of images. AllocateStrips needs it to allocate the same image
    // again with its real number of rows.
    struct ImageSpec
    {
        int16_t depth, channels, space;
        jovCMMProfile profile;
    };

    // The strip descriptions begin as full copies of the caller's. When everything fits in one
    // strip, Run uses these copies as they are, so a later change to the caller's description has
    // to be repeated in them.
    StageList(NImageDesc& callerSource, NImageDesc& callerDestination)
        : source(callerSource), destination(callerDestination), stripSource(callerSource),
          stripDestination(callerDestination)
    {
    }
    // Stages hold the addresses of this object's own strip descriptions and images, so a copy
    // would go on pointing into the original.
    StageList(const StageList&) = delete;
    StageList& operator=(const StageList&) = delete;

    // A stage image of the whole area's width, described now and allocated by strips.
    NImageDesc* Allocate(int32_t depth, int32_t channels, int32_t space, jovCMMProfile profile)
    {
        const int32_t width = destination.width;
        const int32_t height = destination.height;
        NImageRect& image = images.emplace_back();
        // The description is kept in 16-bit fields, and the same narrowed values are used now and
        // in AllocateStrips, so both allocations agree.
        const ImageSpec spec{static_cast<int16_t>(depth), static_cast<int16_t>(channels),
                             static_cast<int16_t>(space), profile};
        specs.push_back(spec);
        // An image of the whole area must be addressable by its 32-bit steps, as
        // the stages' descriptions are, whatever part of it one strip holds.
        const int64_t wholeBytes = int64_t{width} * std::max(channels, 0) * (depth / 8) * height;
        // The product is worked out in 64 bits. A 20000 x 20000 area with four 16-bit channels
        // needs 3,200,000,000 bytes, above the limit of 2,147,483,647, and is refused. Allocating
        // zero rows settles the depth, channels and steps BuildStages reads, without asking for
        // pixel memory yet.
        if (wholeBytes > std::numeric_limits<int32_t>::max() ||
            image.Allocate(width, 0, spec.depth, spec.channels, spec.space, profile) != 0)
            throw NException("no memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                                 " stage image",
                             kErrStageImage);
        return &image.GetDesc();
    }
    // Stages run in the order they are added. Returning the output lets BuildStages assign it to
    // its current image, which makes it the next stage's input.
    NImageDesc* Add(StageOp op, NImageDesc* input, NImageDesc* second, NImageDesc* output)
    {
        stages.push_back({op, Special::None, input, second, output});
        return output;
    }
    NImageDesc* AddSpecial(Special special, NImageDesc* input, NImageDesc* output)
    {
        stages.push_back({nullptr, special, input, nullptr, output});
        return output;
    }
    void SettleHostScale();
    void AllocateStrips();
    int32_t Run(const NColorationFilter& filter, const Band& band);

    NImageDesc& source; // the caller's
    NImageDesc& destination;
    // The stages see the rows of one strip at a time: these two are the caller's
    // source and destination, narrowed to the strip's rows.
    NImageDesc stripSource;
    // The last stage writes here, so results reach the caller's memory directly.
    NImageDesc stripDestination;
    std::deque<NImageRect> images; // in place while the stages point at them
    std::vector<ImageSpec> specs;
    std::vector<Stage> stages;
    // The images some stage reads or writes, and the rows of a strip.
    std::vector<NImageDesc*> used;
    // Equal to the destination's height when the whole area goes in one pass.
    int32_t stripRows = 0;
};

// The method is const and keeps its working state in local objects. Building must come first,
// because settling the scale depends on which stages read the source, allocation depends on which
// images are referenced, and Run needs the memory in place. An exception from any step is caught
// at the boundary.
int32_t NColorationFilter::Apply(NImageDesc& source, NImageDesc& destination) const
{
    return tvrk::AtBoundary("NColorationFilter::Apply", kErrUnexpected, [&]() -> int32_t {
        // The band's own: its stage images, and what it works out from its source.
        Band band;
        // Copied because BuildStages may add a flag and replace the offset for this source; the
        // plan and the filter keep their own values for other calls.
        band.flags = m_plan->flags;
        band.channelOffset = m_channelOffset;
        StageList list(source, destination);
        BuildStages(*m_plan, band, list);
        list.SettleHostScale();
        list.AllocateStrips();
        return list.Run(*this, band);
    });
}

void NColorationFilter::BuildStages(const Plan& plan, Band& band, StageList& list)
{
    const NImageDesc& source = list.source;
    const NImageDesc& destination = list.destination;
    // The image the next stage will read. It starts at the source and moves to each added stage's
    // output, so depth and step decisions below are made on what really arrives there.
    NImageDesc* cur = &list.stripSource;
    const bool mixes = !plan.channelFilters.items.empty();

    if ((band.flags & kFlagColorPath) != 0) {
        // The filter's own offset is dropped on this path. A value is set again only when a
        // conversion moves the extra channels or the source brings an offset of its own.
        band.channelOffset = 0;
        // Keeping the source's profile is enough only when its samples already have the work
        // format. Otherwise a conversion is scheduled through the band's copy of the flags.
        if ((band.flags & kFlagKeepSourceProfile) != 0 && source.kind >= 3 &&
            source.format != plan.workFormat)
            band.flags |= kFlagConvertSource;
        if ((band.flags & kFlagConvertSource) != 0) {
            // A conversion is assumed necessary until the profiles are shown to match. That needs
            // a source profile, a work profile with a usable handle, and equal source and
            // destination depths; if any is lacking, the conversion stays.
            bool differs = true;
            if (source.kind >= 2 && source.profile != nullptr && destination.depth == source.depth &&
                plan.workProfile) {
                colorcmm::OwnedProfile work(plan.workProfile->GetHandle(true));
                differs = !work || jovCMM_CompareProfiles(source.profile, work.Get()) != 0;
            }
            // This comes before the test of differs, so a source of space 4 has its first four
            // channels inverted even when its profile matches and no conversion follows.
            if (source.space == 4)
                cur = list.Add(StageCmykRect, cur, nullptr,
                               list.Allocate(source.depth, source.channels, 4, source.profile));
            if (differs) {
                // A step of more than two bytes means the samples of a pixel are not side by side
                // at 8 or 16 bits. ConvertSource may hand whole rows to the library, which expects
                // them interleaved, so they are brought together first.
                if (source.sampleStep > 2)
                    cur =
                        list.Add(InterleaveRect, cur, nullptr,
                                 list.Allocate(source.depth, source.channels, source.space, source.profile));
                const bool packedLab = source.kind >= 3 && source.format == kJovCMMFormatLabPacked;
                // The packed Lab format counts as four samples a pixel here, whatever its space
                // code says, and the shift below adds one to make up for it.
                band.sourceColorChannels =
                    static_cast<int16_t>(packedLab ? 4 : ChannelsOfCmmSpace(source.space));
                // With mixing, the extra channels must survive the conversion: a source of five
                // channels, four of them colours, going to three work colours gives 5 - 4 + 3 = 4.
                // Without mixing nobody reads the extras and only the work colours are produced.
                band.convertedChannels = static_cast<int16_t>(
                    mixes ? source.channels - band.sourceColorChannels + plan.workColorChannels
                          : plan.workColorChannels);
                // How far the extra channels move when the number of colours changes. Four source
                // colours to three work colours gives -1, three to four gives 1, and packed Lab to
                // three gives 3 - 4 + 1 = 0. Run passes it to the mixer.
                const int32_t shift = plan.workColorChannels - band.sourceColorChannels + (packedLab ? 1 : 0);
                if (shift != 0)
                    band.channelOffset = shift;
                cur = list.AddSpecial(
                    StageList::Special::ConvertSource, cur,
                    list.Allocate(plan.convertedDepth, band.convertedChannels, source.space, source.profile));
            } else if (source.kind >= 2 && source.channelOffset != 0) {
                // The samples stay as they are, so the offset the source was described with still
                // holds.
                band.channelOffset = source.channelOffset;
            }
        } else if ((band.flags & kFlagKeepSourceProfile) != 0) {
            // No colour conversion here, only the layout and the work depth change, with all of
            // the source's channels kept.
            cur = list.Add(InterleaveRect, cur, nullptr,
                           list.Allocate(plan.workDepth, source.channels, -1, nullptr));
        }
        // The mixer reads whatever the steps above left as the current image. If there is nothing
        // to mix and no source colour was asked for either, the colour path starts from plain
        // white.
        if (mixes)
            cur = list.AddSpecial(StageList::Special::Mix, cur,
                                  list.Allocate(plan.workDepth, plan.workChannels, -1, nullptr));
        else if ((band.flags & (kFlagConvertSource | kFlagKeepSourceProfile)) == 0)
            cur = list.Add(FillWhiteRect, nullptr, nullptr,
                           list.Allocate(plan.workDepth, plan.workChannels, -1, nullptr));
        // Tied to mixing because the result formats of the plan describe the mixer's output.
        if (mixes && (band.flags & kFlagConvertResult) != 0)
            cur = list.Add(ConvertResultRect, cur, nullptr,
                           list.Allocate(plan.resultOutDepth, plan.resultOutChannels, -1, nullptr));
    }

    if ((band.flags & kFlagEngine) != 0 ||
        ((band.flags & kFlagInkFilters) != 0 && !plan.inkFilters.items.empty())) {
        // Made before it is known whether a stage will use it: with ink filters alone, no stage
        // does. AllocateStrips gives memory only to referenced images, so an unused one costs just
        // its description.
        NImageDesc* ink = list.Allocate(plan.inkDepth, plan.inkCount, -1, nullptr);
        if ((band.flags & kFlagEngine) != 0) {
            // Neither mixing nor conversion has produced colours to separate, so the inks are
            // filled at full value and the engine is not called.
            if (!mixes && (band.flags & kFlagConvertSource) == 0) {
                cur = list.Add(FillWhiteRect, nullptr, nullptr, ink);
            } else {
                // The separation engine widens 8-bit rows itself (x × 257).
                const bool engineWidens = plan.engineVersion == 1 && cur->depth == 8;
                // EngineRect refuses an input whose depth is not the engine's, apart from the
                // 8-bit rows it widens, so any other difference is settled by a stage here.
                if (!engineWidens && cur->depth != plan.engineInDepth)
                    cur = list.Add(ConvertDepthRect, cur, nullptr,
                                   list.Allocate(plan.engineInDepth, cur->channels, -1, nullptr));
                // The engine writes its channels in its own order and form into the buffer;
                // EngineRect then picks each ink from it into the ink image. That is why the stage
                // has two images to write.
                NImageDesc* buffer = list.Allocate(plan.engineOutDepth, plan.engineOutChannels, -1, nullptr);
                cur = list.Add(EngineRect, cur, buffer, ink);
                // A filter depth of zero means no extra stage. Otherwise the inks are brought to
                // the depth the ink filters work at.
                if (plan.inkFilterDepth != 0 && plan.inkFilterDepth != plan.inkDepth)
                    cur = list.Add(ConvertDepthRect, cur, nullptr,
                                   list.Allocate(plan.inkFilterDepth, plan.inkCount, -1, nullptr));
            }
        }
    }
    // The filters read the inks made so far together with the original source, and write directly
    // into the destination. They come last because they work on finished ink values.
    if (!plan.inkFilters.items.empty() && (band.flags & kFlagInkFilters) != 0)
        cur = list.Add(InkFilterRect, cur, &list.stripSource, &list.stripDestination);

    // Reached with a conversion flag when the profiles match and nothing else is asked for; the
    // source is then copied across. Without that flag the destination becomes white. Either way
    // the list is not empty afterwards, which the last line of this method relies on.
    if (list.stages.empty()) {
        if ((band.flags & kFlagConvertSource) != 0)
            list.Add(CopyRect, &list.stripSource, nullptr, &list.stripDestination);
        else
            list.Add(FillWhiteRect, nullptr, nullptr, &list.stripDestination);
    } else if (cur->sampleStep != destination.sampleStep) {
        // The last image and the destination are laid out differently, for example interleaved
        // 16-bit samples (step 2) against planes, so a copy places each sample by its own steps.
        cur = list.Add(CopyRect, cur, nullptr, &list.stripDestination);
    }
    // When the layouts agree, the final stage is pointed at the destination instead of its own
    // image. That image then has no reader or writer left and gets no memory. If the final stage
    // already writes to the destination, nothing changes.
    list.stages.back().output = &list.stripDestination;
}

void NColorationFilter::StageList::SettleHostScale()
{
    // A source on the host's scale goes to the mixer as it stands when the mixer is
    // the only stage that reads it; for any other reader it is brought to the full
    // scale first (the caller's own copy).
    if (source.onHostScale) {
        // The source can be read as a first input or as a second one, which is how the ink filters
        // take it. A single reader other than the mixer is enough to make this false.
        const bool mixerAlone = std::all_of(stages.begin(), stages.end(), [&](const Stage& stage) {
            return stage.second != &stripSource &&
                   (stage.input != &stripSource || stage.special == Special::Mix);
        });
        if (!mixerAlone || source.depth != 16) {
            // This changes the samples in place and must happen before Run cuts the source into
            // strips. For other depths just the mark is cleared.
            if (source.depth == 16)
                SamplesToFullScale(source);
            // Both descriptions need it: stripSource was copied when the list was made, and a run
            // in one pass does not copy it again.
            source.onHostScale = false;
            stripSource.onHostScale = false;
        }
    }
}

void NColorationFilter::StageList::AllocateStrips()
{
    // The stages run a strip of rows at a time, each strip through the whole list,
    // so that what one stage hands the next is still in the cache and the stage
    // images hold a strip, not the whole area (fresh memory of the whole area
    // costs its page faults every call). Every stage works row by row, so the bytes
    // are those of one pass over the whole. A source and destination of different
    // sizes go in one pass, so that the stage comparing them refuses them whole.
    size_t widestRow = 0;
    // Two passes over the images are needed: the widest row decides how many rows a strip has, and
    // only then can the memory be allocated. Images without a stage, such as one replaced by the
    // destination, must not narrow the strips.
    for (size_t i = 0; i < images.size(); ++i) {
        NImageDesc* desc = &images[i].GetDesc();
        const bool referenced = std::any_of(stages.begin(), stages.end(), [&](const Stage& stage) {
            return stage.input == desc || stage.second == desc || stage.output == desc;
        });
        if (!referenced)
            continue;
        used.push_back(desc);
        // A negative step is taken as zero, since turning it into size_t would give a huge width.
        widestRow = std::max(widestRow, static_cast<size_t>(std::max(desc->rowStep, 0)));
    }
    const bool sameSize = source.width == destination.width && source.height == destination.height;
    const int32_t width = destination.width;
    const int32_t height = destination.height;
    stripRows = height;
    // A row of 4000 pixels with four 16-bit channels takes 32000 bytes, and 131072 / 32000 gives
    // strips of 4 rows. A row wider than the budget gives 0, raised to 1. The tests on height and
    // widestRow keep the clamp's bounds in order and the divisor above zero.
    if (sameSize && height > 0 && widestRow > 0)
        stripRows =
            static_cast<int32_t>(std::clamp<size_t>(kStripBytes / widestRow, 1, static_cast<size_t>(height)));
    for (size_t i = 0; i < images.size(); ++i) {
        NImageDesc* desc = &images[i].GetDesc();
        if (std::find(used.begin(), used.end(), desc) == used.end())
            continue;
        const ImageSpec& spec = specs[i];
        // The image is allocated again in its place in the deque, because the stages already hold
        // the address of its description.
        if (images[i].Allocate(width, stripRows, spec.depth, spec.channels, spec.space, spec.profile) != 0)
            throw NException("no memory for a " + std::to_string(width) + " x " + std::to_string(stripRows) +
                                 " stage image",
                             kErrStageImage);
    }
}

int32_t NColorationFilter::StageList::Run(const NColorationFilter& filter, const Band& band)
{
    const int32_t height = destination.height;
    int32_t first = 0;
    // The body runs at least once, so an empty area still passes through the stages and their
    // checks of kind, depth and size.
    do {
        // The last strip may be shorter: a height of 10 with strips of 4 gives 4, 4 and 2 rows.
        const int32_t rows = std::min(stripRows, height - first);
        if (stripRows < height) {
            // Cut anew from the caller's full descriptions each time, so offsets do not build up
            // from strip to strip.
            stripSource = RowsOf(source, first, rows);
            stripDestination = RowsOf(destination, first, rows);
            for (NImageDesc* desc : used) {
                // Stage images keep one strip's memory and are reused, so only their position and
                // height change. The height matters for a short last strip, where it must equal
                // that of the source and destination or the stages' size checks would fail.
                desc->y = first;
                desc->height = rows;
            }
        }
        for (const Stage& stage : stages) {
            int32_t status = 0;
            switch (stage.special) {
            case Special::ConvertSource:
                status = filter.ConvertSource(band, stage.input, stage.output);
                break;
            case Special::Mix:
                status = MixRectAt(filter, band.channelOffset, stage.input, stage.output);
                break;
            case Special::None:
                status = stage.op(filter, stage.input, stage.second, stage.output);
                break;
            }
            // The remaining stages and strips are given up. Rows of earlier strips have already
            // been written to the destination by then, so a failed call can leave it partly
            // filled.
            if (status != 0)
                return status;
        }
        first += rows;
    } while (first < height);
    return 0;
}

// Inverts the first four channels and copies the rest, so an 8-bit 200 becomes 55 in the colours
// and stays 200 in an extra channel. Host samples, stored as 32768 - ink, are brought to the full
// range first, which makes the inversion give the ink amount.
int32_t NColorationFilter::StageCmykRect(const NColorationFilter&, NImageDesc* in, NImageDesc*,
                                         NImageDesc* out)
{
    if (int32_t status = CheckSize(*in, *out))
        return status;
    if (!IsShallow(in->depth) || !IsShallow(out->depth))
        return kErrDepth;
    // Taken from the output's depth, because the sample has already been rescaled to it when it is
    // subtracted.
    const uint32_t full = out->depth == 8 ? 255 : 65535;
    const int32_t channels = std::min(in->channels, out->channels);
    for (int32_t r = 0; r < in->height; ++r)
        for (int32_t c = 0; c < in->width; ++c)
            for (int32_t k = 0; k < channels; ++k) {
                const uint32_t v = Rescale(ScaledSample(*in, r, c, k), in->depth, out->depth);
                Store(*out, r, c, k, k < 4 ? full - v : v);
            }
    return 0;
}

int32_t NColorationFilter::InterleaveRect(const NColorationFilter& filter, NImageDesc* in, NImageDesc*,
                                          NImageDesc* out)
{
    if (in->kind < 2)
        return kErrKind;
    if (int32_t status = CheckSize(*in, *out))
        return status;
    // The output may have fewer channels than the input, and the surplus is dropped. The reverse
    // is refused, since there would be nothing to fill the missing channels with.
    if (in->channels < out->channels)
        return kErrChannels;
    if (!IsShallow(in->depth) || !IsShallow(out->depth))
        return kErrDepth;
    // The format comes from the plan's source, not from the input image. Lab rows in these formats
    // are converted by the library, because their encodings differ by more than a change of depth,
    // which is all Rescale can do.
    const int32_t format = filter.m_plan->source.Format();
    if (format == kJovCMMFormatLab8 || format == kJovCMMFormatLabPacked || format == kJovCMMFormatHostLab16 ||
        format == kJovCMMFormatHostLab16Also) {
        const int to = out->depth == 8 ? kJovCMMFormatLab8 : kJovCMMFormatLab16;
        for (int32_t r = 0; r < in->height; ++r)
            if (int status =
                    jovCMM_ConvertLab2Lab(At(*in, r, 0, 0), format, At(*out, r, 0, 0), to, in->width))
                return status;
        return 0;
    }
    // Everything else is moved sample by sample, which gathers planes into interleaved pixels and
    // changes depth and host scale on the way.
    for (int32_t r = 0; r < in->height; ++r)
        for (int32_t c = 0; c < in->width; ++c)
            for (int32_t k = 0; k < out->channels; ++k)
                Store(*out, r, c, k, Rescale(ScaledSample(*in, r, c, k), in->depth, out->depth));
    return 0;
}

// Run calls this once for each strip. The first call builds the transform and later ones, from
// other threads too, reuse it. Rows are then handed over directly when they hold colours alone;
// otherwise the colours are gathered, converted and put back with the extra channels.
int32_t NColorationFilter::ConvertSource(const Band& band, NImageDesc* in, NImageDesc* out) const
{
    if (in->kind < 2)
        return kErrKind;
    const Plan& plan = *m_plan;
    SourceConversion& conversion = m_plan->source;
    // The common case costs no lock. A thread that finds nothing published takes the mutex and
    // looks at the transform again, because another thread may have finished it while this one
    // waited.
    if (!conversion.Published()) {
        std::lock_guard<std::mutex> made(conversion.Mutex());
        if (!conversion.transform) {
            // Recorded from the image that builds the transform and used by every later call, so
            // the images passed here are expected to share one depth and channel count for the
            // life of the plan.
            conversion.depth = in->depth;
            conversion.channels = in->channels;
            colorcmm::OwnedProfile working;
            // A source without a profile is read through the library's working profile for its
            // space. That one is owned by working and must stay alive until the transform has been
            // created.
            jovCMMProfile from = in->profile;
            if (from == nullptr) {
                working.Reset(jovCMM_GetWorkingProfile(in->space));
                from = working.Get();
            }
            colorcmm::OwnedProfile to(plan.workProfile ? plan.workProfile.get()->GetHandle(true) : nullptr);
            NString word;
            int intent = -1;
            int flags = 0;
            if (plan.workProfile && plan.workProfile.get()->GetString("Intent", word))
                intent = IntentOfWord(word);
            if (intent < 0) {
                int defaultFlags = 0;
                intent = 0;
                // Reached when the work profile names no intent or an unknown one. The library
                // fills in the intent; the flags it offers are left aside, as flags is set only
                // from the BlackPoint entry.
                jovCMM_DefaultColorSettings(from, to.Get(), &intent, &defaultFlags);
            }
            if (plan.workProfile && plan.workProfile.get()->GetString("BlackPoint", word) &&
                word.CompareNoCase("Y") == 0)
                flags = 1;
            const jovCMMProfile profiles[2] = {from, to.Get()};
            const int intents[1] = {intent};
            conversion.transform.Reset(
                from != nullptr && to
                    ? jovCMM_CreateProfileColorTransEx(profiles, intents, 2, flags, 0.0, plan.cmmOption)
                    : nullptr);
            // Leaves without publishing, so the next call tries again rather than finding a
            // half-made conversion.
            if (!conversion.transform)
                return -1;
            // Descriptions below kind 3 have no format to rely on, so one is worked out from the
            // space and depth.
            conversion.format =
                in->kind >= 3 ? in->format : FormatOfSpace(SpaceFromProfileClass(in->space), in->depth);
            conversion.hostConverts = false;
            if (plan.hostCallback != nullptr) {
                // The transform's description for the host: its pixel class, the source's
                // channels and depth, the profile's description and data, the intent.
                std::vector<uint8_t> record(12 + 17024 + 513 + 513 + 8 + 4 + 4 + 4, 0);
                const int32_t head[3] = {HostPixelClass(conversion.format), in->channels, in->depth};
                std::memcpy(record.data(), head, sizeof head);
                uint8_t* description = record.data() + 12 + 17024;
                uint8_t* tail = description + 513 + 513;
                if (in->profile != nullptr) {
                    char text[513] = {};
                    jovCMM_GetProfileInformation(in->profile, kJovCMMInfoDescription, text, sizeof text);
                    // Guarantees an end to the text even if the library filled the whole buffer.
                    text[512] = '\0';
                    std::memcpy(description, text, sizeof text);
                    // The field takes the address of the profile's data, not the data itself. It
                    // is written as bytes because its offset is not aligned for a pointer.
                    jovCMM_GetProfileInformation(in->profile, kJovCMMInfoDataPointer, tail, 8);
                    jovCMM_GetProfileInformation(in->profile, kJovCMMInfoDataSize, tail + 8, 4);
                }
                const int32_t closing[2] = {HostIntent(intent), 1};
                std::memcpy(tail + 12, closing, sizeof closing);
                // Taken while the conversion's own mutex is held. Any code needing both must take
                // them in this order; the row calls below take just this one.
                NAutoMutexLock lock(HostConversionMutex());
                // An answer of zero means that the host will convert rows itself.
                conversion.hostConverts =
                    plan.hostCallback(kHostMessageDescribe, record.data(), plan.hostUserData) == 0;
            }
        }
        // Comes after every field is set, because from here on other threads read them without the
        // mutex.
        conversion.Publish();
    }
    // Made once and never changed after: read without the lock.
    const TransformHandle transform = conversion.transform.Get();
    const int32_t sourceFormat = conversion.format;
    const bool hostConverts = conversion.hostConverts;
    const int32_t sourceChannels = conversion.channels;
    if (int32_t status = CheckSize(*in, *out))
        return status;
    const int32_t workFormat = plan.workFormat;
    // Converts one packed row of count pixels. The host goes first if it accepted the description;
    // if it turns a row down, the library converts that same row, so a refusal costs speed and not
    // the result.
    auto convertRow = [&](const void* from, void* to, int32_t count) -> int32_t {
        if (hostConverts) {
            // The host reads this by its layout, so the order and types of the members must stay
            // as they are.
            struct RowRecord
            {
                int32_t count;
                const void* source;
                void* destination;
            } row{count, from, to};
            // Held for the host's call alone. It is released at the end of this block, so the
            // library's conversions can run side by side on several threads.
            NAutoMutexLock lock(HostConversionMutex());
            if (plan.hostCallback(kHostMessageRow, &row, plan.hostUserData) == 0)
                return 0;
        }
        return jovCMM_ConvertColors(transform, from, sourceFormat, to, workFormat, count, nullptr);
    };
    const int32_t sourceColor = band.sourceColorChannels;
    const int32_t workColor = plan.workColorChannels;
    // The rows hold nothing but colours on both sides, so they go to the converter as they lie,
    // without buffers.
    if (sourceColor == sourceChannels && band.convertedChannels == workColor) {
        for (int32_t r = 0; r < in->height; ++r)
            if (int32_t status = convertRow(At(*in, r, 0, 0), At(*out, r, 0, 0), in->width))
                return status;
        return 0;
    }
    // The output must not expect more extra channels than the source has. With five source
    // channels, four of them colours, there is one extra; an output of four channels with three
    // work colours asks for one, and passes.
    if (sourceChannels - sourceColor < band.convertedChannels - workColor)
        return kErrChannels;
    const int32_t inBytes = in->depth / 8;
    const int32_t outBytes = out->depth / 8;
    std::vector<uint8_t> gathered(static_cast<size_t>(in->width) * sourceColor * inBytes);
    // At least one sample a pixel and 16 spare bytes are set aside, so the buffer is not empty
    // even for a width of zero.
    std::vector<uint8_t> converted(static_cast<size_t>(in->width) * std::max(workColor, 1) * outBytes + 16);
    // Describes the packed buffer as an image of a single row, so that Sample and Store can be
    // used on it. The row step is 0 because just row 0 is addressed.
    const NImageDesc gatheredDesc{1,
                                  0,
                                  0,
                                  in->width,
                                  1,
                                  in->depth,
                                  static_cast<int16_t>(sourceColor),
                                  sourceColor * inBytes,
                                  0,
                                  inBytes,
                                  gathered.data()};
    const NImageDesc convertedDesc{1,
                                   0,
                                   0,
                                   in->width,
                                   1,
                                   out->depth,
                                   static_cast<int16_t>(workColor),
                                   workColor * outBytes,
                                   0,
                                   outBytes,
                                   converted.data()};
    using Gather = void (*)(const NImageDesc&, int32_t, int32_t, uint8_t*);
    using Scatter = void (*)(const NImageDesc&, int32_t, const uint8_t*, int32_t, const NImageDesc&, int32_t);
    // Left null for depths other than 8 and 16, which sends the rows through the slower loops
    // below.
    Gather gather = nullptr;
    Scatter scatter = nullptr;
    if (IsShallow(in->depth) && IsShallow(out->depth)) {
        const bool in8 = in->depth == 8, out8 = out->depth == 8;
        // The depths are the same for all rows, so the choice is made once here and not for each
        // sample.
        gather = in8 ? GatherColours<uint8_t> : GatherColours<uint16_t>;
        scatter = in8 ? (out8 ? ScatterColours<uint8_t, uint8_t> : ScatterColours<uint8_t, uint16_t>)
                      : (out8 ? ScatterColours<uint16_t, uint8_t> : ScatterColours<uint16_t, uint16_t>);
    }
    // Only the colours go out, side by side as the library gives them: they are converted
    // straight into the row.
    const bool straight =
        out->channels == workColor && out->sampleStep == outBytes && out->columnStep == workColor * outBytes;
    for (int32_t r = 0; r < in->height; ++r) {
        if (gather != nullptr) {
            gather(*in, r, sourceColor, gathered.data());
        } else {
            // The same gathering as GatherColours, with each address worked out separately.
            for (int32_t c = 0; c < in->width; ++c)
                for (int32_t k = 0; k < sourceColor; ++k)
                    Store(gatheredDesc, 0, c, k, Sample(*in, r, c, k));
        }
        // The target is either the output row itself or the buffer, depending on whether anything
        // has to be placed around the colours.
        const int32_t status =
            convertRow(gathered.data(), straight ? At(*out, r, 0, 0) : converted.data(), in->width);
        if (status < 0)
            return status;
        if (straight)
            continue;
        if (scatter != nullptr) {
            scatter(*in, sourceColor, converted.data(), workColor, *out, r);
            continue;
        }
        // Work colours come first and the source's extras after them. With four source colours and
        // three work colours, output channel 3 reads source channel 4 + 3 - 3 = 4, the first
        // extra.
        for (int32_t c = 0; c < in->width; ++c) {
            for (int32_t k = 0; k < workColor; ++k)
                Store(*out, r, c, k, Sample(convertedDesc, 0, c, k));
            for (int32_t k = workColor; k < out->channels; ++k)
                Store(*out, r, c, k,
                      Rescale(ScaledSample(*in, r, c, sourceColor + k - workColor), in->depth, out->depth));
        }
    }
    return 0;
}

// Needs no input, so its callers pass null for both and the size comes from the output alone.
// Every channel gets the full value, extra ones included.
int32_t NColorationFilter::FillWhiteRect(const NColorationFilter&, NImageDesc*, NImageDesc*, NImageDesc* out)
{
    if (!IsShallow(out->depth))
        return 0;
    const uint32_t full = out->depth == 8 ? 255 : 65535;
    for (int32_t r = 0; r < out->height; ++r)
        for (int32_t c = 0; c < out->width; ++c)
            for (int32_t k = 0; k < out->channels; ++k)
                Store(*out, r, c, k, full);
    return 0;
}

int32_t NColorationFilter::ConvertResultRect(const NColorationFilter& filter, NImageDesc* in, NImageDesc*,
                                             NImageDesc* out)
{
    if (int32_t status = CheckSize(*in, *out))
        return status;
    // A 32-bit input is accepted here, unlike in most stages, because its samples are moved as raw
    // bytes. The output has to be at 8 or 16 bits.
    if ((in->depth != 8 && in->depth != 16 && in->depth != 32) || !IsShallow(out->depth))
        return kErrKind;
    const int32_t from = filter.m_plan->resultFormatIn;
    const int32_t to = filter.m_plan->resultFormatOut;
    const int32_t inBytes = in->depth / 8;
    const int32_t outBytes = out->depth / 8;
    // The mixer's XYZ is relative to white (1.0); the library's XYZ has Y = 100 for it.
    const bool scaleXYZ = from == kJovCMMFormatXYZFloat;
    // The library wants interleaved rows of exactly the plan's channel counts, so each row is
    // packed into one buffer and unpacked from the other. Both are reused for all rows of the
    // strip.
    std::vector<uint8_t> rowIn(static_cast<size_t>(in->width) * filter.m_plan->resultInChannels * inBytes);
    std::vector<uint8_t> rowOut(static_cast<size_t>(in->width) * filter.m_plan->resultOutChannels * outBytes +
                                16);
    for (int32_t r = 0; r < in->height; ++r) {
        for (int32_t c = 0; c < in->width; ++c)
            for (int32_t k = 0; k < filter.m_plan->resultInChannels; ++k) {
                uint8_t* at =
                    rowIn.data() + (static_cast<size_t>(c) * filter.m_plan->resultInChannels + k) * inBytes;
                // A mixer value of 0.5 is passed on as 50. Other formats are copied unchanged.
                if (scaleXYZ) {
                    float v;
                    std::memcpy(&v, At(*in, r, c, k), sizeof v);
                    v *= 100.0f;
                    std::memcpy(at, &v, sizeof v);
                } else {
                    std::memcpy(at, At(*in, r, c, k), static_cast<size_t>(inBytes));
                }
            }
        if (int status = jovCMM_ConvertColors(filter.m_plan->resultTransform.Get(), rowIn.data(), from,
                                              rowOut.data(), to, in->width, nullptr))
            return status;
        // Stops at the smaller of the two channel counts, so an output with fewer channels takes
        // the leading ones.
        for (int32_t c = 0; c < in->width; ++c)
            for (int32_t k = 0; k < filter.m_plan->resultOutChannels && k < out->channels; ++k)
                std::memcpy(At(*out, r, c, k),
                            rowOut.data() +
                                (static_cast<size_t>(c) * filter.m_plan->resultOutChannels + k) * outBytes,
                            static_cast<size_t>(outBytes));
    }
    return 0;
}

int32_t NColorationFilter::ConvertDepthRect(const NColorationFilter&, NImageDesc* in, NImageDesc*,
                                            NImageDesc* out)
{
    // Equal depths are an error here, not a copy; BuildStages adds this stage only where the
    // depths differ.
    if (in->depth == out->depth)
        return kErrChannels;
    if (int32_t status = CheckSize(*in, *out))
        return status;
    if (!IsShallow(out->depth))
        return 0;
    if (!IsShallow(in->depth))
        return kErrDepth;
    const int32_t channels = std::min(in->channels, out->channels);
    for (int32_t r = 0; r < in->height; ++r)
        for (int32_t c = 0; c < in->width; ++c)
            for (int32_t k = 0; k < channels; ++k) {
                const uint32_t v = Sample(*in, r, c, k);
                // Widening is by a plain shift, so 255 becomes 65280, where Rescale would give
                // 65535. The two are not interchangeable without changing the values that reach
                // the next stage.
                Store(*out, r, c, k, in->depth == 16 ? v >> 8 : v << 8);
            }
    return 0;
}

int32_t NColorationFilter::EngineRect(const NColorationFilter& filter, NImageDesc* in, NImageDesc* buffer,
                                      NImageDesc* out)
{
    // The same condition as in BuildStages, which leaves out the depth stage when it holds. The
    // two must change together, or 8-bit rows would be refused here.
    const bool widens = filter.m_plan->engineVersion == 1 && in->depth == 8;
    if ((in->depth != filter.m_plan->engineInDepth && !widens) ||
        buffer->depth != filter.m_plan->engineOutDepth || out->depth != filter.m_plan->inkDepth)
        return kErrDepth;
    if (int32_t status = CheckSize(*in, *buffer))
        return status;
    if (int32_t status = CheckSize(*in, *out))
        return status;
    const ColorEngineCalls& calls = ColorEngineCalls::Current();
    // Kept within the plan's inks, the output's channels and kMaxInks, since the index goes into
    // the plan's tables as well as into the image.
    const int32_t inks =
        std::min<int32_t>(filter.m_plan->outputChannels, std::min<int32_t>(out->channels, kMaxInks));
    // Turns a row of the engine's buffer into inks. Each ink has its own operation and the index
    // of the engine channel to use, so the engine's order need not be that of the output. Inks
    // without an operation are left alone. The row must be in the buffer before this is called.
    auto writeInks = [&](int32_t r) {
        for (int32_t c = 0; c < in->width; ++c) {
            const uint8_t* enginePixel = At(*buffer, r, c, 0);
            for (int32_t i = 0; i < inks; ++i)
                if (colorationops::InkOutputOp op = filter.m_plan->inkOutputOps[static_cast<size_t>(i)])
                    op(enginePixel, At(*out, r, c, i), filter.m_plan->inkEngineIndex[static_cast<size_t>(i)]);
        }
    };
    if (filter.m_plan->engineVersion == 1) {
        // One engine serves one thread at a time: this call borrows one.
        const tvrk::coloration::EnginePool::Loan engine(filter.m_plan->engines);
        if (engine.Get() == nullptr)
            return kErrNoEngine;
        // This engine takes rows of three 16-bit samples. A channel the input lacks is sent as 0,
        // and an 8-bit 200 is sent as 51400.
        std::vector<uint16_t> rgb(static_cast<size_t>(in->width) * 3);
        std::vector<uint16_t> inkRow(static_cast<size_t>(in->width) *
                                     std::max<int16_t>(filter.m_plan->engineOutChannels, 1));
        for (int32_t r = 0; r < in->height; ++r) {
            for (int32_t c = 0; c < in->width; ++c)
                for (int32_t k = 0; k < 3; ++k)
                    rgb[static_cast<size_t>(c) * 3 + k] = static_cast<uint16_t>(
                        k < in->channels ? Rescale(Sample(*in, r, c, k), in->depth, 16) : 0);
            if (int status = calls.m_rgb2Multichannel(engine.Get(), rgb.data(), inkRow.data(), in->width))
                return status;
            // The engine's packed row is spread into the buffer by the buffer's own steps, as far
            // as both have channels.
            for (int32_t c = 0; c < in->width; ++c)
                for (int32_t k = 0; k < filter.m_plan->engineOutChannels && k < buffer->channels; ++k)
                    Store(*buffer, r, c, k,
                          inkRow[static_cast<size_t>(c) * filter.m_plan->engineOutChannels + k]);
            writeInks(r);
        }
        return 0;
    }
    if (filter.m_plan->engineVersion == 2) {
        if (filter.m_plan->engineTransform.Get() == nullptr)
            return kErrNoEngine;
        // The engine reads its own interleaved rows; the input image is never changed.
        const int32_t channels = filter.m_plan->engineInChannels;
        const int32_t bytes = in->depth / 8;
        const uint32_t full = in->depth == 8 ? 255 : 65535;
        // Rows follow each other without gaps, as the engine call is given no step for its input.
        // The memory is attached afterwards, through inputDesc.
        const NImageDesc packed{1,
                                0,
                                0,
                                in->width,
                                in->height,
                                in->depth,
                                static_cast<int16_t>(channels),
                                channels * bytes,
                                channels * bytes * in->width,
                                bytes,
                                nullptr};
        std::vector<uint8_t> input(static_cast<size_t>(packed.rowStep) * in->height);
        NImageDesc inputDesc = packed;
        inputDesc.data = input.data();
        for (int32_t r = 0; r < in->height; ++r)
            for (int32_t c = 0; c < in->width; ++c)
                for (int32_t k = 0; k < channels; ++k) {
                    const uint32_t v = k < in->channels ? Sample(*in, r, c, k) : 0;
                    // Four-channel input is inverted for the engine: at 8 bits, 30 is sent as 225.
                    // A channel the input lacks counts as 0 before the inversion, so it is sent as
                    // the full value.
                    Store(inputDesc, r, c, k, channels == 4 && k < 4 ? full - v : v);
                }
        // The length of a row without padding. If the buffer's rows are exactly this long, 0 is
        // passed as the step; otherwise the real step is given.
        const int32_t outRow = buffer->columnStep * in->width;
        if (int status = calls.m_convertColors(filter.m_plan->engineTransform.Get(), input.data(),
                                               buffer->data, in->width, in->height, 0,
                                               buffer->rowStep == outRow ? 0 : buffer->rowStep))
            return status;
        // The engine converts the whole strip in one call, so the inks are written in a second
        // pass over its rows.
        for (int32_t r = 0; r < in->height; ++r)
            writeInks(r);
    }
    return 0;
}

int32_t NColorationFilter::InkFilterRect(const NColorationFilter& filter, NImageDesc* in, NImageDesc* second,
                                         NImageDesc* out)
{
    if (int32_t status = CheckSize(*in, *out))
        return status;
    // The filters work on 16-bit values and write them without rescaling. BuildStages can place a
    // depth stage before this one to bring the inks there.
    if (in->depth != out->depth || in->depth != 16)
        return kErrDepth;
    if (second == nullptr || !IsShallow(second->depth) || CheckSize(*second, *in) != 0)
        return 0;
    const int32_t channels = std::min<int32_t>(std::min(in->channels, out->channels), kMaxInks);
    uint16_t values[kMaxInks];
    for (int32_t r = 0; r < in->height; ++r)
        for (int32_t c = 0; c < in->width; ++c) {
            // Reset for every pixel, so that entries beyond the image's channels hold a fixed
            // value instead of one left from the pixel before.
            std::fill(std::begin(values), std::end(values), uint16_t{65535});
            for (int32_t k = 0; k < channels; ++k)
                values[k] = static_cast<uint16_t>(Sample(*in, r, c, k));
            // The filters run in list order on the same array of values, so their order is part of
            // the result.
            for (const std::shared_ptr<NInkChannelFilter>& ink : filter.m_plan->inkFilters.items) {
                const int32_t channel = ink->GetChannel();
                // A filter set to a channel this source does not have is passed over, and the
                // other filters still run.
                if (channel < 0 || channel >= second->channels)
                    continue;
                // The filter's input is a source sample brought to 16 bits, so an 8-bit 128
                // arrives as 32896, on the same scale as the ink values.
                ink->Run(Rescale(Sample(*second, r, c, channel), second->depth, 16), values);
            }
            for (int32_t k = 0; k < channels; ++k)
                Store(*out, r, c, k, values[k]);
        }
    return 0;
}

int32_t NColorationFilter::CopyRect(const NColorationFilter&, NImageDesc* in, NImageDesc*, NImageDesc* out)
{
    // Samples are moved without rescaling, so the depths must agree beforehand.
    if (in->depth != out->depth)
        return kErrChannels;
    if (int32_t status = CheckSize(*in, *out))
        return status;
    if (!IsShallow(out->depth))
        return 0;
    // Output channels beyond those of the input keep what they held. Each side is addressed by its
    // own steps, which is what lets this stage turn interleaved pixels into planes and back.
    const int32_t channels = std::min(in->channels, out->channels);
    for (int32_t r = 0; r < in->height; ++r)
        for (int32_t c = 0; c < in->width; ++c)
            for (int32_t k = 0; k < channels; ++k)
                Store(*out, r, c, k, Sample(*in, r, c, k));
    return 0;
}
