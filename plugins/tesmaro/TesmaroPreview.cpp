/*
 * Builds the objects behind the dialog's preview and hands them out as plain pointers. Build reads
 * the colorations and the document's profile first, because the stages are then set up with both;
 * the stages go into one chain, and the rapport component is attached to the repeater at its end.
 * FillSources may be called once Build has returned 0. This object owns everything it hands out,
 * so it has to outlive the dialog that uses the sources.
 */
#include "plugins/tesmaro/TesmaroPreview.h"

#include "framework/cms/CStProfileList.h"
#include "framework/cms/TProfileEntry.h"
#include "framework/extensions/DocumentChannels.h"
#include "framework/extensions/DocumentColorations.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/preview/CPIRapportComponent.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/stages/CPILayerRepeater.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/panes/PaneText.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NString.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/tesmaro/TesmaroDialog.h"

#include <filesystem>
#include <new>

namespace {

constexpr int32_t kColorationText = 16080;
constexpr int32_t kBackgroundText = 16081;

// The modes whose documents carry no profile the preview converts from.
bool HasSourceProfile(uint32_t mode)
{
    switch (mode) {
    case psapi::kModeBitmap:
    case psapi::kModeGray16:
    case psapi::kModeGrayscaleAlt:
    case psapi::kModeGrayscale:
    case psapi::kModeHSB:
    case psapi::kModeHSL:
    case psapi::kModeIndexed:
    case psapi::kModeMultichannel:
        return false;
    default:
        return true;
    }
}

} // namespace

// Defined here and not in the header, where the member types are only forward declared: unique_ptr
// needs the complete types to destroy what it holds.
TesmaroPreview::TesmaroPreview() = default;

// The order is written out because the members' own would be wrong: they are destroyed in reverse
// order of declaration, so m_ownController, declared after the stages, would go before the stages
// that were given it. The profile is closed last, after the reader that refers to it.
TesmaroPreview::~TesmaroPreview()
{
    // The component and the stages first: they point into the chain and the colorations.
    m_rapport.reset();
    m_components.reset();
    m_chain.reset();
    m_repeater.reset();
    m_colorationStage.reset();
    m_reader.reset();
    m_colorations.reset();
    m_ownController.reset();
    if (m_profile)
        jovCMM_CloseProfile(&m_profile);
}

int32_t TesmaroPreview::ReadColorations(const TesmaroPreviewDocument& document)
{
    m_colorations.reset(new (std::nothrow) NColorations());
    if (!m_colorations)
        return psapi::kPSMemFullErr;
    PreviewColorationsSource source;
    source.title = document.title;
    source.folder = document.folder;
    source.rgbProfile = document.rgbProfile;
    source.cmykProfile = document.cmykProfile;
    // The selection and the channel list are only useful together; when either is missing the
    // source keeps just the title, the folder and the two profile names.
    if (document.channelInfo && document.channels) {
        source.extraName = GetPluginString(document.plugin, kBackgroundText);
        source.colorationName = GetPluginString(document.plugin, kColorationText);
        source.selection = document.channelInfo;
        source.channels = *document.channels;
    }
    return ReadRepeatPreviewColorations(*m_colorations, source);
}

// A missing or unreadable profile is no error: m_profile stays null, m_profileName stays empty,
// and Build goes on without giving the reader a source profile.
void TesmaroPreview::ReadSourceProfile(const TesmaroPreviewDocument& document)
{
    if (!HasSourceProfile(document.mode))
        return;
    std::vector<uint8_t> bytes;
    if (TvrkRdWrRsrcCaller::ReadDocumentProfile(bytes) != 0 || bytes.empty())
        return;
    TProfileEntry entry;
    jovCMMProfile opened = nullptr;
    if (!GetProfileInfoFromBuffer(bytes.data(), uint32_t(bytes.size()), entry, &opened))
        return;
    // The opened handle belongs to this object from here on; the destructor closes it.
    m_profile = opened;
    m_profileName = entry.m_name;
    AddProfileToList(entry, false);
}

int32_t TesmaroPreview::Build(const TesmaroPreviewDocument& document, const VRapport& repeat,
                              const Repeat& previewDisplay)
{
    if (const int32_t status = ReadColorations(document))
        return status;
    ReadSourceProfile(document);
    const PSChannelPortsSuite3* ports = ShellChannelPortsSuite();
    // A run without the plug-in's services (a test's host) has a controller of its own.
    if (!document.controller)
        m_ownController = std::make_unique<CNewDataController>();
    CNewDataController* controller = document.controller ? document.controller : m_ownController.get();
    m_chain = std::make_unique<CPILayerFilterCTNR>(ports, controller, document.channelInfo);
    m_reader = std::make_unique<CPILayerReader>(ports, controller);
    m_reader->SetRepeatInfo(repeat);
    m_reader->SetRepeatDisplay(previewDisplay);
    if (m_profile)
        m_reader->SetSourceProfileRef(m_profile);
    m_colorationStage = std::make_unique<CPILayerNColoration>(ports, controller, GetSharedFileList(),
                                                              GetImageRectSharedList(), document.width,
                                                              document.height, document.resolution);
    // With no coloration at all the stage gets no data; index 0 would not exist.
    if (m_colorations->GetColorationCount() > 0)
        m_colorationStage->SetFilterData(m_colorations->GetColorationAt(0));
    m_repeater = std::make_unique<CPILayerRepeater>(ports, controller);
    m_repeater->SetRepeatInfo(repeat);
    m_repeater->SetRepeatDisplay(previewDisplay);
    // The preview's document has no bounds: a view asks its source only for a window
    // around what is shown, not for the whole unbounded plane.
    m_repeater->SetStageFlag(true);
    // The order here is the order in the chain: reader, coloration, repeater. The coloration stage
    // is added but switched off; its place between the other two is kept, and FillSources gives
    // the dialog a pointer to it.
    const std::pair<CPILayerFilter*, bool> stages[] = {
        {m_reader.get(), true}, {m_colorationStage.get(), false}, {m_repeater.get(), true}};
    for (const auto& [stage, active] : stages) {
        // AddStage answers with the stage's position, which the activation needs, or with a
        // negative number when it failed. After such an early return the parts already made stay
        // in their members until the destructor releases them.
        const int32_t index = m_chain->AddStage(stage);
        if (index < 0)
            return psapi::kPSMemFullErr;
        m_chain->SetStageActiveAt(active, index);
    }
    m_components = std::make_unique<CPIPreviewComponentCTNR>(controller);
    m_rapport = std::make_unique<CPIRapportComponent>(repeat);
    m_rapport->SetStage(m_repeater.get());
    if (m_components->AddComponent(m_rapport.get(), true, true) < 0)
        return psapi::kPSMemFullErr;
    return 0;
}

// The pointers stay owned by this object, so RunMain clears its sources before it resets the
// preview. The repeater and the rapport component each fill two fields, once as listener and once
// as broadcaster; both fields point to the same object. The profile name is a copy.
void TesmaroPreview::FillSources(TesmaroDialogSources& sources) const
{
    sources.chain = m_chain.get();
    sources.readerStage = m_reader.get();
    sources.colorationStage = m_colorationStage.get();
    sources.repeaterListener = m_repeater.get();
    sources.repeaterBroadcaster = m_repeater.get();
    sources.components = m_components.get();
    sources.rapportListener = m_rapport.get();
    sources.rapportBroadcaster = m_rapport.get();
    sources.profileName = m_profileName;
}
