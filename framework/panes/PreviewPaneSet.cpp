/*
 * Builds the panes of a document preview over given dialog items, wires them as each other's
 * listeners and passes the rulers' band back and forth. Create comes first and Link next, because
 * Link dereferences the panes and records the band sizes that the two band methods later move by.
 * The set holds plain pointers without a destructor, so its holder must call DeleteAll once.
 */
#include "framework/panes/PreviewPaneSet.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/EditTextZoomPane.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/RuleHPane.h"
#include "framework/panes/RuleVPane.h"
#include "framework/panes/RulesOriginPane.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/ScrollBarVPane.h"

PreviewPaneSet PreviewPaneSet::Create(const PreviewItems& items, const PreviewArguments& a)
{
    PreviewPaneSet set;
    try {
        set.preview = new PreviewPane(items.preview, a.document, a.viewData, a.displayMode, a.profileName,
                                      a.documentWidth, a.documentHeight, a.resolution, a.tileState,
                                      a.colourDrawer, a.chain, a.tool, nullptr);
        set.scrollH = new ScrollBarHPane(items.scrollH, nullptr);
        set.scrollV = new ScrollBarVPane(items.scrollV, nullptr);
        set.zoom = new EditTextZoomPane(items.zoom, nullptr);
        set.rulerH = new RuleHPane(items.rulerH, a.documentWidth, a.resolution, a.rulerUnit, nullptr);
        set.rulerV = new RuleVPane(items.rulerV, a.documentHeight, a.resolution, a.rulerUnit, nullptr);
        set.origin = new RulesOriginPane(items.origin, nullptr);
    } catch (...) {
        // Pointers not yet reached are still null: if the zoom field throws, only the preview and
        // the two bars are deleted.
        set.DeleteAll();
        throw;
    }
    return set;
}

std::vector<ItemPane*> PreviewPaneSet::All() const
{
    std::vector<ItemPane*> all;
    for (ItemPane* pane :
         {static_cast<ItemPane*>(preview), static_cast<ItemPane*>(scrollH), static_cast<ItemPane*>(scrollV),
          static_cast<ItemPane*>(zoom), static_cast<ItemPane*>(rulerH), static_cast<ItemPane*>(rulerV),
          static_cast<ItemPane*>(origin)})
        if (pane)
            all.push_back(pane);
    return all;
}

void PreviewPaneSet::DeleteAll()
{
    // All returns its own list of pointers, and clearing the members afterwards makes a second
    // call delete nothing.
    for (ItemPane* pane : All())
        delete pane;
    preview = nullptr;
    scrollH = nullptr;
    scrollV = nullptr;
    zoom = nullptr;
    rulerH = nullptr;
    rulerV = nullptr;
    origin = nullptr;
}

void PreviewPaneSet::Link()
{
    _t_ADMRect r{};
    sADMItem.GetLocalRect(rulerH->GetItem(), &r);
    // A ruler item 18 high gives a band of 17.
    bandHeight = r.bottom - r.top - 1;
    sADMItem.GetLocalRect(rulerV->GetItem(), &r);
    bandWidth = r.right - r.left - 1;
    for (CListener* follower :
         {static_cast<CListener*>(zoom), static_cast<CListener*>(scrollH), static_cast<CListener*>(scrollV),
          static_cast<CListener*>(rulerH), static_cast<CListener*>(rulerV)})
        preview->AddListener(follower);
    zoom->AddListener(preview);
    scrollH->AddListener(preview);
    scrollV->AddListener(preview);
}

void PreviewPaneSet::GiveRulerBandToPreview()
{
    // Given twice, the preview would grow over what lies left of and above it.
    if (!rulersShown)
        return;
    rulersShown = false;
    rulerH->Hide();
    rulerV->Hide();
    origin->Hide();
    // Moving by the band and growing by the same amount keeps the right and bottom edges in place:
    // with a band of 17, a preview spanning 17 to 217 then spans 0 to 217.
    preview->MoveBy(-bandWidth, -bandHeight);
    preview->ResizeBy(bandWidth, bandHeight);
}

void PreviewPaneSet::TakeRulerBandFromPreview()
{
    if (rulersShown)
        return;
    rulersShown = true;
    // The preview leaves the band before the rulers show in it.
    preview->MoveBy(bandWidth, bandHeight);
    preview->ResizeBy(-bandWidth, -bandHeight);
    rulerH->Show(true);
    rulerV->Show(true);
    origin->Show(true);
}
