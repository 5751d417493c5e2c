// The command 'Aply': a new document holding the step-and-repeat of the source. The
// source is duplicated under the result name, resampled to the repeat resolution, its
// canvas enlarged to the final area, every layer, the alpha channels and the composite
// filled with the repeat by the channel-pixels helper, guides put at the first tile and
// the canvas cut to the final area, all in one history step of the new document; then
// the new document is marked as a plain repeat of itself. The source is only read.

#include "plugins/ondavel/OndavelPlugin.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSHistoryCommands.h"
#include "framework/host/docport/PSLayerCommands.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/Utf.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/repeatfamily/HistoryRun.h"
#include "plugins/repeatfamily/RepeatEvents.h"

#include <cstring>
#include <exception>
#include <new>

namespace {

constexpr int32_t kFailureBar = 0x66626172; // 'fbar'
constexpr int32_t kParameterError = int32_t(FourCC("Parm"));
constexpr int32_t kPlainPixelLayer = 1;
constexpr int32_t kAdjustmentLayer = 2;
constexpr int32_t kMaximumSize = 300000;
// Every channel of a list, and the alpha and selection masks of the alpha pass.
constexpr uint64_t kAll = InheritMask;
constexpr int32_t kTitleCapacity = 1024;

using tvrk::CheckStatus;
using tvrk::ThrowStatus;

// The code a failure answers, untold: its teller is whoever rethrows it.
int32_t CodeOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const NException& e) {
        return e.GetCode() != 0 ? e.GetCode() : kFailureBar;
    } catch (const std::bad_alloc&) {
        return tvrk::kMemoryFullStatus;
    } catch (...) { // rethrown by the caller, which tells it
        return kFailureBar;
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

// The title of the open document at index (1-based), without its UTF-8 mark; empty when
// it cannot be read.
std::string TitleAt(int32_t index)
{
    char title[kTitleCapacity] = {};
    if (PSGetDocumentTitleByIndex(uint32_t(index), title, kTitleCapacity) != 0)
        return {};
    return std::strncmp(title, "\xEF\xBB\xBF", 3) == 0 ? title + 3 : title;
}

std::string Unmarked(const std::string& text)
{
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
}

} // namespace

void OndavelPlugin::SelectSourceDocument()
{
    // Closing a document moves the indexes of those after it: the source is found by its id.
    const int32_t index = PSFindDocumentByID(m_document.info.documentID);
    if (index <= 0)
        ThrowStatus(kParameterError, "the source document is no longer open");
    m_document.index = index;
    CheckStatus(PSSelectDocument(index));
    gCurrentDocumentIndex = index;
}

void OndavelPlugin::PrepareResultDocument()
{
    const std::string name = Unmarked(m_result.name);
    // A previous result of this name goes without saving or asking: a script run again
    // replaces what it made before. The source itself is never taken for it, even when
    // its title is the result name.
    for (int32_t i = PSCountDocuments(); i >= 1; --i) {
        int32_t id = 0;
        if (TitleAt(i) != name || PSGetDocumentIDByIndex(uint32_t(i), &id) != 0 ||
            id == m_document.info.documentID)
            continue;
        CheckStatus(PSSelectDocument(i));
        gCurrentDocumentIndex = i;
        CheckStatus(PSCloseDocument(Control(), Descriptors()));
        // The host's target is the front document again.
        gCurrentDocumentIndex = 0;
    }
    SelectSourceDocument();
    CheckStatus(PSDuplicateDocument(Control(), Descriptors(), References(), m_result.name.c_str()));
    // The duplicate is the host's target now.
    gCurrentDocumentIndex = 0;
    int32_t id = 0;
    CheckStatus(PSGetMadeDocumentID(&id));
    const int32_t index = PSFindDocumentByTitleAndID(name.c_str(), id);
    if (index <= 0 || id == m_document.info.documentID)
        ThrowStatus(kParameterError, "the duplicate of the source is not among the open documents");
    m_result.index = index;
    m_result.id = id;
    m_result.made = true;
    gCurrentDocumentIndex = index;
    CheckStatus(PSReadDocumentInfo(m_result.info));
    CheckStatus(PSGetLayerListEx(m_result.info.layerCount, m_result.layers));
    CheckStatus(PSGetChannelList(m_result.info.channelCount, m_result.channels));
}

void OndavelPlugin::ResizeResultDocument()
{
    const RepeatDocumentGeometry& g = m_result.geometry;
    CheckStatus(PSDeleteAllGuides());
    CheckStatus(
        PSImageSize(Control(), Descriptors(), g.SourceWidth(), g.SourceHeight(),
                    float(m_document.display.length1 > 0 && g.scale < 1.0f ? m_document.display.length1
                                                                           : m_document.info.resolution),
                    FourCC("Bcbc")));
    CheckStatus(PSCanvasSize(Control(), Descriptors(), References(), g.CanvasWidth(), g.CanvasHeight(),
                             FourCC("Left"), FourCC("Top ")));
    CheckStatus(PSSelectAll(Control(), Descriptors(), References()));
    CheckStatus(PSCrop(Control(), Descriptors()));
    CheckStatus(PSDeselect(Control(), Descriptors(), References()));
}

int32_t OndavelPlugin::RepeatPixels(uint64_t composite, uint64_t layerMask, uint64_t transparency,
                                    uint64_t alpha, uint64_t selection, bool moveOrigin)
{
    RepeatDocumentGeometry& g = m_result.geometry;
    return TvrkRdWrChnlPixCaller::TransferPixels(
        TvrkRdWrChnlPixCaller::kReadWrite, nullptr, &g.working, &g.display, g.source, g.finalArea, moveOrigin,
        composite, layerMask, transparency, 0, 0, alpha, selection, true, nullptr);
}

void OndavelPlugin::WriteRepeatPixels()
{
    const bool multichannel = m_document.info.mode == int32_t(psapi::kModeMultichannel);
    if (!multichannel) {
        bool background = false;
        for (const PSLayerInfo& layer : m_document.layers)
            background = background || layer.isBackground;
        const bool severalLayers = m_result.info.layerCount + (background ? 1 : 0) > 1;
        for (const PSLayerInfo& layer : m_document.layers) {
            if (severalLayers)
                CheckStatus(PSSelectByID(Control(), Descriptors(), References(), FourCC("Lyr "),
                                         uint32_t(layer.layerID), false));
            const bool masked = layer.userMaskEnabled || layer.userMaskLinked;
            bool pixels = !((layer.kind < 0 || layer.kind == kAdjustmentLayer) && !masked);
            // A text, shape or smart layer becomes pixels in the result only.
            if (pixels && layer.kind != kPlainPixelLayer)
                pixels = PSRasterizeTargetLayer(Control(), Descriptors(), References()) == 0;
            const bool held = layer.inLockedGroup || layer.protectAll || layer.protectPosition;
            const uint64_t layerMask = pixels && !held ? kAll : 0;
            const uint64_t pixelMask = pixels && !held && !layer.protectComposite ? kAll : 0;
            if (pixelMask != 0 || layerMask != 0)
                CheckStatus(RepeatPixels(pixelMask, layerMask, pixelMask, 0, 0, false));
        }
        std::vector<int32_t> targets;
        for (const PSLayerInfo& layer : m_result.layers)
            if (layer.targeted && layer.kind >= 0)
                targets.push_back(layer.layerID);
        CheckStatus(PSReselectTargetLayers(targets.data(), int32_t(targets.size())));
    }
    bool alphaSelected = false;
    for (const PSChannelInfo& channel : m_document.channels) {
        if (!channel.isAlpha)
            continue;
        CheckStatus(PSSelectByIndex(Control(), Descriptors(), References(), FourCC("Chnl"),
                                    uint32_t(channel.itemIndex), alphaSelected));
        alphaSelected = true;
    }
    if (alphaSelected)
        CheckStatus(RepeatPixels(0, 0, 0, kAll, kAll, false));
    CheckStatus(RepeatPixels(0, 0, 0, 0, 0, true));
    if (RepeatWantsGuides(m_result.geometry.working)) {
        const VRapport& w = m_result.geometry.working;
        const int32_t tileHeight = w.tileBottom - w.tileTop;
        const int32_t tileWidth = w.tileRight - w.tileLeft;
        const uint32_t horizontal = FourCC("Hrzn"), vertical = FourCC("Vrtc");
        CheckStatus(PSMakeGuide(Control(), Descriptors(), w.originV, horizontal));
        CheckStatus(
            PSMakeGuide(Control(), Descriptors(), int32_t(int64_t{w.originV} + tileHeight), horizontal));
        CheckStatus(PSMakeGuide(Control(), Descriptors(), w.originH, vertical));
        CheckStatus(PSMakeGuide(Control(), Descriptors(), int32_t(int64_t{w.originH} + tileWidth), vertical));
    }
}

void OndavelPlugin::TrimResultDocument()
{
    const RepeatDocumentGeometry& g = m_result.geometry;
    CheckStatus(PSCanvasSize(Control(), Descriptors(), References(), g.FinalWidth(), g.FinalHeight(),
                             FourCC("Left"), FourCC("Top ")));
    CheckStatus(PSSelectAll(Control(), Descriptors(), References()));
    CheckStatus(PSCrop(Control(), Descriptors()));
    CheckStatus(PSDeselect(Control(), Descriptors(), References()));
}

void OndavelPlugin::MarkResultRepeat()
{
    const VRapport marked = ResultRepeatOf(m_result.geometry.working, m_result.geometry.finalArea);
    CheckStatus(TvrkRdWrRsrcCaller::WriteRepeatInfo(&marked));
    CheckStatus(TvrkRdWrRsrcCaller::ClearRepeatDisplay());
    CheckStatus(TvrkRdWrRsrcCaller::ClearRapL());
}

SPErr OndavelPlugin::WriteDocumentCallback(void* data, std::exception_ptr& failure)
{
    auto* self = static_cast<OndavelPlugin*>(data);
    if (!self)
        return kParameterError;
    try {
        self->ResizeResultDocument();
        self->WriteRepeatPixels();
        self->TrimResultDocument();
    } catch (...) { // carried out of the history step and rethrown there, to be told once
        failure = std::current_exception();
        return CodeOf(failure);
    }
    return 0;
}

void OndavelPlugin::ApplyRepeat()
{
    RepeatDocumentGeometry geometry;
    const PSDocumentInfo& info = m_document.info;
    if (!ComputeRepeatDocumentGeometry(m_document.repeat, m_document.display, info.width, info.height,
                                       info.resolution, kMaximumSize, geometry))
        ThrowStatus(kParameterError, "the repeat gives no document of a size that can be made");
    m_result.geometry = geometry;
    PrepareResultDocument();

    HostZString name;
    const std::u16string wide = tvrk::base::Utf::Utf8ToUtf16(kProductName);
    CheckStatus(RequireZStringSuite().MakeFromUnicode(wide.c_str(), wide.size(), name.Out()));
    int32_t result = 0;
    std::exception_ptr failure;
    const std::function<int32_t()> work = [this, &failure] { return WriteDocumentCallback(this, failure); };
    result = RunCommandInHistoryNamed(name.Get(), work);
    m_state.result = result == 0 ? kResultOK : result;
    if (failure)
        std::rethrow_exception(failure);
    CheckStatus(result);
    CheckStatus(PSApplyLayerVisibility(m_result.info.layerCount, m_result.layers, m_result.channels));
    m_state.resultObject = WriteResultObject(m_state.result);
}

void OndavelPlugin::CloseResultDocument() noexcept
{
    if (!m_result.made)
        return;
    m_result.made = false;
    // Best effort: the half-made document goes without saving, whatever failed.
    try {
        const int32_t index = PSFindDocumentByID(m_result.id);
        if (index > 0 && PSSelectDocument(index) == 0) {
            gCurrentDocumentIndex = index;
            PSCloseDocument(Control(), Descriptors());
        }
        gCurrentDocumentIndex = 0;
        SelectSourceDocument();
    } catch (...) {
        // The command's own failure is what the caller learns; this one is told.
        tvrk::TellCurrentFailure("CloseResultDocument");
    }
}

void OndavelPlugin::RunApply()
{
    const std::string name = m_result.name;
    m_result = OndavelResultDocument{};
    m_result.name = name;
    if (m_result.name.empty())
        ThrowStatus(kParameterError, "the repeat document has no name");
    try {
        ApplyRepeat();
        for (const PSLayerInfo& layer : m_document.layers)
            CheckStatus(PSSetLayerVisible(layer, layer.visible != 0));
        MarkResultRepeat();
        SelectSourceDocument();
    } catch (...) {
        CloseResultDocument();
        throw;
    }
}
