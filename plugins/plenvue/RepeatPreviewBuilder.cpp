/*
 * Drives the host through one preview, from checking the geometry to placing the guides. Build
 * fixes the order: ReadSource leaves the pixels in m_port, one of the two Prepare methods makes
 * the preview the current document, MatchExtraChannels aligns its channels, and WritePreview
 * repeats the port over it. The mode, channel and canvas commands take no document argument, so
 * each step relies on the document and target the step before left selected. m_previewInfo,
 * m_previewLayers and m_previewChannels are a snapshot, read again after commands that change the
 * preview.
 */
#include "plugins/plenvue/RepeatPreviewBuilder.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSHistoryCommands.h"
#include "framework/host/docport/PSLayerCommands.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/ProgressDialog.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/repeatfamily/HistoryRun.h"
#include "plugins/repeatfamily/RepeatEvents.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kParameterError = int32_t(FourCC("Parm"));
// The mode without a composite. It is made as grey and converted, its grey plane is dropped in
// Build, and both reading and writing leave the composite out.
constexpr int32_t kMultichannelCode = 7;

using tvrk::CheckStatus;
using tvrk::ThrowStatus;

// The answer points into the vector passed in and keeps its order. ReadPreview refills
// m_previewChannels, so pointers taken from it must not be held across that call.
std::vector<const PSChannelInfo*> ExtraChannels(const std::vector<PSChannelInfo>& channels)
{
    std::vector<const PSChannelInfo*> extra;
    for (const PSChannelInfo& channel : channels)
        if (channel.isAlpha)
            extra.push_back(&channel);
    return extra;
}

// Item indexes are not compared, as the same channel may sit at another index in the other
// document. The color bytes must match exactly; any difference just costs one options command.
bool SameChannel(const PSChannelInfo& a, const PSChannelInfo& b)
{
    return std::strcmp(a.name, b.name) == 0 && a.opacity == b.opacity &&
           a.colorIndicates == b.colorIndicates && a.colorKind == b.colorKind &&
           std::memcmp(a.color, b.color, sizeof a.color) == 0;
}

} // namespace

// Source and values are held by reference, so the caller must keep both alive as long as the
// builder.
RepeatPreviewBuilder::RepeatPreviewBuilder(SPPlugin* plugin, const RepeatPreviewSource& source,
                                           const RepeatPreviewValues& values, std::string previewName)
    : m_plugin(plugin), m_source(source), m_values(values), m_previewName(std::move(previewName))
{
}

// Defined here because the header only forward-declares CPILayerPort and ProgressDialog, and the
// unique_ptr members need the complete types to delete them.
RepeatPreviewBuilder::~RepeatPreviewBuilder() = default;

// A result of 0 covers every code not listed, not just HSB and HSL: code 3 gives RGB, code 2 gives
// 0. Callers must test for it before handing the class to the host.
DescriptorClassID RepeatPreviewBuilder::ModeClassOfCode(int32_t modeCode)
{
    switch (modeCode) {
    case 1:
        return psapi::kModeClassGrayscale;
    case 3:
        return psapi::kModeClassRGB;
    case 4:
        return psapi::kModeClassCMYK;
    case 7:
        return psapi::kModeClassMultichannel;
    case 9:
        return psapi::kModeClassLab;
    default:
        // HSB and HSL: the host keeps no document in them.
        return 0;
    }
}

// Never answers 0. Code 4 gives CMYK directly; code 7 gives grey, which ConvertPreviewMode turns
// into multichannel; a code without a class gives RGB, which ConvertPreviewMode then leaves as it
// is.
DescriptorClassID RepeatPreviewBuilder::CreatableModeClass(int32_t modeCode)
{
    if (modeCode == kMultichannelCode)
        return psapi::kModeClassGrayscale;
    const DescriptorClassID mode = ModeClassOfCode(modeCode);
    return mode != 0 ? mode : psapi::kModeClassRGB;
}

// A missing display or a failed Create leaves m_progress null, which Progress accepts, so the
// build goes on without a window.
void RepeatPreviewBuilder::OpenProgress()
{
    if (!HasToolkitDisplay())
        return;
    m_progress = std::make_unique<ProgressDialog>();
    if (!m_progress->Create(m_plugin, nullptr, kProgressDialogID, 0, 0, nullptr)) {
        m_progress.reset();
        return;
    }
    m_progress->ShowProgress();
}

void RepeatPreviewBuilder::Progress(int32_t textID)
{
    if (m_progress)
        m_progress->SetMessageText(GetPluginString(m_plugin, textID).c_str());
}

int32_t RepeatPreviewBuilder::Build(DescriptorEnumID command, int32_t previewID, bool progress)
{
    m_command = command;
    if (progress)
        OpenProgress();
    // Frees the port and the progress window on a normal return and on a throw alike, since the
    // builder itself may outlive Build: the caller still asks it for MadePreviewID or
    // PreviewChannels.
    const tvrk::base::ScopeGuard close([this] {
        m_port.reset();
        m_progress.reset();
    });
    const PSDocumentInfo& info = m_source.info;
    // Comes before any document is selected or made, so a repeat out of range throws with the
    // documents untouched. ReadSource needs the source rectangle computed here.
    if (!ComputeRepeatPreviewGeometry(m_values.repeat, m_values.display, int32_t(info.width),
                                      int32_t(info.height), info.resolution, m_values.maximumDimension,
                                      m_geometry))
        ThrowStatus(kParameterError, "the repeat and display give no preview of a size that can be made");
    ReadSource();
    // Must run while the source is still the current document: the call names no document, and the
    // Prepare step below moves on to the preview.
    CheckStatus(PSApplyLayerVisibility(info.layerCount, m_source.layers, m_source.channels));

    // Only a preview this module made for the source is used again: another document of
    // the preview's title, the user's own among them, is left alone.
    const int32_t index = previewID > 0 ? PSFindDocumentByTitleAndID(m_previewName.c_str(), previewID) : -1;
    // Both -1 and 0 count as not found and lead to a new document.
    if (index > 0)
        PrepareFoundPreview(index);
    else
        PrepareNewPreview();
    // This also runs for a found preview: one channel is added and the first deleted, so the count
    // stays the same and MatchExtraChannels corrects what differs. Making comes before deleting so
    // the document is not left without a channel.
    if (m_source.modeCode == kMultichannelCode) {
        // The grey document converted keeps its grey plane as a first channel: a new
        // channel takes over, the grey one goes.
        CheckStatus(PSMakeChannel(&RequireActionControlSuite(), &RequireDescriptorSuite(), nullptr, nullptr,
                                  0, 0, nullptr, nullptr));
        CheckStatus(PSSelectByIndex(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                    &RequireReferenceSuite(), FourCC("Chnl"), 1, false));
        CheckStatus(PSDeleteTargetChannel(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                          &RequireReferenceSuite()));
    }
    // The mode conversion may have changed the document, so its depth is read afresh. A new
    // preview starts at depth 8, and a 16-bit source therefore takes the conversion here.
    CheckStatus(PSReadDocumentInfo(m_previewInfo));
    if (m_previewInfo.depth != info.depth)
        CheckStatus(PSConvertDepth(&RequireActionControlSuite(), &RequireDescriptorSuite(), info.depth));
    // The lists are read on both sides of the match: before it for the item indexes it selects by,
    // after it because it may have made or deleted channels.
    ReadPreview();
    MatchExtraChannels();
    ReadPreview();

    HostZString name;
    const std::u16string wide = tvrk::base::Utf::Utf8ToUtf16(RepeatPreviewPlugin::kProductName);
    CheckStatus(RequireZStringSuite().MakeFromUnicode(wide.c_str(), wide.size(), name.Out()));
    // Only WritePreview runs inside the named state; the mode, depth and channel steps above stay
    // outside. The lambda answers 0 because WritePreview reports failure by throwing, not by a
    // code.
    CheckStatus(RunCommandInHistoryNamed(name.Get(), [this] {
        WritePreview();
        return 0;
    }));
    // This last reading is also what PreviewChannels hands out once Build has returned.
    ReadPreview();
    CheckStatus(PSApplyLayerVisibility(m_previewInfo.layerCount, m_previewLayers, m_previewChannels));
    return m_previewID;
}

// Looks the source up by its ID and makes it current, then fills a port of the source's mode and
// depth. m_geometry must be computed already, as the port takes its rectangle from it.
void RepeatPreviewBuilder::ReadSource()
{
    const int32_t index = PSFindDocumentByID(m_source.info.documentID);
    if (index <= 0)
        ThrowStatus(kParameterError, "the source document is no longer open");
    CheckStatus(PSSelectDocument(index));
    Progress(RepeatPreviewPlugin::kReadingText);
    const PSChannelPortsSuite3* suite = ShellChannelPortsSuite();
    if (!suite)
        ThrowStatus(kParameterError, "the host offers no channel ports suite");
    m_port = std::make_unique<CPILayerPort>(suite, m_source.modeCode, "Cv Plenvue", m_source.info.depth);
    CheckStatus(m_port->SetRect(m_geometry.source));
    const uint64_t* masks = m_source.selection.mask;
    const bool multichannel = m_source.modeCode == kMultichannelCode;
    // A multichannel source has neither composite nor transparency, so both masks are cleared and
    // only the alpha list is asked for.
    const uint64_t composite = multichannel ? 0 : masks[kChannelListComposite];
    const uint64_t transparency = multichannel ? 0 : masks[kChannelListTransparency];
    // Ordered top, left, bottom, right: a source 800 wide and 600 high gives {0, 0, 600, 800}.
    // Mapping this onto m_geometry.source is where the preview scale comes in.
    const VRect whole{0, 0, int32_t(m_source.info.height), int32_t(m_source.info.width)};
    CheckStatus(TvrkRdWrChnlPixCaller::TransferPixels(
        TvrkRdWrChnlPixCaller::kRead, m_port.get(), nullptr, nullptr, whole, m_geometry.source, false,
        composite, 0, transparency, 0, 0, masks[kChannelListAlpha], 0, true, nullptr));
    // Taken from what the port holds after the read, not from what was asked for. It decides the
    // contents of a new document, the layer form of a found one and whether transparency is
    // written.
    m_transparency = m_port->FindChannelByType(psapi::kChannelTransparency, 0) != nullptr;
}

void RepeatPreviewBuilder::PrepareNewPreview()
{
    // The resolution shrinks with the pixels, which keeps the physical size: 300 at a scale of 0.5
    // becomes 150.
    const double resolution = m_source.info.resolution * m_geometry.scale;
    const DescriptorClassID mode = CreatableModeClass(m_source.modeCode);
    CheckStatus(PSMakeDocument(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                               m_geometry.FinalWidth(), m_geometry.FinalHeight(), float(resolution), mode,
                               m_transparency ? FourCC("Trns") : FourCC("Wht "), 8, m_previewName.c_str(),
                               m_values.profileName.c_str()));
    CheckStatus(PSGetMadeDocumentID(&m_previewID));
    // Set as soon as the ID is known and before the steps that can still throw, so MadePreviewID
    // can name the document after a failure.
    m_made = true;
    const int32_t index = PSFindDocumentByID(m_previewID);
    if (index <= 0)
        ThrowStatus(kParameterError, "the preview document just made is not open");
    // The shared index is set by hand here, where the found preview goes through PSSelectDocument.
    gCurrentDocumentIndex = index;
    CheckStatus(PSReadDocumentInfo(m_previewInfo));
    ConvertPreviewMode();
}

// Brings an earlier preview to the form a new one would have: a single ordinary layer when the
// source has transparency, otherwise a background. m_made stays false, so a failed build does not
// report this document as one it made.
void RepeatPreviewBuilder::PrepareFoundPreview(int32_t index)
{
    CheckStatus(PSSelectDocument(index));
    CheckStatus(PSGetDocumentID(&m_previewID));
    CheckStatus(PSReadDocumentInfo(m_previewInfo));
    ConvertPreviewMode();
    CheckStatus(PSReadDocumentInfo(m_previewInfo));
    std::vector<PSLayerInfo> layers;
    int32_t count = m_previewInfo.layerCount;
    CheckStatus(PSGetLayerList(count, layers));
    const size_t plain = layers.size();
    // With transparency, one ordinary layer is ready as it stands, several are flattened first,
    // and the background is then turned into a layer. Without it, anything but a lone background
    // is flattened; an empty list needs nothing.
    if (m_transparency) {
        if (plain == 1 && !layers.front().isBackground)
            return;
        if (plain >= 2)
            CheckStatus(PSFlattenImage(&RequireActionControlSuite(), &RequireDescriptorSuite()));
        CheckStatus(PSBackgroundToLayer(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                        &RequireReferenceSuite()));
    } else if (plain >= 2 || (plain == 1 && !layers.front().isBackground)) {
        CheckStatus(PSFlattenImage(&RequireActionControlSuite(), &RequireDescriptorSuite()));
    }
}

// Compares against m_previewInfo, so the caller must have read it for the current preview.
void RepeatPreviewBuilder::ConvertPreviewMode()
{
    const DescriptorClassID wanted = ModeClassOfCode(m_source.modeCode);
    if (wanted == 0) {
        // The host has no HSB or HSL documents: the preview stays RGB.
        WriteLogMessage("Cv Plenvue: the preview of an HSB or HSL document stays RGB", true);
        return;
    }
    // The document's mode and the source's mode code are numbered differently, so one is
    // translated before they are compared. Equal modes skip the command.
    const int32_t current = ImageModeOfDocumentMode(uint32_t(m_previewInfo.mode), -1);
    if (current != m_source.modeCode)
        CheckStatus(PSConvertMode(&RequireActionControlSuite(), &RequireDescriptorSuite(), wanted));
}

void RepeatPreviewBuilder::ReadPreview()
{
    CheckStatus(PSReadDocumentInfo(m_previewInfo));
    int32_t count = m_previewInfo.layerCount;
    CheckStatus(PSGetLayerList(count, m_previewLayers));
    CheckStatus(PSGetChannelList(m_previewInfo.channelCount, m_previewChannels));
}

// Pairs extra channels by position, not by name. With three wanted and two present, the first two
// are compared and the third is made; with one wanted and three present, the third and then the
// second are deleted. One run never both makes and deletes, so the item indexes read beforehand
// stay usable.
void RepeatPreviewBuilder::MatchExtraChannels()
{
    const std::vector<const PSChannelInfo*> wanted = ExtraChannels(m_source.channels);
    const std::vector<const PSChannelInfo*> present = ExtraChannels(m_previewChannels);
    const auto options = [](const PSChannelInfo& channel, bool make) {
        std::vector<PSColorComponent> components;
        const DescriptorClassID colorClass = PSChannelColorComponents(channel, components);
        const int32_t opacity = channel.opacity;
        const DescriptorEnumID indication = DescriptorEnumID(channel.colorIndicates);
        // A zero indication is passed as no indication at all, not as an enum of value 0.
        const DescriptorEnumID* kind = indication != 0 ? &indication : nullptr;
        return make ? PSMakeChannel(&RequireActionControlSuite(), &RequireDescriptorSuite(), channel.name,
                                    &opacity, colorClass, int32_t(components.size()), components.data(), kind)
                    : PSSetChannelOptions(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                          &RequireReferenceSuite(), channel.name, &opacity, colorClass,
                                          int32_t(components.size()), components.data(), kind);
    };
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (i >= present.size()) {
            CheckStatus(options(*wanted[i], true));
            continue;
        }
        if (SameChannel(*wanted[i], *present[i]))
            continue;
        // PSSetChannelOptions takes no index, so the channel to change has to be the selected one
        // first.
        CheckStatus(PSSelectByIndex(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                    &RequireReferenceSuite(), FourCC("Chnl"), uint32_t(present[i]->itemIndex),
                                    false));
        CheckStatus(options(*wanted[i], false));
    }
    // Surplus channels from the last, so the indexes of the others stay.
    for (size_t i = present.size(); i > wanted.size(); --i)
        CheckStatus(PSDeleteChannel(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                    &RequireReferenceSuite(), uint32_t(present[i - 1]->itemIndex)));
}

// Repeats the port over the final rectangle with the command given to Build. The masks pick the
// channel groups to write, and close marks the last call of a run.
void RepeatPreviewBuilder::Transfer(uint64_t composite, uint64_t transparency, uint64_t alpha, bool close)
{
    RepeatPreviewGeometry& g = m_geometry;
    CheckStatus(TvrkRdWrChnlPixCaller::TransferPixels(m_command, m_port.get(), &g.repeat, &g.display,
                                                      g.source, g.finalRect, close, composite, 0,
                                                      transparency, 0, 0, alpha, 0, false, nullptr));
}

void RepeatPreviewBuilder::WritePreview()
{
    const RepeatPreviewGeometry& g = m_geometry;
    // A reused preview still carries the guides of its last build; without this they would pile up
    // beside the new ones.
    CheckStatus(PSDeleteAllGuides());
    if (int32_t(m_previewInfo.width) != g.FinalWidth() || int32_t(m_previewInfo.height) != g.FinalHeight()) {
        CheckStatus(PSCanvasSize(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                 &RequireReferenceSuite(), g.FinalWidth(), g.FinalHeight(), FourCC("Left"),
                                 FourCC("Top ")));
        // Layer pixels can survive beyond the edge of a smaller canvas. Cropping to a selection of
        // everything cuts them off, and the selection is dropped so it does not confine the writes
        // below.
        CheckStatus(
            PSSelectAll(&RequireActionControlSuite(), &RequireDescriptorSuite(), &RequireReferenceSuite()));
        CheckStatus(PSCrop(&RequireActionControlSuite(), &RequireDescriptorSuite()));
        CheckStatus(
            PSDeselect(&RequireActionControlSuite(), &RequireDescriptorSuite(), &RequireReferenceSuite()));
    }
    // The resolution alone: resampling now would leave the preview another size than the
    // final rectangle its pixels are written for.
    const double resolution = m_source.info.resolution * g.scale;
    if (std::fabs(m_previewInfo.resolution - resolution) > 1e-6)
        CheckStatus(PSSetResolution(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                    float(resolution), true, 0));
    // The canvas and resolution steps may have changed the document; the layer name and channel
    // indexes used below must be current.
    ReadPreview();

    Progress(RepeatPreviewPlugin::kWritingText);
    if (m_source.modeCode != kMultichannelCode) {
        // The ordinary layer of a transparent preview must be the target before its pixels are
        // written.
        if (!m_previewLayers.empty() && !m_previewLayers.front().isBackground)
            CheckStatus(PSSelectLayerByName(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                            &RequireReferenceSuite(), m_previewLayers.front().name, false));
        Transfer(InheritMask, m_transparency ? InheritMask : 0, 0, false);
    }
    ChannelSelection held{};
    m_port->GetChannels(&held);
    // Asks the port what it really holds, so a source without extra channels skips this part.
    if (held.mask[kChannelListAlpha] != 0) {
        bool extend = false;
        for (const PSChannelInfo* channel : ExtraChannels(m_previewChannels)) {
            // The first selection replaces the composite and the later ones extend it, so one
            // transfer reaches all extra channels together.
            CheckStatus(PSSelectByIndex(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                        &RequireReferenceSuite(), FourCC("Chnl"),
                                        uint32_t(channel->itemIndex), extend));
            extend = true;
        }
        Transfer(0, 0, InheritMask, false);
    }
    // All masks are zero: this call writes no channel and only carries the close flag, so it has
    // to follow the other transfers.
    Transfer(0, 0, 0, true);

    for (const PreviewGuide& guide : RepeatPreviewGuides(g))
        CheckStatus(PSMakeGuide(&RequireActionControlSuite(), &RequireDescriptorSuite(), guide.position,
                                guide.horizontal ? FourCC("Hrzn") : FourCC("Vrtc")));
}
