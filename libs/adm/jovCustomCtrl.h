// A dialog item drawn entirely by the plug-in: its paint and mouse events are
// handled by the item suite through the plug-in's draw and track procs.
#pragma once

#include "libs/adm/ADMExport.h"

#include <wx/control.h>

class JOVADM_API jovCustomCtrl : public wxControl
{
public:
    jovCustomCtrl() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(jovCustomCtrl);
    wxDECLARE_EVENT_TABLE();
};
