#include "plugins/saltrix/SaltrixMainDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/BaseADMDialog.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "plugins/saltrix/CPILayerTrapping.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/SaltrixPlugin.h"
#include "plugins/saltrix/SaltrixRun.h"
#include "plugins/saltrix/TrappingParamsDialog.h"
#include "plugins/saltrix/TrappingParamsViewGroup.h"

#include <new>

namespace {

// The dialog's own listener part, which ignores every message: the parameters dialog
// switches it off while it sends through the dialog's broadcaster.
class IgnoringListener : public CListener
{
public:
    IgnoringListener() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t, void*) override {}
};

// The closing buttons, each ending the dialog with its own item, the tolerance group,
// whose changes go to the trapping stage (which keeps them in the set), and the button
// that opens the trapping parameters, which edit the set in place and tell the stage
// through this dialog's broadcaster.
class ClosingButtonsDialog : public BaseADMDialog, public SaltrixMainDialog
{
public:
    enum ToleranceItem : int32_t {
        kSlider = 15,
        kField = 16,
        kLabel = 17,
        kUnit = 18,
        kParams = 19,
        kFrame = 20
    };

    explicit ClosingButtonsDialog(SaltrixRun& run)
        : m_plugin(run.Plugin().PluginRef()), m_run(run), m_broadcaster(GetGlobalDataController())
    {
        if (m_run.trappingStage)
            m_broadcaster.AddListener(m_run.trappingStage.get());
    }

    int32_t RunModal() override { return Modal(m_plugin, nullptr, kDialogID, 0, 0, nullptr); }

    int32_t Init() override
    {
        const auto item = [this](int32_t id) { return sADMDialog.GetItem(m_dialog, id); };
        if (m_run.trapping && item(kSlider) && item(kField)) {
            m_tolerance = std::make_unique<TrappingParamsViewGroup>(
                item(kFrame), m_run.trapping->GetTolerance(), item(kSlider), item(kField), item(kLabel),
                item(kUnit), item(kParams));
            if (m_run.trappingStage) {
                m_tolerance->Slider().AddListener(m_run.trappingStage.get());
                m_tolerance->Field().AddListener(m_run.trappingStage.get());
            }
        }
        return BaseADMDialog::Init();
    }

    void OnDestroy() override
    {
        m_tolerance.reset();
        BaseADMDialog::OnDestroy();
    }

    void Notify(jovADMNotifier* notifier) override
    {
        wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
        if (item && jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier)) {
            const int32_t id = sADMItem.GetID(item);
            if (id == kOK || id == kMake)
                sADMDialog.EndModal(m_dialog, id, 0);
            else if (id == kParams)
                RunParameters(item);
            else if (id == kCancel)
                sADMDialog.EndModal(m_dialog, id, 1);
        }
        BaseADMDialog::Notify(notifier);
    }

private:
    void RunParameters(wxControl* button)
    {
        if (!m_run.trapping)
            return;
        // No coloration reaches the run yet: the matrix's channel headers stay black.
        TrappingParamsDialog params(m_plugin, m_run.trapping.get(), nullptr, 0, m_run.documentInfo.resolution,
                                    &m_listener, &m_broadcaster);
        params.Run(m_dialog);
        sADMItem.Activate(button, 0);
    }

    SPPlugin* m_plugin;
    SaltrixRun& m_run;
    IgnoringListener m_listener;
    CBroadcaster m_broadcaster;
    std::unique_ptr<TrappingParamsViewGroup> m_tolerance;
};

std::unique_ptr<SaltrixMainDialog> MakeClosingButtonsDialog(SaltrixRun& run)
{
    return std::unique_ptr<SaltrixMainDialog>(new (std::nothrow) ClosingButtonsDialog(run));
}

SaltrixMainDialogFactory g_factory = MakeClosingButtonsDialog;

} // namespace

SaltrixMainDialogFactory SetSaltrixMainDialogFactory(SaltrixMainDialogFactory factory)
{
    const SaltrixMainDialogFactory former = g_factory;
    g_factory = factory ? factory : MakeClosingButtonsDialog;
    return former;
}

std::unique_ptr<SaltrixMainDialog> MakeSaltrixMainDialog(SaltrixRun& run)
{
    return g_factory(run);
}
