/*
 * Registers the class for creation by name, with an empty event table.
 */
#include "libs/adm/jovCustomCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(jovCustomCtrl, wxControl);

wxBEGIN_EVENT_TABLE(jovCustomCtrl, wxControl) wxEND_EVENT_TABLE()
