/*
 * Runs a plug-in filter once: fills the parameter record the filter reads, sends it a fixed series
 * of selectors and turns the descriptor it leaves behind into a result. FilterRecords builds the
 * record from the host's target document, describing each channel by a port that ChannelPorts
 * makes, and owns the storage the record points to. FilterCall::Run opens a ChannelPorts call
 * before any port is made and closes it after the records are gone, whether the filter succeeds,
 * answers with an error or something throws. The same record serves every selector, so what a
 * filter writes under one is there under the next.
 */
#include "platform/host/modules/FilterCall.h"

#include "platform/host/HostError.h"
#include "platform/host/events/ObjectRef.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace tvrk::host {

namespace {

// Polled by a filter to learn whether to stop; zero means go on, so a run is not cancelled through
// this callback.
uint8_t NoAbort()
{
    return 0;
}

// Does nothing, but gives the filter a valid function to call.
void NoProgress(int32_t, int32_t) {}

// The records of one call, kept alive until it ends.
class FilterRecords
{
public:
    FilterRecords(Host& host, PluginModule& module, const psapi::ActionDescriptor* descriptor,
                  int32_t option);
    ~FilterRecords();
    // Holds pointers into the members below, so this object has to stay where it was built until
    // the last selector has returned.
    FilterRecord record{};

private:
    ReadChannelDesc* Chain(std::vector<ReadChannelDesc*> list);
    ReadChannelDesc* Channel(PIChannelPort port, bool writable, const VRect& bounds, int16_t type,
                             const std::string& name, bool shown, bool target, uint32_t alphaID);

    ReadImageDocumentDesc m_doc{};
    BigDocumentData m_big{};
    PIDescriptorParameters m_params{};
    // Compared with the handle in m_params at the end to tell whether the filter replaced it.
    PSHandle m_request = nullptr; // the host's handle; a filter may put its own answer beside it
    // A deque, since push_back leaves its elements in place: the chains and m_doc keep their
    // addresses while more channels are added.
    std::deque<ReadChannelDesc> m_channels;
    // A deque for the same reason: each channel's name points into a string here, and a short
    // string's text can move with the string itself.
    std::deque<std::string> m_names;
    // Set, like m_tile, before the first call of Channel, which copies both into each description.
    int32_t m_depth = 8;
    VPoint m_tile{};
};

// 16-bit documents have mode codes of their own for grey, RGB, Lab and CMYK; other modes and
// depths pass the document's mode through unchanged.
int16_t ModeOf(const Document& doc)
{
    if (doc.Depth() == 16)
        switch (doc.Mode()) {
        case Document::kGrayscale:
            return psapi::kImageModeGray16;
        case Document::kRGB:
            return psapi::kImageModeRGB16;
        case Document::kLab:
            return psapi::kImageModeLab16;
        case Document::kCMYK:
            return psapi::kImageModeCMYK16;
        default:
            break;
        }
    return doc.Mode();
}

// Limits a size to what the record's 16-bit fields hold: 40000 becomes 32767, while 3000 stays.
// The full size travels in m_big.
int16_t Clamp16(int32_t v)
{
    return int16_t(std::min(v, 32767));
}

ReadChannelDesc* FilterRecords::Channel(PIChannelPort port, bool writable, const VRect& bounds, int16_t type,
                                        const std::string& name, bool shown, bool target, uint32_t alphaID)
{
    m_names.push_back(name);
    ReadChannelDesc c{};
    c.minVersion = 0;
    c.maxVersion = 0;
    c.port = port;
    c.bounds = bounds;
    c.depth = m_depth;
    c.tileSize = m_tile;
    c.tileOrigin = VPoint{bounds.top, bounds.left};
    c.target = target ? 1 : 0;
    c.shown = shown ? 1 : 0;
    c.channelType = type;
    c.name = m_names.back().c_str();
    // Writing goes through the same port as reading; a null here marks the channel as read-only.
    c.writePort = writable ? port : nullptr;
    c.alphaID = alphaID;
    m_channels.push_back(c);
    return &m_channels.back();
}

// Links the descriptions in list order and returns the head, or null for an empty list. The last
// one's next stays null from its zero initialisation in Channel.
ReadChannelDesc* FilterRecords::Chain(std::vector<ReadChannelDesc*> list)
{
    for (size_t i = 0; i + 1 < list.size(); ++i)
        list[i]->next = list[i + 1];
    return list.empty() ? nullptr : list.front();
}

FilterRecords::FilterRecords(Host& host, PluginModule& module, const psapi::ActionDescriptor* descriptor,
                             int32_t option)
{
    record.version = kFilterRecordVersion;
    record.abortProc = NoAbort;
    record.progressProc = NoProgress;
    record.handleProcs = psapi::GetHandleProcs();
    record.propertyProcs = suites::GetPropertyProcs();
    record.sSPBasic = host.BasicSuite();
    record.displayPixels = suites::DisplayPixels;
    record.plugInRef = module.Ref();
    record.imageMode = psapi::kImageModeNone;

    m_params.descriptorParametersVersion = kDescriptorParametersVersion;
    m_params.playInfo = int16_t(option);
    m_params.recordInfo = int16_t(option);
    if (descriptor) {
        // The flattened form keeps the mark of descriptors read from text.
        if (psapi::GetActionDescriptorSuite()->AsHandle(const_cast<psapi::ActionDescriptor*>(descriptor),
                                                        &m_params.descriptor) != 0)
            throw HostError(psapi::kPSMemFullErr, "the request does not flatten");
        m_request = m_params.descriptor;
    }
    record.descriptorParameters = &m_params;

    HostDocument* hd = host.TargetDocument();
    // documentInfo and bigDocumentData stay null and imageMode stays none on this path.
    if (!hd)
        return; // a filter may run without a document; it sees no image
    Document& doc = *hd->doc;
    // Depths other than 16 and 32 are presented as 8, so a 1-bit bitmap is described with 8-bit
    // samples.
    m_depth = doc.Depth() == 16 ? 16 : doc.Depth() == 32 ? 32 : 8;
    m_tile = VPoint{TiledPlane::DefaultTileHeight(), TiledPlane::DefaultTileWidth()};
    const VRect whole{0, 0, doc.Height(), doc.Width()};
    record.imageMode = ModeOf(doc);
    record.imageSize = PSPoint16{Clamp16(doc.Height()), Clamp16(doc.Width())};
    record.wholeSize = record.imageSize;
    record.floatCoord = PSPoint16{0, 0};
    m_big.imageSize32 = VPoint{doc.Height(), doc.Width()};
    m_big.wholeSize32 = m_big.imageSize32;
    m_big.filterRect32 = whole;
    record.bigDocumentData = &m_big;
    if (!doc.IccProfile().empty()) {
        // The filter gets a copy of the profile in a handle, which the destructor disposes of.
        record.iCCprofileData =
            psapi::HostHandle::NewCopy(doc.IccProfile().data(), int32_t(doc.IccProfile().size()));
        record.iCCprofileSize = int32_t(doc.IccProfile().size());
    }

    m_doc.minVersion = 0;
    m_doc.maxVersion = 0;
    m_doc.imageMode = record.imageMode;
    m_doc.depth = m_depth;
    m_doc.bounds = whole;
    m_doc.hResolution = m_doc.vResolution = doc.Resolution();

    const auto& channels = doc.Channels();
    // Negative when no layer is the target; the document's own component channels are then the
    // ones to edit.
    const int targetLayer = ObjectRefResolver::TargetLayer(doc);
    const int32_t id = doc.Id();
    std::vector<ReadChannelDesc*> composite, transparency, mask, merged, alphas, selection;
    for (size_t i = 0; i < channels.size(); ++i) {
        const DocChannel& c = channels[i];
        if (c.IsComponent()) {
            // Component channels are listed here as read-only merged planes, whether or not a
            // layer is the target.
            merged.push_back(
                Channel(ChannelPorts::Make(id, ChannelPorts::Plane::Merged, 0, int32_t(i), false), false,
                        whole, c.channelType, c.name, c.visible, false, 0));
            if (targetLayer < 0)
                composite.push_back(
                    Channel(ChannelPorts::Make(id, ChannelPorts::Plane::DocumentChannel, 0, int32_t(i), true),
                            true, whole, c.channelType, c.name, c.visible, true, 0));
        } else {
            // Alpha channels are writable but not targets, and carry their identifier so that the
            // filter can tell them apart.
            alphas.push_back(
                Channel(ChannelPorts::Make(id, ChannelPorts::Plane::DocumentChannel, 0, int32_t(i), true),
                        true, whole, c.channelType, c.name, c.visible, false, c.identifier));
        }
    }
    if (targetLayer >= 0) {
        const DocLayer& l = doc.Layers()[size_t(targetLayer)];
        const VRect b = l.bounds.ToVRect();
        // A layer that is not plain content, or has empty bounds, offers no colour or transparency
        // planes, which leaves those chains null.
        const bool content = l.section == DocLayer::Section::Content && !l.bounds.IsEmpty();
        for (size_t c = 0; content && c < l.colorPlanes.size(); ++c)
            composite.push_back(
                Channel(ChannelPorts::Make(id, ChannelPorts::Plane::LayerColor, l.id, int32_t(c), true), true,
                        b, Document::ComponentType(doc.Mode(), int(c)),
                        Document::ComponentName(doc.Mode(), int(c)), l.visible, true, 0));
        if (content && l.hasTransparency && !l.transparency.IsEmpty())
            transparency.push_back(
                Channel(ChannelPorts::Make(id, ChannelPorts::Plane::LayerTransparency, l.id, 0, true), true,
                        b, psapi::kChannelTransparency, "Transparency", l.visible, true, 0));
        // Tested apart from content, so a layer without pixels can still offer its mask. The mask
        // has bounds of its own, which may differ from the layer's.
        if (l.mask.present)
            mask.push_back(Channel(ChannelPorts::Make(id, ChannelPorts::Plane::LayerMask, l.id, 0, true),
                                   true, l.mask.bounds.ToVRect(), psapi::kChannelUserMask, "Layer Mask",
                                   l.mask.enabled, true, 0));
    }
    if (doc.Selection())
        selection.push_back(Channel(ChannelPorts::Make(id, ChannelPorts::Plane::Selection, 0, 0, true), true,
                                    whole, psapi::kChannelSelection, "Selection", true, false, 0));
    m_doc.targetCompositeChannels = Chain(composite);
    m_doc.targetTransparency = Chain(transparency);
    m_doc.targetLayerMask = Chain(mask);
    m_doc.mergedCompositeChannels = Chain(merged);
    m_doc.mergedTransparency = nullptr; // the merged image is opaque
    m_doc.alphaChannels = Chain(alphas);
    m_doc.selection = Chain(selection);
    record.documentInfo = &m_doc;
}

FilterRecords::~FilterRecords()
{
    // Disposes of the request exactly once: if the filter left the handle alone, both fields are
    // equal and only the last line frees it; if it stored another, both are freed.
    psapi::HostHandle::Dispose(record.iCCprofileData);
    // The host owns the request and the answer the filter stored in its place.
    if (m_params.descriptor != m_request)
        psapi::HostHandle::Dispose(m_params.descriptor);
    psapi::HostHandle::Dispose(m_request);
}

} // namespace

// Returns the filter's first nonzero answer, or kPSBadDataErr when its descriptor cannot be read
// back; exceptions pass through to the caller. The result is left untouched if there is no
// descriptor to read.
SPErr FilterCall::Run(Host& host, PluginModule& module, const psapi::ActionDescriptor* descriptor,
                      int32_t option, std::unique_ptr<psapi::ActionDescriptor>* result)
{
    // The value returned here has to go back to EndCall on both ways out.
    const int depth = ChannelPorts::BeginCall();
    SPErr err = psapi::kNoErr;
    try {
        FilterRecords records(host, module, descriptor, option);
        PluginMainProc entry = module.FilterEntry();
        // The first nonzero answer ends the series: if start fails, neither continue nor finish is
        // sent.
        for (int16_t selector : {kFilterSelectorParameters, kFilterSelectorPrepare, kFilterSelectorStart,
                                 kFilterSelectorContinue, kFilterSelectorFinish}) {
            int16_t answer = 0;
            entry(selector, &records.record, &module.Data(), &answer);
            if (answer != 0) {
                err = answer;
                break;
            }
        }
        // Read after a failed run too. A filter that stores no answer leaves the request here, so
        // the result is then the request read back.
        PSHandle left = records.record.descriptorParameters->descriptor;
        if (left && result) {
            PIActionDescriptor d = nullptr;
            if (psapi::GetActionDescriptorSuite()->HandleToDescriptor(left, &d) == 0 && d)
                result->reset(d);
            else if (err == 0)
                err = psapi::kPSBadDataErr;
        }
    } catch (...) {
        // Unwinding has already destroyed the records by now, so their handles are released before
        // the ports' call ends, as on the normal path.
        ChannelPorts::EndCall(depth);
        throw;
    }
    ChannelPorts::EndCall(depth);
    return err;
}

} // namespace tvrk::host
