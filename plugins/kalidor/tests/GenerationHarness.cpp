#include "plugins/kalidor/tests/GenerationHarness.h"

#include "framework/host/CPSLayerProcs.h"
#include "framework/host/CommandSuites.h"
#include "framework/host/HostSuites.h"
#include "framework/host/PSChannelProperties.h"
#include "framework/host/PSDocumentProperties.h"
#include "framework/host/TvrkRdWrChnlPixCaller.h"
#include "platform/base/Utf.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/kalidor/KalidorSeparationStorage.h"

namespace kalidortest {

int32_t GenerationHarness::Start(const std::function<int32_t(tvrk::host::Host&)>& makeDocument)
{
    m_host = std::make_unique<tvrk::host::Host>();
    for (const char* module : {PIXLANE_MODULE, RESOVA_MODULE})
        if (!m_host->Modules().LoadModule(module))
            return -43;
    makeDocument(*m_host);
    sSPBasic = m_host->BasicSuite();
    gCurrentDocumentIndex = 0;

    KalidorGenerationInput& in = m_input;
    if (const SPErr err = PSReadDocumentInfo(in.documentInfo))
        return err;
    char16_t title[256] = {};
    if (const SPErr err = PSGetDocumentTitle(title, 256))
        return err;
    m_title = tvrk::base::Utf::Utf16ToUtf8(title);
    in.documentIndex = PSFindDocumentByTitle(m_title.c_str());
    if (const SPErr err = PSGetChannelList(in.documentInfo.channelCount, in.channels))
        return err;
    in.pixelInfo = EmptyChannelSelection();
    in.pixelInfo.mode = -1;
    if (const int32_t err = TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &in.pixelInfo))
        return err;
    m_separation = std::make_unique<CSeparation>(&m_controller);
    if (const int32_t err = KalidorSeparationStorage::ReadDocument(in.documentInfo, in.repeatInfo,
                                                                   in.repeatDisplay, *m_separation))
        return err;

    const PSChannelPortsSuite3* ports = ShellChannelPortsSuite();
    m_reader = std::make_unique<CPILayerReader>(ports, &m_controller);
    m_reader->SetRepeatInfo(in.repeatInfo);
    m_reader->SetRepeatDisplay(in.repeatDisplay);
    m_pre = std::make_unique<CPILayerPreKalidor>(ports, &m_controller);
    m_kalidor = std::make_unique<CPILayerKalidor>(ports, &m_controller, m_separation.get());
    m_curve = std::make_unique<CPILayerSepCurve>(ports, &m_controller);
    m_coloration =
        std::make_unique<CPILayerSepNColoration>(ports, &m_controller, m_separation.get(), NProfile());
    m_chain = std::make_unique<CPILayerFilterCTNR>(ports, &m_controller, &in.pixelInfo);
    if (m_chain->AddStage(m_reader.get()) < 0)
        return -108;
    in.preStage = m_chain->AddStage(m_pre.get());
    in.kalidorStage = m_chain->AddStage(m_kalidor.get());
    in.curveStage = m_chain->AddStage(m_curve.get());
    in.colorationStage = m_chain->AddStage(m_coloration.get());
    in.chain = m_chain.get();
    in.separation = m_separation.get();
    in.historyName = "Cv Kalidor";
    return 0;
}

KalidorGenerationInput GenerationHarness::Input(uint32_t mode)
{
    KalidorGenerationInput in = m_input;
    in.resultName = std::string(mode == FourCC("MCol")   ? "C-"
                                : mode == FourCC("MHyb") ? "H-"
                                                         : "S-") +
                    m_title;
    return in;
}

void GenerationHarness::Stop()
{
    m_chain.reset();
    m_coloration.reset();
    m_curve.reset();
    m_kalidor.reset();
    m_pre.reset();
    m_reader.reset();
    m_separation.reset();
    if (!m_host)
        return;
    CPSLayerProcs::FreeStaticTileBuffers();
    ReleaseShellSuites();
    sSPBasic = nullptr;
    m_host->Modules().UnloadAll();
    m_host.reset();
}

} // namespace kalidortest
