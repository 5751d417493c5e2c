/*
 * Looks for a document's repeat by comparing nothing but its four edges, each one pixel thick.
 * DetectRepeatOrWholeTile first proposes the whole document as the tile, then asks
 * DetectRepeatInDocument for something better. That call makes one layer view per edge, lets
 * ReadEdgeStrip fill one buffer from each, and gives the four buffers to the detector. A nonzero
 * status from any step ends the work and is handed back to the caller.
 */
#include "plugins/repeatfamily/RepeatDetection.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/CPILayerViewCTNR.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSCodes.h"
#include "platform/repeatdetect/jovRepeatDetect.h"

#include <bit>
#include <cstdlib>
#include <cstring>

// The buffers are copied byte for byte into the detector's records, so a difference in size or in
// these field positions has to stop the build.
static_assert(sizeof(jovRappEdgeStrip) == sizeof(EdgeStripBuffer), "the detector reads image records");
static_assert(offsetof(jovRappEdgeStrip, pixels) == offsetof(TImageRect, Data) &&
                  offsetof(jovRappEdgeStrip, planeBytes) == offsetof(TImageRect, PlaneStep) &&
                  offsetof(jovRappEdgeStrip, depth) == offsetof(TImageRect, Depth),
              "strip records and image records share their layout");

namespace {

constexpr int32_t kMaxPlanes = psapi::kMaxDocumentChannels;

// The four blocks, freed on every path.
struct Strips
{
    std::array<EdgeStripBuffer, 4> buffers{};
    ~Strips()
    {
        for (EdgeStripBuffer& b : buffers)
            FreeEdgeStripBuffer(b);
    }
};

} // namespace

std::array<VRect, 4> EdgeStripRects(int32_t width, int32_t height)
{
    // The order is left, top, right, bottom, and the detector receives the strips in it. Right and
    // bottom bounds are exclusive: for a document 100 wide and 50 high, the left strip is {0, 0,
    // 50, 1} and the right one {0, 99, 50, 100}.
    return {VRect{0, 0, height, 1}, VRect{0, 0, 1, width}, VRect{0, width - 1, height, width},
            VRect{height - 1, 0, height, width}};
}

int32_t CountStripChannels(const ChannelSelection& record)
{
    // Each set bit in any list counts as one plane: a mask of 7 in one list and 1 in another give
    // 4. A mask of all ones counts its full width, not the channels the document has.
    int32_t count = 0;
    for (uint64_t mask : record.mask)
        count += std::popcount(mask);
    return count;
}

void FreeEdgeStripBuffer(EdgeStripBuffer& buffer)
{
    std::free(buffer.Data);
    // The null lets the same buffer be freed again, as happens when it is set up anew or when
    // Strips ends.
    buffer.Data = nullptr;
}

EdgeStripBuffer* InitEdgeStripBuffer(EdgeStripBuffer* buffer, const VRect& strip, int32_t channels,
                                     int16_t depth)
{
    if (buffer == nullptr)
        return nullptr;
    // The old block is freed first, so the buffer must come in zeroed or set up earlier; an
    // uninitialised Data pointer would be passed to free.
    FreeEdgeStripBuffer(*buffer);
    *buffer = EdgeStripBuffer{};
    const int64_t columns = int64_t{strip.right} - strip.left;
    const int64_t rows = int64_t{strip.bottom} - strip.top;
    // A refused size leaves a cleared buffer with null Data, which the caller has to test. The
    // product is taken in 64 bits because PlaneStep must fit in 32.
    if (columns <= 0 || rows <= 0 || channels <= 0 || channels > kMaxPlanes || columns * rows > INT32_MAX)
        return buffer;
    buffer->Kind = 3;
    buffer->Bounds = strip;
    buffer->FirstChannel = 0;
    buffer->LastChannel = static_cast<int16_t>(channels - 1);
    // Planes lie one after another. A left strip 50 high has RowStep 1 and PlaneStep 50, a top
    // strip 100 wide has 100 for both.
    buffer->ColumnStep = 1;
    buffer->RowStep = static_cast<int32_t>(columns);
    buffer->PlaneStep = static_cast<int32_t>(columns * rows);
    for (int16_t k = 0; k < kMaxPlanes; ++k)
        buffer->ChannelTable[k] = k;
    buffer->Depth = depth;
    buffer->Data = static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(channels), static_cast<size_t>(columns * rows)));
    return buffer;
}

int16_t ReadEdgeStrip(CPILayerView& view, const VRect& strip, const ChannelSelection& record,
                      int32_t typeCode, int32_t depth, const PSChannelPortsSuite3* suite,
                      CNewDataController* controller, EdgeStripBuffer& buffer)
{
    const int32_t channels = CountStripChannels(record);
    bool changed = false;
    if (const int16_t status =
            view.Update(VRect{0, 0, 0, 0}, strip, record, typeCode, 1.0, record, depth, &changed))
        return status;
    CPILayerPort* port = view.GetLayerPort();
    if (port == nullptr)
        return psapi::kPSMemFullErr;
    const auto& m = record.mask;
    // A status that does not fit 16 bits becomes -1, since a plain cast could turn a failure into
    // success: the low 16 bits of 65536 are all 0.
    if (const int32_t status = TvrkRdWrChnlPixCaller::TransferPixels(
            TvrkRdWrChnlPixCaller::kRead, port, nullptr, nullptr, strip, strip, false,
            m[kChannelListComposite], m[kChannelListLayerMask], m[kChannelListTransparency],
            m[kChannelListMergedComposite], m[kChannelListMergedTransparency], m[kChannelListAlpha],
            m[kChannelListSelection], false, nullptr))
        return static_cast<int16_t>(status >= INT16_MIN && status <= INT16_MAX ? status : -1);
    // The block is allocated only once the view and the transfer have succeeded. Null Data
    // afterwards means either no memory or a refused size, and both give the same code.
    InitEdgeStripBuffer(&buffer, strip, channels, static_cast<int16_t>(depth));
    if (buffer.Data == nullptr)
        return psapi::kPSMemFullErr;
    // The strip's first pixel is the block's first byte.
    return CPSLayerProcs::ReadPortPixelsTiled(suite, controller, *port, record, buffer, strip, 0, 0);
}

int16_t DetectRepeatInDocument(VRapport& result, double& confidence, int32_t width, int32_t height,
                               int32_t maximum, const ChannelSelection& record, int32_t typeCode,
                               int32_t depth, const PSChannelPortsSuite3* suite,
                               CNewDataController* controller)
{
    try {
        // Cleared before anything can fail, so an early return never leaves an old confidence
        // behind.
        confidence = 0;
        Strips strips;
        // Only the channel masks: the composite, transparency and layer-mask lists go.
        ChannelSelection channels = record;
        // The lists are cleared in a copy, and those that remain fix the number of planes in all
        // four strips.
        channels.mask[kChannelListComposite] = 0;
        channels.mask[kChannelListTransparency] = 0;
        channels.mask[kChannelListLayerMask] = 0;
        CPILayerViewCTNR views(suite, controller);
        std::array<CPILayerView*, 4> list{};
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t id = views.NewView(nullptr, CPILayerViewCTNR::kFreshId);
            list[size_t(i)] = id < 0 ? nullptr : views.GetView(id);
            if (list[size_t(i)] == nullptr)
                return psapi::kPSMemFullErr;
        }
        const std::array<VRect, 4> rects = EdgeStripRects(width, height);
        for (size_t i = 0; i < 4; ++i)
            if (const int16_t status = ReadEdgeStrip(*list[i], rects[i], channels, typeCode, depth, suite,
                                                     controller, strips.buffers[i]))
                return status;
        std::array<jovRappEdgeStrip, 4> records{};
        // This copies the descriptions, not the pixels: the records point into the blocks that
        // strips owns, which must therefore outlive the detector call.
        for (size_t i = 0; i < 4; ++i)
            std::memcpy(&records[i], &strips.buffers[i], sizeof records[i]);
        const int status = jovRapp_RapportDetection(&records[0], &records[1], &records[2], &records[3],
                                                    &result, width, height, maximum, &confidence);
        return static_cast<int16_t>(status >= INT16_MIN && status <= INT16_MAX ? status : -1);
    } catch (...) {
        // No exception leaves this function; whatever was thrown is reported and returned as the
        // memory error.
        tvrk::TellCurrentFailure(__func__);
        return psapi::kPSMemFullErr;
    }
}

int32_t DetectRepeatOrWholeTile(VRapport& result, int32_t width, int32_t height, int32_t maximum,
                                const ChannelSelection& record, int32_t typeCode, int32_t depth,
                                CNewDataController* controller)
{
    // The detector writes only the orientation and the drop: the rest of the proposal is
    // the plain repeat of the whole document.
    VRapport proposal{};
    rapport::ResetVRapport(&proposal, width, height, maximum);
    // The result is set before the first return, so a caller has the whole document as its tile
    // even when a later step fails.
    result = proposal;
    const PSChannelPortsSuite3* suite = ShellChannelPortsSuite();
    if (!suite)
        return int32_t(FourCC("Parm"));
    CNewDataController own;
    double confidence = 0;
    // The detector works on proposal, so a failed run cannot leave a half-written result. A caller
    // without a controller gets the local one for the length of this call.
    const int16_t code = DetectRepeatInDocument(proposal, confidence, width, height, maximum, record,
                                                typeCode, depth, suite, controller ? controller : &own);
    // A run that succeeds with confidence 0 keeps the whole-document tile and still returns 0, so
    // the code alone does not tell whether a repeat was found.
    if (code == 0 && confidence > 0)
        result = proposal;
    return code;
}
