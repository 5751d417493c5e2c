#pragma once
// The new-filter button under the filter list: the filter menu (duplicate, delete, copy,
// paste, moves, add by kind), enabled only while the separation list has a current item;
// duplicate, delete, copy and the moves need a filter being edited, paste a filled
// clipboard. A choice or a key sends the filter-list command with the entry index.

#include "plugins/kalidor/ListMenuButtonPane.h"

class CSeparationFilter;
class SepItemViewListPane;

class SepItemNewBtnPane : public ListMenuButtonPane
{
public:
    SepItemNewBtnPane(wxControl* item, CMemoryController* controller, int32_t normalPicture,
                      int32_t pressedPicture, int32_t disabledPicture);
    ~SepItemNewBtnPane() override;

    // The list whose clipboard enables paste.
    void SetList(const SepItemViewListPane* list) { m_list = list; }
    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    CSeparationFilter* GetCurrentFilter() const { return m_current; }

protected:
    bool IsEntryEnabled(int32_t index) const override;

private:
    const SepItemViewListPane* m_list = nullptr;
    CSeparationFilter* m_current = nullptr;
};
