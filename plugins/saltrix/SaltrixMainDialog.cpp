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

SaltrixDialogSources SourcesOf(SaltrixRun& run)
{
    SaltrixDialogSources sources;
    sources.trapping = run.trapping.get();
    sources.coloration = run.FirstColoration();
    sources.rows = run.marked.get();
    sources.rowLayout = run.rowLayout.get();
    sources.rowFill = run.rowFill.get();
    sources.chain = run.chain.get();
    sources.trappingStage = run.trappingStage.get();
    sources.colorationStage = run.colorationStage.get();
    sources.repeater = run.repeater.get();
    sources.documentName = run.documentTitle;
    sources.documentWidth = int32_t(run.documentInfo.width);
    sources.documentHeight = int32_t(run.documentInfo.height);
    sources.resolution = run.documentInfo.resolution;
    sources.rulerUnits = run.rulerUnits;
    sources.documentRecord = run.pixelInfo;
    sources.repeat = run.repeatInfo;
    return sources;
}

// The trapping main dialog over what the run read and built.
class RunMainDialog : public SaltrixMainDialog
{
public:
    explicit RunMainDialog(SaltrixRun& run) : m_dialog(run.Plugin().PluginRef(), SourcesOf(run)) {}
    int32_t RunModal() override { return m_dialog.Run(); }

private:
    SaltrixDialog m_dialog;
};

std::unique_ptr<SaltrixMainDialog> MakeRunMainDialog(SaltrixRun& run)
{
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
    return g_factory(run);
}
