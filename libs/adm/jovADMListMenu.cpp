/*
 * Keeps a list over a wxMenu, where each entry hangs on a MenuItem as its client object. Lookups
 * find the menu item first and pass it through EntryOf. Choosing a command records its entry as
 * the active one, and removal clears that record before the entry is destroyed.
 */
#include "libs/adm/jovADMListMenu.h"

#include "libs/adm/ADMText.h"
#include "libs/adm/MenuItem.h"
#include "libs/adm/jovADMMenuEntry.h"

#include <wx/menu.h>

namespace {

// Null passes through: a null item, an item that is not a MenuItem, or one without a menu entry
// all give null.
jovADMMenuEntry* EntryOf(wxMenuItem* item)
{
    auto* holder = dynamic_cast<MenuItem*>(item);
    return holder ? dynamic_cast<jovADMMenuEntry*>(holder->GetClientObject()) : nullptr;
}

} // namespace

jovADMListMenu::jovADMListMenu(wxMenu* menu) : m_menu(menu)
{
    if (m_menu)
        m_menu->Bind(wxEVT_MENU, &jovADMListMenu::OnMenuCommand, this);
}

jovADMListMenu::~jovADMListMenu()
{
    // The menu deletes its items and they their entries.
    delete m_menu;
}

void jovADMListMenu::OnMenuCommand(wxCommandEvent& event)
{
    SetActiveEntry(EntryOf(m_menu->FindItem(event.GetId())));
    // Skipping lets other handlers of the same command still run.
    event.Skip();
}

jovADMEntry* jovADMListMenu::InsertEntry(int32_t index)
{
    if (!m_menu || index < 0 || static_cast<size_t>(index) > m_menu->GetMenuItemCount())
        return nullptr;
    // The insert position doubles as the item's first identifier; SetID on the entry can change it
    // later.
    auto* item = new MenuItem(m_menu, index, wxITEM_NORMAL);
    auto* entry = new jovADMMenuEntry(item);
    // From here the item owns the entry, and after the insert the menu owns the item.
    item->SetClientObject(entry);
    m_menu->Insert(static_cast<size_t>(index), item);
    return entry;
}

void jovADMListMenu::RemoveEntry(int32_t index)
{
    if (!m_menu || index < 0 || static_cast<size_t>(index) >= m_menu->GetMenuItemCount())
        return;
    wxMenuItem* item = m_menu->FindItemByPosition(static_cast<size_t>(index));
    // The active entry goes with its item; it must not be handed out afterwards.
    if (m_activeEntry && m_activeEntry == EntryOf(item))
        m_activeEntry = nullptr;
    // Must come after the active entry test, which still reads the item.
    m_menu->Destroy(item);
}

jovADMEntry* jovADMListMenu::IndexEntry(int32_t index)
{
    if (!m_menu || index < 0 || static_cast<size_t>(index) >= m_menu->GetMenuItemCount())
        return nullptr;
    return EntryOf(m_menu->FindItemByPosition(static_cast<size_t>(index)));
}

jovADMEntry* jovADMListMenu::FindEntry(const char* text)
{
    if (!m_menu)
        return nullptr;
    // The text search yields an identifier, not a position, so the item is fetched by identifier
    // afterwards.
    const int id = m_menu->FindItem(DecodeADMText(text));
    if (id == wxNOT_FOUND)
        return nullptr;
    return EntryOf(m_menu->FindItem(id));
}

jovADMEntry* jovADMListMenu::GetActiveEntry()
{
    // Null until a command is chosen or SetActiveEntry is called, and again after the active entry
    // is removed.
    return m_activeEntry;
}

int32_t jovADMListMenu::NumberOfEntries()
{
    return m_menu ? static_cast<int32_t>(m_menu->GetMenuItemCount()) : 0;
}
