#include "plugins/kalidor/KalidorRun.h"

#include "framework/host/ADMSuiteObjects.h"
#include "framework/host/CommandSuites.h"
#include "framework/host/PSApplicationProperties.h"
#include "framework/host/PSChannelCommands.h"
#include "framework/host/PSLayerTargeting.h"
#include "framework/panes/AlertFunctions.h"
#include "platform/base/Utf.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"

#include <bit>

namespace {

std::string Unmarked(std::string text)
{
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

} // namespace

KalidorRun::~KalidorRun() = default;

int32_t KalidorRun::ChannelOffset(const ChannelSelection& selection)
{
    if (!(selection.mask[kChannelListTransparency] & 1))
        return -1;
    return std::popcount(uint32_t(selection.mask[kChannelListComposite]));
}

void KalidorRun::ShowMessage(int32_t key)
{
    ShowMessageAlertResource(m_plugin.PluginRef(), key, nullptr);
}

int32_t KalidorRun::AskQuestion(int32_t key)
{
    sADMBasic.SetAlertButtonText(nullptr, nullptr, "");
    const int32_t answer = AskQuestionResource(m_plugin.PluginRef(), key, nullptr);
    sADMBasic.SetAlertButtonText(nullptr, nullptr, nullptr);
    return answer;
}

void KalidorRun::ReadDocument()
{
    char16_t title[256] = {};
    if (const SPErr err = PSGetDocumentTitle(title, 256))
        throw static_cast<int32_t>(err);
    documentTitle = tvrk::base::Utf::Utf16ToUtf8(title);
    if (documentTitle.size() > 255)
        documentTitle.resize(tvrk::base::Utf::Utf8Cut(documentTitle, 255));
    documentIndex = PSFindDocumentByTitle(documentTitle.c_str());
    if (documentIndex == -1)
        throw kResultParameter;
    gCurrentDocumentIndex = documentIndex;
    if (const SPErr err = PSReadDocumentInfo(documentInfo))
        throw static_cast<int32_t>(err);
}

bool KalidorRun::DocumentIsUsable()
{
    if (documentInfo.mode != kRGBMode) {
        ShowMessage(kalidor_keys::kNotRGB);
        return false;
    }
    if (documentInfo.depth != 8) {
        ShowMessage(kalidor_keys::kNot8Bits);
        return false;
    }
    if (const SPErr err = PSGetLayerListEx(documentInfo.layerCount, layerList))
        throw static_cast<int32_t>(err);
    m_layersRead = true;
    if (const SPErr err = PSGetChannelList(documentInfo.channelCount, channelList))
        throw static_cast<int32_t>(err);
    int32_t targets = 0;
    bool otherKind = false;
    for (const PSLayerInfo& layer : layerList) {
        if (!layer.targeted)
            continue;
        ++targets;
        otherKind = otherKind || layer.kind != kPixelLayer;
    }
    if (otherKind && AskQuestion(kalidor_keys::kTargetNotPixelLayer) != 1)
        return false;
    if (documentInfo.layerCount != 0 && targets != 1) {
        ShowMessage(kalidor_keys::kNotOneTargetLayer);
        return false;
    }
    return true;
}

int32_t KalidorRun::Execute()
{
    Release();
    // The clean-up runs however the command ends; what it throws is the caller's result.
    struct CleanUpOnExit
    {
        KalidorRun& run;
        ~CleanUpOnExit() { run.CleanUp(); }
    } cleanUp{*this};
    // The dialog manager keeps the title's address, not a copy.
    static const std::string title = [] {
        std::string product;
        KalidorAutoPlugin::GetProductNameText(product);
        return Unmarked(product);
    }();
    sADMBasic.SetAlertTitle(title.c_str());
    rulerUnits = PSGetRulerUnits();
    ReadDocument();
    if (!DocumentIsUsable())
        return 0;
    if (const int32_t err = TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &pixelInfo))
        throw err;
    channelOffset = ChannelOffset(pixelInfo);
    return 0;
}

void KalidorRun::CleanUp() noexcept
{
    try {
        if (m_layersRead) {
            PSRestoreLayerLocks(layerList);
            PSApplyChannelVisibility(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), ListSuite(),
                                     false, channelList);
        }
    } catch (...) {
        // The document stays as the command left it; the command's result stands.
    }
    Release();
}

void KalidorRun::Release()
{
    m_layersRead = false;
    layerList.clear();
    channelList.clear();
}
