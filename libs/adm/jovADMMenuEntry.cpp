/*
 * Carries out entry operations on the wx menu item behind the entry. Most calls go straight to
 * that item, but a change of kind goes through Recreate, which swaps in a new item while the entry
 * object itself survives. Callers may therefore keep the entry across such a change, but not the
 * item pointer from GetItem.
 */
#include "libs/adm/jovADMMenuEntry.h"

#include "libs/adm/ADMPluginFiles.h"
#include "libs/adm/ADMText.h"
#include "libs/adm/MenuItem.h"

#include <string>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/menu.h>

jovADMMenuEntry::jovADMMenuEntry(MenuItem* item) : m_item(item) {}

jovADMMenuEntry::~jovADMMenuEntry() = default;

void jovADMMenuEntry::SetID(int32_t id)
{
    if (m_item)
        m_item->SetId(id);
}

int32_t jovADMMenuEntry::GetID()
{
    return m_item ? m_item->GetId() : 0;
}

int32_t jovADMMenuEntry::GetIndex()
{
    return GetID();
}

jovADMList* jovADMMenuEntry::GetList()
{
    return nullptr;
}

void jovADMMenuEntry::Select(int32_t flag)
{
    // Selecting is checking, so it also turns a plain item into a checkable one.
    Check(flag);
}

int32_t jovADMMenuEntry::IsSelected()
{
    return IsChecked();
}

void jovADMMenuEntry::SetText(const char* text)
{
    if (!m_item)
        return;
    const wxString label = DecodeADMText(text);
    // An empty text becomes a visible placeholder, and GetText then returns that placeholder.
    m_item->SetItemLabel(label.empty() ? wxGetTranslation(wxS("<empty>")) : label);
}

void jovADMMenuEntry::GetText(char* buffer, int32_t length)
{
    EncodeADMText(m_item ? m_item->GetItemLabel() : wxString(), buffer, length);
}

int32_t jovADMMenuEntry::GetTextLength()
{
    return m_item ? static_cast<int32_t>(m_item->GetItemLabel().length()) : 0;
}

void jovADMMenuEntry::Enable(int32_t flag)
{
    if (m_item && !m_item->IsSeparator())
        m_item->Enable(flag != 0);
}

int32_t jovADMMenuEntry::IsEnabled()
{
    return m_item && m_item->IsEnabled() ? 1 : 0;
}

// Needs a non-null item that is already in a menu. Only the identifier and position carry over, so
// a caller that wants the label or enabled state kept must save them first, as Check does.
void jovADMMenuEntry::Recreate(wxItemKind kind)
{
    wxMenu* menu = m_item->GetMenu();
    const int id = m_item->GetId();
    // The new item takes the old one's place (the identifier is not a
    // position once SetID has changed it).
    size_t position = 0;
    const wxMenuItemList& items = menu->GetMenuItems();
    // Counts the items ahead of this one: for the third item the loop stops with position 2.
    for (auto node = items.GetFirst(); node && node->GetData() != m_item; node = node->GetNext())
        ++position;
    // Detaches this entry first; otherwise destroying the old item would delete the object whose
    // method is running.
    m_item->ReleaseClientObject();
    menu->Destroy(m_item);
    auto* item = new MenuItem(menu, id, kind);
    item->SetClientObject(this);
    m_item = item;
    menu->Insert(position, item);
}

void jovADMMenuEntry::Check(int32_t flag)
{
    if (!m_item)
        return;
    if (!m_item->IsCheckable()) {
        // Both values are read before Recreate destroys the item that holds them.
        const wxString label = m_item->GetItemLabel();
        const bool enabled = m_item->IsEnabled();
        Recreate(wxITEM_CHECK);
        m_item->SetItemLabel(label);
        Enable(enabled ? 1 : 0);
    }
    // Acts on the current item, which is the new one if Recreate has just run.
    m_item->Check(flag != 0);
}

int32_t jovADMMenuEntry::IsChecked()
{
    // Checkability is tested first because a plain item has no check state to ask for.
    return m_item && m_item->IsCheckable() && m_item->IsChecked() ? 1 : 0;
}

void jovADMMenuEntry::MakeSeparator(int32_t flag)
{
    // Compares as yes or no, so a flag of 5 on a separator changes nothing and the item is not
    // rebuilt needlessly.
    if (!m_item || (flag != 0) == (IsSeparator() != 0))
        return;
    Recreate(flag ? wxITEM_SEPARATOR : wxITEM_NORMAL);
}

int32_t jovADMMenuEntry::IsSeparator()
{
    return m_item && m_item->IsSeparator() ? 1 : 0;
}

void jovADMMenuEntry::SetPictureID(SPPlugin* plugin, int32_t pictureId, float scaleX, float scaleY)
{
    if (!m_item)
        return;
    wxImage image;
    // The number becomes the picture's name, so 128 loads "128". On failure the item keeps its
    // present bitmap.
    if (!LoadPluginPicture(plugin, std::to_string(pictureId).c_str(), "png", scaleX, scaleY, image))
        return;
    m_item->SetBitmap(wxBitmap(image));
}
