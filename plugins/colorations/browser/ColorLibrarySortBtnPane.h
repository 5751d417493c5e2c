#pragma once
// The sort button of a library view (item 57): its menu lists the library's fields that
// are not system fields, translated and without their type suffix, colour and gradient
// fields with "..." (they ask the sort-colours dialog first); a choice sends 17423 with
// the field's number. Each entry keeps its own field's number, so a table whose system
// fields are not all at its start still sorts by the field the entry names. It follows
// every 17435 (the view's record set, or null): without a library the button is disabled
// and its menu empty; a locked library disables every entry.

#include "framework/panes/PictureMenuButtonPane.h"

#include <cstdint>
#include <string>
#include <vector>

class CVDBMarked;

class ColorLibrarySortBtnPane : public PictureMenuButtonPane
{
public:
    static constexpr int32_t kSortByField = 17423;
    static constexpr int32_t kLibraryChanged = 17435;

    ColorLibrarySortBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                            int32_t disabledPicture);
    ~ColorLibrarySortBtnPane() override;

    ItemPane* Clone() override;
    // A menu choice: 17423 with the entry's field number.
    void Broadcast(int32_t index) override;
    virtual void MenuChosen(int32_t index);
    void ListenToMessage(int32_t message, void* parameter) override;
    virtual void Rebuild(const CVDBMarked* records);

    int32_t SystemFieldCount() const { return m_systemFieldCount; }
    const std::vector<int32_t>& EntryFields() const { return m_entryFields; }

private:
    int32_t m_systemFieldCount = 0;
    std::vector<int32_t> m_entryFields;
};
