#pragma once
// The 3D-preview panel list as marked entries for the dialog's list view: the marks
// are the panels' own, kind 1 is the selection, and the undo operations act on
// every selected panel's own history. The list is not owned.

#include "framework/separation/CListMarked.h"

#include <cstdint>

class CDrapescopeData;
class CDrapescopePanel;

class CDrapescopeDataMarked : public CListMarked
{
public:
    explicit CDrapescopeDataMarked(CDrapescopeData* data);

    // Each visits the selected panels in list order and stops at the first non-zero
    // status, which it returns. Without a list: 0, and 1 for undo and redo.
    int16_t SaveUndoState(bool clearRedo) override;
    void DropUndoState() override;
    int16_t Undo() override;
    int16_t Redo() override;

    // Drops each selected panel's newest state without restoring it.
    void DropUndoStates() { DropUndoState(); }
    int16_t UndoSelected() { return Undo(); }
    int16_t RedoSelected() { return Redo(); }
    // Keeps each selected panel's current state and empties its redo states.
    int16_t SaveUndoStates() { return SaveUndoState(true); }

protected:
    CMarker* MarkerAt(int32_t index) const override;

private:
    CDrapescopePanel* PanelAt(int32_t index) const;
    template <class Step> int16_t ForSelected(Step step);
};
