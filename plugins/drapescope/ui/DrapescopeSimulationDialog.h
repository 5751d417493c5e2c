#pragma once
// The simulation of the whole model (resource 16001 "Simulation"): a large preview of the
// draped result at its final rendering, the name of the document to make ("DS-" and the
// title proposed) and Make, which renders the model at full size into a new document of
// that name with the progress in the dialog's bar. A name an open document already has is
// asked about first (16001) and that document closed without saving on yes; the document
// the command runs on is never replaced. A failed run closes what it made and is
// reported with 16014 and its number; the dialog then ends with 1 either way. With a
// workspace the dialog covers it less 20 pixels on every side.

#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/PreviewPaneSet.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/CBroadcaster.h"

#include <cstdint>
#include <functional>
#include <string>

class CPILayerDrapescope;
class DrapescopePreviewGroup;
class ProgressBarPlusPane;
class ProgressUI;
class PushButtonPane;

// What the dialog works with: the preview of the command's document through the model
// chain, the drape layer whose display it sets, the document the command runs on and
// the routine that makes the simulation document.
struct DrapescopeSimulationRun
{
    PreviewArguments preview;
    CPILayerDrapescope* drape = nullptr;
    int32_t targetID = 0; // the document the command runs on
    std::string name;     // proposed; after Make the name the document was asked for
    // Renders the model into a new document of the name, reporting to the progress; 0 or
    // the failure's code, a document it could not complete closed, the target current.
    std::function<int32_t(const std::string& name, ProgressUI* progress)> make;
};

class DrapescopeSimulationDialog : public BaseADMDialog, public CBroadcaster
{
public:
    static constexpr int32_t kDialogID = 16001;
    static constexpr int32_t kReplaceQuestion = 16001;
    static constexpr int32_t kRunFailed = 16014;
    static constexpr int32_t kWorkspaceMargin = 20;
    enum Item : int32_t {
        kMake = 1,
        kCancel = 2,
        kName = 3,
        kNameLabel = 4,
        kPreview = 5,
        kZoomPopup = 12,
        kProgress = 13
    };

    explicit DrapescopeSimulationDialog(DrapescopeSimulationRun& run);
    ~DrapescopeSimulationDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // The run with the bar as the process's progress and abort tester; 0 or the code.
    virtual int32_t RunSimulation();

    DrapescopePreviewGroup* PreviewGroup() const { return m_preview; }
    ProgressBarPlusPane* ProgressBar() const { return m_progress; }

private:
    void Make();
    void Grow();
    void DeletePanes();
    void RestoreDrape();

    DrapescopeSimulationRun& m_run;
    SPPlugin* m_pluginRef = nullptr;
    int16_t m_savedMode = 0;
    uint8_t m_savedSmooth = 0;
    bool m_drapeSaved = false;
    DrapescopePreviewGroup* m_preview = nullptr;
    PushButtonPane* m_make = nullptr;
    PushButtonPane* m_cancel = nullptr;
    ProgressBarPlusPane* m_progress = nullptr;
    _t_ADMRect m_local{};
};

// The dialog on the plug-in's resource; its result (1 after Make, 2 cancelled, -1 not
// made).
int32_t RunDrapescopeSimulationDialog(SPPlugin* plugin, DrapescopeSimulationRun& run);
