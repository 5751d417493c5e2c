/*
 * Builds a menu item whose client object can be moved to a replacement.
 */
#include "libs/adm/MenuItem.h"

MenuItem::MenuItem(wxMenu* menu, int id, wxItemKind kind)
    : wxMenuItem(menu, id, wxS("dummy"), wxString(), kind)
{
}

MenuItem::~MenuItem() = default;

wxClientData* MenuItem::ReleaseClientObject()
{
    wxClientData* data = m_clientObject;
    // Otherwise the container's destructor would delete the object the caller now owns.
    m_clientObject = nullptr;
    return data;
}
