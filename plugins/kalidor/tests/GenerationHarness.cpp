/*
 * Start builds what a generation works on, a host with one document, its separation and a chain of
 * five stages, and gathers pointers and stage indices in m_input. Input hands out copies of that
 * with a result name. Render pulls the whole document through the chain in a temporary view and
 * passes the output port to a check, where Plane and Sample can read 8-bit values. Input and
 * Render need a Start that returned 0; Stop also cleans up after one that failed halfway.
 */
#include "plugins/kalidor/tests/GenerationHarness.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "platform/base/Utf.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/kalidor/results/KalidorSeparationStorage.h"

#include <cstring>

namespace kalidortest {

int32_t GenerationHarness::Start(const std::function<int32_t(tvrk::host::Host&)>& makeDocument)
{
    m_host = std::make_unique<tvrk::host::Host>();
    for (const char* module : {PIXLANE_MODULE, RESOVA_MODULE})
        if (!m_host->Modules().LoadModule(module))
            return -43;
    makeDocument(*m_host);
    // Both globals belong to the whole process, not to this harness, so a second harness started
    // alongside would redirect them, and the Stop of either clears sSPBasic for both.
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
    // The document's channel names, without the mark of the text.
    std::vector<std::string> names;
    // The mark is the three bytes of the UTF-8 byte order mark: with it in front of Red the name
    // becomes Red, without it substr starts at 0 and keeps the whole name.
    for (const PSChannelInfo& channel : in.channels)
        names.push_back(
            std::string(channel.name).substr(std::strncmp(channel.name, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0));
    // This fills the repeat settings and the separation, so it has to come before the stages below
    // that are given them.
    if (const int32_t err = KalidorSeparationStorage::ReadDocument(
            in.documentInfo, in.repeatInfo, in.repeatDisplay, *m_separation, names, -1))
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
    // Pixels pass the stages in the order they are added. The later indices are kept because
    // Render switches stages by index.
    if (m_chain->AddStage(m_reader.get()) < 0)
        return -108;
    in.preStage = m_chain->AddStage(m_pre.get());
    in.kalidorStage = m_chain->AddStage(m_kalidor.get());
    in.curveStage = m_chain->AddStage(m_curve.get());
    in.colorationStage = m_chain->AddStage(m_coloration.get());
    // These pointers own nothing: a copy returned by Input is usable only until Stop.
    in.chain = m_chain.get();
    in.reader = m_reader.get();
    in.analysis = m_pre.get();
    in.combination = m_kalidor.get();
    in.separation = m_separation.get();
    in.historyName = "Cv Kalidor";
    return 0;
}

KalidorGenerationInput GenerationHarness::Input(uint32_t mode)
{
    KalidorGenerationInput in = m_input;
    // A title of Doc becomes C-Doc for MCol and H-Doc for MHyb; any other mode, MSep included,
    // gives S-Doc.
    in.resultName = std::string(mode == FourCC("MCol")   ? "C-"
                                : mode == FourCC("MHyb") ? "H-"
                                                         : "S-") +
                    m_title;
    return in;
}

int32_t GenerationHarness::Render(bool combination, bool coloration,
                                  const std::function<void(const CPILayerPort&)>& check)
{
    KalidorGenerationInput& in = m_input;
    const int32_t view = m_chain->AddView(nullptr, -2);
    if (view < 0)
        return -108;
    m_chain->SetStageViewActiveAt(combination, in.kalidorStage, view);
    m_chain->SetStageViewActiveAt(false, in.curveStage, view);
    m_chain->SetStageViewActiveAt(coloration, in.colorationStage, view);
    const VRect whole{0, 0, int32_t(in.documentInfo.height), int32_t(in.documentInfo.width)};
    // As the generation asks: the ten analysis planes through the chain's defaults.
    ChannelSelection defaults = in.pixelInfo;
    defaults.mask[kChannelListComposite] = CPILayerPreKalidor::kAnalysisPlanes;
    ChannelSelection request = EmptyChannelSelection();
    request.mask[kChannelListComposite] = InheritMask;
    bool changed = false, computed = false;
    int32_t result =
        m_chain->PullPixels(whole, whole, request, in.pixelInfo.mode, 1.0, &defaults, 8, &changed, view);
    if (result == 0)
        result = m_chain->ProcessViewRect(nullptr, whole, &defaults, &computed, nullptr, nullptr, view);
    if (result == 0)
        check(*m_chain->GetViewPort(view));
    // Reached after a failed pull as well, so no view is left behind. The port handed to check
    // belongs to this view and must not be kept.
    m_chain->DeleteView(view);
    return result;
}

std::vector<uint8_t> GenerationHarness::Plane(const CPILayerPort& port, int32_t list, int32_t position,
                                              int32_t width, int32_t height)
{
    ChannelSelection one = EmptyChannelSelection();
    one.mask[list] = uint64_t(1) << position;
    PIChannelPort host[1] = {};
    int32_t count = 0, transparencyAt = -1;
    // The size test comes first because a negative width would turn into a huge size_t below.
    // Exactly one port must answer.
    if (width <= 0 || height <= 0 || port.CollectHostPorts(one, host, 1, &count, &transparencyAt) != 0 ||
        count != 1)
        return {};
    std::vector<uint8_t> samples(size_t(width) * size_t(height));
    VRect r{0, 0, height, width};
    // Distances are in bits: a width of 100 gives rows of 800 bits, packed without padding as the
    // vector expects.
    PixelMemoryDesc d{samples.data(), width * 8, 8, 0, 8};
    if (ShellChannelPortsSuite()->ReadPixelsFromLevel(host[0], 0, &r, &d) != 0)
        return {};
    return samples;
}

uint8_t GenerationHarness::Sample(const CPILayerPort& port, int32_t list, int32_t position, int32_t x,
                                  int32_t y)
{
    ChannelSelection one = EmptyChannelSelection();
    one.mask[list] = uint64_t(1) << position;
    PIChannelPort host[1] = {};
    int32_t count = 0, transparencyAt = -1;
    if (port.CollectHostPorts(one, host, 1, &count, &transparencyAt) != 0 || count != 1)
        return 0;
    uint8_t value = 0;
    VRect r{y, x, y + 1, x + 1};
    PixelMemoryDesc d{&value, 8, 8, 0, 8};
    ShellChannelPortsSuite()->ReadPixelsFromLevel(host[0], 0, &r, &d);
    return value;
}

void GenerationHarness::Stop()
{
    // The chain goes first, as it was given plain pointers to the stages, and the separation goes
    // after the combination and coloration stages that were given a pointer to it.
    m_chain.reset();
    m_coloration.reset();
    m_curve.reset();
    m_kalidor.reset();
    m_pre.reset();
    m_reader.reset();
    m_separation.reset();
    if (!m_host)
        return;
    // Buffers and suites are released while sSPBasic and the host still exist, and modules are
    // unloaded before the host that loaded them. A second Stop returns above.
    CPSLayerProcs::FreeStaticTileBuffers();
    ReleaseShellSuites();
    sSPBasic = nullptr;
    m_host->Modules().UnloadAll();
    m_host.reset();
}

} // namespace kalidortest
