#pragma once
// The mode popup of the filter editor (the strip above the filter pages): how the filter
// being edited combines with the others of its item. Choosing a mode records one undo
// state on the filter's separation, stores the mode and reports it.

#include "framework/panes/PopupPane.h"

class CSeparationFilter;

class SepFilterModePopupPane : public PopupPane
{
public:
    explicit SepFilterModePopupPane(wxControl* item);
    ~SepFilterModePopupPane() override;

    void ListenToMessage(int32_t message, void* parameter) override;
    // The chosen entry: written into the bound filter and reported; nothing without one.
    void Broadcast(int32_t index) override;
    // The five modes, "Suma" first.
    void LoadEntries() override;

private:
    CSeparationFilter* m_filter = nullptr;
};
