/*
 * Serves one helper command per run: describing the document's channels as bit masks, reading them
 * repeated into a caller's layer port, or laying a tile repeatedly into the document's own
 * channels. Run reads the request into members, dispatches unless it was refused, and writes the
 * answer last. Writing gives each chosen channel to one RepeatChannelTransfer. Reading walks the
 * tiles with EachPiece and copies through the channel ports suite, on several threads when the
 * area is large. A failing channel copy is recorded and the next channel still gets its turn.
 */
#include "plugins/pixlane/RdWrChannelPixelsPlugin.h"

#include "framework/host/ports/HelperKeys.h"

#include "framework/filters/CMultiplyIC.h"
#include "framework/filters/CMultiplyTransColorIC.h"
#include "framework/filters/CNormalIC.h"
#include "framework/filters/CNormalTransColorIC.h"
#include "framework/filters/CompositionParams.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/ports/CPILayerPort.h"
#include "libs/geometric/CProportionalVRects.h"
#include "libs/geometric/CRepeater.h"
#include "libs/geometric/CRepeaterIterator.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/NException.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/pixlane/RepeatChannelTransfer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Below this many pixels a read copies its channels one after another: handing them to
// the band threads would cost more than it saves.
constexpr int64_t kMinimumParallelPixels = 512 * 512;

using namespace helper;

constexpr DescriptorKeyID kKeyPointer = tvrk::helperkeys::kPointer;
constexpr DescriptorKeyID kKeyRepeat = tvrk::helperkeys::kRepeat;
constexpr DescriptorKeyID kKeyDisplay = tvrk::helperkeys::kRepeatDisplay;
constexpr DescriptorKeyID kKeyProgress = tvrk::helperkeys::kProgress;
constexpr DescriptorKeyID kKeyFrom = FourCC("From");
constexpr DescriptorKeyID kKeyTo = FourCC("T   ");
constexpr DescriptorKeyID kKeyMoveOrigin = tvrk::helperkeys::kMoveOrigin;
constexpr DescriptorKeyID kKeyCreateChannels = tvrk::helperkeys::kCreateChannels;
constexpr DescriptorKeyID kKeyOffset = FourCC("DOff");
constexpr DescriptorKeyID kKeyChannelName = FourCC("ChnN");

constexpr DescriptorEnumID kInfo = tvrk::helperkeys::kCommandInfo;
constexpr DescriptorEnumID kRead = tvrk::helperkeys::kCommandRead;
constexpr DescriptorEnumID kWrite = tvrk::helperkeys::kCommandWrite;
constexpr DescriptorEnumID kReadWrite = FourCC("RdWr");

// Bits of a mask: one per channel, at most 64; further channels take none.
constexpr int32_t kMaskBits = 64;

// The channels of a list that a mask selects (at most 64).
int32_t SelectedChannels(const ReadChannelDesc* list, uint64_t mask)
{
    // Example: mask 1011 in binary over a list of three channels counts 2, because bit 3 has no
    // channel. The limit of 64 also keeps the shift defined, as shifting a 64-bit value by 64 is
    // not.
    int32_t n = 0;
    for (int32_t i = 0; list && i < kMaskBits; list = list->next, ++i)
        n += int32_t((mask >> i) & 1);
    return n;
}

void PutInt16(uint8_t* record, size_t offset, int16_t value)
{
    // Copied as bytes because the record is a raw address from the caller, with no alignment
    // promised.
    std::memcpy(record + offset, &value, sizeof value);
}

} // namespace

// One row per channel list: request key, list in the document info and place of its mask in the
// caller's structure. The row number is also the index into m_masks, and ReadWrite uses rows 0 and
// 1 by number, so rows cannot be reordered freely. The offsets do not follow the row order: 'CMLM'
// lies at 16 and 'CMTr' at 8.
const RdWrChannelPixelsPlugin::ChannelList RdWrChannelPixelsPlugin::kChannelLists[kChannelListCount] = {
    {FourCC("CMCm"), &ReadImageDocumentDesc::targetCompositeChannels, offsetof(ChannelSelection, mask) + 0},
    {FourCC("CMLM"), &ReadImageDocumentDesc::targetLayerMask, offsetof(ChannelSelection, mask) + 16},
    {FourCC("CMTr"), &ReadImageDocumentDesc::targetTransparency, offsetof(ChannelSelection, mask) + 8},
    {FourCC("CMMC"), &ReadImageDocumentDesc::mergedCompositeChannels, offsetof(ChannelSelection, mask) + 24},
    {FourCC("CMMT"), &ReadImageDocumentDesc::mergedTransparency, offsetof(ChannelSelection, mask) + 32},
    {FourCC("CMAC"), &ReadImageDocumentDesc::alphaChannels, offsetof(ChannelSelection, mask) + 40},
    {FourCC("CMSl"), &ReadImageDocumentDesc::selection, offsetof(ChannelSelection, mask) + 48},
};

// The channel ports suite is not asked for here but at its first use, so 'Info' runs without it.
RdWrChannelPixelsPlugin::RdWrChannelPixelsPlugin()
    : m_buffers(kPSBufferSuite, kPSBufferSuiteVersion), m_uiHooks(kPSUIHooksSuite, kPSUIHooksSuiteVersion)
{
}

RdWrChannelPixelsPlugin::~RdWrChannelPixelsPlugin() = default;

void RdWrChannelPixelsPlugin::Run()
{
    m_hostVersion = ReadHostVersion(m_frame.Record());
    if (auto request = m_frame.OpenRequest()) {
        // The returned bool is not used. What stops the dispatch is the frame's refused state, so
        // a refusal the reader holds has to be taken over on the next line before that state is
        // asked; otherwise a half-read request would run.
        ReadRequest(*request);
        m_frame.TakeRefusal(*request);
    }
    if (!m_frame.Refused())
        Dispatch();
    m_frame.WriteAnswer();
}

bool RdWrChannelPixelsPlugin::ReadRequest(HelperRequestReader& request)
{
    const DescriptorEnumID command = m_frame.Command();
    // Checked before any key is read, so an unknown command gets its own result even when the
    // address is missing too.
    if (command != kInfo && command != kRead && command != kWrite && command != kReadWrite) {
        m_frame.SetResult(kResultUnknown);
        return false;
    }
    if (!request.Address(kKeyPointer, kResultNoPointer, m_pointer))
        return false;
    // 'RdWr' works inside the document and never touches the address; the others
    // never write through a null one.
    if (!m_pointer && command != kReadWrite) {
        m_frame.SetResult(kResultNoPointer);
        return false;
    }
    // 'Info' needs only the address; its request may lack the repeat, the rectangles and the
    // masks.
    return command == kInfo || ReadTransferRequest(request);
}

bool RdWrChannelPixelsPlugin::ReadTransferRequest(HelperRequestReader& request)
{
    // Both keys must be present, but their addresses may be null: a null repeat is replaced by
    // DefaultRepeat and a null display by plain defaults. The order of the reads decides which
    // result a request with several missing keys gets.
    if (!request.Address(kKeyRepeat, kResultNoRepeat, m_repeat) ||
        !request.Address(kKeyDisplay, kResultNoGeometry, m_display))
        return false;
    // The optional reads return nothing that is looked at, so a present but unusable value shows
    // only in Refused, asked right after them.
    request.OptionalAddress(kKeyProgress, kResultNoPointer, m_progress);
    if (request.Refused() || !request.Rect(kKeyFrom, kResultNoGeometry, m_from) ||
        !request.Rect(kKeyTo, kResultNoGeometry, m_to))
        return false;
    request.OptionalBoolean(kKeyMoveOrigin, kResultNoGeometry, m_moveOrigin);
    request.OptionalBoolean(kKeyCreateChannels, kResultNoGeometry, m_createChannels);
    if (request.Refused() || !request.Point(kKeyOffset, kResultNoOffset, m_offset))
        return false;
    // A channel name takes the place of the masks: with one, none of the seven mask keys is read;
    // without one, all seven are required.
    if (request.Has(kKeyChannelName))
        return request.String(kKeyChannelName, kResultNoChannels, m_channelName);
    for (int32_t i = 0; i < kChannelListCount; ++i)
        if (!request.Integer64(kChannelLists[i].key, kResultNoChannels, m_masks[i]))
            return false;
    return true;
}

void RdWrChannelPixelsPlugin::Dispatch()
{
    // 'RdWr' and 'Writ' share one method, which later asks the command again to choose where the
    // samples come from.
    switch (m_frame.Command()) {
    case kInfo:
        return Info();
    case kReadWrite:
    case kWrite:
        return ReadWrite();
    case kRead:
        return Read();
    default:
        m_frame.SetResult(kResultUnknown);
    }
}

void RdWrChannelPixelsPlugin::Info()
{
    const FilterRecord& record = m_frame.Record();
    auto* selection = static_cast<uint8_t*>(m_pointer);
    // The mode is the record's 32-bit field, so a caller's initial value never shows
    // through beside it; the padding after it is left as it is.
    const int32_t mode = record.imageMode;
    std::memcpy(selection + offsetof(ChannelSelection, mode), &mode, sizeof mode);
    // Everything from the masks to the end is cleared first, so a document without channel info
    // leaves zero masks and no old value of the caller.
    std::memset(selection + offsetof(ChannelSelection, mask), 0,
                sizeof(ChannelSelection) - offsetof(ChannelSelection, mask));
    const ReadImageDocumentDesc* document = record.documentInfo;
    if (!document)
        return;
    for (const ChannelList& list : kChannelLists) {
        // Bit i stands for the channel at position i, so a list of three channels gives mask 7.
        // The same numbering is used when the masks come back in a read or write request.
        uint64_t mask = 0;
        int32_t i = 0;
        // The alpha list alone also writes the type of each channel into the map.
        const bool alpha = list.list == &ReadImageDocumentDesc::alphaChannels;
        for (const ReadChannelDesc* c = document->*list.list; c; c = c->next, ++i) {
            if (i < kMaskBits)
                mask |= uint64_t(1) << i;
            if (alpha && i < kChannelSelectionMapSize)
                PutInt16(selection, offsetof(ChannelSelection, map) + 2 * size_t(i), c->channelType);
            // Channels past the mask are still walked while the map has room for them, which
            // applies only to the alpha list; other lists stop once the 64 bits are used up.
            if (i >= kMaskBits && (!alpha || i >= kChannelSelectionMapSize))
                break;
        }
        std::memcpy(selection + list.maskOffset, &mask, sizeof mask);
    }
}

void RdWrChannelPixelsPlugin::DefaultRepeat(VRapport& record)
{
    // Used when the caller's repeat address is null. The tile rectangle stays empty here because
    // both callers fill it in afterwards; the offset is the fraction 1/1, not 0/0.
    record = VRapport{};
    record.tileType = 1;
    record.offsetNum = 1;
    record.offsetDen = 1;
}

// Picks the value laid down where no tile falls. The four fills follow the channel order of the
// mode, so red, cyan, L and the single-channel types share the first.
uint8_t RdWrChannelPixelsPlugin::FillValue(int16_t channelType, int16_t mode, const uint8_t fills[4])
{
    switch (channelType) {
    case psapi::kChannelGreen:
    case psapi::kChannelMagenta:
    case psapi::kChannelA:
        return fills[1];
    case psapi::kChannelBlue:
    case psapi::kChannelYellow:
    case psapi::kChannelB:
        return fills[2];
    case psapi::kChannelBlack:
        // Black is the fourth ink only in the CMYK modes; elsewhere it is the only or first
        // channel. With fills 10, 20, 30, 40 it gives 40 in CMYK and 10 in grayscale.
        return mode == psapi::kImageModeCMYK || mode == psapi::kImageModeCMYK16 ? fills[3] : fills[0];
    case psapi::kChannelRed:
    case psapi::kChannelCyan:
    case psapi::kChannelL:
    case psapi::kChannelDuotone:
    case psapi::kChannelIndex:
    case psapi::kChannelBitmap:
        return fills[0];
    case psapi::kChannelTransparency:
    case psapi::kChannelLayerMask:
        // Nothing covers a gap, so it stays transparent or masked out whatever the fill colours
        // are.
        return 0;
    default:
        // Masks, alpha, selection and spot channels, and types this table does not
        // know (treated like an unspecified channel).
        return 255;
    }
}

void RdWrChannelPixelsPlugin::ReadWrite()
{
    const FilterRecord& record = m_frame.Record();
    const ReadImageDocumentDesc* document = record.documentInfo;
    VRapport repeat{};
    if (m_repeat)
        std::memcpy(&repeat, m_repeat, sizeof repeat);
    else
        DefaultRepeat(repeat);
    if (!GeometryWithinReach())
        return;
    // The tile is 'From'; the repeat area (the record's second rectangle) is 'T   '.
    repeat.tileTop = m_from.top;
    repeat.tileLeft = m_from.left;
    repeat.tileBottom = m_from.bottom;
    repeat.tileRight = m_from.right;
    const int32_t area[4] = {m_to.top, m_to.left, m_to.bottom, m_to.right};
    // The second rectangle is written by its byte offset, in the order top, left, bottom, right. A
    // change to the layout of VRapport would have to be followed here.
    std::memcpy(reinterpret_cast<uint8_t*>(&repeat) + 40, area, sizeof area);

    Repeat display{};
    // These defaults hold when no display is given: white fill, no gaps, the repeat's own walk and
    // normal blending.
    uint8_t fills[4] = {255, 255, 255, 255};
    int16_t gapV = 0;
    int16_t gapH = 0;
    int32_t walkOrder = -1;
    int32_t blend = FourCC("Nrml");
    if (m_display) {
        std::memcpy(&display, m_display, sizeof display);
        // The first value is the vertical gap and the second the horizontal one; a negative gap
        // makes tiles overlap.
        gapV = display.value1;
        gapH = display.value2;
        walkOrder = display.value3;
        std::memcpy(fills, display.color, sizeof fills);
        blend = display.blendMode;
    }
    if (blend != FourCC("Nrml") && blend != FourCC("Mltp"))
        return; // nothing moves for a blend mode this helper does not have
    if (!document)
        return;
    // Made once and kept for later use, as in ChannelPorts.
    if (!m_channelPorts)
        m_channelPorts = std::make_unique<HelperSuite<PSChannelPortsSuite3>>(kPSChannelPortsSuite,
                                                                             kPSChannelPortsSuiteVersion);
    std::unique_ptr<RepeatChannelTransfer> transfer;
    try {
        transfer =
            std::make_unique<RepeatChannelTransfer>(**m_channelPorts, *m_uiHooks, repeat, gapV, gapH,
                                                    walkOrder, m_from, m_to, m_offset, document->depth);
    } catch (const NException& e) {
        // An exception may carry code 0, which would read as success, so it is answered as a lack
        // of memory.
        m_frame.KeepError(e.GetCode() != 0 ? e.GetCode() : psapi::kPSMemFullErr);
        return;
    }
    // Any non-zero gap counts, a negative one too. A vertical gap of -4 sets both flags, so
    // overlapping tiles are also laid on a filled background; a gap of 4 sets only this one.
    const bool gaps = gapV != 0 || gapH != 0;
    const bool overlap = gapV < 0 || gapH < 0;
    const int16_t mode = record.imageMode;
    const bool multiply = blend == FourCC("Mltp");
    // The compositions live here, outside the loops, because the transfer is handed pointers to
    // them.
    CNormalIC normal;
    CMultiplyIC product;
    CImageComposition& colour = multiply ? static_cast<CImageComposition&>(product) : normal;
    // A transparent-colour composition keyed to one value, made for each use.
    CNormalTransColorIC normalKeyed;
    CMultiplyTransColorIC productKeyed;
    // Returns one shared object and overwrites its key, so the result serves only until the next
    // call. Each channel asks for its key just before it is moved.
    const auto keyed = [&](uint8_t key) -> CImageComposition& {
        CImageComposition& c = multiply ? static_cast<CImageComposition&>(productKeyed) : normalKeyed;
        static_cast<TTransColorParams*>(c.GetParameters())->transparentColor[0] = key;
        return c;
    };
    // The source of a document channel: the channel itself ('RdWr'), or the caller's
    // matching channel port ('Writ'; none skips the channel).
    const bool fromCaller = m_frame.Command() == kWrite;
    // For 'RdWr' source and destination belong to the same document channel; for 'Writ' the source
    // is a port of the caller. The transfer is told which before it gets a channel.
    transfer->SetSourcesApart(fromCaller);
    // May be null for 'RdWr', so it is used only under fromCaller; ReadRequest has refused a null
    // address for 'Writ'.
    auto* layerPort = static_cast<CPILayerPort*>(m_pointer);
    const auto sourceOf = [&](const ReadChannelDesc& c, ReadChannelDesc* ReadImageDocumentDesc::*list,
                              int32_t position) -> PIChannelPort {
        if (!fromCaller)
            return c.port;
        // A name goes before everything else. Without one, alpha channels are paired by their
        // position in the list and the others by type. Marker 0 picks the target's channels, since
        // Read files the merged ones under -1.
        CPIChannelPort* port = nullptr;
        if (m_channelName)
            port = layerPort->FindChannelByName(m_channelName.get(), 0);
        else if (list == &ReadImageDocumentDesc::alphaChannels)
            port = layerPort->GetAlphaChannelAt(position);
        else
            port = layerPort->FindChannelByType(c.channelType, 0);
        return port ? port->GetHostPort() : nullptr;
    };
    // The mask of overlapping tiles: the document's (or, for 'Writ', the caller's)
    // transparency, else one made from where the composite channels differ from their
    // fill values, when composite channels or layer masks are to blend.
    PIChannelPort mask = nullptr;
    if (overlap) {
        if (fromCaller) {
            // Marker 0 is the target's transparency and -1 the merged one, the markers Read gives
            // its ports, so the layer's own transparency is preferred.
            CPIChannelPort* t = layerPort->FindChannelByType(psapi::kChannelTransparency, 0);
            if (!t)
                t = layerPort->FindChannelByType(psapi::kChannelTransparency, -1);
            mask = t ? t->GetHostPort() : nullptr;
        } else {
            // The first transparency channel in table order wins, so the target's comes before the
            // merged one. The outer loop has no stop of its own, but the inner condition ends at
            // once when a mask is set.
            for (const ChannelList& list : kChannelLists)
                for (const ReadChannelDesc* c = document->*list.list; c && !mask; c = c->next)
                    if (c->channelType == psapi::kChannelTransparency)
                        mask = c->port;
        }
        const bool blends = m_masks[0] != 0 || m_masks[1] != 0; // 'CMCm', 'CMLM'
        if (!mask && blends) {
            std::vector<PIChannelPort> composite;
            std::vector<uint8_t> keys;
            int32_t i = 0;
            for (const ReadChannelDesc* c = document->targetCompositeChannels; c; c = c->next, ++i) {
                // A skipped channel still advances i, so the rest keep their own fill values: when
                // channel 1 has no port, channel 2 is still compared with the third fill.
                const PIChannelPort port = sourceOf(*c, &ReadImageDocumentDesc::targetCompositeChannels, i);
                if (!port)
                    continue;
                composite.push_back(port);
                // The first four channels take fill values 0 to 3, further ones 255.
                keys.push_back(i < 4 ? fills[i] : 255);
            }
            try {
                // A returned error is recorded and the work goes on; only an exception ends the
                // command here.
                m_frame.KeepError(
                    transfer->BuildColorMask(composite.data(), keys.data(), int32_t(composite.size())));
            } catch (const NException& e) {
                m_frame.KeepError(e.GetCode() != 0 ? e.GetCode() : psapi::kPSMemFullErr);
                return;
            }
            // When this is null, composite channels and layer masks chosen by mask are copied
            // plainly, because move asks for both an overlap and a mask before it blends.
            mask = transfer->Mask();
        }
        transfer->SetMask(mask);
    }
    // Chooses how one channel is laid down: the kind of transfer, whether the background is filled
    // first and with what value, and the composition for overlaps. The choice depends on the list
    // the channel comes from, or on its type alone when it was chosen by name.
    const auto move = [&](const ReadChannelDesc& c, ReadChannelDesc* ReadImageDocumentDesc::*list,
                          int32_t position) {
        const PIChannelPort source = sourceOf(c, list, position);
        // A channel with no source or no port to write to is passed over without an error, yet the
        // caller still counts it as done in the progress.
        if (!source || !c.writePort)
            return;
        RepeatChannelTransfer::Kind kind = RepeatChannelTransfer::Kind::Copy;
        CImageComposition* composition = nullptr;
        bool fill = gaps;
        uint8_t value = FillValue(c.channelType, mode, fills);
        // The types between these two bounds, such as transparency, masks and alpha, are not
        // colour. They blend with the composition keyed to their own fill value, while colour uses
        // the plain one.
        const bool colourRow = c.channelType <= psapi::kChannelBitmap || c.channelType > psapi::kChannelSpot;
        if (m_channelName) {
            // A named channel gets no treatment by list. Transparency found by name, for example,
            // is not filled without gaps and never uses Max.
            if (overlap) {
                kind = colourRow && mask ? RepeatChannelTransfer::Kind::MaskedBlend
                                         : RepeatChannelTransfer::Kind::Blend;
                composition = colourRow ? &colour : &keyed(value);
            }
        } else if (list == &ReadImageDocumentDesc::targetTransparency) {
            // Transparency starts cleared; with gaps the greater coverage wins.
            fill = true;
            value = 0;
            // With gaps or overlaps a later tile must not lower the coverage an earlier one left,
            // so the greater value is kept; tiles that exactly adjoin can simply be copied.
            kind = gaps ? RepeatChannelTransfer::Kind::Max : RepeatChannelTransfer::Kind::Copy;
        } else if (list == &ReadImageDocumentDesc::alphaChannels ||
                   list == &ReadImageDocumentDesc::selection) {
            // 255 is both the background and the key, so where alpha or selection tiles overlap,
            // the background value of one tile does not cover the content of another.
            value = 255;
            if (overlap) {
                kind = RepeatChannelTransfer::Kind::Blend;
                composition = &keyed(255);
            }
        } else if (overlap && mask) {
            // Composite channels and layer masks blend where the tiles overlap.
            kind = RepeatChannelTransfer::Kind::MaskedBlend;
            composition = list == &ReadImageDocumentDesc::targetLayerMask ? &keyed(value) : &colour;
        }
        // An error is recorded only; the loops go on with the next channel.
        m_frame.KeepError(transfer->Channel(source, c.writePort, kind, fill, value, composition));
    };
    // Progress counts the selected channels of the five writable lists (a named one: 1).
    int32_t total = 0;
    int32_t done = 0;
    if (m_channelName) {
        // The first channel of that name, target lists first; merged lists are never written.
        for (const ChannelList& list : kChannelLists) {
            int32_t position = 0;
            for (const ReadChannelDesc* c = document->*list.list; c; c = c->next, ++position)
                if (c->name && std::strcmp(c->name, m_channelName.get()) == 0) {
                    move(*c, list.list, position);
                    ReportProgress(m_progress, 1, 1);
                    // Leaves both loops, so one channel at most is written, even when move passed
                    // it over. Without a match nothing is written and no error is recorded.
                    goto moved;
                }
        }
    moved:;
    } else {
        // The merged lists show the flattened image and cannot be written, so they count neither
        // in the total nor in the moves; the same test in both loops lets the progress end at its
        // total.
        const auto writable = [](const ChannelList& list) {
            return list.list != &ReadImageDocumentDesc::mergedCompositeChannels &&
                   list.list != &ReadImageDocumentDesc::mergedTransparency;
        };
        for (int32_t l = 0; l < kChannelListCount; ++l)
            if (writable(kChannelLists[l]))
                total += SelectedChannels(document->*kChannelLists[l].list, m_masks[l]);
        ReportProgress(m_progress, 0, total);
        for (int32_t l = 0; l < kChannelListCount; ++l) {
            const ChannelList& list = kChannelLists[l];
            if (!writable(list))
                continue;
            int32_t i = 0;
            // The limit of 64 matches SelectedChannels, so both count the same channels, and it
            // keeps the shift below defined.
            for (const ReadChannelDesc* c = document->*list.list; c && i < kMaskBits; c = c->next, ++i)
                if (m_masks[l] & (uint64_t(1) << i)) {
                    move(*c, list.list, i);
                    ReportProgress(m_progress, ++done, total);
                }
        }
    }
    // The rulers' origin moves to the destination's top-left corner.
    if (m_moveOrigin)
        m_frame.KeepError(SetRulerOrigin(record, -m_to.left, -m_to.top));
}

bool RdWrChannelPixelsPlugin::GeometryWithinReach()
{
    // Both transfer commands ask this before they compute with the coordinates, so later sums of
    // rectangle and offset start from bounded values.
    if (WithinReach({m_from.top, m_from.left, m_from.bottom, m_from.right, m_to.top, m_to.left, m_to.bottom,
                     m_to.right, m_offset.v, m_offset.h}))
        return true;
    m_frame.KeepError(psapi::kPSParamErr);
    return false;
}

const PSChannelPortsSuite3& RdWrChannelPixelsPlugin::ChannelPorts()
{
    // Made without a lock, so the first call must come before threads are started; Read makes it
    // on the calling thread and hands the reference on.
    if (!m_channelPorts)
        m_channelPorts = std::make_unique<HelperSuite<PSChannelPortsSuite3>>(kPSChannelPortsSuite,
                                                                             kPSChannelPortsSuiteVersion);
    return **m_channelPorts;
}

// The walk shared by reading and by the dry run before it. The repeater places tiles over 'From',
// each tile is split where the wrap cuts it, and every piece is mapped to 'T   ', moved by the
// offset and given to the callback. It changes no member, so several threads can walk at once with
// their own iterator and callback.
int16_t RdWrChannelPixelsPlugin::EachPiece(
    const CRepeater& repeater, const VRapport& repeat,
    const std::function<int16_t(const VRect& from, const VRect& target)>& piece,
    const std::function<bool()>& aborted) const
{
    // Scales from 'From' to 'T   '. With rows 0 to 100 mapped to 0 to 50, a part at 20 to 40
    // becomes 10 to 20, and an offset of 5 then makes it 15 to 25.
    const CProportionalVRects mapping(m_from, m_to);
    const int32_t th = repeat.tileBottom - repeat.tileTop;
    const int32_t tw = repeat.tileRight - repeat.tileLeft;
    CRepeaterIterator walk(repeater);
    VRect tilePart{};
    VRect placed{};
    for (bool more = walk.Begin(m_from, tilePart, placed, 1.0); more; more = walk.Next(tilePart, placed)) {
        // The tile's content rolled by the wrap: a destination position shows the source
        // at that position plus the wrap, modulo the tile (the whole document).
        RepeatChannelTransfer::Piece pieces[4];
        // The wrap can cut a tile once in each direction, hence at most four pieces. In a tile 100
        // rows high with a wrap of 30, rows 0 to 69 show source rows 30 to 99, and rows 70 to 99
        // show 0 to 29.
        const int32_t n =
            RepeatChannelTransfer::RollPieces(tilePart, repeat.originV, repeat.originH, th, tw, pieces);
        for (int32_t i = 0; i < n; ++i) {
            const VRect& from = pieces[i].source;
            // The place of a piece counts from the corner of the placed tile; its size is that of
            // its source, as scaling comes only with the mapping below.
            const VRect part{placed.top + pieces[i].place.v, placed.left + pieces[i].place.h,
                             placed.top + pieces[i].place.v + (from.bottom - from.top),
                             placed.left + pieces[i].place.h + (from.right - from.left)};
            VRect target{};
            mapping.MapRect(target, part);
            target.top += m_offset.v;
            target.bottom += m_offset.v;
            target.left += m_offset.h;
            target.right += m_offset.h;
            // A strong reduction can round a narrow piece to no pixels at all. That is not an
            // error, so it is skipped.
            if (target.bottom <= target.top || target.right <= target.left)
                continue;
            // The first non-zero value ends the whole walk and becomes its result.
            if (const int16_t err = piece(from, target))
                return err;
        }
        // Asked once per tile, after its pieces, so a tile that was begun is finished and even a
        // cancelled read copies its first tile.
        if (aborted())
            return psapi::kPSUserCanceledErr;
    }
    return 0;
}

namespace {

bool Unscaled(const VRect& from, const VRect& target)
{
    // Compares sizes only: a piece that is merely moved counts as unscaled.
    return target.bottom - target.top == from.bottom - from.top &&
           target.right - target.left == from.right - from.left;
}

} // namespace

// Walks the pieces without copying and tells whether each one can be read in separate bands of
// rows with the same result. Unscaled pieces always can; scaled ones are asked of the copy
// routine.
bool RdWrChannelPixelsPlugin::ScaledReadComesApart(const PSChannelPortsSuite3& ports,
                                                   const CRepeater& repeater, const VRapport& repeat,
                                                   PIChannelPort source) const
{
    bool apart = true;
    EachPiece(
        repeater, repeat,
        [&](const VRect& from, const VRect& target) -> int16_t {
            apart = apart && (Unscaled(from, target) ||
                              CPSChannelProcs::ScaledCopyComesApart(&ports, source, from, target));
            // The 1 is no error code but the signal that stops EachPiece at the first piece that
            // fails; its result is dropped.
            return apart ? 0 : 1;
        },
        [] { return false; });
    return apart;
}

// Reads one document channel into one port. Without rows it copies all of it; with rows it copies
// only that band, given in destination coordinates with the offset already added, and ReadInRows
// covers the channel with such bands.
int16_t RdWrChannelPixelsPlugin::ReadChannel(const PSChannelPortsSuite3& ports, const CRepeater& repeater,
                                             const VRapport& repeat, PIChannelPort source,
                                             PIChannelPort destination, const std::function<bool()>& aborted,
                                             const Rows* rows) const
{
    // One controller for each call, so reads on different threads share none.
    CNewDataController controller;
    return EachPiece(
        repeater, repeat,
        [&](const VRect& piece, const VRect& place) -> int16_t {
            VRect from = piece;
            VRect target = place;
            if (rows && Unscaled(from, target)) {
                // At 1:1 a piece's rows land on as many rows.
                const int32_t top = std::max(target.top, rows->top);
                // Example: source rows 0 to 64 go to 100 to 164 and the band is 128 to 192. The
                // shared rows are 128 to 164, so the source is cut to 28 to 64.
                const int32_t bottom = std::min(target.bottom, rows->bottom);
                // This piece lies outside the band; 0 lets the walk go on to the next one.
                if (top >= bottom)
                    return 0;
                from.top += top - target.top;
                from.bottom = from.top + (bottom - top);
                target.top = top;
                target.bottom = bottom;
            } else if (rows) {
                // A scaled piece: the rows of the places of its source tiles.
                bool parted = false;
                const int16_t err = CPSChannelProcs::CopyChannelRectScaledPart(
                    &ports, &controller, source, destination, from, target, rows->top, rows->bottom, &parted,
                    nullptr);
                // A piece that could not be parted gives an error instead of leaving its rows
                // unread. ReadInRows has already made sure of this for the scaled case.
                return err != 0 ? err : parted ? int16_t{0} : int16_t{psapi::kPSParamErr};
            }
            return CPSChannelProcs::CopyChannelRectScaled(&ports, &controller, source, destination, from,
                                                          target, nullptr);
        },
        aborted);
}

// Returns false only before anything has been read or reported, so Read can then fall back to
// whole channels. True means the reading is finished, with any errors already recorded.
bool RdWrChannelPixelsPlugin::ReadInRows(const PSChannelPortsSuite3& ports, const CRepeater& repeater,
                                         const VRapport& repeat, const std::vector<ChannelJob>& jobs,
                                         const std::function<bool()>& aborted, int32_t total)
{
    // Rows of the caller's tiles, read at once across the channels, with more than one
    // band thread: every row gets the pixels the whole read gives it, also when scaled,
    // unless a reduction maps a row of the document's tiles onto less than a row.
    if (StripWorkerCount() < 2 || jobs.empty())
        return false;
    // The dry run is needed only for a scaled read. One channel that does not come apart sends all
    // of them to the other way.
    if (!Unscaled(m_from, m_to))
        for (const ChannelJob& job : jobs)
            if (!ScaledReadComesApart(ports, repeater, repeat, job.source))
                return false;
    // A band of rows of one channel, the unit handed to a worker.
    struct Task
    {
        size_t job;
        Rows rows;
    };
    std::vector<Task> tasks;
    // Summed in 64 bits, so rectangle and offset cannot overflow on the way.
    const int64_t first = int64_t{m_to.top} + m_offset.v;
    const int64_t last = int64_t{m_to.bottom} + m_offset.v;
    for (size_t j = 0; j < jobs.size(); ++j) {
        VPoint origin{}, size{};
        // The bands follow the destination's own tiles; without a usable grid height they cannot
        // be laid out, and the division below would fail.
        if (ports.GetTilingGrid(jobs[j].destination, 0, &origin, &size) != 0 || size.v <= 0)
            return false;
        // Rounds down for negative rows too, where plain division rounds toward zero: -1 with a
        // height of 64 gives -1, not 0, so bands above the origin also end on a tile edge.
        const auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
        for (int64_t top = first; top < last;) {
            // The next tile edge below top. With origin 0, height 64 and rows 10 to 150 the bands
            // are 10 to 64, 64 to 128 and 128 to 150, so no two tasks of a channel write to the
            // same tile.
            const int64_t next = (floorDiv(top - origin.v, size.v) + 1) * size.v + origin.v;
            const int64_t bottom = std::min(next, last);
            tasks.push_back(Task{j, Rows{static_cast<int32_t>(top), static_cast<int32_t>(bottom)}});
            top = bottom;
        }
    }
    // Outside the range of the 16-bit results, so it cannot be mistaken for a code a read
    // returned.
    constexpr int32_t kNotRun = INT32_MIN;
    std::vector<int32_t> results(tasks.size(), kNotRun);
    const int16_t status = RunEachOnWorkers(static_cast<int32_t>(tasks.size()), [&](int32_t i) -> int16_t {
        const Task& task = tasks[size_t(i)];
        const ChannelJob& job = jobs[task.job];
        const int16_t result =
            ReadChannel(ports, repeater, repeat, job.source, job.destination, aborted, &task.rows);
        // Each task writes only its own element, and the vector does not grow meanwhile, so no
        // lock is needed.
        results[size_t(i)] = result;
        return result;
    });
    // Codes and progress in channel order: a channel's code is its first failing row's.
    int32_t done = 0;
    // i is not reset for each channel: the tasks were added channel by channel, so those of the
    // next one follow directly. A task without a result takes the status of the whole run.
    for (size_t j = 0, i = 0; j < jobs.size(); ++j) {
        int32_t code = 0;
        for (; i < tasks.size() && tasks[i].job == j; ++i)
            if (code == 0)
                code = results[i] == kNotRun ? status : results[i];
        m_frame.KeepError(static_cast<int16_t>(code));
        // Told after all bands have ended, so in this way of reading the progress does not move
        // during the copying.
        ReportProgress(m_progress, ++done, total);
    }
    return true;
}

void RdWrChannelPixelsPlugin::Read()
{
    const FilterRecord& record = m_frame.Record();
    const ReadImageDocumentDesc* document = record.documentInfo;
    auto* layerPort = static_cast<CPILayerPort*>(m_pointer);
    VRapport repeat{};
    if (m_repeat)
        std::memcpy(&repeat, m_repeat, sizeof repeat);
    else
        DefaultRepeat(repeat);
    if (!GeometryWithinReach())
        return;
    // The tile is the whole document.
    const bool big = m_hostVersion >= 0x80000 && record.bigDocumentData;
    // The size comes from the 32-bit field when host version and record both offer it, else from
    // the record's wholeSize.
    repeat.tileTop = 0;
    repeat.tileLeft = 0;
    repeat.tileBottom = big ? record.bigDocumentData->wholeSize32.v : record.wholeSize.v;
    repeat.tileRight = big ? record.bigDocumentData->wholeSize32.h : record.wholeSize.h;
    CRepeater repeater(repeat, 0, 0);
    if (m_display) {
        // Of the display only the walk order matters for reading; its gaps, colours and blend mode
        // are not used.
        Repeat display{};
        std::memcpy(&display, m_display, sizeof display);
        repeater.SetWalkOrder(display.value3);
    }
    repeater.SetOriginH(m_offset.h);
    repeater.SetOriginV(m_offset.v);
    if (!document)
        return;
    const PSChannelPortsSuite3& ports = ChannelPorts();

    // The caller's port for a document channel: made anew or looked up.
    const auto portFor = [&](const ReadChannelDesc& c, ReadChannelDesc* ReadImageDocumentDesc::*list,
                             int32_t position) -> CPIChannelPort* {
        const bool merged = list == &ReadImageDocumentDesc::mergedCompositeChannels ||
                            list == &ReadImageDocumentDesc::mergedTransparency;
        // The marker keeps merged channels apart from target channels of the same type: -1 for
        // merged, 0 for the rest. A new alpha channel carries its alphaID instead, and an existing
        // one is found by position.
        const int32_t marker = merged ? -1 : 0;
        if (list == &ReadImageDocumentDesc::alphaChannels)
            return m_createChannels ? layerPort->AddChannel(c.channelType, c.name, int32_t(c.alphaID))
                                    : layerPort->GetAlphaChannelAt(position);
        return m_createChannels ? layerPort->AddChannel(c.channelType, c.name, marker)
                                : layerPort->FindChannelByType(c.channelType, marker);
    };
    // Reads the one channel chosen by name, wholly on this thread, so it can ask the host about a
    // cancel directly. False means there was no port to read into.
    const auto read = [&](const ReadChannelDesc& c, ReadChannelDesc* ReadImageDocumentDesc::*list,
                          int32_t position) {
        CPIChannelPort* port = portFor(c, list, position);
        if (!port || !port->GetHostPort()) {
            m_frame.KeepError(psapi::kPSMemFullErr);
            return false;
        }
        m_frame.KeepError(ReadChannel(ports, repeater, repeat, c.port, port->GetHostPort(),
                                      [this] { return m_uiHooks->TestAbort(); }));
        return true;
    };
    // The lists in the order the reads take them.
    static constexpr ReadChannelDesc* ReadImageDocumentDesc::*kReadOrder[] = {
        &ReadImageDocumentDesc::targetCompositeChannels,
        &ReadImageDocumentDesc::targetLayerMask,
        &ReadImageDocumentDesc::targetTransparency,
        &ReadImageDocumentDesc::alphaChannels,
        &ReadImageDocumentDesc::mergedCompositeChannels,
        &ReadImageDocumentDesc::mergedTransparency,
        &ReadImageDocumentDesc::selection};
    if (m_channelName) {
        // When several lists hold the name, the first in this order counts. It differs from the
        // table's order, by which the channels chosen by mask are taken: here alpha comes before
        // the merged lists.
        for (auto list : kReadOrder) {
            int32_t position = 0;
            for (const ReadChannelDesc* c = document->*list; c; c = c->next, ++position)
                if (c->name && std::strcmp(c->name, m_channelName.get()) == 0) {
                    if (read(*c, list, position))
                        ReportProgress(m_progress, 1, 1);
                    // Only the first match is read. This way ends without setting the mode of the
                    // layer port.
                    return;
                }
        }
        return;
    }
    int32_t total = 0;
    // All seven lists count here, the merged ones too, because they can be read though not
    // written.
    for (int32_t l = 0; l < kChannelListCount; ++l)
        total += SelectedChannels(document->*kChannelLists[l].list, m_masks[l]);
    ReportProgress(m_progress, 0, total);
    // The ports first, on this thread (finding or making one changes the layer port);
    // a port that can be neither found nor made ends the command after the channels
    // before it are read.
    std::vector<ChannelJob> jobs;
    // Remembered instead of answered at once, so the channels found before it are still read; the
    // memory error follows after them.
    bool missing = false;
    for (int32_t l = 0; l < kChannelListCount && !missing; ++l) {
        int32_t i = 0;
        for (const ReadChannelDesc* c = document->*kChannelLists[l].list; c && i < kMaskBits && !missing;
             c = c->next, ++i)
            if (m_masks[l] & (uint64_t(1) << i)) {
                CPIChannelPort* port = portFor(*c, kChannelLists[l].list, i);
                if (port && port->GetHostPort())
                    jobs.push_back(ChannelJob{c->port, port->GetHostPort()});
                else
                    missing = true;
            }
    }
    // Then the copies, several channels at once on the band threads: each reads its own
    // document channel into its own port, so the samples are those of one channel after
    // another. Codes are kept and progress told in channel order; only this thread asks
    // the host whether the user cancelled, and the other channels see its answer.
    const std::thread::id caller = std::this_thread::get_id();
    // Set by the calling thread and read by the others, hence atomic. It is never cleared, so
    // after the first cancel the host is not asked again and every later read ends with the cancel
    // code.
    std::atomic<bool> cancelled{false};
    const std::function<bool()> aborted = [&] {
        if (std::this_thread::get_id() == caller && !cancelled.load() && m_uiHooks->TestAbort())
            cancelled.store(true);
        return cancelled.load();
    };
    // Measured on 'From' before scaling, in 64 bits. The limit is 262144 pixels: 600 by 400 is
    // read one channel after another, 1000 by 1000 on several threads.
    const int64_t pixels = (int64_t{m_from.bottom} - m_from.top) * (int64_t{m_from.right} - m_from.left);
    if (pixels >= kMinimumParallelPixels && ReadInRows(ports, repeater, repeat, jobs, aborted, total)) {
        if (missing) {
            m_frame.KeepError(psapi::kPSMemFullErr);
            return;
        }
        // Set even when a copy failed, but not when a port was missing.
        layerPort->SetMode(record.imageMode);
        return;
    }
    // At least 1 in both cases, since the loop below advances by it and would not end at 0. Seven
    // channels with four workers go as a batch of four and one of three.
    const size_t batch =
        pixels >= kMinimumParallelPixels ? size_t(std::max(StripWorkerCount(), int32_t{1})) : size_t{1};
    int32_t done = 0;
    // A cancel does not leave this loop: each remaining channel still starts and ends after its
    // first tile, so every channel is reported and the progress reaches its total.
    for (size_t first = 0; first < jobs.size(); first += batch) {
        const int32_t count = int32_t(std::min(batch, jobs.size() - first));
        constexpr int32_t kNotRun = INT32_MIN;
        std::vector<int32_t> results(size_t(count), kNotRun);
        const int16_t status = RunTasksAtOnce(count, [&](int32_t k) -> int16_t {
            const ChannelJob& job = jobs[first + size_t(k)];
            const int16_t result = ReadChannel(ports, repeater, repeat, job.source, job.destination, aborted);
            // One element for each task, so the threads do not meet in the vector.
            results[size_t(k)] = result;
            return result;
        });
        // Runs after the batch has ended, on this thread, so codes and progress follow the channel
        // order whichever copy finished first.
        for (const int32_t result : results) {
            // A channel whose read threw keeps the batch's code.
            m_frame.KeepError(result == kNotRun ? status : result);
            ReportProgress(m_progress, ++done, total);
        }
    }
    if (missing) {
        m_frame.KeepError(psapi::kPSMemFullErr);
        return;
    }
    // Last, and only when every port was there, as in the reading by rows.
    layerPort->SetMode(record.imageMode);
}

TVRK_HELPER_ENTRY_POINTS(RdWrChannelPixelsPlugin)
