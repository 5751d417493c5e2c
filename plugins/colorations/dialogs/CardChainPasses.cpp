#include "plugins/colorations/dialogs/CardChainPasses.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/dialogs/CardPagSetupDialog.h"

ChannelSelection CardPassSelection(int32_t space)
{
    ChannelSelection s = EmptyChannelSelection();
    s.mode = space == 2 ? 4 : space == 3 ? 9 : 3;
    s.mask[kChannelListComposite] = space == 2 ? 15 : 7;
    return s;
}

int32_t RenderCardChainView(CPILayerFilterCTNR& chain, int32_t& view, const ChannelSelection& defaults,
                            const VRect& whole, int32_t depth)
{
    if (view >= 0)
        chain.DeleteView(view);
    view = chain.AddView(nullptr, -2);
    if (view < 0) {
        view = -1;
        return psapi::kPSMemFullErr;
    }
    ChannelSelection request = defaults;
    request.mask[kChannelListComposite] = InheritMask;
    bool changed = false, computed = false;
    if (const int16_t pulled =
            chain.PullPixels(whole, whole, request, defaults.mode, 1.0, &defaults, depth, &changed, view);
        pulled != 0)
        return pulled;
    double done = 0, total = 0;
    if (const int16_t processed =
            chain.ProcessViewRect(nullptr, whole, &defaults, &computed, &done, &total, view);
        processed != 0)
        return processed;
    return chain.Finish(view);
}

int32_t WriteCardChainView(const CardDialogHost& host, CPILayerFilterCTNR& chain, int32_t view,
                           const VRect& whole, bool layer)
{
    CardPixelWrite write;
    write.port = chain.GetViewPort(view);
    write.bounds = whole;
    write.mask = InheritMask;
    write.layer = layer;
    if (!write.port)
        throw int32_t(psapi::kPSMemFullErr);
    return host.writePixels ? host.writePixels(write) : 0;
}
