#include "plugins/colorations/dialogs/CardChainPasses.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/dialogs/CardOutput.h"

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
        return psapi::kPSMemFullErr;
    return host.writePixels ? host.writePixels(write) : 0;
}

CardOutputCalls CardHostDocumentCalls(const CardDialogHost& host, int32_t& document,
                                      const int32_t& sourceIndex, std::function<bool()> confirmReplace,
                                      bool findOpen)
{
    CardOutputCalls calls;
    calls.documentOpen = [&host, findOpen](const std::string& name) {
        return findOpen && host.documentOpen && host.documentOpen(name);
    };
    calls.closeDocument = [&host](const std::string& name) {
        return host.closeDocument ? host.closeDocument(name) : 0;
    };
    calls.confirmReplace = [ask = std::move(confirmReplace)] { return ask && ask(); };
    calls.saveCard = [&host, &document](const std::string& path, bool large) {
        const int32_t saved = host.saveDocument ? host.saveDocument(path, large) : 0;
        if (saved == 0)
            document = 0;
        return saved;
    };
    calls.discardCard = [&host, &document] {
        if (document != 0 && host.discardDocument)
            host.discardDocument(document);
        document = 0;
    };
    calls.selectSource = [&host, &sourceIndex] {
        return host.selectDocument ? host.selectDocument(sourceIndex) : 0;
    };
    return calls;
}

int32_t MakeProfiledCardDocument(const CardDialogHost& host, const CardDocumentRequest& request,
                                 int32_t& document, const std::function<void(int32_t stringID)>& showMessage)
{
    int32_t index = 0;
    if (host.makeDocument)
        if (const int32_t status = host.makeDocument(request, index); status != 0)
            return status;
    document = index;
    // Lab documents take no stored profile to compare.
    if (!request.profile.empty() && request.space != 3 && host.documentProfileIs &&
        !host.documentProfileIs(request.profile)) {
        if (showMessage)
            showMessage(kCardWrongProfileText);
        if (document != 0 && host.discardDocument)
            host.discardDocument(document);
        document = 0;
        return kCardProfileRefused;
    }
    return 0;
}
