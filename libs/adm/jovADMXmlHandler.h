// Common ground of the resource handlers of the dialog manager's own controls:
// the window styles every handler accepts, copies that share no loader link,
// and the attributes every control reads from its resource.
#pragma once

#include "libs/adm/ADMExport.h"

#include <wx/xrc/xmlres.h>

class JOVADM_API jovADMXmlHandler : public wxXmlResourceHandler
{
protected:
    jovADMXmlHandler();
    // A copy is a fresh handler with the same styles: the loader's link of the
    // original is not shared, so each is freed once.
    jovADMXmlHandler(const jovADMXmlHandler& other);
    jovADMXmlHandler& operator=(const jovADMXmlHandler& other);
    ~jovADMXmlHandler() override;

    struct Placement
    {
        wxString name;
        long style = 0;
        wxSize size;
        wxPoint position;
        int id = wxID_ANY;
    };
    // Hides the control first when the resource says "hidden" (so it never
    // flickers), then reads its name, style, size, position and identifier.
    Placement ReadPlacement(wxWindow* control);
};
