// The document port reads the host's documents, layers and channels from the
// descriptors the host answers, and a host of another make (or a document it read from
// a foreign file) answers with keys of any type, missing keys, long texts and counts
// that match nothing. Whatever the descriptors, every reader must answer 0 or a code,
// keep its records within their fields and free what it was handed.
// The input is a list of flattened descriptors, each after its 16-bit length
// (big-endian); the host's property reads answer them in turn, from the first again
// after the last (a seed is the host's own answers to the reads in the order below).
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/host/docport/fuzz/DescriptorAnswers.h"
#include "platform/psapi/ActionDescriptor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A count the host gave, kept small so that a run stays fast.
int32_t Bounded(int32_t count)
{
    return count < 0 ? count % 3 : count % 9;
}

bool Terminated(const char* text, size_t size)
{
    return std::memchr(text, 0, size) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    docport::fuzz::AnswerWith(data, size);
    const int64_t live = psapi::ActionDescriptor::LiveCount();

    gCurrentDocumentIndex = 0;
    PSDocumentInfo info;
    (void)PSReadDocumentInfo(info);
    char16_t title[64];
    if (PSGetDocumentTitle(title, 64) == 0 && std::char_traits<char16_t>::length(title) >= 64)
        std::abort(); // a title past its buffer
    char16_t path[32] = {};
    (void)PSGetDocumentFilePath(path, 32);
    int32_t id = 0;
    (void)PSGetBackgroundLayerID(&id);

    int32_t layers = Bounded(info.layerCount);
    std::vector<PSLayerInfo> list;
    (void)PSGetLayerList(layers, list);
    for (const PSLayerInfo& layer : list)
        if (!Terminated(layer.name, sizeof layer.name))
            std::abort(); // a layer name without its end
    std::vector<PSChannelInfo> channels;
    (void)PSGetChannelList(Bounded(info.channelCount), channels);
    for (const PSChannelInfo& channel : channels)
        if (!Terminated(channel.name, sizeof channel.name))
            std::abort(); // a channel name without its end

    // The readers past the ones a seed records read the descriptors from the first again.
    (void)PSGetMadeDocumentID(&id);
    double width = 0;
    (void)PSGetDocumentWidth(300.0, &width);
    const int32_t entries = Bounded(info.layerCount);
    (void)PSGetLayerListEx(entries, list);
    for (const PSLayerInfo& layer : list)
        if (!Terminated(layer.name, sizeof layer.name))
            std::abort();
    if (psapi::ActionDescriptor::LiveCount() != live)
        std::abort(); // a descriptor the host handed over was not freed
    return 0;
}
