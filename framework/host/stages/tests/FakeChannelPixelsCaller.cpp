/*
 * Stands in for pixel transfers by logging them in static state that a test sets up beforehand and
 * inspects afterwards. TransferPixels checks the running flag, stores the arguments, runs the
 * optional hook, then returns the chosen answer. That state outlives a single test, so leftovers
 * carry over unless Reset is called.
 */
#include "framework/host/stages/tests/FakeChannelPixelsCaller.h"

namespace tvrk::porttest {

std::vector<RecordedTransfer> FakeChannelPixels::transfers;
int32_t FakeChannelPixels::answer = 0;
bool FakeChannelPixels::running = false;
std::function<void(const RecordedTransfer&)> FakeChannelPixels::onTransfer;

} // namespace tvrk::porttest

using tvrk::porttest::FakeChannelPixels;

bool TvrkRdWrChnlPixCaller::IsCallRunning()
{
    return FakeChannelPixels::running;
}

int32_t TvrkRdWrChnlPixCaller::TransferPixels(DescriptorEnumID command, CPILayerPort* layerPort,
                                              VRapport* repeat, Repeat* display, const VRect& from,
                                              const VRect& to, bool setOrigin, uint64_t composite,
                                              uint64_t layerMask, uint64_t transparency,
                                              uint64_t mergedComposite, uint64_t mergedTransparency,
                                              uint64_t alpha, uint64_t selection, bool createChannels,
                                              void* progress)
{
    // A refused call returns before anything is stored, so transfers doesn't grow and the hook
    // stays silent.
    if (FakeChannelPixels::running)
        return -36;
    tvrk::porttest::RecordedTransfer t;
    t.command = command;
    t.port = layerPort;
    t.repeatAddress = repeat;
    t.displayAddress = display;
    // The pointed-to values are copied because the caller may change them later; on null the copy
    // keeps its defaults.
    if (repeat)
        t.repeat = *repeat;
    if (display)
        t.display = *display;
    t.from = from;
    t.to = to;
    t.setOrigin = setOrigin;
    // Indexes follow parameter order: masks[0] is composite, masks[5] alpha, masks[6] selection.
    t.masks = {composite, layerMask, transparency, mergedComposite, mergedTransparency, alpha, selection};
    t.createChannels = createChannels;
    t.progress = progress;
    FakeChannelPixels::transfers.push_back(t);
    if (FakeChannelPixels::onTransfer)
        FakeChannelPixels::onTransfer(t);
    // Read after the hook, so a hook can set the result of its own call.
    return FakeChannelPixels::answer;
}
