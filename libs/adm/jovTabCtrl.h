// A tab strip drawn by the plug-in: like a custom item, its paint and mouse
// events reach the plug-in's draw and track procs through the item suite.
#pragma once

#include "libs/adm/ADMExport.h"

#include <wx/control.h>

class JOVADM_API jovTabCtrl : public wxControl
{
public:
    jovTabCtrl() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(jovTabCtrl);
    wxDECLARE_EVENT_TABLE();
};
