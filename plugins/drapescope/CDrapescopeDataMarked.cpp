/*
 * Runs undo steps over the selected panels: each public operation hands ForSelected a lambda,
 * which is called for every panel that carries the selection mark until one returns a non-zero
 * status. PanelAt turns the base list's entries into panels, and MarkerAt passes the same objects
 * back as markers.
 */
#include "plugins/drapescope/CDrapescopeDataMarked.h"

#include "libs/geometric/CDrapescopeData.h"

CDrapescopeDataMarked::CDrapescopeDataMarked(CDrapescopeData* data) : CListMarked(data) {}

CDrapescopePanel* CDrapescopeDataMarked::PanelAt(int32_t index) const
{
    // The cast is not checked; it relies on the constructor accepting nothing but a
    // CDrapescopeData.
    return static_cast<CDrapescopePanel*>(EntryAt(index));
}

CMarker* CDrapescopeDataMarked::MarkerAt(int32_t index) const
{
    return PanelAt(index);
}

// Null entries are skipped. Panels handled before a failure keep their change.
template <class Step> int16_t CDrapescopeDataMarked::ForSelected(Step step)
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        CDrapescopePanel* panel = PanelAt(i);
        if (panel && panel->HasMark(kSelected))
            if (const int16_t status = step(*panel))
                return status;
    }
    return 0;
}

int16_t CDrapescopeDataMarked::SaveUndoState(bool clearRedo)
{
    return ForSelected([clearRedo](CDrapescopePanel& panel) -> int16_t {
        // A panel's new state always ends its redo states; clearRedo asks for nothing more.
        (void)clearRedo;
        return panel.SaveUndoState();
    });
}

void CDrapescopeDataMarked::DropUndoState()
{
    // Returns 0 each time, so that no selected panel is left out.
    ForSelected([](CDrapescopePanel& panel) -> int16_t {
        panel.DiscardUndoState();
        return 0;
    });
}

int16_t CDrapescopeDataMarked::Undo()
{
    if (!GetContainer())
        return 1;
    return ForSelected([](CDrapescopePanel& panel) { return panel.Undo(); });
}

int16_t CDrapescopeDataMarked::Redo()
{
    if (!GetContainer())
        return 1;
    return ForSelected([](CDrapescopePanel& panel) { return panel.Redo(); });
}
