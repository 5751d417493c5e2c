/*
 * Carries one command from the host's call to its result code. DoIt resets the run, takes the
 * dialog mode from the script parameters and has GuardedRun call Execute inside a history step,
 * where exceptions become status codes. The remaining methods work on the shared m_run: they read
 * and write what the document stores, fit colorations to its channels and profiles, and keep an
 * auto-save for recovery. InitLocale prepares the suites, dialog resource and services, and Unload
 * releases suites and services again. Saving, recovering and deleting the auto-save do nothing
 * until SetAutoSavePath has left a path.
 */
#include "plugins/colorations/ColorationsPlugin.h"

#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/DocumentChannels.h"
#include "framework/host/TargetHistoryRun.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/CommandProgress.h"
#include "framework/panes/PaneText.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/ColorationsNames.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/ColorationsServices.h"
#include "plugins/colorations/core/ColorationFolderSave.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/DocumentColorationsIO.h"
#include "plugins/colorations/core/DocumentModeCode.h"
#include "plugins/colorations/core/NColorationSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/dialogs/ColorationNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace {

constexpr const char* kDialogResource = "ColorationsUI";
constexpr int32_t kDialogResourceID = 16000;
constexpr size_t kPluginPathCapacity = 512;
constexpr const char* kAutoSaveExtension = "XCM";
constexpr const char* kFamilyFolder = "Corvana";
constexpr const char* kAutoSaveFolder = "Autosave";
// The bounds of a preview without a repeat.
constexpr int32_t kUnbounded = 1000000;

// The object Current() hands out: set by the constructor, cleared by the destructor of that same
// object, not owned here.
ColorationsPlugin* g_current = nullptr;
std::string g_pluginPath;
// The result the guarded run leaves for DoIt.
int32_t g_runResult = 0;

// An empty folder stays empty; adding the separator would turn it into the root folder.
std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool SetFlag(NColoration& coloration, const char* key, bool value)
{
    return coloration.SetCString(key, value ? "Y" : "N");
}

// A key that cannot be read counts as false, the same as a stored N.
bool ReadFlag(const NColorBaseXML& record, const char* key)
{
    bool value = false;
    return record.GetBool(key, value) && value;
}

std::string ProfileNameOf(NColoration& coloration)
{
    NString name;
    coloration.GetProfile().GetProfileName(name);
    return name.GetUtf8();
}

// Skips self by address, not by name, and ignores case, so "Sky" and "sky" in one set clash.
bool NameTakenByOther(const NColorations& set, const NColoration* self, const std::string& name)
{
    for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it) {
        if (it->get() == self)
            continue;
        NString other;
        if ((*it)->GetString("Name", other) && other.CompareNoCase(name, NString::kEncodingUTF8) == 0)
            return true;
    }
    return false;
}

} // namespace

ColorationsPlugin* CreateColorationsPlugin(SPPlugin* plugin)
{
    // A failed allocation gives the caller null instead of an exception.
    return new (std::nothrow) ColorationsPlugin(plugin);
}

ColorationsPlugin::ColorationsPlugin(SPPlugin* plugin) : AutomationWXPlugin(plugin)
{
    g_current = this;
    SetColorationNamesPlugin(plugin);
}

ColorationsPlugin::~ColorationsPlugin()
{
    // The row layout borrows the icons.
    m_run.rowLayout.reset();
    ReleaseRowIcons();
    if (m_services)
        m_services->Stop();
    // If a newer object has already registered itself, destroying this one must leave that
    // registration alone.
    if (g_current == this) {
        g_current = nullptr;
        SetColorationNamesPlugin(nullptr);
    }
}

ColorationsPlugin* ColorationsPlugin::Current()
{
    return g_current;
}

const std::string& ColorationsPlugin::PluginPath()
{
    return g_pluginPath;
}

int32_t ColorationsPlugin::InitData()
{
    // Every run starts without a result of its own.
    m_run.result = 0;
    // The default for a call without action parameters; ReadScriptParams overwrites it when the
    // host passes some.
    m_dialogMode = kPlayWithDialog;
    return 0;
}

int32_t ColorationsPlugin::ReadScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    RequireDescriptorSuite();
    if (parameters)
        m_dialogMode = parameters->playInfo;
    return m_run.result;
}

int32_t ColorationsPlugin::WriteScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    RequireDescriptorSuite();
    if (parameters) {
        // The command records nothing: its parameters are never played back. The
        // descriptor passed in stays the host's.
        parameters->descriptor = nullptr;
        parameters->recordInfo = 0;
    }
    return m_run.result;
}

// The order matters: InitData would wipe the dialog mode if it ran after ReadScriptParams, and the
// parameters are written back just for a run that ended with 0.
SPErr ColorationsPlugin::DoIt(PSActionsPlugInMessage* message)
{
    InitData();
    ReadScriptParams(message);
    g_runResult = 0;
    // Any nonzero status from the history step ends the call here. The value may be GuardedRun's
    // own code or one from the step itself, so it is taken from err rather than from g_runResult.
    if (const SPErr err = RunInTargetHistoryState(message ? message->d.self : PluginRef(), GuardedRun, this))
        return m_run.result = err;
    m_run.result = g_runResult;
    g_runResult = 0;
    if (m_run.result == 0)
        WriteScriptParams(message);
    return m_run.result;
}

// Works as a plain function given to the history step, so the object arrives through data. The
// result is both returned and left in g_runResult for DoIt. Code below the command can end the run
// by throwing a number, which becomes the result unchanged, or the plug-in object, whose Result()
// is then used.
SPErr ColorationsPlugin::GuardedRun(void* data)
{
    auto* plugin = static_cast<ColorationsPlugin*>(data);
    try {
        if (!plugin)
            tvrk::ThrowStatus(ColorationsResult::kParameter, "the history step has no plug-in");
        g_runResult = plugin->Execute();
    } catch (ColorationsPlugin* raised) {
        g_runResult = raised ? raised->Result() : ColorationsResult::kParameter;
    } catch (int32_t code) {
        g_runResult = code;
    } catch (uint32_t code) {
        g_runResult = static_cast<int32_t>(code);
    } catch (const NException&) {
        // The run's own codes (a missing host suite's among them) are its answer; a cancel
        // after a message goes untold.
        g_runResult = tvrk::StatusOfCurrentFailure("ColorationsPlugin::GuardedRun",
                                                   ColorationsResult::kUnexpected, psapi::kPSUserCanceledErr);
    } catch (...) {
        tvrk::TellCurrentFailure("ColorationsPlugin::GuardedRun");
        g_runResult = ColorationsResult::kUnexpected;
    }
    return g_runResult;
}

namespace {

// Built anew for each read and write, so a change to the updating flag, the working profiles or
// the preferences between the two takes effect in the write.
DocumentColorationsOptions DocumentOptions(ColorationsPlugin& plugin)
{
    const ColorationsRunState& run = plugin.Run();
    DocumentColorationsOptions options;
    options.updating = run.updating;
    options.oldPassword = ColorationsPrefs::ReadText(ColorationsKeys::kOldColorationPassword);
    // Color engine 2 selects load option 2; any other engine gives 0.
    options.loadOption = ColorationsProcessSettings::Module().GetColorEngine() == 2 ? 2 : 0;
    options.userData = &plugin;
    options.rgbProfile = run.rgbWorkingProfile;
    options.cmykProfile = run.cmykWorkingProfile;
    options.saveFlags = ProfileStorageFlags();
    return options;
}

// The repeat record's extent limit of a run.
constexpr int32_t kRepeatExtentLimit = 300000;

} // namespace

// The repeat record is read first, and a failure there returns before any coloration is touched.
// The document's width and height must already be in m_run.
int32_t ColorationsPlugin::ReadDocumentColorations()
{
    if (const int32_t status = TvrkRdWrRsrcCaller::ReadRepeatInfo(
            &m_run.repeat, int32_t(m_run.document.width), int32_t(m_run.document.height), kRepeatExtentLimit,
            true, nullptr))
        return status;
    // Created once and then kept, so that a later write works on the container the read has
    // filled. Without services it gets no data controller.
    if (!m_run.documentInfo)
        m_run.documentInfo =
            std::make_unique<CDataContainer>(m_services ? m_services->DataController() : nullptr);
    return DocumentColorationsIO::Read(m_run.current, m_run.binaryColorations, *m_run.documentInfo,
                                       DocumentOptions(*this));
}

int32_t ColorationsPlugin::WriteDocumentColorations()
{
    if (!m_run.documentInfo)
        m_run.documentInfo =
            std::make_unique<CDataContainer>(m_services ? m_services->DataController() : nullptr);
    return DocumentColorationsIO::Write(m_run.current, *m_run.documentInfo, DocumentOptions(*this));
}

namespace {

constexpr ResType kSelectionRectangleType = FourCC("cocf");
// ReadResourceBytes' answer when the document has no such resource.
constexpr int32_t kNoResource = -109;

} // namespace

void ColorationsPlugin::DefaultSelectionRectangle()
{
    // The :: reaches the free function; inside the class the member of the same name hides it.
    m_run.selectionRectangle = ::DefaultSelectionRectangle();
}

void ColorationsPlugin::ReadSelectionRectangle()
{
    m_run.selectionStandIn.reset();
    std::vector<uint8_t> bytes;
    const int32_t found = TvrkRdWrRsrcCaller::ReadResourceBytes(bytes, kSelectionRectangleType, 1);
    std::string why;
    if (found == 0 && ::ReadSelectionRectangle(bytes.data(), bytes.size(), m_run.selectionRectangle, &why))
        return;
    DefaultSelectionRectangle();
    if (found == kNoResource)
        return;
    // Another version's record, or one cut short, is not an empty one: what it holds is
    // not this run's to drop.
    if (found != 0)
        why = "could not be read (" + std::to_string(found) + ")";
    m_run.selectionStandIn = m_run.selectionRectangle;
    tvrk::LogBoundaryReason("the selection rectangle ('cocf') stored in the document " + why +
                            ": the run shows the whole document and keeps the stored record");
}

int32_t ColorationsPlugin::WriteSelectionRectangle()
{
    if (m_run.selectionStandIn && m_run.selectionRectangle == *m_run.selectionStandIn)
        return 0;
    const std::vector<uint8_t> bytes = ::WriteSelectionRectangle(m_run.selectionRectangle);
    return TvrkRdWrRsrcCaller::WriteResource(bytes.data(), int32_t(bytes.size()), kSelectionRectangleType,
                                             true);
}

// A failure of the base class skips the dialog resource, but suites, plug-in path, settings and
// services are still set up, and the first failure is what the caller gets.
SPErr ColorationsPlugin::InitLocale(PSActionsPlugInMessage* message)
{
    SPErr result = AutomationWXPlugin::InitLocale(message);
    AcquireHostSuites();
    SPPlatformFileSpecification spec{};
    if (QueryPluginFile(PluginRef(), spec) == 0) {
        const std::string path(spec.path);
        // A capacity of 512 leaves at most 511 bytes for the path, one being kept for a
        // terminator; Utf8Cut chooses where a longer path ends.
        g_pluginPath = path.substr(0, tvrk::base::Utf::Utf8Cut(path, kPluginPathCapacity - 1));
    }
    if (result == 0)
        result = LoadXrcResource(kDialogResource, "xrc", kDialogResourceID);
    ColorationsProcessSettings::Module().Reset();
    // Services from an earlier call are reused and just started again.
    if (!m_services)
        m_services.reset(new (std::nothrow) ColorationsServices);
    if (m_services)
        m_services->Start();
    return result;
}

SPErr ColorationsPlugin::Unload(PSActionsPlugInMessage* message)
{
    // Services stop and go before the host suites are released, so they are not left running
    // without them. The base class comes last.
    if (m_services)
        m_services->Stop();
    m_services.reset();
    ReleaseHostSuites();
    return AutomationWXPlugin::Unload(message);
}

void ColorationsPlugin::PrepareColorationForDocument(NColoration& coloration, bool followDocument,
                                                     bool setProfile)
{
    // Three outcomes follow. RGB or CMYK without setProfile: CopySource Y, profile untouched. HSB,
    // HSL or Lab: CopySource Y, and with setProfile the document's profile. Everything else:
    // CopySource N, with setProfile the settings' profile, and composite set if channels are used.
    // An RGB document with both arguments true therefore takes the last way.
    const bool useChannels = followDocument && ReadFlag(m_run.current, "UseCompositeChannels");
    const int32_t mode = m_run.document.mode;
    bool composite = false;
    if (useChannels && (mode == int32_t(psapi::kModeCMYK) || mode == int32_t(psapi::kModeRGB)) &&
        !setProfile) {
        SetFlag(coloration, "CopySource", true);
    } else if (useChannels && (mode == int32_t(psapi::kModeHSB) || mode == int32_t(psapi::kModeHSL) ||
                               mode == int32_t(psapi::kModeLab))) {
        if (setProfile) {
            NProfile document;
            document.Load(NString(m_run.profileName, NString::kEncodingUTF8), NPath(m_run.profilePath));
            coloration.GetProfile().Assign(document);
        }
        SetFlag(coloration, "CopySource", true);
    } else {
        if (setProfile) {
            if (m_run.settings)
                coloration.GetProfile().Assign(m_run.settings->GetHeldColoration()->GetProfile());
            else
                coloration.GetProfile().Assign(NColorationSettings().GetProfile());
        }
        SetFlag(coloration, "CopySource", false);
        composite = useChannels;
    }
    const std::string background = ColorationsText(kBackgroundChannelText, PluginRef());
    // Space and profile name are read from the coloration here, so this call has to follow the
    // assignments above.
    ApplyDocumentChannels(coloration, m_run.selection, m_run.channels, background, composite,
                          static_cast<int16_t>(coloration.GetSpace()), ProfileNameOf(coloration),
                          ColorationsProcessSettings::Module().GetColorEngine());
}

void ColorationsPlugin::AdaptColorationsToDocument(NColorations& set, int32_t colorSpace,
                                                   const std::string& profileName)
{
    const bool useChannels = ReadFlag(m_run.current, "UseCompositeChannels");
    // Compared with the kImageMode codes, while PrepareColorationForDocument compares the
    // document's own mode with the kMode codes.
    const int32_t code = m_run.selection.mode;
    const std::string background = ColorationsText(kBackgroundChannelText, PluginRef());
    for (size_t i = 0; i < set.GetColorationCount(); ++i) {
        NColoration& coloration = *set.GetColorationAt(static_cast<int32_t>(i));
        NString stored;
        coloration.GetString("Name", stored);
        const std::string name = stored.GetUtf8();
        std::string unique = name;
        // The suffix is put on the original name each time, giving "Sky-2" rather than "Sky-1-2".
        // Of "Sky" and "sky", the first becomes "Sky-1"; the second then finds no clash and keeps
        // its name.
        for (int n = 1; NameTakenByOther(set, &coloration, unique); ++n)
            unique = name + "-" + std::to_string(n);
        coloration.SetString("Name", NString(unique, NString::kEncodingUTF8));

        bool composite = useChannels;
        // Lab forces CopySource to Y. In other modes than RGB and CMYK a coloration that copies
        // the source loses that flag. Both cases turn composite off; otherwise the coloration
        // keeps its flag and composite stays on.
        if (useChannels) {
            if (code == psapi::kImageModeLab) {
                SetFlag(coloration, "CopySource", true);
                composite = false;
            } else if (ReadFlag(coloration, "CopySource") && code != psapi::kImageModeRGB &&
                       code != psapi::kImageModeCMYK) {
                SetFlag(coloration, "CopySource", false);
                composite = false;
            }
        }
        ApplyDocumentChannels(coloration, m_run.selection, m_run.channels, background, composite,
                              static_cast<int16_t>(colorSpace), profileName,
                              ColorationsProcessSettings::Module().GetColorEngine());
    }
}

ColorationsRect ColorationsPlugin::GetRepeatPreviewBounds(int32_t mode) const
{
    const VRapport& r = m_run.repeat;
    // Mode 1 gives the tile where it lies, mode 2 the same size moved to the origin: left 40, top
    // 10, right 140, bottom 60 become 0, 0, 100, 50.
    if (mode == 1)
        return {r.tileLeft, r.tileTop, r.tileRight, r.tileBottom};
    if (mode == 2)
        return {0, 0, r.tileRight - r.tileLeft, r.tileBottom - r.tileTop};
    return {-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
}

std::string ColorationsPlugin::AutoSaveFolder(bool create)
{
    const std::string folder = WithSeparator(NPath::GetDocumentsFolder().GetStdString()) + kFamilyFolder +
                               "/" + kAutoSaveFolder + "/";
    // Without create the path is returned whether or not the folder exists. A failed creation
    // returns an empty text, which SetAutoSavePath takes as no auto-save.
    if (create) {
        try {
            NFile(NPath(folder)).CreateDirectories();
        } catch (...) {
            tvrk::TellCurrentFailure("ColorationsPlugin::AutoSaveFolder");
            return {};
        }
    }
    return folder;
}

void ColorationsPlugin::SetAutoSavePath(const std::string& folder, const std::string& title)
{
    m_run.autoSaveBusy = false;
    m_run.autoSavePath.clear();
    // The title is the document's, chosen outside the plug-in: it must not lead the
    // auto-save (which the run later deletes) out of its folder.
    std::string file = ColorationFileStem(title);
    if (folder.empty() || file.empty())
        return;
    const size_t dot = file.rfind('.');
    // Cuts the last extension, so a stem "poster.tif" gives "poster.XCM". A dot in first place is
    // kept: ".poster" gives ".poster.XCM", not a bare extension.
    if (dot != std::string::npos && dot > 0)
        file.erase(dot);
    m_run.autoSavePath = WithSeparator(folder) + file + "." + kAutoSaveExtension;
}

void ColorationsPlugin::AutoSave()
{
    // The busy flag turns away a call that arrives while a save is still under way.
    if (m_run.autoSaveBusy || m_run.autoSavePath.empty())
        return;
    m_run.autoSaveBusy = true;
    m_run.current.SaveFile(NPath(m_run.autoSavePath), NColorations::kSaveAll, 0);
    m_run.autoSaveBusy = false;
}

bool ColorationsPlugin::RecoverAutoSave(wxWindow* window)
{
    struct stat info
    {
    };
    if (m_run.autoSavePath.empty() || ::stat(m_run.autoSavePath.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return false;
    const std::string question = MarkedText(ColorationsText(kRecoverAutoSaveText, PluginRef()));
    // Any answer but 1 leaves the file and both sets as they were.
    if (sADMBasic.YesNoAlert(question.c_str(), window) != 1)
        return false;
    // The auto-save holds the whole current set, so it replaces the contents instead of adding to
    // them. The local set is emptied too, and MergeRunColorations skips its merge after a
    // recovery.
    m_run.current.ClearColorations();
    m_run.local.ClearColorations();
    m_run.current.LoadFile(NPath(m_run.autoSavePath), NColorations::kLoadAll, nullptr, nullptr, 0);
    return true;
}

void ColorationsPlugin::DeleteAutoSave()
{
    struct stat info
    {
    };
    // lstat looks at the entry itself, so a symbolic link at this path is not a regular file and
    // stays.
    if (!m_run.autoSavePath.empty() && ::lstat(m_run.autoSavePath.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode))
        ::unlink(m_run.autoSavePath.c_str());
}

cairo_surface_t* ColorationsPlugin::LoadIcon(const char* name, const char* type)
{
    // The host has no interface scale of its own: pictures are drawn at their size.
    return sADMBasic.GetImageResource(PluginRef(), name, type, 1.0f, 1.0f);
}

void ColorationsPlugin::ReleaseIcon(cairo_surface_t* icon)
{
    // Null is accepted, so a picture that was not loaded can be passed in unchecked.
    if (icon)
        sADMBasic.ReleaseImageResource(icon);
}
