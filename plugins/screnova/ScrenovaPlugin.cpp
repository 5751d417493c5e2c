/*
 * Runs the halftone channels command from the host's call to the recorded result. DoIt resets the
 * parameters, overlays those of the descriptor, lets RunMain check the document and ask the
 * dialog, and writes the descriptor back when the run ends with 0. Process then works on a
 * duplicate: it numbers the channels, splits them into documents, plays curves and conversion on
 * the parts, merges them and restores the channel properties. The host commands act on whatever is
 * active, so a selection has to come before each step that targets a particular document or
 * channel. The steps share m_intermediates, the list of documents that a scope guard closes if any
 * of them throws.
 */
#include "plugins/screnova/ScrenovaPlugin.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/host/CommandRoad.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSAliasUtilities.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSEventBuilder.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/HostProgressRelay.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/ProgressDialog.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/screnova/ScrenovaDialog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <set>

namespace {

constexpr int32_t kResultUnknownError = int32_t(FourCC("fbar"));
constexpr int32_t kResultParameter = int32_t(FourCC("Parm"));
// Taken as the version when the host gives none: 8.0.0 in the major << 16 form, which is above
// kOldestHost (6.0.0), so such a host is let through.
constexpr int32_t kAnswerWhenHostIsSilent = 0x80000;

// Preference keys.
constexpr const char* kPrefResolution = "Bitmap.Resolution";
constexpr const char* kPrefMethod = "Bitmap.Method";
constexpr const char* kPrefApply = "Bitmap.Apply";
// Stored preferences hold the value under this exact spelling. With a changed key LoadPreferences
// would not find it and would fall back to 53.
constexpr const char* kPrefFrequency = "Bitmap.Frecuency";
constexpr const char* kPrefAngle = "Bitmap.Angle";
constexpr const char* kPrefShape = "Bitmap.Shape";
constexpr const char* kPrefCurveApply = "Curve.Apply";
constexpr const char* kPrefCurvePath = "Curve.Path";

using tvrk::CheckStatus;
using tvrk::ThrowStatus;

// Tells whether a code is one of the four bitmap methods PlayBitmapConversion may send. The code
// can come from a descriptor or the preferences, so another value is possible, and the conversion
// event is then left out.
bool IsBitmapMethod(uint32_t method)
{
    return method == FourCC("Thrh") || method == FourCC("PtnD") || method == FourCC("DfnD") ||
           method == FourCC("HlfS");
}

// The 'DocI' and title of every open document, by index from 1.
struct OpenDocument
{
    int32_t id = 0;
    std::string title;
};

// Lists the open documents in the host's index order. Process compares a list taken before the
// split with one taken after it to find the new parts, and RunMain uses the titles to pick a free
// working name.
std::vector<OpenDocument> OpenDocuments()
{
    std::vector<OpenDocument> documents;
    const int32_t count = PSCountDocuments();
    for (int32_t index = 1; index <= count; ++index) {
        OpenDocument document;
        // The list ends at the first index without an id, so it can be shorter than the count. A
        // title that cannot be read only leaves the title empty: the id still counts as open.
        if (PSGetDocumentIDByIndex(uint32_t(index), &document.id) != 0)
            break;
        char title[1024] = {};
        if (PSGetDocumentTitleByIndex(uint32_t(index), title, int32_t(sizeof title)) == 0)
            document.title = WithoutEncodingMark(title);
        documents.push_back(std::move(document));
    }
    return documents;
}

} // namespace

ScrenovaPlugin* CreateScrenovaPlugin(SPPlugin* plugin)
{
    // The nothrow form turns only a failed allocation into null; an exception from the constructor
    // would still pass to the caller.
    return new (std::nothrow) ScrenovaPlugin(plugin);
}

ScrenovaPlugin::ScrenovaPlugin(SPPlugin* plugin)
    : ServicedAutomationPlugin(plugin, LeanServiceSet(kProductName), {.name = "ScrenovaUI"})
{
}

// Defined here, where the progress dialog headers are included, because the class header only
// forward-declares the types its unique_ptr members delete. Closing again after
// ReleaseBeforeUnload does no harm, as resetting an empty pointer does nothing.
ScrenovaPlugin::~ScrenovaPlugin()
{
    CloseProgress();
}

// ---- the host's calls -------------------------------------------------------------

void ScrenovaPlugin::ReleaseBeforeUnload()
{
    CloseProgress();
}

// Any non-zero result, a cancelled dialog included, returns before WriteDescriptor, so the host's
// descriptor is replaced only after RunMain returned 0.
SPErr ScrenovaPlugin::DoIt(PSActionsPlugInMessage* message)
{
    // The reset has to come first: ReadDescriptor overwrites only the values it finds, so without
    // it keys absent from this call's descriptor would keep the values of the previous run.
    InitData();
    if (const int32_t err = ReadDescriptor(message))
        return err;
    const int32_t result = RunCommandWork([this] { return RunMain(); });
    if (result != 0)
        return result;
    return WriteDescriptor(message);
}

int32_t ScrenovaPlugin::InitData()
{
    m_playOption = kPlayWithDialog;
    m_parameters = ScrenovaParameters{};
    return 0;
}

// Overlays the recorded values on the defaults from InitData. Without action parameters the
// defaults and the play option with dialog stay; with parameters but no descriptor, only the play
// option is taken.
int32_t ScrenovaPlugin::ReadDescriptor(PSActionsPlugInMessage* message)
{
    using namespace screnova_keys;
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    if (!parameters)
        return 0;
    const PSActionDescriptorSuite5* d = DescriptorSuite();
    PIActionDescriptor descriptor = parameters->descriptor;
    if (d && descriptor) {
        // A key counts as present only when the query itself succeeds and reports it. The readers
        // below write their target only after a successful read, so a descriptor holding just a
        // resolution of 600 changes that and leaves the frequency at 53 and the angle at 45.
        const auto has = [&](DescriptorKeyID key) {
            uint8_t present = 0;
            return d->HasKey(descriptor, key, &present) == 0 && present;
        };
        const auto readFloat = [&](DescriptorKeyID key, double& out) {
            double value = 0;
            if (has(key) && d->GetFloat(descriptor, key, &value) == 0)
                out = value;
        };
        const auto readEnum = [&](DescriptorKeyID key, uint32_t& out) {
            DescriptorEnumTypeID type = 0;
            DescriptorEnumID value = 0;
            if (has(key) && d->GetEnumerated(descriptor, key, &type, &value) == 0)
                out = value;
        };
        const auto readBool = [&](DescriptorKeyID key, bool& out) {
            uint8_t value = 0;
            if (has(key) && d->GetBoolean(descriptor, key, &value) == 0)
                out = value != 0;
        };
        readFloat(kResolution, m_parameters.resolution);
        readEnum(kMethod, m_parameters.method);
        readBool(kApply, m_parameters.apply);
        readFloat(kFrequency, m_parameters.frequency);
        readFloat(kAngle, m_parameters.angle);
        readEnum(kShape, m_parameters.shape);
        readBool(kCurveApply, m_parameters.curve);
        PSHandle alias = nullptr;
        if (has(kCurveFile) && d->GetAlias(descriptor, kCurveFile, &alias) == 0 && alias) {
            char16_t path[2048] = {};
            // The length is given in char16_t units (2048), not in bytes (4096).
            PSAliasToPath(alias, path, int32_t(sizeof path / sizeof path[0]));
            // The alias handle obtained from the descriptor is this method's to dispose of; once
            // the path is extracted it is no longer needed.
            if (const PSHandleSuite2* handles = HandleSuite())
                handles->Dispose(alias);
            m_parameters.curvePath = tvrk::base::Utf::Utf16ToUtf8(path);
        } else {
            m_parameters.curvePath.clear();
        }
        // A curve whose file is gone is switched off rather than failing every channel.
        if (!IsExistingFile(m_parameters.curvePath)) {
            m_parameters.curve = false;
            m_parameters.curvePath.clear();
        }
    }
    // Set outside the descriptor block, so the host's choice between dialog and playback counts
    // even when nothing was recorded.
    m_playOption = parameters->playInfo;
    return 0;
}

// Builds a fresh descriptor from the final parameters. Each put runs only while err is still 0, so
// the first failure is the one returned.
int32_t ScrenovaPlugin::WriteDescriptor(PSActionsPlugInMessage* message)
{
    using namespace screnova_keys;
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    const PSActionDescriptorSuite5* d = DescriptorSuite();
    if (!parameters || !d)
        return 0;
    PSHeldDescriptor descriptor(d);
    if (const SPErr err = d->Make(descriptor.Out()))
        return err;
    SPErr err = d->PutFloat(descriptor.Get(), kResolution, m_parameters.resolution);
    if (!err)
        err = d->PutEnumerated(descriptor.Get(), kMethod, kMethodType, m_parameters.method);
    if (!err)
        err = d->PutBoolean(descriptor.Get(), kApply, m_parameters.apply);
    if (!err)
        err = d->PutFloat(descriptor.Get(), kFrequency, m_parameters.frequency);
    if (!err)
        err = d->PutFloat(descriptor.Get(), kAngle, m_parameters.angle);
    if (!err)
        err = d->PutEnumerated(descriptor.Get(), kShape, kShapeType, m_parameters.shape);
    if (!err)
        err = d->PutBoolean(descriptor.Get(), kCurveApply, m_parameters.curve);
    // The path is recorded whenever there is one, whatever the curve flag says, so a curve that is
    // switched off keeps its file.
    if (!err && !m_parameters.curvePath.empty()) {
        const std::u16string wide = tvrk::base::Utf::Utf8ToUtf16(WithoutEncodingMark(m_parameters.curvePath));
        PSHandle alias = nullptr;
        PSPathToAlias(wide.c_str(), &alias);
        if (!alias)
            return psapi::kErrPARM;
        // The error is kept in err rather than returned at once, so that the alias is disposed of
        // whether or not the put succeeded.
        err = d->PutAlias(descriptor.Get(), kCurveFile, alias);
        if (const PSHandleSuite2* handles = HandleSuite())
            handles->Dispose(alias);
    }
    if (err)
        return err;
    // The descriptor changes owner only here, after every put has succeeded. On the earlier error
    // returns parameters->descriptor still has its old value.
    parameters->descriptor = descriptor.Release();
    parameters->recordInfo = 0;
    return 0;
}

// ---- the run ------------------------------------------------------------------------

void ScrenovaPlugin::ReadDocument()
{
    char16_t title[256] = {};
    CheckStatus(PSGetDocumentTitle(title, 64));
    m_documentTitle = WithoutEncodingMark(tvrk::base::Utf::Utf16ToUtf8(title));
    CheckStatus(PSGetDocumentID(&m_documentID));
    // Title and id must both match an open document. The index found becomes
    // gCurrentDocumentIndex, and -1 ends the run with a parameter error.
    const int32_t index = PSFindDocumentByTitleAndID(m_documentTitle.c_str(), m_documentID);
    if (index == -1)
        ThrowStatus(kResultParameter, "the target document is not among the open documents");
    gCurrentDocumentIndex = index;
    CheckStatus(PSReadDocumentInfo(m_documentInfo));
}

// Unsuitable hosts and documents get an alert and a result of 0, so for DoIt they are not errors.
// Failing host calls are thrown instead.
int32_t ScrenovaPlugin::RunMain()
{
    // The dialog manager keeps the title's address, not a copy.
    sADMBasic.SetAlertTitle(kProductName);
    int32_t version = 0;
    if (PSGetHostVersion(&version) != 0)
        version = kAnswerWhenHostIsSilent;
    if (version < kOldestHost) {
        ShowMessageAlertResource(PluginRef(), screnova_keys::kOlderHost, nullptr);
        return 0;
    }
    ReadDocument();
    if (uint32_t(m_documentInfo.mode) != psapi::kModeMultichannel) {
        ShowMessageAlertResource(PluginRef(), screnova_keys::kNotMultichannel, nullptr);
        return 0;
    }
    if (m_documentInfo.depth != 8) {
        ShowMessageAlertResource(PluginRef(), screnova_keys::kNot8Bits, nullptr);
        return 0;
    }
    // Read from the input document before anything is duplicated or renamed: RestoreChannels later
    // takes the original names, colours, opacities and kinds from this list.
    CheckStatus(PSGetChannelList(m_documentInfo.channelCount, m_channelList));
    std::vector<std::string> titles;
    for (const OpenDocument& document : OpenDocuments())
        titles.push_back(document.title);
    m_workingName = FreeWorkingName(titles);

    // Playback uses the parameters as ReadDescriptor left them. Preferences are loaded and stored
    // only on the dialog path below, where LoadPreferences replaces every value that came from the
    // descriptor.
    if (m_playOption != kPlayWithDialog)
        return ProcessWithProgress();
    LoadPreferences(m_documentInfo.resolution);
    const int32_t answer = RunDialog(m_documentInfo.resolution);
    if (answer == 2)
        return psapi::kPSUserCanceledErr;
    if (answer != 1)
        return psapi::kPSArrayFullErr;
    const int32_t result = ProcessWithProgress();
    // Reached only when processing did not throw, so the settings of a failed run are not
    // remembered.
    StorePreferences();
    return result;
}

int32_t ScrenovaPlugin::RunDialog(double documentResolution)
{
    // The dialog holds a reference to m_parameters, so confirmed values are already in place when
    // RunMain goes on to process.
    ScrenovaDialog dialog(m_parameters, documentResolution);
    return dialog.Modal(PluginRef(), nullptr, ScrenovaDialog::kDialogID, 0, 0, nullptr);
}

std::string ScrenovaPlugin::FreeWorkingName(const std::vector<std::string>& openTitles)
{
    // With "jovHC_1" and "jovHC2" open, "jovHC" is taken because a title starts with "jovHC_",
    // "jovHC2" is taken because it is equal, and "jovHC3" is returned. With only "jovHC2" open the
    // result is "jovHC", since the prefix test includes the underscore. PlayMerge refers to the
    // parts by title, so a clash could point it at a user's document.
    for (int32_t n = 1;; ++n) {
        const std::string name = n == 1 ? std::string(kWorkingName) : kWorkingName + std::to_string(n);
        const bool taken = std::any_of(openTitles.begin(), openTitles.end(), [&](const std::string& title) {
            return title == name || title.rfind(name + "_", 0) == 0;
        });
        if (!taken)
            return name;
    }
}

void ScrenovaPlugin::LoadPreferences(double documentResolution)
{
    ScrenovaParameters& p = m_parameters;
    if (!PrefGetDouble(kPrefResolution, &p.resolution))
        p.resolution = documentResolution;
    if (!PrefGetULong(kPrefMethod, &p.method))
        p.method = FourCC("Thrh");
    if (!PrefGetBool(kPrefApply, &p.apply))
        p.apply = true;
    if (!PrefGetDouble(kPrefFrequency, &p.frequency))
        p.frequency = 53.0;
    if (!PrefGetDouble(kPrefAngle, &p.angle))
        p.angle = 45.0;
    if (!PrefGetULong(kPrefShape, &p.shape))
        p.shape = FourCC("Rnd ");
    if (!PrefGetBool(kPrefCurveApply, &p.curve))
        p.curve = false;
    if (!PrefGetString(kPrefCurvePath, &p.curvePath))
        p.curvePath.clear();
    if (!IsExistingFile(p.curvePath)) {
        p.curvePath.clear();
        p.curve = false;
    }
    // A stored 200 for a 300 pixels per inch document becomes 300, while a stored 600 stays. This
    // comes last so that it covers both the stored value and the default.
    if (p.resolution < documentResolution)
        p.resolution = documentResolution;
}

void ScrenovaPlugin::StorePreferences() const
{
    const ScrenovaParameters& p = m_parameters;
    PrefSetDouble(kPrefResolution, p.resolution);
    PrefSetULong(kPrefMethod, p.method);
    PrefSetBool(kPrefApply, p.apply);
    PrefSetDouble(kPrefFrequency, p.frequency);
    PrefSetDouble(kPrefAngle, p.angle);
    PrefSetULong(kPrefShape, p.shape);
    PrefSetBool(kPrefCurveApply, p.curve);
    PrefSetString(kPrefCurvePath, p.curvePath);
}

void ScrenovaPlugin::OpenProgress()
{
    // Progress is optional: without a display, or when the first dialog cannot be created,
    // m_progress stays null and the run goes on without it. The second dialog is tried only after
    // the first exists, and its failure leaves the first in use.
    if (!HasToolkitDisplay())
        return;
    m_progress = std::make_unique<ProgressDialog>();
    if (!m_progress->Create(PluginRef(), nullptr, kProgressDialogID, 0, 0, nullptr)) {
        m_progress.reset();
        return;
    }
    m_progress2 = std::make_unique<ProgressDisplay2Dialog>();
    if (!m_progress2->Create(PluginRef(), nullptr, kProgressDisplay2DialogID, 0, 0, nullptr))
        m_progress2.reset();
    m_progress->SetMessageText(GetPluginString(PluginRef(), screnova_keys::kProcessing).c_str());
}

void ScrenovaPlugin::CloseProgress() noexcept
{
    // Released in the reverse order of creation. Both pointers may be null, so the call can be
    // repeated.
    m_progress2.reset();
    m_progress.reset();
}

int32_t ScrenovaPlugin::ProcessWithProgress()
{
    OpenProgress();
    // The guard closes the dialogs on a normal return as well as when Process throws.
    const tvrk::base::ScopeGuard close([this] { CloseProgress(); });
    return Process();
}

// Makes a document active by its id. The select command takes an index, and indexes can shift as
// documents open and close, so the index is looked up anew each time. Indexes count from 1;
// anything lower means that the document is gone.
void ScrenovaPlugin::SelectDocumentByID(int32_t id)
{
    const int32_t index = PSFindDocumentByID(id);
    if (index < 1)
        ThrowStatus(psapi::kPSIndexRangeErr, "document " + std::to_string(id) + " is no longer open");
    CheckStatus(PSSelectByIndex(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), FourCC("Dcmn"),
                                uint32_t(index), false));
    gCurrentDocumentIndex = index;
}

// Runs from the scope guard in Process, possibly while another exception is unwinding, so nothing
// may escape: each document has its own try block.
void ScrenovaPlugin::CloseIntermediates() noexcept
{
    for (int32_t id : m_intermediates) {
        try {
            // Ids of documents the host has already consumed, such as the duplicate after the
            // split, remain in the list and are passed over here.
            if (PSFindDocumentByID(id) < 1)
                continue;
            SelectDocumentByID(id);
            PSCloseDocument(ActionControlSuite(), DescriptorSuite());
        } catch (...) {
            // Each intermediate goes on its own: one that will not close is told, the rest still close.
            tvrk::TellCurrentFailure(__func__);
        }
    }
    m_intermediates.clear();
}

void ScrenovaPlugin::PlayCurves(PSHandle alias)
{
    // Works on the active document, which Process selects just before.
    CheckStatus(PSApplyCurvesFile(ActionControlSuite(), DescriptorSuite(), alias));
}

void ScrenovaPlugin::PlayBitmapConversion()
{
    // Converts the active part to bitmap and back to greyscale. With a method that is not one of
    // the four bitmap codes, only the greyscale event is played.
    const ScrenovaParameters& p = m_parameters;
    if (IsBitmapMethod(p.method)) {
        PSEventBuilder event(ActionControlSuite(), DescriptorSuite());
        PSEventBuilder bitmap = event.Nested();
        bitmap.UnitFloat(FourCC("Rslt"), FourCC("#Rsl"), p.resolution)
            .Enumerated(FourCC("Mthd"), FourCC("Mthd"), p.method);
        // Frequency, angle and shape belong to the halftone screen only; the other methods are
        // sent with just resolution and method.
        if (p.method == FourCC("HlfS"))
            bitmap.UnitFloat(FourCC("Frqn"), FourCC("#Rsl"), p.frequency)
                .UnitFloat(FourCC("Angl"), FourCC("#Ang"), p.angle)
                .Enumerated(FourCC("Shp "), FourCC("Shp "), p.shape);
        event.Object(FourCC("T   "), FourCC("BtmM"), bitmap);
        // The resolution goes into the message because it is a value the user chose. With "%g",
        // 300.0 is shown as "300" and 254.5 as "254.5".
        if (const int32_t status = event.Play(FourCC("CnvM"), psapi::kDialogSilent)) {
            char resolution[32] = {};
            std::snprintf(resolution, sizeof resolution, "%g", p.resolution);
            ThrowStatus(status, std::string("the host refused the bitmap conversion at ") + resolution +
                                    " pixels per inch");
        }
    }
    PSEventBuilder back(ActionControlSuite(), DescriptorSuite());
    PSEventBuilder grey = back.Nested();
    grey.Integer(FourCC("Rt  "), 1);
    back.Object(FourCC("T   "), psapi::kModeClassGrayscale, grey);
    CheckStatus(back.Play(FourCC("CnvM"), psapi::kDialogSilent));
}

// Merges the named documents into one multichannel document and returns its id. The references
// follow the order of names, which Process fills in channel order.
int32_t ScrenovaPlugin::PlayMerge(const std::vector<std::string>& names)
{
    PSEventBuilder event(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), ListSuite());
    std::vector<PSNameObject> references;
    for (const std::string& name : names)
        references.push_back(PSRefName(FourCC("Dcmn"), name.c_str()));
    event.ReferenceList(FourCC("null"), references)
        .Enumerated(FourCC("Md  "), FourCC("ClrS"), psapi::kModeMultichannel);
    CheckStatus(event.Play(FourCC("MrgC"), psapi::kDialogSilent));
    int32_t merged = 0;
    CheckStatus(PSGetMadeDocumentID(&merged));
    return merged;
}

void ScrenovaPlugin::RestoreChannels()
{
    // Expects the merged document to be active, with its channels in the order of m_channelList.
    // Host channel indexes count from 1, hence i + 1.
    for (size_t i = 0; i < m_channelList.size(); ++i) {
        const PSChannelInfo& channel = m_channelList[i];
        CheckStatus(PSSelectByIndex(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), FourCC("Chnl"),
                                    uint32_t(i + 1), false));
        std::vector<PSColorComponent> components;
        const DescriptorClassID colorClass = PSChannelColorComponents(channel, components);
        const int32_t opacity = channel.opacity;
        const DescriptorEnumID indication = DescriptorEnumID(channel.colorIndicates);
        CheckStatus(PSSetChannelOptions(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(),
                                        channel.name, &opacity, colorClass, int32_t(components.size()),
                                        components.data(), &indication));
        // The inversion acts on the channel selected at the top of the loop and follows the
        // setting of its options. Channels of the other kinds keep their pixels as merged.
        if (indication == FourCC("SlcA")) {
            PSEventBuilder invert(ActionControlSuite(), DescriptorSuite());
            CheckStatus(invert.Play(FourCC("Invr"), psapi::kDialogSilent));
        }
    }
}

// Any failing step throws, and the guard then closes whatever m_intermediates lists at that
// moment. The list therefore has to be updated as soon as a document appears, and emptied once the
// result is complete.
int32_t ScrenovaPlugin::Process()
{
    m_intermediates.clear();
    const tvrk::base::ScopeGuard cleanUp([this] { CloseIntermediates(); });
    // The ids open before the run. A document found after the split counts as a part only if its
    // id is not in here, so a user's document is never taken for one, whatever its title.
    std::set<int32_t> before;
    for (const OpenDocument& document : OpenDocuments())
        before.insert(document.id);

    // 1. The duplicate, which the host makes the active document.
    CheckStatus(PSDuplicateDocument(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(),
                                    m_workingName.c_str()));
    int32_t duplicate = 0;
    CheckStatus(PSGetMadeDocumentID(&duplicate));
    m_intermediates.push_back(duplicate);
    // Added as well, so that the search for the parts cannot pick the duplicate.
    before.insert(duplicate);

    // 2. A document of one channel cannot be split into parts to merge: a second channel
    // goes along for the ride and is deleted from the result.
    bool extra = false;
    if (m_channelList.size() == 1) {
        CheckStatus(
            PSMakeChannel(ActionControlSuite(), DescriptorSuite(), "Extra", nullptr, 0, 0, nullptr, nullptr));
        extra = true;
        // Read again so that the list has an entry for the extra channel too, since the loops
        // below run over it. This must come before the renaming, or RestoreChannels would give the
        // first channel the name "1" instead of its own.
        CheckStatus(PSGetChannelList(2, m_channelList));
    }

    // 3. The channels numbered, so that the split parts are named by position.
    for (size_t i = 0; i < m_channelList.size(); ++i) {
        CheckStatus(PSSelectByIndex(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), FourCC("Chnl"),
                                    uint32_t(i + 1), false));
        const std::string number = std::to_string(i + 1);
        // Spot channels are renamed through a call of their own, so the kind recorded in the list
        // decides which one is used.
        const bool spot = uint32_t(m_channelList[i].colorIndicates) == FourCC("Spot");
        CheckStatus(spot ? PSRenameTargetSpotChannel(ActionControlSuite(), DescriptorSuite(),
                                                     ReferenceSuite(), number.c_str())
                         : PSRenameTargetChannel(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(),
                                                 number.c_str()));
    }

    // 4. The split: the duplicate is consumed, each part is followed by its 'DocI'.
    {
        PSEventBuilder split(ActionControlSuite(), DescriptorSuite());
        CheckStatus(split.Play(FourCC("SplC"), psapi::kDialogSilent));
    }
    std::vector<std::string> names;
    // 0 marks a channel whose part has not been found; the check after the loop relies on it.
    std::vector<int32_t> parts(m_channelList.size(), 0);
    const std::vector<OpenDocument> after = OpenDocuments();
    for (size_t i = 0; i < m_channelList.size(); ++i) {
        // For three channels and the working name "jovHC" the titles looked for are "jovHC_1",
        // "jovHC_2" and "jovHC_3". A part needs both the title and a new id, and its id then joins
        // the known ones so that it cannot match twice.
        names.push_back(m_workingName + "_" + std::to_string(i + 1));
        for (const OpenDocument& document : after)
            if (!before.count(document.id) && document.title == names.back()) {
                parts[i] = document.id;
                before.insert(document.id);
                m_intermediates.push_back(document.id);
                break;
            }
    }
    if (std::find(parts.begin(), parts.end(), 0) != parts.end())
        ThrowStatus(psapi::kPSIndexRangeErr, "the split left no document for every channel");

    // 5. Each part through the curves and the bitmap conversion and back.
    PSHeld<PSHandle, PSHandleSuite2> alias(HandleSuite());
    if (m_parameters.curve) {
        const std::u16string wide = tvrk::base::Utf::Utf8ToUtf16(WithoutEncodingMark(m_parameters.curvePath));
        PSPathToAlias(wide.c_str(), alias.Out());
        if (!alias)
            ThrowStatus(psapi::kErrPARM, "the curves file \"" + m_parameters.curvePath + "\" has no alias");
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // Curves and conversion act on the active document, so each part is selected first. The
        // curves come before the conversion because they need continuous tones to work on; after
        // it only two levels are left.
        SelectDocumentByID(parts[i]);
        if (m_parameters.curve)
            PlayCurves(alias.Get());
        if (m_parameters.apply)
            PlayBitmapConversion();
        if (m_progress)
            m_progress->UpdateProgress(double(i + 1), double(parts.size() + 1));
    }

    // 6. The merge, which consumes the parts.
    // The merged document is the result once its channels are restored; until then a
    // failure closes it with the rest.
    const int32_t merged = PlayMerge(names);
    m_intermediates.assign(1, merged);

    // 7. and 8. The channels' own names, colours, opacities and kinds.
    RestoreChannels();
    // The input had one channel, so the extra one is at index 2. It is deleted only after
    // RestoreChannels, which selects a channel for every entry of the two-entry list. Channel 1 is
    // then selected so that the remaining channel is the active one.
    if (extra) {
        CheckStatus(PSDeleteChannel(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), 2));
        CheckStatus(PSSelectByIndex(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), FourCC("Chnl"),
                                    1, false));
    }
    // From here on the merged document is the user's: with the list empty, the guard has nothing
    // left to close.
    m_intermediates.clear();
    gCurrentDocumentIndex = PSFindDocumentByID(merged);
    return 0;
}
