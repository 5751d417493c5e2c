// A menu item that carries a client object: the menu entry that stands for it.
#pragma once

#include <wx/clntdata.h>
#include <wx/menuitem.h>

class MenuItem : public wxMenuItem, public wxClientDataContainer
{
public:
    MenuItem(wxMenu* menu, int id, wxItemKind kind);
    ~MenuItem() override;

    // Hands the client object back without deleting it (the item is about to
    // be replaced and the entry moves to the new item).
    wxClientData* ReleaseClientObject();
};
