#include "plugins/pixlane/RdWrChannelPixelsPlugin.h"

#include "platform/psapi/PSCodes.h"

#include <cstring>

namespace {

using namespace helper;

constexpr DescriptorKeyID kKeyPointer = FourCC("Pntr");
constexpr DescriptorKeyID kKeyRepeat = FourCC("Rapp");
constexpr DescriptorKeyID kKeyDisplay = FourCC("RapD");
constexpr DescriptorKeyID kKeyProgress = FourCC("Prgs");
constexpr DescriptorKeyID kKeyFrom = FourCC("From");
constexpr DescriptorKeyID kKeyTo = FourCC("T   ");
constexpr DescriptorKeyID kKeyMoveOrigin = FourCC("DOrg");
constexpr DescriptorKeyID kKeyCreateChannels = FourCC("CrCh");
constexpr DescriptorKeyID kKeyOffset = FourCC("DOff");
constexpr DescriptorKeyID kKeyChannelName = FourCC("ChnN");

constexpr DescriptorEnumID kInfo = FourCC("Info");
constexpr DescriptorEnumID kRead = FourCC("Read");
constexpr DescriptorEnumID kWrite = FourCC("Writ");
constexpr DescriptorEnumID kReadWrite = FourCC("RdWr");

// Bits of a mask: one per channel, at most 64; further channels take none.
constexpr int32_t kMaskBits = 64;

void PutInt16(uint8_t* record, size_t offset, int16_t value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

} // namespace

const RdWrChannelPixelsPlugin::ChannelList RdWrChannelPixelsPlugin::kChannelLists[kChannelListCount] = {
    {FourCC("CMCm"), &ReadImageDocumentDesc::targetCompositeChannels, offsetof(ChannelSelection, mask) + 0},
    {FourCC("CMLM"), &ReadImageDocumentDesc::targetLayerMask, offsetof(ChannelSelection, mask) + 16},
    {FourCC("CMTr"), &ReadImageDocumentDesc::targetTransparency, offsetof(ChannelSelection, mask) + 8},
    {FourCC("CMMC"), &ReadImageDocumentDesc::mergedCompositeChannels, offsetof(ChannelSelection, mask) + 24},
    {FourCC("CMMT"), &ReadImageDocumentDesc::mergedTransparency, offsetof(ChannelSelection, mask) + 32},
    {FourCC("CMAC"), &ReadImageDocumentDesc::alphaChannels, offsetof(ChannelSelection, mask) + 40},
    {FourCC("CMSl"), &ReadImageDocumentDesc::selection, offsetof(ChannelSelection, mask) + 48},
};

RdWrChannelPixelsPlugin::RdWrChannelPixelsPlugin()
    : m_buffers(kPSBufferSuite, kPSBufferSuiteVersion), m_uiHooks(kPSUIHooksSuite, kPSUIHooksSuiteVersion)
{
}

RdWrChannelPixelsPlugin::~RdWrChannelPixelsPlugin() = default;

void RdWrChannelPixelsPlugin::Run()
{
    m_hostVersion = ReadHostVersion(m_frame.Record());
    if (auto request = m_frame.OpenRequest()) {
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
    return command == kInfo || ReadTransferRequest(request);
}

bool RdWrChannelPixelsPlugin::ReadTransferRequest(HelperRequestReader& request)
{
    if (!request.Address(kKeyRepeat, kResultNoRepeat, m_repeat) ||
        !request.Address(kKeyDisplay, kResultNoGeometry, m_display))
        return false;
    request.OptionalAddress(kKeyProgress, kResultNoPointer, m_progress);
    if (request.Refused() || !request.Rect(kKeyFrom, kResultNoGeometry, m_from) ||
        !request.Rect(kKeyTo, kResultNoGeometry, m_to))
        return false;
    request.OptionalBoolean(kKeyMoveOrigin, kResultNoGeometry, m_moveOrigin);
    request.OptionalBoolean(kKeyCreateChannels, kResultNoGeometry, m_createChannels);
    if (request.Refused() || !request.Point(kKeyOffset, kResultNoOffset, m_offset))
        return false;
    if (request.Has(kKeyChannelName))
        return request.String(kKeyChannelName, kResultNoChannels, m_channelName);
    for (int32_t i = 0; i < kChannelListCount; ++i)
        if (!request.Integer64(kChannelLists[i].key, kResultNoChannels, m_masks[i]))
            return false;
    return true;
}

void RdWrChannelPixelsPlugin::Dispatch()
{
    switch (m_frame.Command()) {
    case kInfo:
        return Info();
    case kRead:
    case kWrite:
    case kReadWrite:
        // The pixel transfers are not part of this module yet.
        m_frame.KeepError(psapi::kPSNotImplementedErr);
        return;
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
    std::memset(selection + offsetof(ChannelSelection, mask), 0,
                sizeof(ChannelSelection) - offsetof(ChannelSelection, mask));
    const ReadImageDocumentDesc* document = record.documentInfo;
    if (!document)
        return;
    for (const ChannelList& list : kChannelLists) {
        uint64_t mask = 0;
        int32_t i = 0;
        const bool alpha = list.list == &ReadImageDocumentDesc::alphaChannels;
        for (const ReadChannelDesc* c = document->*list.list; c; c = c->next, ++i) {
            if (i < kMaskBits)
                mask |= uint64_t(1) << i;
            if (alpha && i < kChannelSelectionMapSize)
                PutInt16(selection, offsetof(ChannelSelection, map) + 2 * size_t(i), c->channelType);
            if (i >= kMaskBits && (!alpha || i >= kChannelSelectionMapSize))
                break;
        }
        std::memcpy(selection + list.maskOffset, &mask, sizeof mask);
    }
}

TVRK_HELPER_ENTRY_POINTS(RdWrChannelPixelsPlugin)
