// A run's colorations gathered, merged and, at the end, saved where each belongs.
#include "plugins/colorations/ColorationsPlugin.h"

#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/panes/PaneText.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NProfile.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/ColorationsNames.h"
#include "plugins/colorations/core/ColorationChecks.h"
#include "plugins/colorations/core/ColorationLocations.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/core/ColorationsMerge.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/DocumentColorationsIO.h"
#include "plugins/colorations/core/LocalColorationsSave.h"
#include "plugins/colorations/core/NColorationSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/core/NColorationsLoadFromFolder.h"
#include "plugins/colorations/dialogs/ColorationOptionsDialog.h"
#include "plugins/colorations/dialogs/ColorationsProfileCheckDialogs.h"

#include <memory>

namespace {

constexpr int32_t kChannelColorationText = 16070;
constexpr int32_t kLocalSaveFailedText = 16935;
constexpr int32_t kWindowCancelled = 2;
constexpr int32_t kUpdateDialog = 16012;
constexpr int32_t kUpdateFirstText = 16047;
constexpr int32_t kUpdateSecondText = 16048;
constexpr int32_t kAnswerGoOn = 1;
constexpr int32_t kAnswerCancel = 2;
constexpr int32_t kWorkingRGB = 1;
constexpr int32_t kWorkingCMYK = 4;

// The toolkit's keyboard; a run without a display has no key held.
ControlKeyProvider g_controlKey = &IsControlKeyHeld;

bool IsAt(const NColoration& coloration, int32_t code)
{
    NString location;
    const int32_t at = coloration.GetString("Location", location)
                           ? NColoration::ParseLocation(location.GetStdString())
                           : NColoration::kLocationEmbedded;
    return at == code;
}

void DropAt(NColorations& set, int32_t code)
{
    for (int32_t i = int32_t(set.GetColorationCount()) - 1; i >= 0; --i)
        if (IsAt(*set.GetColorationAt(i), code))
            set.RemoveColorationAt(i);
}

void Append(NColorations& to, const NColorations& from)
{
    for (auto it = from.ColorationsBegin(); it != from.ColorationsEnd(); ++it)
        to.AddColoration(it->get(), true);
}

} // namespace

void SetControlKeyProvider(ControlKeyProvider provider)
{
    g_controlKey = provider ? provider : &IsControlKeyHeld;
}

bool IsControlKeyDown()
{
    return g_controlKey();
}

int32_t ColorationsPlugin::DecideUpdateFlag(ColorationsPrompts& prompts)
{
    const bool stored = ColorationsPrefs::ReadFlag(ColorationsKeys::kAutoUpdateData);
    if (!IsControlKeyDown()) {
        m_run.updating = stored;
        return 0;
    }
    int32_t answer = kAnswerGoOn;
    if (!stored) {
        bool ticked = false;
        answer = prompts.ShowMessageInfo(kUpdateDialog, kUpdateFirstText, kUpdateSecondText,
                                         ColorationsKeys::kAutoUpdateData, ticked);
        if (answer == kAnswerGoOn && ticked)
            ColorationsPrefs::WriteFlag(ColorationsKeys::kAutoUpdateData, true);
    }
    if (answer == kAnswerCancel)
        return psapi::kPSUserCanceledErr;
    m_run.updating = true;
    return 0;
}

void ColorationsPlugin::MergeRunColorations(DuplicateQuestion& question, ColorationCheckDialogs* checks)
{
    ColorationsRunState& run = m_run;
    const NString base(DocumentBaseName(run.documentTitle), NString::kEncodingUTF8);
    const bool composites = ColorationsPrefs::ReadFlag(ColorationsKeys::kUseCompositeChannels);
    for (NColorations* set : {&run.current, &run.all, &run.documentSet, &run.local, &run.remote}) {
        set->SetString("Name", base);
        set->SetCString("UseCompositeChannels", composites ? "Y" : "N");
    }
    CopyColorations(run.documentSet, run.current);
    // The profiles the colorations carry join the profile lists (and the profile folder
    // when the preference says so).
    const bool install = IsAutoInstallProfiles();
    for (NColorations* set : {&run.documentSet, &run.local, &run.remote})
        InstallColorationsProfiles(*set, install);
    // Remote colorations that name no profile work in their space's working profile.
    CompleteColorationProfiles(run.remote);
    CopyColorations(run.all, run.documentSet);
    Append(run.all, run.local);
    Append(run.all, run.remote);

    // An auto-save left by a run that did not end is offered back, only to a user who can
    // answer: a run without its window leaves the file for the next one that has it.
    bool restored = false;
    run.autoSavePath.clear();
    if (m_dialogMode == kPlayWithDialog && HasToolkitDisplay()) {
        SetAutoSavePath(run.locations.folders.autoSaveFolder, run.documentTitle);
        restored = RecoverAutoSave(nullptr);
        if (restored)
            CopyColorations(run.documentSet, run.current);
    }

    // Adapted to the document with the default settings' profile.
    NColorationSettings defaults;
    NColorationSettings* held = run.settings ? run.settings->GetHeldColoration() : &defaults;
    NString profileName;
    held->GetProfile().GetProfileName(profileName);
    const int32_t space = held->GetProfile().GetSpace();
    for (NColorations* set : {&run.documentSet, &run.local, &run.remote})
        if (set->GetColorationCount() > 0)
            AdaptColorationsToDocument(*set, space, profileName.GetUtf8());

    // The channel coloration stands for the document when nothing else is there; the
    // preview keeps it for as long as the run lasts.
    run.channelColoration = std::make_unique<NColoration>(run.current.GetSpace(), nullptr);
    run.channelColoration->SetString(
        "Name", NString(ColorationsText(kChannelColorationText, PluginRef()), NString::kEncodingUTF8));
    ApplySettingsToColoration(*held, *run.channelColoration);
    PrepareColorationForDocument(*run.channelColoration, true, true);
    // The working profiles the document's colorations were made in, for the check below.
    NProfile madeInRGB, madeInCMYK;
    const bool hadRGB = run.current.FindWorkingProfile(madeInRGB, kWorkingRGB);
    const bool hadCMYK = run.current.FindWorkingProfile(madeInCMYK, kWorkingCMYK);
    if ((run.local.GetColorationCount() == 0 || restored) && run.documentSet.GetColorationCount() == 0 &&
        run.remote.GetColorationCount() == 0) {
        run.current.ClearColorations();
        run.current.AddColoration(run.channelColoration.get(), true);
    } else {
        CopyColorations(run.current, run.remote);
    }
    NColorations merged;
    CopyColorations(merged, run.current);
    MergeAnswers answers;
    MergeColorations(merged, run.documentSet, question, answers, &run.result);
    if (!restored)
        MergeColorations(merged, run.local, question, answers, &run.result);
    CopyColorations(run.current, merged);
    run.documentSet.ClearColorations();
    run.remote.ClearColorations();
    // Forced defaults leave no coloration with settings of its own.
    if (HasForcedSettings(run))
        for (auto it = run.current.ColorationsBegin(); it != run.current.ColorationsEnd(); ++it)
            ApplySettingsToColoration(*held, **it);
    run.current.SetHideExtraItems(ColorationsPrefs::ReadFlag(ColorationsKeys::kHideBackground, false));
    if (!composites)
        for (auto it = run.current.ColorationsBegin(); it != run.current.ColorationsEnd(); ++it)
            (*it)->SetCString("CopySource", "N");
    // Colorations that follow the working profiles they were made in are checked against
    // this run's; then the merged set works in the host's working profiles of this run.
    if (hadRGB)
        run.current.SetWorkingProfile(madeInRGB, kWorkingRGB);
    if (hadCMYK)
        run.current.SetWorkingProfile(madeInCMYK, kWorkingCMYK);
    UnattendedProfileCheckDialogs unattended(PluginRef());
    ColorationCheckDialogs& asked = checks ? *checks : unattended;
    CheckWorkingProfiles(run.current, NString(run.rgbWorkingProfile, NString::kEncodingUTF8),
                         NString(run.cmykWorkingProfile, NString::kEncodingUTF8), asked);
    if (!run.rgbWorkingProfile.empty())
        run.current.SetWorkingProfile(
            NProfile(NString(run.rgbWorkingProfile, NString::kEncodingUTF8), 0, nullptr), kWorkingRGB);
    if (!run.cmykWorkingProfile.empty())
        run.current.SetWorkingProfile(
            NProfile(NString(run.cmykWorkingProfile, NString::kEncodingUTF8), 0, nullptr), kWorkingCMYK);
    CheckColorationProfiles(run.current, asked);
    CheckChannelProfiles(run.current, asked);
    CheckInkSettings(run.current, asked);
}

bool ColorationsPlugin::ColorationsChanged() const
{
    return m_run.updating || !m_run.all.IsEqual(m_run.current);
}

int32_t ColorationsPlugin::SaveRunColorations(int32_t windowResult)
{
    if (windowResult == kWindowCancelled)
        return 0;
    ColorationsRunState& run = m_run;
    if (const int32_t status = DocumentColorationsIO::RemoveDeletedBinaryColorations(run.current))
        return status;
    // The remote location is not written by the run.
    DropAt(run.current, NColoration::kLocationRemote);
    if (run.locationFlags & kLocalLocationUsable) {
        LocalSaveOptions options;
        options.saveFormat = ColorationsPrefs::ReadInt(ColorationsKeys::kSaveFormat, 1);
        options.saveOption = ProfileStorageFlags();
        if (IsLogColoFiles())
            options.logSave = [](const std::string& path, int32_t result) {
                LogSaveResult(NPath(NString(path, NString::kEncodingUTF8)), result);
            };
        if (SaveLocalColorations(run.current, run.local, run.locations.folders.localFolder, options))
            ShowColorationsMessage(ColorationsText(kLocalSaveFailedText, PluginRef()));
    }
    for (auto it = run.current.ColorationsBegin(); it != run.current.ColorationsEnd(); ++it)
        (*it)->SetString("Location", NString(NColoration::LocationName(NColoration::kLocationEmbedded)));
    return WriteDocumentColorations();
}
