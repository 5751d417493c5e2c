#pragma once
// The separation popup of the separation-driven filter's page: which item of the
// separation drives the filter ("Ninguna" for none). Only the items before the filter's
// own item can be chosen; its own and the later ones are listed disabled.

#include "framework/panes/PopupPane.h"

class CSeparation;
class CSeparationFilter;
class CSeparationItem;

class SepFilterSeparationPopupPane : public PopupPane
{
public:
    SepFilterSeparationPopupPane(wxControl* item, CSeparation* separation);
    ~SepFilterSeparationPopupPane() override;

    void ListenToMessage(int32_t message, void* parameter) override;
    // The chosen entry: the source item (entry 0 none, entry k item k - 2) written into the
    // bound filter with one undo state when it changes; reported in every case.
    void Broadcast(int32_t index) override;
    // "Ninguna", a separator and the items' names, enabled before the excluded item only.
    virtual void RebuildEntries(const CSeparationItem* excluded);
    virtual int16_t BeginChange(bool clearRedo);
    virtual void CancelChange();
    virtual void CommitChange();

private:
    CSeparation* m_separation;
    CSeparationFilter* m_filter = nullptr;
};
