/*
 * Runs the repeat-pixels helper on a repeat description, with the channels given as five masks or
 * as one name. Both public methods go through Call, which takes the guard, puts the common keys,
 * lets the method add its channel keys and plays the request. The flag belongs to this file, so
 * these calls exclude one another but not those of the channel-pixels caller.
 */
#include "framework/host/helpers/TvrkRdWrRappPixCaller.h"

#include "framework/host/ports/HelperKeys.h"

#include "framework/host/helpers/HelperCallGuard.h"
#include "framework/host/helpers/HelperRequest.h"

#include <functional>
#include <utility>

namespace {

// Set while a repeat-pixels call of this module runs.
bool g_repeatPixelsCallRunning = false;

// The keys both calls put before their channel keys, in the order the helper reads them.
int32_t Call(DescriptorEnumID command, VRapport* repeat, uint64_t offset, bool documentOrigin, void* progress,
             const std::function<void(HelperRequest&)>& putChannels)
{
    // Declared before the request and so destroyed after it: the flag is cleared once the
    // descriptors are freed.
    HelperCallGuard guard(g_repeatPixelsCallRunning);
    if (!guard.Entered())
        return psapi::kPSBusyErr;
    HelperRequest request(command);
    request.PutAddress(tvrk::helperkeys::kRepeat, repeat);
    request.PutAddress(tvrk::helperkeys::kProgress, progress);
    // Two signed 32-bit coordinates are packed in one value: the low half becomes the first member
    // of the point, the high half the second. 0x0000000AFFFFFFFB gives -5 and 10; going through
    // uint32_t drops the other half before the sign is restored.
    request.PutPoint(FourCC("Ofst"), VPoint{int32_t(uint32_t(offset)), int32_t(uint32_t(offset >> 32))});
    request.PutBoolean(tvrk::helperkeys::kMoveOrigin, documentOrigin);
    putChannels(request);
    return request.Play(TvrkRdWrRappPixCaller::kUniqueString, TvrkRdWrRappPixCaller::kHelperName,
                        HelperAlert::Always, HelperAnswer::ReadsErrorKey);
}

} // namespace

// Takes no merged masks, unlike the channel-pixels transfer; the five it has go out under the same
// keys as there.
int32_t TvrkRdWrRappPixCaller::CallRepixa(DescriptorEnumID command, VRapport* repeat, uint64_t offset,
                                          bool documentOrigin, uint64_t composite, uint64_t layerMask,
                                          uint64_t transparency, uint64_t alpha, uint64_t selection,
                                          void* progress)
{
    return Call(command, repeat, offset, documentOrigin, progress, [&](HelperRequest& request) {
        const std::pair<DescriptorKeyID, uint64_t> masks[] = {{FourCC("CMCm"), composite},
                                                              {FourCC("CMLM"), layerMask},
                                                              {FourCC("CMTr"), transparency},
                                                              {FourCC("CMAC"), alpha},
                                                              {FourCC("CMSl"), selection}};
        for (const auto& [key, mask] : masks)
            request.PutInteger64(key, mask);
    });
}

// The name is put while Call runs, so channelName must stay valid until this returns.
int32_t TvrkRdWrRappPixCaller::CallRepixaChannel(DescriptorEnumID command, VRapport* repeat, uint64_t offset,
                                                 bool documentOrigin, const char* channelName, void* progress)
{
    return Call(command, repeat, offset, documentOrigin, progress,
                [&](HelperRequest& request) { request.PutString(FourCC("ChnN"), channelName); });
}
