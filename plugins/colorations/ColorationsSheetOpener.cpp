/*
 * Opens the sheet page set-up dialog from the coloration list and connects it to the current run.
 * BindSheetDialog gives the list a callback that builds a new dialog for each opening, has
 * PrepareSheetDialog fill it, and shows it modally. Preparation copies document and selection
 * values, but shares the run's colorations and preview objects by pointer. Work that needs the
 * host, the file system or the RIP settings goes through hooks, small callbacks stored in the
 * dialog. Many of them point back at the dialog or the run, so both must outlive every hook call.
 */
#include "plugins/colorations/ColorationsSheetOpener.h"

#include "framework/cms/CStRipSettings.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSSaveCommands.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "plugins/colorations/ColorationsCardDocuments.h"
#include "plugins/colorations/ColorationsPlugin.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/ColorationsServices.h"
#include "plugins/colorations/ColorationsViewContainerPane.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/MulticolorationPagSetupDialog.h"
#include "plugins/colorations/jobs/CardJobRuns.h"

#include <wx/dialog.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace {

// Gives null for an index outside the list, so -1 can stand for no setting; with three schemes, 0
// to 2 are valid and 3 gives null. Callers have to accept a null scheme.
NInkScheme* RipSettingAt(int32_t index)
{
    return index >= 0 && index < CStRipSettings::GetHostSchemeCount() ? CStRipSettings::GetHostScheme(index)
                                                                      : nullptr;
}

std::string SchemeName(NInkScheme* scheme)
{
    // Stays empty for a null scheme.
    NString name;
    if (scheme)
        scheme->GetString("Name", name);
    return name.GetUtf8();
}

} // namespace

void PrepareSheetDialog(MulticolorationPagSetupDialog& dialog, ColorationsPlugin& plugin,
                        const std::vector<int32_t>& rows, uint16_t red, uint16_t green, uint16_t blue,
                        wxDialog* window)
{
    ColorationsRunState& run = plugin.Run();
    // A resolution of zero or less is replaced by 72. The export and the host binding below read
    // the resolution from here, so they get the replacement too.
    dialog.documentInfo = {run.document.width, run.document.height,
                           run.document.resolution > 0 ? run.document.resolution : 72.0};
    const SelectionRectangle& s = run.selectionRectangle;
    dialog.selectionArea.originH = s.left;
    dialog.selectionArea.originV = s.top;
    dialog.selectionArea.width = s.width;
    dialog.selectionArea.height = s.height;
    dialog.selectionArea.originHUnits = s.leftUnit;
    dialog.selectionArea.originVUnits = s.topUnit;
    dialog.selectionArea.widthUnits = s.widthUnit;
    dialog.selectionArea.heightUnits = s.heightUnit;
    dialog.selectionArea.horizontal = s.swapped != 0;
    dialog.selectionArea.scale = s.scale;
    // Points at the run's own set, not a copy, so whatever the dialog changes in it is changed in
    // the run.
    dialog.colorations = &run.current;
    dialog.selectedColorations = rows;
    dialog.guideColor = {red, green, blue};
    // Without services the dialog's controller keeps its initial value.
    if (plugin.Services())
        dialog.controller = plugin.Services()->DataController();
    dialog.channelPorts = ShellChannelPortsSuite();
    // A document without a path is identified by its title instead.
    dialog.sourcePath = run.documentPath.empty() ? run.documentTitle : run.documentPath;
    // Without a preview the card sources keep their defaults. The raw pointers set here belong to
    // the preview, which has to stay alive while the dialog is open.
    if (run.preview) {
        dialog.cardSources.sourceTable = &run.preview->rowSourceTable;
        dialog.cardSources.chain = run.preview->colorationChain.get();
        dialog.cardSources.stageIndex = run.preview->rowColorationIndex;
        // The samples render as the card dialog's envelopes do.
        dialog.cardSources.renderer = run.preview->layout.get();
        dialog.cardSources.colorationStage = run.preview->colorationFiller.get();
    }

    SheetDialogHooks& hooks = dialog.hooks;
    // The main preview's coloration and proofing stages rest while the dialog is open (its
    // samples draw through the run's coloration chain); those that were on come on again
    // however the dialog ends.
    if (run.preview && run.preview->previewChain)
        hooks.openerLayers =
            [chain = run.preview->previewChain.get(),
             indices = std::array<int32_t, 2>{run.preview->colorationIndex, run.preview->proofingIndex},
             wasOn = std::array<bool, 2>{}](bool hide) mutable {
                // The callback carries its own memory between calls. If coloration is on and
                // proofing off, hiding stores {true, false} and switches off the first; showing
                // then switches on only the first.
                for (size_t i = 0; i < indices.size(); ++i) {
                    // A negative index means the preview has no such stage.
                    if (indices[i] < 0)
                        continue;
                    if (hide) {
                        // Each hide overwrites the remembered state, so hide and show must
                        // alternate: a second hide in a row would find the stage already off,
                        // store false, and the next show would leave it off.
                        wasOn[i] = chain->IsStageActiveAt(indices[i]);
                        if (wasOn[i])
                            chain->SetStageActiveAt(false, indices[i]);
                    } else if (wasOn[i]) {
                        chain->SetStageActiveAt(true, indices[i]);
                        // Cleared so that a repeated show does not switch on a stage that was
                        // turned off in the meantime.
                        wasOn[i] = false;
                    }
                }
            };
    MulticolorationPagSetupDialog* self = &dialog;
    const std::string title = run.documentTitle;
    hooks.targetTitle = [title] { return title; };
    hooks.findDocument = [](const std::string& name) { return PSFindDocumentByTitle(name.c_str()); };
    // Names are added in scheme order, and a nameless scheme still takes its place as an empty
    // string. A position in this list is thus the same number that the job hooks below pass to
    // RipSettingAt.
    for (int32_t i = 0; i < CStRipSettings::GetHostSchemeCount(); ++i)
        hooks.ripSettings.push_back(SchemeName(RipSettingAt(i)));
    std::error_code error;
    // The overload with an error code is used so that an unreadable path counts as absent instead
    // of throwing.
    hooks.ripMonitorExists =
        !run.ripMonitorPath.empty() && std::filesystem::is_regular_file(run.ripMonitorPath, error);
    // Only the file name without folder and extension is shown: dir/monitor.exe gives monitor.
    if (hooks.ripMonitorExists)
        hooks.ripMonitorName = std::filesystem::path(run.ripMonitorPath).stem().string();
    hooks.chooseJobPath = [](int32_t setting, const std::string& name, std::string& jobPath) {
        return ChooseJobFilePath(jobPath, RipSettingAt(setting), name);
    };
    // Copied now, so the export uses the paths as they were when the dialog was prepared, while
    // dialog fields and the layout preference are read afresh at each export.
    const std::string monitor = run.ripMonitorPath;
    const std::string systemInfo = run.locations.folders.systemInfoFile;
    hooks.exportJob = [self, &run, monitor, systemInfo](int32_t setting, const std::string& jobPath) {
        std::string path = jobPath;
        // Zero-filled, so without a card layer the job gets an empty profile name and color type
        // 0.
        char profile[257] = {};
        int32_t space = 0;
        if (self->cardLayer) {
            space = self->cardLayer->GetOutputColorType();
            self->cardLayer->GetOutputProfileName(profile, int32_t(sizeof profile));
        }
        const JobDocumentInfo info{int32_t(self->documentInfo.width), int32_t(self->documentInfo.height),
                                   self->documentInfo.resolution};
        // The sheet card is used without a test, so this hook may be called only once the dialog
        // has made one. An unknown setting index arrives as a null scheme.
        return RunCardJobs(path, RipSettingAt(setting), self->sheetCard->Card(), space, profile, info,
                           self->jobText, systemInfo,
                           ColorationsPrefs::ReadText(ColorationsKeys::kIDataLayoutPath, ""), run.current,
                           self->extras.outputDepth, monitor);
    };
    hooks.browseFolder = [](std::string& folder) { return BrowseForFolderDialog(folder); };
    hooks.chooseLayoutFile = [window](const std::string& start, std::string& path) {
        FileDialogFilter filters[2]{};
        const char* kinds[] = {"lyt", "txt"};
        for (int i = 0; i < 2; ++i) {
            std::snprintf(filters[i].description, sizeof filters[i].description, "%s", kinds[i]);
            std::snprintf(filters[i].extension, sizeof filters[i].extension, "%s", kinds[i]);
        }
        // The same string carries the starting folder in and the chosen file out: a start of a/b
        // goes in as a/b/, an empty one stays empty. Callers should use it only when the hook
        // returns true.
        path = start.empty() ? std::string() : start + "/";
        if (RunOpenFileDialog(window, nullptr, path, filters, 2, 1, nullptr) != 0)
            return false;
        // The result may begin with the three-byte UTF-8 byte order mark, which would otherwise
        // become part of the file name.
        if (path.rfind("\xEF\xBB\xBF", 0) == 0)
            path.erase(0, 3);
        return true;
    };
    // Alerts and questions over the page set-up itself, with its plug-in's texts.
    hooks.errorAlert = [self](int32_t text, int32_t code) {
        // The window is asked for at each call, as it may not exist when the hooks are set.
        // Without one, the alert gets neither plug-in reference nor parent.
        wxDialog* shown = self->GetDialog();
        ShowErrorAlertResourceNumber(shown ? sADMDialog.GetPluginRef(shown) : nullptr, text, code, shown);
    };
    hooks.askYes = [self](const std::string& question) {
        // Any answer other than 1 counts as no.
        return int32_t(AskQuestion(question.c_str(), self->GetDialog())) == 1; // yes
    };
    // The run into documents and files: the card output's host side, the replace
    // question and the printing of a page at the sheet's resolution.
    BindCardDialogHost(dialog.host, &run.current, run.ripMonitorPath, run.locations.folders.systemInfoFile,
                       ColorationsPrefs::ReadInt(ColorationsKeys::kOutputDepth, 8),
                       dialog.documentInfo.resolution);
    hooks.askReplace = [self] {
        wxDialog* shown = self->GetDialog();
        return int32_t(AskQuestionResource(shown ? sADMDialog.GetPluginRef(shown) : nullptr,
                                           kSheetReplaceQuestion,
                                           shown)) == 1; // yes
    };
    // The resolution is set once, before the first page, and later pages print with it. If setting
    // it fails, that code is returned and nothing is printed.
    hooks.printPage = [](bool first, double ppi) -> int32_t {
        if (first)
            if (const SPErr set =
                    PSSetPrintResolution(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                         &RequireReferenceSuite(), float(ppi));
                set != 0)
                return set;
        return PSPrint(&RequireActionControlSuite(), &RequireDescriptorSuite());
    };
    NColorations* set = &run.current;
    hooks.profileOf = [set](int32_t index) {
        // An index outside the set, or an empty place in it, returns this default profile rather
        // than an error.
        SheetColorationProfile profile;
        NColoration* coloration =
            index >= 0 && size_t(index) < set->GetColorationCount() ? set->GetColorationAt(index) : nullptr;
        if (!coloration)
            return profile;
        // The mode is fetched through a 16-bit variable because the call fills its arguments by
        // reference; the profile name is written straight into the result.
        int16_t mode = 0;
        GetColorationProfileMode(*coloration, mode, profile.profileName);
        profile.mode = mode;
        NString name;
        coloration->GetInkSetting().GetString("Name", name);
        profile.inkSettingName = name.GetUtf8();
        return profile;
    };
}

void BindSheetDialog(ColorationsPlugin& plugin, ColorationsViewContainerPane& list, wxDialog* window)
{
    // The list keeps this callback, which refers to the plug-in and the window without owning
    // them, so both must exist whenever the list calls it.
    list.SetOutputDialog([&plugin, window](const std::vector<int32_t>& rows, uint16_t red, uint16_t green,
                                           uint16_t blue) -> int32_t {
        // Made anew for each opening, so no hook state, such as the remembered preview stages,
        // passes from one opening to the next.
        MulticolorationPagSetupDialog dialog;
        PrepareSheetDialog(dialog, plugin, rows, red, green, blue, window);
        try {
            return dialog.RunModal(window ? sADMDialog.GetPluginRef(window) : nullptr, window);
        } catch (const MulticolorationPagSetupDialog::TargetGone&) {
            // The document the run was opened on is no longer open: nothing to lay out.
            return 2;
        }
    });
}
