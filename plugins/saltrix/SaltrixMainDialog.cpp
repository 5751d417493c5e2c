#include "plugins/saltrix/SaltrixMainDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/BaseADMDialog.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/saltrix/SaltrixPlugin.h"
#include "plugins/saltrix/SaltrixRun.h"

#include <new>

namespace {

// The closing buttons alone: each ends the dialog with its own item.
class ClosingButtonsDialog : public BaseADMDialog, public SaltrixMainDialog
{
public:
    explicit ClosingButtonsDialog(SPPlugin* plugin) : m_plugin(plugin) {}

    int32_t RunModal() override { return Modal(m_plugin, nullptr, kDialogID, 0, 0, nullptr); }

    void Notify(jovADMNotifier* notifier) override
    {
        wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
        if (item && jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier)) {
            const int32_t id = sADMItem.GetID(item);
            if (id == kOK || id == kMake)
                sADMDialog.EndModal(m_dialog, id, 0);
            else if (id == kCancel)
                sADMDialog.EndModal(m_dialog, id, 1);
        }
        BaseADMDialog::Notify(notifier);
    }

private:
    SPPlugin* m_plugin;
};

std::unique_ptr<SaltrixMainDialog> MakeClosingButtonsDialog(SaltrixRun& run)
{
    return std::unique_ptr<SaltrixMainDialog>(new (std::nothrow)
                                                  ClosingButtonsDialog(run.Plugin().PluginRef()));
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
