// The list of a pop-up menu. It owns its menu; its active entry is the entry
// of the command last chosen in the menu.
#pragma once

#include "libs/adm/jovADMList.h"

class wxMenu;
class wxCommandEvent;
class jovADMMenuEntry;

class JOVADM_API jovADMListMenu : public jovADMList
{
public:
    explicit jovADMListMenu(wxMenu* menu);
    ~jovADMListMenu() override;

    jovADMEntry* InsertEntry(int32_t index) override;
    void RemoveEntry(int32_t index) override;
    jovADMEntry* IndexEntry(int32_t index) override;
    jovADMEntry* FindEntry(const char* text) override;
    jovADMEntry* GetActiveEntry() override;
    int32_t NumberOfEntries() override;

    wxMenu* GetMenu() const { return m_menu; }
    void SetActiveEntry(jovADMMenuEntry* entry) { m_activeEntry = entry; }

private:
    void OnMenuCommand(wxCommandEvent& event);

    wxMenu* m_menu;
    jovADMMenuEntry* m_activeEntry = nullptr;
};
