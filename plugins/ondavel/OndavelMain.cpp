// The road of one command without the dialog: the source document found and checked,
// its layers unlocked, its repeat read, the given parameters applied, the command run,
// the repeat written back, and the layer locks and channel visibility restored on every
// path.

#include "plugins/ondavel/OndavelPlugin.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PaneText.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/Utf.h"
#include "plugins/ondavel/OndavelApply.h"
#include "plugins/repeatfamily/RepeatDetection.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int32_t kFailureBar = 0x66626172; // 'fbar'
constexpr int32_t kParameterError = int32_t(FourCC("Parm"));
constexpr int32_t kPlainPixelLayer = 1;
constexpr int32_t kMaximumSize = 300000;

void Check(int32_t status)
{
    if (status != 0)
        throw status;
}

// The text with "^1", "^2", "^3" replaced by the values: the texts are the plug-in's own
// resources, but none of them is ever used as a printf format.
std::string FillText(std::string text, const std::string (&values)[3])
{
    for (int i = 0; i < 3; ++i) {
        const std::string marker = "^" + std::to_string(i + 1);
        const size_t at = text.find(marker);
        if (at != std::string::npos)
            text.replace(at, marker.size(), values[i]);
    }
    return text;
}

} // namespace

int32_t DocumentTypeCode(int32_t mode)
{
    // The 16-bit modes (10 and up) are not the layer views' types.
    const int32_t type = ImageModeOfDocumentMode(uint32_t(mode), -1);
    return type >= 10 ? -1 : type;
}

void OndavelPlugin::ReadHelperInfo()
{
    m_document.selection = EmptyChannelSelection();
    Check(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &m_document.selection));
    m_document.typeCode = DocumentTypeCode(m_document.info.mode);
    if (m_document.typeCode < 0)
        throw kParameterError;
    m_document.selection.mode = m_document.typeCode;
}

void OndavelPlugin::DetectRepeat(VRapport& result)
{
    const PSChannelPortsSuite3* suite = ShellChannelPortsSuite();
    if (!suite)
        throw kParameterError;
    CNewDataController ownController;
    CNewDataController* controller =
        m_services && m_services->DataController() ? m_services->DataController() : &ownController;
    const int32_t width = int32_t(m_document.info.width);
    const int32_t height = int32_t(m_document.info.height);
    VRapport proposal{};
    double confidence = 0;
    const int16_t code =
        DetectRepeatInDocument(proposal, confidence, width, height, kMaximumSize, m_document.selection,
                               m_document.typeCode, m_document.info.depth, suite, controller);
    const bool proposed = code == 0 && confidence > 0;
    if (proposed) {
        char percent[32];
        std::snprintf(percent, sizeof percent, "%.0f", confidence * 100);
        const std::string values[3] = {
            std::to_string(proposal.offsetNum) + "/" + std::to_string(proposal.offsetDen),
            GetPluginString(PluginRef(), proposal.tileType ? kHorizontalDropText : kVerticalDropText),
            percent};
        const std::string question =
            AlertMessageText(FillText(GetPluginString(PluginRef(), kRepeatProposalText), values));
        sADMBasic.SetAlertButtonText(nullptr, nullptr, nullptr);
        if (sADMBasic.QuestionAlert(question.c_str(), nullptr) == 1) {
            result = proposal;
            return;
        }
    } else {
        ShowMessageAlertResource(PluginRef(), kNoRepeatFoundText, nullptr);
    }
    rapport::ResetVRapport(&result, width, height, kMaximumSize);
}

void OndavelPlugin::ReadSourceDocument()
{
    char16_t title[256] = {};
    Check(PSGetDocumentTitle(title, 256));
    m_document.title = tvrk::base::Utf::Utf16ToUtf8(title);
    m_document.title.resize(tvrk::base::Utf::Utf8Cut(m_document.title, 255));
    // Another open document may have the same title: the target's id tells them apart.
    int32_t id = 0;
    Check(PSGetDocumentID(&id));
    const int32_t index = PSFindDocumentByTitleAndID(m_document.title.c_str(), id);
    if (index == -1)
        throw kParameterError;
    gCurrentDocumentIndex = index;
    m_document.index = index;
    Check(PSReadDocumentInfo(m_document.info));
}

// False when the document is not for this command: a message or a declined question.
bool OndavelPlugin::SourceDocumentIsUsable()
{
    if (m_document.info.depth != 8) {
        ShowMessageAlertResource(PluginRef(), kNot8BitsText, nullptr);
        return false;
    }
    Check(PSGetLayerListEx(m_document.info.layerCount, m_document.layers));
    Check(PSGetChannelList(m_document.info.channelCount, m_document.channels));
    m_document.layersRead = true;
    bool otherKind = false;
    for (const PSLayerInfo& layer : m_document.layers)
        otherKind = otherKind || layer.kind != kPlainPixelLayer;
    if (otherKind && AskQuestionResource(PluginRef(), kNotPixelLayersText, nullptr) != 1)
        return false;
    Check(PSUnlockLayers(m_document.layers));
    return true;
}

void OndavelPlugin::ReadDocumentRepeat()
{
    m_document.repeatFromDetection = false;
    const PSDocumentInfo& info = m_document.info;
    Check(TvrkRdWrRsrcCaller::ReadRepeatInfo(&m_document.repeat, int32_t(info.width), int32_t(info.height),
                                             kMaximumSize, true, &m_document.repeatFound));
    Check(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&m_document.display, info.resolution, uint32_t(info.mode),
                                                true));
    Check(TvrkRdWrRsrcCaller::ReadRapL(m_document.autoRapport));
}

void OndavelPlugin::WriteDocumentRepeat()
{
    Check(TvrkRdWrRsrcCaller::WriteRepeatInfo(&m_document.repeat));
    Check(TvrkRdWrRsrcCaller::WriteRepeatDisplay(&m_document.display));
}

void OndavelPlugin::ApplyGivenParameters()
{
    const OndavelParameters& p = m_state.parameters;
    const OndavelDocument document{m_document.info.width, m_document.info.height, m_document.info.resolution};
    if (p.dropGiven) {
        ApplyScriptDrop(p, document, m_document.repeat);
        if (p.setOrigin) {
            m_document.repeat.originV = 0;
            m_document.repeat.originH = 0;
        }
    }
    if (p.resolutionGiven) {
        m_document.repeatResolution = ApplyResolutionParameters(p, document, &m_document.previewResolution);
        m_document.display.length1 = m_document.repeatResolution;
        m_document.display.length2 = m_document.previewResolution;
    }
    if (p.finalSizeGiven)
        ApplyFinalSizeParameters(p, document, p.minimumRapport, m_document.repeat);
    if (p.distanceGiven)
        ApplyDistanceParameters(p, document, m_document.display);
}

int32_t OndavelPlugin::RunCommand(uint32_t command)
{
    // 'PSAc' (classic parameters) changes nothing beyond the repeat written back.
    try {
        if (command == kCommandApply)
            RunApply();
    } catch (int32_t code) {
        return code;
    }
    return 0;
}

int32_t OndavelPlugin::RunMain()
{
    m_document = OndavelSourceDocument{};
    int32_t result = 0;
    try {
        ReadSourceDocument();
        if (SourceDocumentIsUsable()) {
            ReadHelperInfo();
            ReadDocumentRepeat();
            if (!m_document.repeatFound) {
                DetectRepeat(m_document.repeat);
                m_document.repeatFromDetection = true;
            }
            ApplyGivenParameters();
            Check(RunCommand(m_state.parameters.makeRepeat ? kCommandApply : m_state.command));
            WriteDocumentRepeat();
        }
    } catch (int32_t code) {
        result = code;
    } catch (...) {
        result = kFailureBar;
    }
    RestoreSourceDocument();
    return result;
}

void OndavelPlugin::RestoreSourceDocument() noexcept
{
    if (!m_document.layersRead)
        return;
    try {
        PSRestoreLayerLocks(m_document.layers);
        PSApplyChannelVisibility(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), ListSuite(),
                                 false, m_document.channels);
    } catch (...) {
        // The command's own result stands.
    }
}
