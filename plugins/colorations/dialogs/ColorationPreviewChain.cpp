/*
 * Builds a small render chain that shows one document in one coloration on a dialog item. Make
 * puts a reader stage and a coloration stage into a filter container and gives that container to a
 * preview pane, Refresh passes on a change made inside the coloration, and Release takes it all
 * down. The container and the pane are given raw pointers to what this struct owns, so the order
 * of release matters.
 */
#include "plugins/colorations/dialogs/ColorationPreviewChain.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/panes/CurrentDrawerDisplay.h"
#include "framework/panes/PreviewPane.h"
#include "libs/color/NColoration.h"
#include "plugins/colorations/dialogs/ColorationsDuplicateDialog.h"

#include <wx/dialog.h>

ColorationPreviewChain::ColorationPreviewChain() = default;

ColorationPreviewChain::~ColorationPreviewChain()
{
    Release();
}

bool ColorationPreviewChain::Make(wxDialog* dialog, int itemID, const DuplicatePreviewDocument& d,
                                  NColoration& coloration)
{
    wxControl* item = sADMDialog.GetItem(dialog, itemID);
    // Nothing has been built yet, so this exit needs no Release.
    if (!item || !d.ports || !d.controller || !d.pixels || d.width <= 0 || d.height <= 0)
        return false;
    chain = std::make_unique<CPILayerFilterCTNR>(d.ports, d.controller, d.pixels, &d.summary);
    reader = std::make_unique<CPILayerReader>(d.ports, d.controller);
    reader->SetRepeatInfo(d.repeat);
    reader->SetRepeatDisplay(d.repeatDisplay);
    stage = std::make_unique<CPILayerNColoration>(d.ports, d.controller, GetSharedFileList(),
                                                  GetImageRectSharedList(), d.width, d.height, d.resolution);
    stage->SetColoration(&coloration);
    // A negative result from AddStage means failure; Release then drops the partly built chain, so
    // a false result leaves nothing behind.
    if (chain->AddStage(reader.get()) < 0 || chain->AddStage(stage.get()) < 0) {
        Release();
        return false;
    }
    // VRect takes top and left before bottom and right, so height stands before width.
    const VRect document{0, 0, d.height, d.width};
    pane = new PreviewPane(item, document, *d.pixels, d.pixels->mode, d.profileName.c_str(), d.width,
                           d.height, d.resolution, *d.pixels, &CurrentDrawerDisplay::Shared(), chain.get(),
                           nullptr, nullptr);
    _t_ADMRect area{};
    sADMItem.GetLocalRect(item, &area);
    pane->ZoomTo(d.width / 2, d.height / 2,
                 DuplicatePreviewZoom(area.right - area.left, area.bottom - area.top, d.width, d.height),
                 true);
    return true;
}

void ColorationPreviewChain::Refresh()
{
    if (!stage)
        return;
    // The same coloration, changed in place: a new one would be ignored as the stage's own.
    stage->ListenToMessage(CPILayerNColoration::kColorationChanged, nullptr);
    // The views are invalidated before the item is, so that the redraw follows the change.
    if (reader)
        reader->InvalidateViews(true, nullptr);
    if (pane)
        sADMItem.Invalidate(pane->GetItem());
}

void ColorationPreviewChain::Release()
{
    // The pane leaves its chain before the chain and its stages go.
    delete pane;
    pane = nullptr;
    chain.reset();
    stage.reset();
    reader.reset();
}
