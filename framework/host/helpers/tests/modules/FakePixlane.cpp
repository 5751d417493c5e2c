// A stand-in for the channel-pixels helper, loaded by the host like the real one: it
// decodes the request as the helper does ('Cmd ', 'Pntr', then for transfers 'Rapp',
// 'RapD', 'Prgs', 'From', 'T   ', 'DOrg', 'CrCh', 'DOff' and 'ChnN' or the seven
// masks) and answers as the helper does, working on the caller's layer port through its
// virtual operations. A transfer asks the port for storage over the target rectangle
// for the selected channels (SetSelectedRect) or looks the named channel up
// (FindChannelByName); a failure there is answered 'OK  ' with 'Errr', as the helper
// reports the first error of its work. Every answer also carries the address keys as
// they arrived, so a test can see them come back.
//
// Commands of the tests only: 'Echo' answers 'OK  ' and the addresses; 'Mesg' fails with
// the zero-terminated text at 'Pntr' as its 'Msge'; 'NoRs' answers a 'Msge' without
// 'Rslt'; 'None' leaves no answer (the host hands the request back).
#include "framework/host/ports/CPILayerPort.h"
#include "platform/psapi/Address.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSEntry.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSSuites.h"

namespace {

const PSActionDescriptorSuite5* DescriptorSuite(SPBasicSuite* basic)
{
    const void* s = nullptr;
    if (!basic || basic->AcquireSuite(kPSActionDescriptorSuite, 5, &s) != 0)
        return nullptr;
    return static_cast<const PSActionDescriptorSuite5*>(s);
}

uint64_t Bits(const ReadChannelDesc* c)
{
    uint64_t bits = 0;
    for (int i = 0; c && i < 57; c = c->next, ++i)
        bits |= uint64_t(1) << i;
    return bits;
}

class Helper
{
public:
    Helper(const PSActionDescriptorSuite5& d, FilterRecord& r, PIActionDescriptor request)
        : m_d(d), m_r(r), m_in(request)
    {
        m_d.Make(&m_out);
    }

    PIActionDescriptor Run()
    {
        DescriptorEnumTypeID type = 0;
        DescriptorEnumID command = 0;
        if (m_d.GetEnumerated(m_in, FourCC("Cmd "), &type, &command) != 0)
            return Answer(FourCC("NoCd"));
        EchoAddresses();
        double pointer = 0;
        const bool hasPointer = m_d.GetFloat(m_in, FourCC("Pntr"), &pointer) == 0;
        void* address = psapi::DoubleToAddress(pointer);
        switch (command) {
        case FourCC("Info"):
            if (!hasPointer || !address)
                return Answer(FourCC("NoPt"));
            Info(static_cast<ChannelSelection*>(address));
            return Answer(FourCC("OK  "));
        case FourCC("Read"):
        case FourCC("Writ"):
        case FourCC("RdWr"):
        case FourCC("RdWD"):
        case FourCC("WriD"):
            if (!hasPointer)
                return Answer(FourCC("NoPt"));
            return Transfer(static_cast<CPILayerPort*>(address));
        case FourCC("Echo"):
            return Answer(FourCC("OK  "));
        case FourCC("Mesg"):
            m_d.PutString(m_out, FourCC("Msge"), static_cast<const char*>(address));
            return Answer(FourCC("Fail"));
        case FourCC("NoRs"):
            m_d.PutString(m_out, FourCC("Msge"), "The answer has no result.");
            return m_out;
        case FourCC("None"):
            m_d.Free(m_out);
            return nullptr;
        default:
            m_d.PutString(m_out, FourCC("Msge"), "Pixlane does not know this command.");
            return Answer(FourCC("Unkn"));
        }
    }

private:
    PIActionDescriptor Answer(DescriptorEnumID answer)
    {
        m_d.PutEnumerated(m_out, FourCC("Rslt"), FourCC("TRsl"), answer);
        return m_out;
    }

    void EchoAddresses()
    {
        for (DescriptorKeyID key : {FourCC("Pntr"), FourCC("Rapp"), FourCC("RapD"), FourCC("Prgs")}) {
            double bits = 0;
            if (m_d.GetFloat(m_in, key, &bits) == 0)
                m_d.PutFloat(m_out, key, bits);
        }
    }

    bool Has(DescriptorKeyID key) const
    {
        uint8_t has = 0;
        return m_d.HasKey(m_in, key, &has) == 0 && has;
    }

    bool GetRect(DescriptorKeyID key, VRect& rect) const
    {
        PIActionDescriptor object = nullptr;
        DescriptorClassID type = 0;
        if (m_d.GetObject(m_in, key, &type, &object) != 0)
            return false;
        const bool ok = m_d.GetInteger(object, FourCC("Top "), &rect.top) == 0 &&
                        m_d.GetInteger(object, FourCC("Left"), &rect.left) == 0 &&
                        m_d.GetInteger(object, FourCC("Btom"), &rect.bottom) == 0 &&
                        m_d.GetInteger(object, FourCC("Rght"), &rect.right) == 0;
        m_d.Free(object);
        return ok;
    }

    void Info(ChannelSelection* selection) const
    {
        *selection = EmptyChannelSelection();
        const ReadImageDocumentDesc* doc = m_r.documentInfo;
        if (!doc)
            return;
        selection->mode = m_r.imageMode;
        const ReadChannelDesc* lists[kChannelListCount] = {doc->targetCompositeChannels,
                                                           doc->targetTransparency,
                                                           doc->targetLayerMask,
                                                           doc->mergedCompositeChannels,
                                                           doc->mergedTransparency,
                                                           doc->alphaChannels,
                                                           doc->selection};
        for (int i = 0; i < kChannelListCount; ++i)
            selection->mask[i] = Bits(lists[i]);
        int n = 0;
        for (const ReadChannelDesc* c = doc->alphaChannels; c && n < kChannelSelectionMapSize; c = c->next)
            selection->map[n++] = c->channelType;
    }

    PIActionDescriptor Transfer(CPILayerPort* port)
    {
        double ignored = 0;
        if (m_d.GetFloat(m_in, FourCC("Rapp"), &ignored) != 0)
            return Answer(FourCC("NoRp"));
        VRect from{}, to{};
        if (m_d.GetFloat(m_in, FourCC("RapD"), &ignored) != 0 || !GetRect(FourCC("From"), from) ||
            !GetRect(FourCC("T   "), to))
            return Answer(FourCC("NoTo"));
        if (!Has(FourCC("DOff")))
            return Answer(FourCC("NoOf"));
        int32_t error = 0;
        if (Has(FourCC("ChnN"))) {
            char name[256] = {};
            m_d.GetString(m_in, FourCC("ChnN"), name, sizeof name);
            if (port && !port->FindChannelByName(name, 0))
                error = -30912;
        } else {
            // In the order of the lists: composite, transparency, layer mask, merged
            // composite, merged transparency, alpha, selection.
            static const DescriptorKeyID keys[kChannelListCount] = {
                FourCC("CMCm"), FourCC("CMTr"), FourCC("CMLM"), FourCC("CMMC"),
                FourCC("CMMT"), FourCC("CMAC"), FourCC("CMSl")};
            ChannelSelection selection = EmptyChannelSelection();
            for (int i = 0; i < kChannelListCount; ++i) {
                int64_t mask = 0;
                if (m_d.GetInteger64(m_in, keys[i], &mask) != 0)
                    return Answer(FourCC("NoTC"));
                selection.mask[i] = uint64_t(mask);
            }
            if (port)
                error = port->SetSelectedRect(to, selection);
        }
        if (error != 0)
            m_d.PutInteger(m_out, FourCC("Errr"), error);
        return Answer(FourCC("OK  "));
    }

    const PSActionDescriptorSuite5& m_d;
    FilterRecord& m_r;
    PIActionDescriptor m_in;
    PIActionDescriptor m_out = nullptr;
};

void Run(FilterRecord* r)
{
    const PSActionDescriptorSuite5* d = DescriptorSuite(r->sSPBasic);
    if (!d)
        return;
    PIActionDescriptor request = nullptr;
    if (r->descriptorParameters->descriptor &&
        d->HandleToDescriptor(r->descriptorParameters->descriptor, &request) == 0) {
        PIActionDescriptor answer = Helper(*d, *r, request).Run();
        PSHandle h = nullptr;
        if (answer && d->AsHandle(answer, &h) == 0)
            r->descriptorParameters->descriptor = h;
        if (answer)
            d->Free(answer);
        d->Free(request);
    }
    r->sSPBasic->ReleaseSuite(kPSActionDescriptorSuite, 5);
}

} // namespace

TVRK_PLUGIN_EXPORT void PluginMain(int16_t selector, void* block, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector == kFilterSelectorStart)
        Run(static_cast<FilterRecord*>(block));
}
