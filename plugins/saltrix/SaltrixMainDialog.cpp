/*
 * Lets a trapping run open its main dialog through a replaceable factory pointer, with an adapter
 * over SaltrixDialog, fed from the run's DialogSources, as the built-in choice.
 */
#include "plugins/saltrix/SaltrixMainDialog.h"

#include "framework/extensions/NColorationMarked.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/CPILayerRepeater.h"
#include "framework/layout/CLayout.h"
#include "plugins/saltrix/CPILayerTrapping.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/SaltrixDialog.h"
#include "plugins/saltrix/SaltrixPlugin.h"
#include "plugins/saltrix/SaltrixRun.h"

#include <new>

namespace {

// The trapping main dialog over what the run read and built.
class RunMainDialog : public SaltrixMainDialog
{
public:
    explicit RunMainDialog(SaltrixRun& run) : m_dialog(run.Plugin().PluginRef(), run.DialogSources()) {}
    int32_t RunModal() override { return m_dialog.Run(); }

private:
    SaltrixDialog m_dialog;
};

std::unique_ptr<SaltrixMainDialog> MakeRunMainDialog(SaltrixRun& run)
{
    // The nothrow form covers running out of memory for the adapter itself; an exception from its
    // constructor still goes to the caller.
    return std::unique_ptr<SaltrixMainDialog>(new (std::nothrow) RunMainDialog(run));
}

SaltrixMainDialogFactory g_factory = MakeRunMainDialog;

} // namespace

SaltrixMainDialogFactory SetSaltrixMainDialogFactory(SaltrixMainDialogFactory factory)
{
    const SaltrixMainDialogFactory former = g_factory;
    g_factory = factory ? factory : MakeRunMainDialog;
    return former;
}

std::unique_ptr<SaltrixMainDialog> MakeSaltrixMainDialog(SaltrixRun& run)
{
    // The pointer is never null, since the setter puts the built-in factory in place of a null
    // one.
    return g_factory(run);
}
