/*
 * Runs the channel-pixels helper, either with a bare address or with a full pixel transfer. Both
 * transfer methods go through Transfer, which puts the common keys and calls back for the part
 * that differs: seven channel masks or one channel name. One module-wide flag covers the bare call
 * and the transfers alike, so a call started while another is playing is refused with kPSBusyErr.
 */
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"

#include "framework/host/ports/HelperKeys.h"

#include "framework/host/helpers/HelperCallGuard.h"
#include "framework/host/helpers/HelperRequest.h"

#include <functional>
#include <utility>

namespace {

// Set while a channel-pixels call of this module runs.
bool g_channelPixelsCallRunning = false;

// The keys every transfer puts before its channel keys, then the channel keys, then the
// play. The guard is taken before the request, so it is cleared after the request and
// its answer are freed.
int32_t Transfer(DescriptorEnumID command, CPILayerPort* layerPort, VRapport* repeat, Repeat* display,
                 const VRect& from, const VRect& to, bool setOrigin, bool createChannels, void* progress,
                 const std::function<void(HelperRequest&)>& putChannels)
{
    HelperCallGuard guard(g_channelPixelsCallRunning);
    if (!guard.Entered())
        return psapi::kPSBusyErr;
    // No put below needs checking: after a first failure the request skips the rest, and Play
    // returns that failure without playing.
    HelperRequest request(command);
    // The helper works on these objects through their raw addresses, so they must stay alive until
    // Play has returned.
    request.PutAddress(tvrk::helperkeys::kPointer, layerPort);
    request.PutAddress(tvrk::helperkeys::kRepeat, repeat);
    request.PutAddress(tvrk::helperkeys::kRepeatDisplay, display);
    request.PutAddress(tvrk::helperkeys::kProgress, progress);
    request.PutRect(FourCC("From"), from);
    request.PutRect(FourCC("T   "), to);
    request.PutBoolean(tvrk::helperkeys::kMoveOrigin, setOrigin);
    request.PutBoolean(tvrk::helperkeys::kCreateChannels, createChannels);
    // The helper moves the ruler origin by this offset; callers always pass none.
    request.PutPoint(FourCC("DOff"), VPoint{0, 0});
    // Called before Transfer returns, which is why the callers' lambdas may capture their
    // parameters by reference.
    putChannels(request);
    return request.Play(TvrkRdWrChnlPixCaller::kUniqueString, TvrkRdWrChnlPixCaller::kHelperName,
                        HelperAlert::Always, HelperAnswer::ReadsErrorKey);
}

} // namespace

// Reads the same flag the guards use, so a caller can test for a running call instead of handling
// a refusal.
bool TvrkRdWrChnlPixCaller::IsCallRunning()
{
    return g_channelPixelsCallRunning;
}

// The object behind address must have the type the command expects; it travels as a plain address,
// and nothing here can check it.
int32_t TvrkRdWrChnlPixCaller::CallHelper(DescriptorEnumID command, void* address)
{
    HelperCallGuard guard(g_channelPixelsCallRunning);
    if (!guard.Entered())
        return psapi::kPSBusyErr;
    HelperRequest request(command);
    request.PutAddress(tvrk::helperkeys::kPointer, address);
    return request.Play(kUniqueString, kHelperName, HelperAlert::Always, HelperAnswer::ReadsErrorKey);
}

// Unlike TransferChannel, this names channels by bit masks. All seven keys are put even when a
// mask is 0, so the request has the same shape for every selection.
int32_t TvrkRdWrChnlPixCaller::TransferPixels(DescriptorEnumID command, CPILayerPort* layerPort,
                                              VRapport* repeat, Repeat* display, const VRect& from,
                                              const VRect& to, bool setOrigin, uint64_t composite,
                                              uint64_t layerMask, uint64_t transparency,
                                              uint64_t mergedComposite, uint64_t mergedTransparency,
                                              uint64_t alpha, uint64_t selection, bool createChannels,
                                              void* progress)
{
    return Transfer(command, layerPort, repeat, display, from, to, setOrigin, createChannels, progress,
                    [&](HelperRequest& request) {
                        // Each mask under its own group's key, in this order.
                        const std::pair<DescriptorKeyID, uint64_t> masks[] = {
                            {FourCC("CMCm"), composite},          {FourCC("CMLM"), layerMask},
                            {FourCC("CMTr"), transparency},       {FourCC("CMMC"), mergedComposite},
                            {FourCC("CMMT"), mergedTransparency}, {FourCC("CMAC"), alpha},
                            {FourCC("CMSl"), selection}};
                        // The array fixes the order of the puts; the 64 bits pass unchanged, so a
                        // mask with its top bit set is not altered.
                        for (const auto& [key, mask] : masks)
                            request.PutInteger64(key, mask);
                    });
}

// Shares the guard, the common keys and the play with TransferPixels; just the channel key
// differs.
int32_t TvrkRdWrChnlPixCaller::TransferChannel(DescriptorEnumID command, CPILayerPort* layerPort,
                                               VRapport* repeat, Repeat* display, const VRect& from,
                                               const VRect& to, bool setOrigin, const char* channelName,
                                               bool createChannels, void* progress)
{
    return Transfer(command, layerPort, repeat, display, from, to, setOrigin, createChannels, progress,
                    [&](HelperRequest& request) { request.PutString(FourCC("ChnN"), channelName); });
}
