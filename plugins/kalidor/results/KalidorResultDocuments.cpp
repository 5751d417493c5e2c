#include "plugins/kalidor/results/KalidorResultDocuments.h"

#include "platform/base/ScopeGuard.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSHistoryCommands.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/CPILayerKalidor.h"
#include "framework/host/stages/CPILayerPreKalidor.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/SeparationListLock.h"
#include "framework/panes/ProgressUI.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NXML.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/StepCheck.h"
#include "plugins/kalidor/results/KalidorResultColoration.h"
#include "plugins/kalidor/results/TileRowPass.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr DescriptorClassID kChannel = FourCC("Chnl");
constexpr ResType kColorationType = FourCC("XCM ");
constexpr int32_t kUnknownError = int32_t(FourCC("fbar"));
constexpr int32_t kParameterError = int32_t(FourCC("Parm"));
// A title as marked UTF-8 with its terminator.
constexpr int32_t kTitleCapacity = 1024;

#define CHECK_STEP(status) KALIDOR_CHECK_STEP((status), "a step of the result documents failed")

// The error code of the exception being handled, its reason logged: a host suite's
// code as it is, an exception's own code, memory full for a failed allocation, anything
// else an unknown error.
int32_t CaughtCode()
{
    try {
        throw;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), "result documents", kUnknownError);
    }
}

PSControl Control()
{
    return &RequireActionControlSuite();
}
PSDescriptors Descriptors()
{
    return &RequireDescriptorSuite();
}
PSReferences References()
{
    return &RequireReferenceSuite();
}

// The wrap offsets of a repeat description: two 32-bit integers at byte 56.
constexpr size_t kWrapOffset = 56;
int32_t WrapAt(const VRapport& repeat, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&repeat) + at, sizeof value);
    return value;
}

} // namespace

KalidorResultDocuments::KalidorResultDocuments(const KalidorGenerationInput& input) : m_in(input) {}

void KalidorResultDocuments::Progress(int32_t key, const std::string& more)
{
    std::string text = m_in.text ? m_in.text(key) : std::string();
    if (!more.empty())
        text += " " + more;
    if (m_in.progress)
        m_in.progress->SetMessageText(text.c_str());
}

void KalidorResultDocuments::BeginPass(bool combination, bool coloration)
{
    m_view = m_in.chain->AddView(nullptr, -2);
    if (m_view < 0) {
        m_view = -1;
        throw NException("the chain takes no further view", psapi::kPSMemFullErr);
    }
    if (m_in.reader && m_in.readerView >= 0)
        m_in.reader->ShareView(m_view, m_in.readerView);
    if (m_in.progress)
        m_in.progress->Reset();
    const auto set = [&](int32_t stage, bool on) {
        if (stage >= 0)
            m_in.chain->SetStageViewActiveAt(on, stage, m_view);
    };
    set(m_in.preStage, true);
    set(m_in.kalidorStage, combination);
    set(m_in.curveStage, false);
    set(m_in.colorationStage, coloration);
    set(m_in.indexedStage, false);
}

ChannelSelection KalidorResultDocuments::PassDefaults() const
{
    // The analysis image passes on whole: the combination stage's filters read its ten
    // planes through the combination stage's view, whose planes the defaults give.
    ChannelSelection defaults = m_in.pixelInfo;
    defaults.mask[kChannelListComposite] = CPILayerPreKalidor::kAnalysisPlanes;
    return defaults;
}

ChannelSelection KalidorResultDocuments::PassRequest(int32_t mode)
{
    ChannelSelection request = EmptyChannelSelection();
    request.mode = mode;
    request.mask[kChannelListComposite] = InheritMask;
    return request;
}

bool KalidorResultDocuments::ColorationReads(int32_t list)
{
    CPILayerFilter* coloration = m_in.chain->GetStage(m_in.colorationStage);
    if (!coloration)
        return true;
    const VRect whole{0, 0, int32_t(m_in.documentInfo.height), int32_t(m_in.documentInfo.width)};
    VRect rect{};
    ChannelSelection source = EmptyChannelSelection();
    int32_t sourceMode = 0;
    double scale = 0, count = 0;
    if (coloration->DescribeSource(&rect, &source, &sourceMode, &scale, &count, whole,
                                   PassRequest(m_in.pixelInfo.mode), m_in.pixelInfo.mode, 1.0, PassDefaults(),
                                   m_view) != 0)
        return true;
    return source.mask[list] != 0 ||
           (list == kChannelListComposite && source.mask[kChannelListMergedComposite] != 0);
}

void KalidorResultDocuments::RunPass(int32_t mode, int32_t end)
{
    const int32_t height = int32_t(m_in.documentInfo.height);
    const int32_t width = int32_t(m_in.documentInfo.width);
    const VRect whole{0, 0, height, width};
    ChannelSelection defaults = PassDefaults();
    const ChannelSelection request = PassRequest(mode);
    bool changed = false;
    CHECK_STEP(m_in.chain->PullPixels(whole, whole, request, mode, 1.0, &defaults, 8, &changed, m_view));
    bool computed = false;
    // A count and a total of 0: the chain sums the stages' pixels and reports each tile
    // to the current progress receiver.
    double done = 0, total = 0;
    if (end >= 0) {
        CHECK_STEP(m_in.chain->ProcessViewRectBefore(end, nullptr, whole, request, mode, 1.0, &defaults,
                                                     &computed, &done, &total, m_view));
        return;
    }
    CPILayerFilterItem* analysis = m_in.analysis;
    // Rows of the combination stage's tiles.
    const CPILayerView* rowsOf =
        m_in.combination ? m_in.combination->GetViewList()->GetView(m_view) : nullptr;
    if (!analysis || !analysis->IsViewActive(m_view) ||
        !m_in.chain->IsStageViewActiveAt(m_in.kalidorStage, m_view) || !rowsOf) {
        CHECK_STEP(m_in.chain->ProcessViewRect(nullptr, whole, &defaults, &computed, &done, &total, m_view));
        return;
    }
    // One row of tiles after the other, every stage making its share of a row before the
    // next row starts, in the order a whole pass makes the tiles. Each stage is read by the
    // next one only, at the same place, from the top down, so what it made for the rows
    // above what was read for this row is not read again and gives its memory back: the
    // ten analysis planes a row at a time, the reader's view (the document kept from the
    // analysis) and, where a coloration reads them, the item planes, so that only the
    // chain's output is held whole.
    VRect unused{};
    ChannelSelection source = EmptyChannelSelection();
    int32_t sourceMode = 0;
    double sourceScale = 0;
    CHECK_STEP(m_in.chain->DescribeSource(&unused, &source, &sourceMode, &sourceScale, &total, whole, request,
                                          mode, 1.0, defaults, m_view));
    bool colored = false;
    for (int32_t i = m_in.kalidorStage + 1; i < m_in.chain->GetStageCount(); ++i)
        if (CPILayerFilter* stage = m_in.chain->GetStage(i); stage && stage->IsViewActive(m_view))
            colored = true;
    // The rows above what the stage at index read for the row just made, less the reach
    // of what the stage itself reads of its own rows above.
    const auto releaseAbove = [&](CPILayerFilterItem* stage, int32_t index, int64_t reach) -> int16_t {
        const VRect read = index >= 0 ? m_in.chain->GetStageRect(index) : VRect{};
        return stage && !VRectIsEmpty(read) && stage->IsViewActive(m_view)
                   ? stage->ReleaseViewRowsAbove(
                         m_view, int32_t(std::max<int64_t>(int64_t{read.top} - reach,
                                                           std::numeric_limits<int32_t>::min())))
                   : int16_t{0};
    };
    // A median's window reads the item planes of the rows around its own.
    int64_t itemReach = 0;
    if (colored && m_in.separation) {
        SeparationListLock items(m_in.separation);
        for (int32_t i = 0; i < items.Count(); ++i)
            if (const CSeparationItem* item = items.At(i); item && item->IsEnabled())
                for (int32_t j = 0; CSeparationFilter* filter = item->GetFilter(j); ++j)
                    if (filter->IsEnabled() && filter->GetFilterType() == CSepFilterMedian::kType)
                        itemReach =
                            std::max<int64_t>(itemReach, static_cast<CSepFilterMedian*>(filter)->GetRadius());
    }
    const int32_t readerAt = m_in.reader ? m_in.chain->IndexOfStage(m_in.reader) : -1;
    CHECK_STEP(ProcessInTileRows(
        *m_in.chain, *rowsOf, whole, defaults, &computed, &done, &total, m_view,
        [&](const VRect&) -> int16_t {
            if (const int16_t result = analysis->ReleaseViewTiles(m_view))
                return result;
            if (const int16_t result = releaseAbove(m_in.reader, readerAt, 0))
                return result;
            return colored ? releaseAbove(m_in.combination, m_in.kalidorStage, itemReach) : int16_t{0};
        },
        TilesPerStepForWorkers()));
}

void KalidorResultDocuments::ReleaseSources()
{
    if (m_in.reader)
        m_in.reader->PurgeView(m_view);
    if (CPILayerFilter* analysis = m_in.chain->GetStage(m_in.preStage))
        analysis->PurgeView(m_view);
}

void KalidorResultDocuments::EndPass()
{
    if (m_view >= 0)
        m_in.chain->DeleteView(m_view);
    m_view = -1;
}

void KalidorResultDocuments::FindResultDocument()
{
    // The newest document of that title: an earlier result of the same name may still be
    // open, and must neither be written nor closed.
    int32_t index = -1;
    for (int32_t i = PSCountDocuments(); i >= 1 && index < 0; --i) {
        char title[kTitleCapacity] = {};
        if (PSGetDocumentTitleByIndex(uint32_t(i), title, kTitleCapacity) != 0)
            continue;
        const char* plain = std::strncmp(title, "\xEF\xBB\xBF", 3) == 0 ? title + 3 : title;
        if (m_in.resultName == plain)
            index = i;
    }
    if (index < 0)
        throw NException("the result document is not open", kParameterError);
    m_resultIndex = index;
    // The new document is the host's target now: selecting the source again must play.
    gCurrentDocumentIndex = index;
}

void KalidorResultDocuments::MakeSeparationDocument(bool hybrid)
{
    const int32_t height = int32_t(m_in.documentInfo.height);
    const int32_t width = int32_t(m_in.documentInfo.width);
    if (hybrid) {
        m_spec = {psapi::kModeRGB, 3};
        CHECK_STEP(PSDuplicateDocument(Control(), Descriptors(), References(), m_in.resultName.c_str()));
        FindResultDocument();
        for (const PSChannelInfo& channel : m_in.channels) {
            if (!channel.isAlpha)
                continue;
            CHECK_STEP(PSSelectByName(Control(), Descriptors(), References(), kChannel, channel.name, false));
            CHECK_STEP(PSDeleteTargetChannel(Control(), Descriptors(), References()));
        }
        return;
    }
    m_spec = {psapi::kModeMultichannel, 0};
    CHECK_STEP(PSMakeDocument(Control(), Descriptors(), width, height, float(m_in.documentInfo.resolution),
                              psapi::kModeClassGrayscale, FourCC("Wht "), 8, m_in.resultName.c_str(),
                              nullptr));
    FindResultDocument();
    CHECK_STEP(PSConvertMode(Control(), Descriptors(), psapi::kModeClassMultichannel));
    CHECK_STEP(PSMakeChannel(Control(), Descriptors(), nullptr, nullptr, 0, 0, nullptr, nullptr));
    CHECK_STEP(PSSelectByIndex(Control(), Descriptors(), References(), kChannel, 1, false));
    CHECK_STEP(PSDeleteTargetChannel(Control(), Descriptors(), References()));
}

void KalidorResultDocuments::MakeColorationDocument()
{
    const char* profile = m_in.sourceProfileName.empty() ? nullptr : m_in.sourceProfileName.c_str();
    CHECK_STEP(PSMakeDocument(Control(), Descriptors(), int32_t(m_in.documentInfo.width),
                              int32_t(m_in.documentInfo.height), float(m_in.documentInfo.resolution),
                              psapi::kModeClassRGB, FourCC("Wht "), 8, m_in.resultName.c_str(), profile));
    FindResultDocument();
}

void KalidorResultDocuments::SuspendHistory(SPErr (*proc)(void*))
{
    const ASZStringSuite1& zstrings = RequireZStringSuite();
    const std::u16string wide = tvrk::base::Utf::Utf8ToUtf16(m_in.historyName);
    PSHeldZString name(zstrings);
    CHECK_STEP(zstrings.MakeFromUnicode(wide.c_str(), wide.size(), name.Out()));
    CHECK_STEP(PSSuspendTargetHistory(name.Get(), proc, this));
}

void KalidorResultDocuments::CloseResultDocument()
{
    if (m_resultIndex == 0)
        return;
    // Best effort: the document is half made and goes without saving.
    if (PSSelectDocument(m_resultIndex) == 0)
        PSCloseDocument(Control(), Descriptors());
    m_resultIndex = 0;
}

void KalidorResultDocuments::Finish()
{
    const SPErr selected = PSSelectDocument(m_in.documentIndex);
    if (m_in.progress)
        m_in.progress->Stop();
    EndPass();
    CHECK_STEP(selected);
}

void KalidorResultDocuments::Generate(bool combination, bool coloration, const std::function<void()>& body)
{
    m_resultIndex = 0;
    m_failure = 0;
    m_writeResult = 0;
    BeginPass(combination, coloration);
    try {
        CHECK_STEP(PSSelectDocument(m_in.documentIndex));
    } catch (...) {
        EndPass();
        throw;
    }
    try {
        body();
    } catch (...) { // told by CaughtCode, or by the write that failed
        // Reported inside the result document's history state, or before the document
        // was complete: the half-made document goes, and the caller learns why. A failed
        // write ends the history state with its own error, logged where the write failed.
        m_failure = m_writeResult != 0 ? m_writeResult : CaughtCode();
        CloseResultDocument();
    }
    Finish();
}

void KalidorResultDocuments::GenerateSeparationDocument(bool hybrid)
{
    m_hybrid = hybrid;
    Generate(false, false, [&] {
        // Only the document is read here, while it is the target: the analysis planes are
        // made row by row with the item planes in the writing's pass, where made whole
        // before they would be held whole.
        Progress(kTextMakingDocument);
        RunPass(m_in.pixelInfo.mode, m_in.preStage);
        MakeSeparationDocument(hybrid);
        SuspendHistory(SeparationHistoryProc);
        if (hybrid)
            CHECK_STEP(PSSelectByEnum(Control(), Descriptors(), References(), kChannel, kChannel,
                                      FourCC("RGB "), false));
    });
}

void KalidorResultDocuments::GenerateColorationDocument()
{
    m_hybrid = false;
    Generate(true, true, [&] {
        Progress(kTextRendering);
        // The combination stage's copy of the analysis planes and its combined plane are
        // made only for a coloration that reads them.
        if (m_in.combination)
            for (const int32_t list : {kChannelListComposite, kChannelListTransparency})
                m_in.combination->SetCarriesList(m_view, list, ColorationReads(list));
        RunPass(m_in.pixelInfo.mode);
        // The item planes are done with: the coloration stage holds the image now.
        if (CPILayerFilter* stage = m_in.chain->GetStage(m_in.kalidorStage))
            stage->PurgeView(m_view);
        ReleaseSources();
        MakeColorationDocument();
        SuspendHistory(ColorationHistoryProc);
    });
}

SPErr KalidorResultDocuments::Write(void (KalidorResultDocuments::*body)(), bool hybrid, int32_t alertKey)
{
    m_writeResult = 0;
    try {
        (this->*body)();
        WriteResultResources(hybrid);
    } catch (...) { // CaughtCode tells the failure
        m_writeResult = CaughtCode();
    }
    if (m_writeResult != 0 && m_writeResult != kStoppedByUser && m_in.errorAlert)
        m_in.errorAlert(alertKey, m_writeResult);
    return m_writeResult;
}

SPErr KalidorResultDocuments::SeparationHistoryProc(void* data)
{
    auto& self = *static_cast<KalidorResultDocuments*>(data);
    return self.Write(&KalidorResultDocuments::WriteSeparationChannels, self.m_hybrid, kAlertSeparation);
}

SPErr KalidorResultDocuments::ColorationHistoryProc(void* data)
{
    auto& self = *static_cast<KalidorResultDocuments*>(data);
    return self.Write(&KalidorResultDocuments::WriteColorationPixels, false, kAlertColoration);
}

void KalidorResultDocuments::WriteSeparationChannels()
{
    SeparationListLock items(m_in.separation);
    const DescriptorEnumID indication = FourCC("MskA");
    int32_t enabled = 0;
    for (int32_t i = 0; i < items.Count(); ++i) {
        const CSeparationItem& item = *items.At(i);
        if (!item.IsEnabled())
            continue;
        const KalidorChannelSpec spec = KalidorResultColoration::ChannelSpec(item);
        Progress(kTextChannel, spec.name);
        const int32_t count = int32_t(spec.components.size());
        const PSColorComponent* components = spec.components.empty() ? nullptr : spec.components.data();
        if (enabled == 0 && m_spec.leadingChannels == 0)
            CHECK_STEP(PSSetChannelOptions(Control(), Descriptors(), References(), spec.name.c_str(),
                                           &spec.opacity, spec.colorClass, count, components, &indication));
        else
            CHECK_STEP(PSMakeChannel(Control(), Descriptors(), spec.name.c_str(), &spec.opacity,
                                     spec.colorClass, count, components, &indication));
        ++enabled;
    }

    // The channels take the image as it lies: the copy's wrap is cleared and the target
    // moved by the source's wrap instead.
    VRapport repeat = m_in.repeatInfo;
    std::memset(reinterpret_cast<uint8_t*>(&repeat) + kWrapOffset, 0, 8);
    const int32_t height = int32_t(m_in.documentInfo.height);
    const int32_t width = int32_t(m_in.documentInfo.width);
    const VRect first{0, 0, height, width};
    const int32_t down = WrapAt(m_in.repeatInfo, kWrapOffset);
    const int32_t right = WrapAt(m_in.repeatInfo, kWrapOffset + 4);
    // The offsets are the document's: an area they would move past 32-bit coordinates is
    // refused, not wrapped round.
    const auto moved = [](int32_t at, int32_t by) {
        const int64_t sum = int64_t{at} + by;
        if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max())
            throw NException("a moved position leaves 32 bits", psapi::kPSParamErr);
        return int32_t(sum);
    };
    const VRect second{moved(first.top, down), moved(first.left, right), moved(first.bottom, down),
                       moved(first.right, right)};

    m_in.chain->SetStageViewActiveAt(true, m_in.kalidorStage, m_view);
    // Only the item planes are written: the combination stage leaves out its copy of the
    // analysis planes and the combined plane.
    if (m_in.combination)
        for (const int32_t list : {kChannelListComposite, kChannelListTransparency})
            m_in.combination->SetCarriesList(m_view, list, false);
    Progress(kTextRendering);
    RunPass(7);
    ReleaseSources();
    // The combination stage keeps the plane of each enabled item, in list order, among
    // the alpha channels of its view: the k-th of them goes to the k-th new channel.
    CPILayerPort* port = WritingPort();
    // Each plane gives its memory back once the document holds it, so that the planes
    // and the document's channels are not all held at once. The view is purged however
    // the writing ends: a released plane is never taken for valid pixels.
    const tvrk::base::ScopeGuard purge([this] {
        if (CPILayerFilter* stage = m_in.chain->GetStage(m_in.kalidorStage))
            stage->PurgeView(m_view);
    });
    Repeat display = m_in.repeatDisplay;
    for (int32_t k = 1; k <= enabled; ++k) {
        CHECK_STEP(PSSelectByIndex(Control(), Descriptors(), References(), kChannel,
                                   uint32_t(k + m_spec.leadingChannels), false));
        CHECK_STEP(TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kWrite, port, &repeat,
                                                         &display, first, second, false, 0, 0, 0, 0, 0,
                                                         uint64_t(1) << (k - 1), 0, true, nullptr));
        if (m_in.combination)
            CHECK_STEP(m_in.combination->ReleaseViewChannel(m_view, kChannelListAlpha, k - 1));
    }
    for (int32_t k = 1; k <= enabled; ++k)
        CHECK_STEP(PSSelectByIndex(Control(), Descriptors(), References(), kChannel, uint32_t(k), k > 1));
}

CPILayerPort* KalidorResultDocuments::WritingPort()
{
    Progress(kTextWriting);
    if (m_in.progress)
        m_in.progress->UpdateProgress(1, 1);
    CPILayerPort* port = m_in.chain->GetViewPort(m_view);
    if (!port)
        throw NException("the chain's view has no port", psapi::kPSNilHandleErr);
    return port;
}

void KalidorResultDocuments::WriteColorationPixels()
{
    CPILayerPort* port = WritingPort();
    const VRect whole{0, 0, int32_t(m_in.documentInfo.height), int32_t(m_in.documentInfo.width)};
    VRapport repeat = m_in.repeatInfo;
    Repeat display = m_in.repeatDisplay;
    // Where the repeat's tiles overlap, the channels blend through a mask made of all of
    // them, so they go together. Elsewhere each channel goes alone and then gives its
    // memory back, so that the image and the document's channels are not all held at once.
    auto* coloration = dynamic_cast<CPILayerFilterItem*>(m_in.chain->GetStage(m_in.colorationStage));
    if (display.value1 < 0 || display.value2 < 0 || !coloration) {
        CHECK_STEP(TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kWrite, port, &repeat,
                                                         &display, whole, whole, false, InheritMask, 0, 0, 0,
                                                         0, 0, 0, true, nullptr));
        return;
    }
    // The view is purged however the writing ends: a released channel is never taken
    // for valid pixels.
    const tvrk::base::ScopeGuard purge([this, coloration] { coloration->PurgeView(m_view); });
    // The red, green and blue channels of the result document, in the order the
    // coloration's view holds them.
    constexpr int32_t kColorChannels = 3;
    for (int32_t k = 0; k < kColorChannels; ++k) {
        CHECK_STEP(TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kWrite, port, &repeat,
                                                         &display, whole, whole, false, uint64_t(1) << k, 0,
                                                         0, 0, 0, 0, 0, true, nullptr));
        CHECK_STEP(coloration->ReleaseViewChannel(m_view, kChannelListComposite, k));
    }
}

void KalidorResultDocuments::WriteResultResources(bool hybrid)
{
    const KalidorResultColoration::Texts texts{m_in.text ? m_in.text(kTextColorationName) : std::string(),
                                               m_in.text ? m_in.text(kTextNoChannel) : std::string()};
    NColorations set(kSpaceRGB);
    set.AddColoration(KalidorResultColoration::Build(*m_in.separation, hybrid, m_in.pixelInfo.mode,
                                                     m_in.sourceProfileName, m_in.colorOption, texts)
                          .release(),
                      false);
    const NXML document = set.GetXMLDocument(NColorations::kSaveAll, 0);
    CHECK_STEP(TvrkRdWrRsrcCaller::WriteStreamResource(document, kColorationType));
    VRapport repeat = m_in.repeatInfo;
    CHECK_STEP(TvrkRdWrRsrcCaller::WriteRepeatInfo(&repeat));
    Repeat display = m_in.repeatDisplay;
    CHECK_STEP(TvrkRdWrRsrcCaller::WriteRepeatDisplay(&display));
}
